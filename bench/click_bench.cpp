// Click to repaint: from a real button press (SendInput) to the moved piece on the screen in its
// new slot and the background in its old one, with a 3840 x 2160 picture in the game; and the
// same for the floor program, whose click only swaps its colour. Screen pixels are polled.
//   click_bench.exe <game.exe> <floor.exe> <picture of the 25 piece colours> [--reps N]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "bench/bench_driver.h"
#include "bench/bench_stats.h"
#include "bench/floor_window.h"

static const int DEFAULT_REPS = 40;
static const double GIVE_UP_MS = 5000.0;
static const int COLOUR_TOLERANCE = 24;

static HDC screenContext;

static void PressLeftButton()
{
    INPUT input[2] = {};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].type = INPUT_MOUSE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

static bool Near(COLORREF seen, COLORREF wanted)
{
    return ColourDistance(seen, wanted) <= COLOUR_TOLERANCE;
}

// Presses the button at the point and polls the screen, a millisecond apart so as to leave the
// core to the programs watched, until the condition on it holds; the
// time from the press, or -1 when it never did.
template <typename Painted>
static double TimeClick(POINT at, Painted painted)
{
    SetCursorPos(at.x, at.y);
    PumpMessages(60);
    double start = NowMs();
    PressLeftButton();
    while (NowMs() - start < GIVE_UP_MS) {
        if (painted()) {
            return NowMs() - start;
        }
        Sleep(1);
    }
    return -1;
}

// A move that solves the board brings the solved message; a new game follows.
static bool RecoverFromSolved(BoardView* board)
{
    if (!CloseMessageBox("You solved the puzzle in ")) {
        return false;
    }
    PostMenuCommand(IDM_SHUFFLE);
    return WaitForNewGame() && ReadBoard(board);
}

// Clicks a random piece other than the gap: it moves into the gap.
static bool MeasureGame(const char* game, const std::string& picture, int reps, std::vector<double>* samples)
{
    SetGamePath(game);
    if (!StartGame() || !WaitForPlay(30000, NULL) || !OpenPictureAndPlay(picture)) {
        return false;
    }
    BoardView board;
    if (!ReadBoard(&board)) {
        return Fail("the board can be read");
    }
    std::srand(4242);
    int misses = 0;
    for (int i = 0; i <= reps; ++i) {
        int gap = board.slot[25];
        int tile = 1 + std::rand() % 24;
        POINT from = SlotCentre(board, board.slot[tile]);
        POINT to = SlotCentre(board, gap);
        COLORREF piece = PieceColour(tile);
        double ms = TimeClick(from, [from, to, piece] {
            return Near(GetPixel(screenContext, to.x, to.y), piece) && !Near(GetPixel(screenContext, from.x, from.y), piece);
        });
        // The first click only brings the pointer and the window into their places.
        if (i > 0 && ms >= 0) {
            samples->push_back(ms);
        } else if (i > 0) {
            ++misses;
        }
        if (!WaitFor([&board, tile, gap] { return ReadBoard(&board) && board.slot[tile] == gap; }, 5000)) {
            return Fail("tile %d moves into the gap, slot %d; seen %s", tile, gap, DescribeBoard(board).c_str());
        }
        if (BoardInOwnSlots(board) && !RecoverFromSolved(&board)) {
            return Fail("a new game after the board was solved");
        }
        PumpMessages(100);
    }
    if (misses > 0) {
        PrintNote("%d of the game's clicks were not seen painted within %.0f s", misses, GIVE_UP_MS / 1000);
    }
    StopGame();
    return true;
}

static bool MeasureFloor(const char* floorProgram, int reps, std::vector<double>* samples)
{
    PROCESS_INFORMATION process;
    if (!DriverStartProgram(floorProgram, NULL, &process)) {
        return Fail("the floor program %s starts", floorProgram);
    }
    HWND window = DriverWaitForWindow(process.dwProcessId, FLOOR_CLASS_NAME, FLOOR_CLASS_NAME, 20000);
    if (window == NULL) {
        DriverStopProgram(&process);
        return Fail("the floor program's window within 20 s");
    }
    RECT client;
    GetClientRect(window, &client);
    POINT middle = {client.right / 2, client.bottom / 2};
    ClientToScreen(window, &middle);
    WaitFor([middle] { return Near(GetPixel(screenContext, middle.x, middle.y), FLOOR_FIRST_COLOUR); }, 10000);
    bool second = false;
    for (int i = 0; i <= reps; ++i) {
        second = !second;
        COLORREF wanted = second ? FLOOR_SECOND_COLOUR : FLOOR_FIRST_COLOUR;
        double ms = TimeClick(middle, [middle, wanted] { return Near(GetPixel(screenContext, middle.x, middle.y), wanted); });
        if (i > 0 && ms >= 0) {
            samples->push_back(ms);
        }
        PumpMessages(100);
    }
    DriverStopProgram(&process);
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: click_bench <game.exe> <floor.exe> <picture> [--reps N]\n");
        return 2;
    }
    int reps = DEFAULT_REPS;
    if (argc >= 6 && std::strcmp(argv[4], "--reps") == 0) {
        reps = std::atoi(argv[5]);
    }
    screenContext = GetDC(NULL);
    std::string picture = DriverWindowsPath(argv[3]);
    int width = 0;
    int height = 0;
    if (!ReadBmpSize(picture, &width, &height)) {
        std::fprintf(stderr, "%s is not a BMP file\n", picture.c_str());
        return 2;
    }
    std::vector<double> game;
    std::vector<double> floor;
    bool done = MeasureGame(argv[1], picture, reps, &game)
        && MeasureFloor(DriverWindowsPath(argv[2]).c_str(), reps, &floor);
    ReleaseDC(NULL, screenContext);
    if (!done) {
        StopGame();
        return 1;
    }
    Spread gameSpread = SpreadOf(game);
    Spread floorSpread = SpreadOf(floor);
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    PrintFigure("click", TextField("size", size) + SpreadFields("game_ms", gameSpread)
                             + SpreadFields("floor_ms", floorSpread)
                             + NumberField("ratio", floorSpread.median > 0 ? gameSpread.median / floorSpread.median : 0));
    return 0;
}
