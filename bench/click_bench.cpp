// Click to repaint: from a real button press (SendInput) to the moved piece on the screen in its
// new slot and the background in its old one, with a 3840 x 2160 picture in the game; and the
// same for the floor program, whose click only swaps its colour. Screen pixels are polled. Both
// programs run side by side; each round clicks the game twice (two series, identical code against
// itself) and the floor once, in an order drawn anew every round, so that each game click has a
// floor click beside it; the window to be clicked is brought to the front first, outside the time,
// so that no click pays for an activation.
//   click_bench.exe <game.exe> <floor.exe> <picture of the 25 piece colours> [--reps N]
//                   [--count-requests]
// --count-requests marks each click in the wineserver's trace instead of printing times.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "bench/bench_driver.h"
#include "bench/bench_stats.h"
#include "bench/floor_window.h"
#include "pictures/picture_header.h"
#include "testkit/files.h"

static const int DEFAULT_REPS = 40;
static const double GIVE_UP_MS = 5000.0;
static const int COLOUR_TOLERANCE = 24;

static HDC screenContext;
static bool countRequests;
static const char* markLabel;  // the label of the click being marked
static DWORD markedProcess;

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
    if (countRequests) {
        MarkRequests("begin", markLabel, markedProcess, 1);
    }
    double start = NowMs();
    PressLeftButton();
    while (NowMs() - start < GIVE_UP_MS) {
        if (painted()) {
            double ms = NowMs() - start;
            if (countRequests) {
                MarkRequests("end", markLabel, markedProcess, 1);
            }
            return ms;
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

struct GameSide {
    BoardView board;
    int misses;
};

// Clicks a random piece other than the gap: it moves into the gap. The time, or -1.
static bool ClickGame(GameSide* game, bool counted, std::vector<double>* samples)
{
    BoardView& board = game->board;
    BringToFront(GameWindow());
    PumpMessages(20);
    int gap = board.slot[25];
    int tile = 1 + std::rand() % 24;
    POINT from = SlotCentre(board, board.slot[tile]);
    POINT to = SlotCentre(board, gap);
    COLORREF piece = PieceColour(tile);
    markLabel = "click_game";
    GetWindowThreadProcessId(GameWindow(), &markedProcess);
    double ms = TimeClick(from, [from, to, piece] {
        return Near(GetPixel(screenContext, to.x, to.y), piece) &&
               !Near(GetPixel(screenContext, from.x, from.y), piece);
    });
    if (counted && ms >= 0) {
        samples->push_back(ms);
    } else if (counted) {
        ++game->misses;
        samples->push_back(-1);
    }
    if (!WaitFor([&board, tile, gap] { return ReadBoard(&board) && board.slot[tile] == gap; }, 5000)) {
        return Fail("tile %d moves into the gap, slot %d; seen %s", tile, gap, DescribeBoard(board).c_str());
    }
    if (BoardInOwnSlots(board) && !RecoverFromSolved(&board)) {
        return Fail("a new game after the board was solved");
    }
    PumpMessages(100);
    return true;
}

struct FloorSide {
    HWND window;
    POINT middle;
    bool second;
};

static void ClickFloor(FloorSide* floor, bool counted, std::vector<double>* samples)
{
    BringToFront(floor->window);
    PumpMessages(20);
    floor->second = !floor->second;
    COLORREF wanted = floor->second ? FLOOR_SECOND_COLOUR : FLOOR_FIRST_COLOUR;
    POINT middle = floor->middle;
    markLabel = "click_floor";
    GetWindowThreadProcessId(floor->window, &markedProcess);
    double ms =
        TimeClick(middle, [middle, wanted] { return Near(GetPixel(screenContext, middle.x, middle.y), wanted); });
    if (counted) {
        samples->push_back(ms);
    }
    PumpMessages(100);
}

// The floor program's window, moved beside the game's.
static bool StartFloor(const char* floorProgram, PROCESS_INFORMATION* process, FloorSide* floor)
{
    if (!DriverStartProgram(floorProgram, NULL, process)) {
        return Fail("the floor program %s starts", floorProgram);
    }
    floor->window = DriverWaitForWindow(process->dwProcessId, FLOOR_CLASS_NAME, FLOOR_CLASS_NAME, 20000);
    if (floor->window == NULL) {
        return Fail("the floor program's window within 20 s");
    }
    RECT game;
    GetWindowRect(GameWindow(), &game);
    SetWindowPos(floor->window, NULL, game.right + 8, game.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages(200);
    RECT client;
    GetClientRect(floor->window, &client);
    floor->middle = {client.right / 2, client.bottom / 2};
    ClientToScreen(floor->window, &floor->middle);
    floor->second = false;
    POINT middle = floor->middle;
    return WaitFor([middle] { return Near(GetPixel(screenContext, middle.x, middle.y), FLOOR_FIRST_COLOUR); }, 10000) ||
           Fail("the floor program's colour on the screen");
}

// Rounds of two game clicks and one floor click in a drawn order; the first round only brings the
// pointer and the windows into their places.
static bool Measure(const char* gameProgram, const char* floorProgram, const std::string& picture, int reps,
                    std::vector<double>* game, std::vector<double>* again, std::vector<double>* floor)
{
    SetGamePath(gameProgram);
    if (!StartGame() || !WaitForPlay(30000, NULL) || !OpenPictureAndPlay(picture)) {
        return false;
    }
    GameSide gameSide = {};
    if (!ReadBoard(&gameSide.board)) {
        return Fail("the board can be read");
    }
    PROCESS_INFORMATION floorProcess = {};
    FloorSide floorSide = {};
    bool done = StartFloor(floorProgram, &floorProcess, &floorSide);
    std::srand(4242);
    std::mt19937 draws(20261219);
    int order[3] = {0, 1, 2};
    for (int i = 0; done && i <= reps; ++i) {
        bool counted = i > 0;
        std::shuffle(order, order + 3, draws);
        for (int turn = 0; done && turn < 3; ++turn) {
            if (order[turn] == 2) {
                ClickFloor(&floorSide, counted, floor);
            } else {
                done = ClickGame(&gameSide, counted, order[turn] == 0 ? game : again);
            }
        }
    }
    if (gameSide.misses > 0) {
        PrintNote("%d of the game's clicks were not seen painted within %.0f s", gameSide.misses, GIVE_UP_MS / 1000);
    }
    DriverStopProgram(&floorProcess);
    StopGame();
    return done;
}

// Rounds with a sample of -1 (a click not seen painted) are left out of all three series.
static void DropMisses(std::vector<double>* a, std::vector<double>* b, std::vector<double>* c)
{
    std::vector<double> keptA;
    std::vector<double> keptB;
    std::vector<double> keptC;
    for (size_t i = 0; i < a->size() && i < b->size() && i < c->size(); ++i) {
        if ((*a)[i] >= 0 && (*b)[i] >= 0 && (*c)[i] >= 0) {
            keptA.push_back((*a)[i]);
            keptB.push_back((*b)[i]);
            keptC.push_back((*c)[i]);
        }
    }
    *a = keptA;
    *b = keptB;
    *c = keptC;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: click_bench <game.exe> <floor.exe> <picture> [--reps N]\n");
        return 2;
    }
    int reps = DEFAULT_REPS;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--count-requests") == 0) {
            countRequests = true;
        }
    }
    screenContext = GetDC(NULL);
    std::string picture = DriverWindowsPath(argv[3]);
    Bytes pictureBytes;
    long long width = 0;
    long long height = 0;
    if (!ReadBytes(picture, &pictureBytes) ||
        !PictureHeaderClaimedSize(pictureBytes.data(), pictureBytes.size(), &width, &height)) {
        std::fprintf(stderr, "%s is not a picture whose header gives its size\n", picture.c_str());
        return 2;
    }
    std::vector<double> game;
    std::vector<double> again;
    std::vector<double> floor;
    bool done = Measure(argv[1], DriverWindowsPath(argv[2]).c_str(), picture, reps, &game, &again, &floor);
    ReleaseDC(NULL, screenContext);
    if (!done) {
        StopGame();
        return 1;
    }
    if (countRequests) {
        return 0;
    }
    DropMisses(&game, &again, &floor);
    std::vector<double> ratios = PairedRatios(game, floor);
    std::vector<double> same = PairedRatios(again, game);
    char size[32];
    std::snprintf(size, sizeof size, "%lldx%lld", width, height);
    PrintFigure("click", TextField("size", size) + SpreadFields("game_ms", SpreadOf(game)) +
                             SpreadFields("again_ms", SpreadOf(again)) + SpreadFields("floor_ms", SpreadOf(floor)) +
                             SpreadFields("ratio", SpreadOf(ratios)) + IntervalFields("ratio", MedianInterval(ratios)) +
                             SpreadFields("ratio_same", SpreadOf(same)) +
                             IntervalFields("ratio_same", MedianInterval(same)));
    return 0;
}
