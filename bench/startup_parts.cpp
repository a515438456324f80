// The steps of the game's start-up timed one by one in-process, the window made and destroyed
// again and again: where the start-up's time goes beyond starting a process and loading its
// libraries. The first round is reported apart, since it pays for first uses.
//   startup_parts.exe [--reps N] [--count-requests]
// --count-requests also marks each step in the wineserver's trace (the first round apart).
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "puzzle/program_name.h"
#include "app/window_classes.h"
#include "pictures/screen_capture.h"
#include "app/win32_game_host.h"
#include "puzzle/game.h"
#include "tiles/tile_window.h"
#include "bench/bench_stats.h"

static const int DEFAULT_REPS = 15;
static const int STEP_COUNT = 7;
static const char* const STEP_NAMES[STEP_COUNT] = {"register_classes", "capture_screen", "load_texture",
                                                   "create_window",    "show_window",    "first_paint",
                                                   "destroy_window"};

static Win32GameHost benchHost;
static HINSTANCE benchInstance;

static void UnregisterGameClasses()
{
    UnregisterClassA(TILE_CLASS_NAME, benchInstance);
    UnregisterClassA(PROGRAM_NAME, benchInstance);
}

static void PumpPending()
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

// When the requests are counted: the label prefix of this round's marks, or none.
static const char* markPrefix;

// Starts or ends the timing of one step; with marks, in the wineserver's trace too.
static double StepEdge(const char* edge, int step)
{
    if (markPrefix != NULL) {
        std::string label = std::string(markPrefix) + STEP_NAMES[step];
        MarkRequests(edge, label.c_str(), GetCurrentProcessId(), 1);
    }
    return NowMs();
}

// One start-up of the main window, step by step; the shuffle's timer is stopped before it ticks.
static void TimeOneRound(double* steps)
{
    double start = StepEdge("begin", 0);
    RegisterWindowClasses(benchInstance);
    steps[0] = StepEdge("end", 0) - start;

    start = StepEdge("begin", 1);
    DeleteObject(CaptureScreen(NULL));
    steps[1] = StepEdge("end", 1) - start;

    start = StepEdge("begin", 2);
    DeleteObject(LoadImageA(benchInstance, "IDB_JIGSAW", IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
    steps[2] = StepEdge("end", 2) - start;

    start = StepEdge("begin", 3);
    HWND window = CreateWindowExA(0, PROGRAM_NAME, PROGRAM_NAME, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, NULL, NULL, benchInstance, NULL);
    steps[3] = StepEdge("end", 3) - start;
    KillTimer(window, SHUFFLE_TIMER_ID);

    start = StepEdge("begin", 4);
    ShowWindow(window, SW_SHOWNORMAL);
    steps[4] = StepEdge("end", 4) - start;

    start = StepEdge("begin", 5);
    UpdateWindow(window);
    GdiFlush();
    steps[5] = StepEdge("end", 5) - start;
    PumpPending();

    start = StepEdge("begin", 6);
    DestroyWindow(window);
    PumpPending();
    UnregisterGameClasses();
    steps[6] = StepEdge("end", 6) - start;
}

int main(int argc, char** argv)
{
    int reps = DEFAULT_REPS;
    bool countRequests = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--count-requests") == 0) {
            countRequests = true;
        }
    }
    benchInstance = GetModuleHandleA(NULL);
    double start = NowMs();
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    double comMs = NowMs() - start;
    UseGameHost(&benchHost);

    double first[STEP_COUNT];
    markPrefix = countRequests ? "startup_first_" : NULL;
    TimeOneRound(first);
    markPrefix = countRequests ? "startup_step_" : NULL;
    std::vector<double> later[STEP_COUNT];
    for (int i = 0; i < reps; ++i) {
        double steps[STEP_COUNT];
        TimeOneRound(steps);
        for (int s = 0; s < STEP_COUNT; ++s) {
            later[s].push_back(steps[s]);
        }
        Sleep(50);
    }
    PrintFigure("startup_part", TextField("part", "start_com") + NumberField("first_ms", comMs));
    for (int s = 0; s < STEP_COUNT; ++s) {
        PrintFigure("startup_part", TextField("part", STEP_NAMES[s]) + NumberField("first_ms", first[s]) +
                                        SpreadFields("ms", SpreadOf(later[s])));
    }
    CoUninitialize();
    return 0;
}
