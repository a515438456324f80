// Start-up to the first complete paint: the game, the floor program, the floor program with the
// game's libraries and, when given, the game built to load its rarely used libraries late; each
// launched in turn from this process and timed from CreateProcess until its window's pixels are
// on the screen. The game is launched twice a round, as two series, to compare identical code
// with itself.
//   startup_bench.exe <game.exe> <floor.exe> <floor-with-imports.exe> [<game variant.exe>] [--reps N]
//                     [--count-requests]
// --count-requests marks each launch, from just before CreateProcess until its complete paint is
// seen, in the wineserver's trace instead of printing times.
// A picture of the 25 piece colours fills the screen first, so the game's capture holds it and
// its complete first paint is the 25 tiles each showing its own colour.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "bench/bench_stats.h"
#include "bench/floor_window.h"

struct Launch {
    double windowMs;   // the window exists and is visible
    double idleMs;     // WaitForInputIdle would have returned
    double paintedMs;  // the whole first paint is on the screen
};

// Launches alternate, so a slow spell of the machine falls on both programs alike.
static const int DEFAULT_REPS = 12;
static const double GIVE_UP_MS = 30000.0;
// After the paint, how long to go on waiting to see WaitForInputIdle return.
static const double IDLE_WAIT_MS = 3000.0;
// Channels of a screen pixel may differ this much from the colour painted.
static const int COLOUR_TOLERANCE = 24;

static bool countRequests;
static const char* markLabel;

static HWND FindVisibleWindow(DWORD processId, const char* className)
{
    HWND window = NULL;
    while ((window = FindWindowExA(NULL, window, className, NULL)) != NULL) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) {
            return window;
        }
    }
    return NULL;
}

static RECT ClientOnScreen(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT area = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    return area;
}

static bool PixelNear(HDC screen, const RECT& area, int slot, COLORREF wanted)
{
    RECT r = SlotRect(area.right - area.left, area.bottom - area.top, slot);
    COLORREF seen = GetPixel(screen, area.left + (r.left + r.right) / 2, area.top + (r.top + r.bottom) / 2);
    return ColourDistance(seen, PieceColour(slot)) <= COLOUR_TOLERANCE && wanted == PieceColour(slot);
}

// Every tile in its own slot shows its own piece at its middle. The first and the last tile
// painted are looked at alone first: a poll must cost the programs it watches little.
static bool GameFullyPainted(HWND window)
{
    RECT area = ClientOnScreen(window);
    HDC screen = GetDC(NULL);
    bool ends = area.right > area.left && PixelNear(screen, area, 1, PieceColour(1)) &&
                PixelNear(screen, area, 25, PieceColour(25));
    ReleaseDC(NULL, screen);
    if (!ends) {
        return false;
    }
    Shot shot;
    if (area.right <= area.left || !GrabScreen(area, &shot)) {
        return false;
    }
    for (int slot = 1; slot <= 25; ++slot) {
        RECT r = SlotRect(area.right - area.left, area.bottom - area.top, slot);
        COLORREF seen = ShotPixel(shot, area.left + (r.left + r.right) / 2, area.top + (r.top + r.bottom) / 2);
        if (ColourDistance(seen, PieceColour(slot)) > COLOUR_TOLERANCE) {
            return false;
        }
    }
    return true;
}

