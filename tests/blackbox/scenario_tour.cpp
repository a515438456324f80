// A tour for the README: the game at start, shuffling, in play, with its About box and solved,
// each written as a screenshot into the artifacts folder.
#include <math.h>

#include <algorithm>

#include "scenarios.h"

// A sunset over hills and water, made here so that the screenshots need no outside picture.
static Picture MakeLandscape(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    int horizon = height * 62 / 100;
    double sunX = width * 0.68, sunY = height * 0.45, sunR = height * 0.09;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double t = static_cast<double>(y) / horizon;
            int r = static_cast<int>(40 + 215 * t), g = static_cast<int>(30 + 120 * t * t),
                b = static_cast<int>(110 - 60 * t);
            int sy = y < horizon ? y : 2 * horizon - y;  // the water mirrors the sky
            double d = hypot(x - sunX, sy - sunY);
            if (d < sunR) {
                r = 255, g = 230, b = 120;
            } else if (d < sunR * 2.5) {
                double glow = 1 - (d - sunR) / (sunR * 1.5);
                r += static_cast<int>((255 - r) * glow * 0.6), g += static_cast<int>((200 - g) * glow * 0.5);
            }
            double farHill = horizon - height * (0.10 + 0.05 * sin(x * 0.011) + 0.03 * sin(x * 0.037 + 1));
            double nearHill = horizon - height * (0.04 + 0.04 * sin(x * 0.007 + 2) + 0.02 * sin(x * 0.05));
            if (y < horizon && y > nearHill) {
                r = 30, g = 60, b = 40;
            } else if (y < horizon && y > farHill) {
                r = 70, g = 60, b = 90;
            }
            if (y >= horizon) {
                double wave = 0.92 + 0.08 * sin((y - horizon) * 0.25 + sin(x * 0.02) * 2);
                r = static_cast<int>(r * 0.7 * wave), g = static_cast<int>(g * 0.75 * wave),
                b = static_cast<int>((b + 60) * 0.8 * wave);
            }
            picture.pixels[static_cast<size_t>(y) * width + x] =
                RGB(std::min(r, 255), std::min(g, 255), std::min(std::max(b, 0), 255));
        }
    }
    return picture;
}

// The part of the screen that shows the game's window, together with a dialog when one is up.
static RECT GameArea(HWND dialog)
{
    RECT area;
    GetWindowRect(GameWindow(), &area);
    if (dialog != NULL) {
        RECT box;
        GetWindowRect(dialog, &box);
        UnionRect(&area, &area, &box);
    }
    return area;
}

static void Screenshot(const char* name, HWND dialog)
{
    PumpMessages(300);  // lets the last paint reach the screen
    RECT area = GameArea(dialog);
    SaveScreenshot(name, &area);
    DriverLog("screenshot %s", name);
}

bool ScenarioTour()
{
    Picture landscape = MakeLandscape(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    HWND shown = ShowPictureFullScreen(landscape);
    if (shown == NULL) return false;
    if (!StartGame()) return false;
    BoardView board;
    if (!WaitForFirstLayout(ANSWER_MS, &board)) return Fail("a first layout");
    bool good = ExpectTilesShow(landscape, 24, "the landscape on the screen at start", 1200);
    RECT area = GameArea(NULL);
    SaveScreenshot("tarvel-start.bmp", &area);
    ClosePictureWindow(shown);
    // The exchanges run for a fraction of a second after the pause: catch one of them, with a
    // new shuffle when the first one went by unseen.
    bool caught = false;
    for (int attempt = 0; attempt < 3 && !caught; ++attempt) {
        if (attempt > 0) PostMenuCommand(IDM_SHUFFLE);
        caught = WaitFor(
            [&board] {
                return ReadBoard(&board) && BoardConsistent(board) && !BoardInOwnSlots(board) && board.visible[25];
            },
            8000);
    }
    if (!caught)
        return Fail("a frame of the shuffle: tiles out of their slots with tile 25 shown; seen %s",
                    DescribeBoard(board).c_str());
    area = GameArea(NULL);
    SaveScreenshot("tarvel-shuffling.bmp", &area);
    double playSeenAt = 0;
    if (!WaitForPlay(20000, &playSeenAt)) return Fail("play begins");
    Screenshot("tarvel-playing.bmp", NULL);
    if (!ChooseMenuItem(1, 0, MENU_BY_MOUSE)) return false;
    HWND about = WaitForGameDialog(ANSWER_MS);
    if (about == NULL) return Fail("the About box opens");
    Screenshot("tarvel-about.bmp", about);
    if (!CloseDialog(about, CLOSE_BY_CLICK, IDOK)) return false;
    double lastClick = 0;
    int moves = 0;
    if (!SolveByClicking(&lastClick, &moves)) return false;
    HWND box = WaitForGameDialog(ANSWER_MS);
    if (box == NULL) return Fail("the solved message");
    Screenshot("tarvel-solved.bmp", box);
    return ExpectSolvedMessage(playSeenAt, lastClick) && good;
}