static bool FloorPainted(HWND window)
{
    RECT area = ClientOnScreen(window);
    HDC screen = GetDC(NULL);
    COLORREF middle = GetPixel(screen, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
    COLORREF corner = GetPixel(screen, area.left + 2, area.bottom - 3);
    ReleaseDC(NULL, screen);
    return area.right > area.left && ColourDistance(middle, FLOOR_FIRST_COLOUR) <= COLOUR_TOLERANCE &&
           ColourDistance(corner, FLOOR_FIRST_COLOUR) <= COLOUR_TOLERANCE;
}

// Starts the program and watches it until its first paint is complete and it has been idle;
// then ends it.
static bool LaunchOnce(const char* program, bool isGame, Launch* launch)
{
    launch->windowMs = launch->idleMs = launch->paintedMs = -1;
    const char* className = isGame ? "Tarvel Shuffle" : FLOOR_CLASS_NAME;
    PROCESS_INFORMATION process;
    if (countRequests) {
        MarkRequests("begin", markLabel, 0, 1);
    }
    double start = NowMs();
    if (!DriverStartProgram(program, NULL, &process)) {
        PrintNote("%s did not start (error %lu)", program, GetLastError());
        return false;
    }
    HWND window = NULL;
    while (NowMs() - start < GIVE_UP_MS) {
        if (launch->idleMs < 0 && WaitForInputIdle(process.hProcess, 0) == 0) {
            launch->idleMs = NowMs() - start;
        }
        if (window == NULL && (window = FindVisibleWindow(process.dwProcessId, className)) != NULL) {
            launch->windowMs = NowMs() - start;
        }
        if (launch->paintedMs < 0 && window != NULL && (isGame ? GameFullyPainted(window) : FloorPainted(window))) {
            launch->paintedMs = NowMs() - start;
            if (countRequests) {
                MarkRequests("end", markLabel, process.dwProcessId, 1);
            }
        }
        if (launch->paintedMs >= 0 && (launch->idleMs >= 0 || NowMs() - start > launch->paintedMs + IDLE_WAIT_MS)) {
            break;
        }
        PumpMessages(2);
    }
    // Its end is not measured: the game would first sit out its shuffle's pause.
    DriverStopProgram(&process);
    PumpMessages(300);
    if (launch->paintedMs < 0) {
        PrintNote("%s: no complete first paint within %.0f s", program, GIVE_UP_MS / 1000);
        return false;
    }
    return true;
}

// The programs of a round by index: the game, the floor, the floor with the game's libraries, the
// game launched a second time, and the variant when given.
const int GAME_RUN = 0;
const int FLOOR_RUN = 1;
const int IMPORTS_RUN = 2;
const int AGAIN_RUN = 3;
const int VARIANT_RUN = 4;

// The game, its second launch and its variant paint the 25 tiles; the floor programs one colour.
static bool IsGame(int program)
{
    return program == GAME_RUN || program == AGAIN_RUN || program == VARIANT_RUN;
}

struct Series {
    std::vector<double> windowMs;
    std::vector<double> idleMs;
    std::vector<double> paintedMs;
};

static void Record(Series* series, const Launch& launch)
{
    series->windowMs.push_back(launch.windowMs);
    series->paintedMs.push_back(launch.paintedMs);
    if (launch.idleMs >= 0) {
        series->idleMs.push_back(launch.idleMs);
    }
}

static std::string SeriesFields(const char* prefix, const Series& series)
{
    std::string base(prefix);
    return SpreadFields((base + "_window_ms").c_str(), SpreadOf(series.windowMs)) +
           SpreadFields((base + "_idle_ms").c_str(), SpreadOf(series.idleMs)) +
           SpreadFields((base + "_painted_ms").c_str(), SpreadOf(series.paintedMs));
}

int main(int argc, char** argv)
{
    std::vector<std::string> programs;
    int reps = DEFAULT_REPS;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--count-requests") == 0) {
            countRequests = true;
        } else {
            programs.push_back(DriverWindowsPath(argv[i]));
        }
    }
    if (programs.size() < 3 || programs.size() > 4) {
        std::fprintf(stderr,
                     "usage: startup_bench <game.exe> <floor.exe> <floor-with-imports.exe> [<game variant.exe>] "
                     "[--reps N]\n");
        return 2;
    }
    const char* const names[] = {"game", "floor", "imports", "again", "variant"};
    const char* const labels[] = {"startup_game", "startup_floor", "startup_imports", "startup_again",
                                  "startup_variant"};
    const bool withVariant = programs.size() == 4;
    if (withVariant) {
        programs.push_back(programs[3]);
    }
    if (programs.size() == 3) {
        programs.push_back(programs[GAME_RUN]);
    } else {
        programs[AGAIN_RUN] = programs[GAME_RUN];
    }
    const int programCount = static_cast<int>(programs.size());
    Picture backdrop = MakePieceGrid(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    HWND backdropWindow = ShowPictureFullScreen(backdrop);

    // One launch of each, not counted, brings their files into memory.
    Launch launch;
    markLabel = "startup_warm_up";
    for (int p = 0; p < programCount; ++p) {
        LaunchOnce(programs[p].c_str(), IsGame(p), &launch);
    }
    Series series[5];
    int failures = 0;
    // The order is drawn anew every round, so that no program always follows the same other one.
    int order[5] = {0, 1, 2, 3, 4};
    std::mt19937 draws(20261219);
    for (int i = 0; i < reps; ++i) {
        std::shuffle(order, order + programCount, draws);
        for (int turn = 0; turn < programCount; ++turn) {
            int p = order[turn];
            markLabel = labels[p];
            if (LaunchOnce(programs[p].c_str(), IsGame(p), &launch)) {
                Record(&series[p], launch);
            } else {
                ++failures;
            }
        }
    }
    ClosePictureWindow(backdropWindow);
    if (countRequests) {
        return failures == 0 ? 0 : 1;
    }
    std::string fields;
    for (int p = 0; p < programCount; ++p) {
        fields += SeriesFields(names[p], series[p]);
    }
    std::vector<double> gameRatios = PairedRatios(series[GAME_RUN].paintedMs, series[FLOOR_RUN].paintedMs);
    fields += SpreadFields("ratio", SpreadOf(gameRatios)) + IntervalFields("ratio", MedianInterval(gameRatios));
    std::vector<double> same = PairedRatios(series[AGAIN_RUN].paintedMs, series[GAME_RUN].paintedMs);
    fields += SpreadFields("ratio_same", SpreadOf(same)) + IntervalFields("ratio_same", MedianInterval(same));
    fields += SpreadFields("imports_ratio",
                           SpreadOf(PairedRatios(series[IMPORTS_RUN].paintedMs, series[FLOOR_RUN].paintedMs)));
    if (withVariant) {
        fields += SpreadFields("variant_ratio",
                               SpreadOf(PairedRatios(series[VARIANT_RUN].paintedMs, series[FLOOR_RUN].paintedMs)));
        // The game against its variant, launch by launch.
        std::vector<double> ratios = PairedRatios(series[GAME_RUN].paintedMs, series[VARIANT_RUN].paintedMs);
        fields += SpreadFields("game_variant_ratio", SpreadOf(ratios)) +
                  IntervalFields("game_variant_ratio", MedianInterval(ratios));
    }
    PrintFigure("startup", fields + NumberField("failed_launches", failures));
    return failures == 0 ? 0 : 1;
}
