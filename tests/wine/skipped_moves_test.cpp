// The main window's paint with and without skipping the moves of tiles that already stand on
// their slots, in-process under Wine: the same scripted game (first paint, full repaints, play,
// clicks, a partial redraw, resizes, a tile moved from outside, a new picture) runs once with
// every tile moved at every paint and once with the skip. After each step every tile's rectangle
// and visibility, the client area's pixels and the order of the paints must be the same in both
// runs, and every tile must stand on its slot; only position-change messages to the tiles, and
// where the main window is erased, may differ.
//   tarvel_skipped_moves_test.exe
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_classes.h"
#include "pictures/picture_store.h"
#include "puzzle/program_name.h"
#include "platform/windows_services.h"
#include "puzzle/board.h"
#include "puzzle/game.h"
#include "puzzle/geometry.h"
// After the game's geometry: the test kit's SlotRect() hides the struct's name from here on.
#include "testkit/skip_switch_host.h"
#include "testkit/testkit.h"

static SkipSwitchHost testHost;
static HINSTANCE testInstance;

// What a run saw after one step.
struct Snapshot {
    RECT tiles[TILE_COUNT + 1];  // by tile id, in the main window's client coordinates
    bool visible[TILE_COUNT + 1];
    bool onSlot[TILE_COUNT + 1];
    int clientWidth;
    int clientHeight;
    std::vector<COLORREF> pixels;
    std::string paints;  // the paint and erase messages of the step, in order
};

struct Run {
    std::vector<Snapshot> steps;
    long positionChanges;  // WM_WINDOWPOSCHANGING to a tile, over the whole run
    long mainErases;       // WM_ERASEBKGND to the main window, over the whole run
};

// Every window procedure of the game is wrapped while a run records.
static WNDPROC originalMainProc;
static WNDPROC originalTileProc;
static std::string* paintLog;
static long* positionChangeCount;
static long* mainErases;

// The paints of the main window (M) and of the tiles (by id), and the tiles' erases and frame
// paints. The main window's erases are counted apart: where Wine sends them depends on the moves
// that change nothing (see the closing check).
static void Note(HWND window, UINT message)
{
    bool isMain = (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) == 0;
    if (isMain && message == WM_ERASEBKGND) {
        if (mainErases != NULL) {
            ++*mainErases;
        }
        return;
    }
    const char* what = message == WM_PAINT ? "P" : message == WM_ERASEBKGND ? "E" : message == WM_NCPAINT ? "N" : NULL;
    if (what == NULL || paintLog == NULL || (isMain && message != WM_PAINT)) {
        return;
    }
    char entry[32];
    if (isMain) {
        std::snprintf(entry, sizeof entry, "%sM ", what);
    } else {
        std::snprintf(entry, sizeof entry, "%s%d ", what, static_cast<int>(GetWindowLongPtrA(window, GWLP_ID)));
    }
    *paintLog += entry;
}

static LRESULT CALLBACK RecordingMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Note(window, message);
    return CallWindowProcA(originalMainProc, window, message, wParam, lParam);
}

static LRESULT CALLBACK RecordingTileProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Note(window, message);
    if (message == WM_WINDOWPOSCHANGING && positionChangeCount != NULL) {
        ++*positionChangeCount;
    }
    return CallWindowProcA(originalTileProc, window, message, wParam, lParam);
}

static HWND TileWindow(int tileId)
{
    return AsWindow(board[(tileId - 1) / BOARD_ROWS][(tileId - 1) % BOARD_ROWS].window);
}

static int SlotOf(int tileId)
{
    return board[(tileId - 1) / BOARD_ROWS][(tileId - 1) % BOARD_ROWS].slot;
}

// Lets every paint that the step asked for happen, then reads the board.
static Snapshot Settle(HWND window, std::string* log)
{
    RedrawWindow(window, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(0);
    GdiFlush();
    Snapshot shot;
    shot.paints = *log;
    log->clear();
    RECT client;
    GetClientRect(window, &client);
    shot.clientWidth = client.right;
    shot.clientHeight = client.bottom;
    for (int id = 1; id <= TILE_COUNT; ++id) {
        HWND tile = TileWindow(id);
        RECT r;
        GetWindowRect(tile, &r);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
        shot.tiles[id] = r;
        shot.visible[id] = IsWindowVisible(tile) != FALSE;
        const struct SlotRect& slot = slotRects[SlotOf(id)];
        shot.onSlot[id] =
            r.left == slot.x && r.top == slot.y && r.right - r.left == slot.width && r.bottom - r.top == slot.height;
    }
    Shot pixels;
    GrabWindow(window, client, &pixels);
    shot.pixels = pixels.pixels;
    return shot;
}

// One step of the scripted game, done to the main window.
enum StepKind { FIRST_PAINT, FULL_REPAINT, BEGIN_PLAY, CLICK, PART_REDRAW, RESIZE, MOVE_TILE_AWAY, NEW_PICTURE };

struct Step {
    const char* what;
    StepKind kind;
    int a;  // tile id, width, or left
    int b;  // height, or top
};

static const Step SCRIPT[] = {
    {"first paint", FIRST_PAINT, 0, 0},
    {"full repaint", FULL_REPAINT, 0, 0},
    {"play begins: the gap's tile hidden, the tiles enabled", BEGIN_PLAY, 0, 0},
    {"click on tile 24 (next to the gap)", CLICK, 24, 0},
    {"click on tile 19", CLICK, 19, 0},
    {"click on tile 1 (far from the gap: no move)", CLICK, 1, 0},
    {"click on tile 18", CLICK, 18, 0},
    {"redraw of a part of the client area", PART_REDRAW, 140, 100},
    {"tile 7 moved from outside to (3, 3)", MOVE_TILE_AWAY, 7, 0},
    {"window made larger", RESIZE, 800, 600},
    {"click on tile 23", CLICK, 23, 0},
    {"tile 12 moved from outside by one pixel", MOVE_TILE_AWAY, 12, 1},
    {"window made smaller", RESIZE, 420, 330},
    {"a new picture, then a full repaint", NEW_PICTURE, 0, 0},
    {"window back to its size", RESIZE, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT},
    {"click on tile 13", CLICK, 13, 0},
};

static void DoStep(HWND window, const Step& step, HBITMAP secondPicture)
{
    switch (step.kind) {
    case FIRST_PAINT:
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        break;
    case FULL_REPAINT:
        RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        break;
    case BEGIN_PLAY:
        BeginPlay(window);
        KillTimer(window, CLOCK_TIMER_ID);
        break;
    case CLICK:
        // As a tile's click arrives: its id as a command, sent.
        SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(step.a), 0);
        InvalidateRect(TileWindow(step.a), NULL, FALSE);
        break;
    case PART_REDRAW: {
        RECT part = {step.a / 2, step.b / 2, step.a, step.b};
        InvalidateRect(window, &part, TRUE);
        break;
    }
    case RESIZE:
        SetWindowPos(window, NULL, 0, 0, step.a, step.b, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case MOVE_TILE_AWAY: {
        HWND tile = TileWindow(step.a);
        RECT r;
        GetWindowRect(tile, &r);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
        if (step.b == 0) {
            SetWindowPos(tile, NULL, 3, 3, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            SetWindowPos(tile, NULL, r.left + 1, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The move from outside uncovers a part of the main window, whose paint lays the board out.
        break;
    }
    case NEW_PICTURE:
        currentPicture = secondPicture;
        RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        break;
    }
}

static bool RunScript(bool skip, HBITMAP firstPicture, HBITMAP secondPicture, Run* run)
{
    testHost.skipMovesOfPlacedTiles = skip;
    std::string log;
    long changes = 0;
    long erases = 0;
    HWND window = CreateWindowExA(0, PROGRAM_NAME, PROGRAM_NAME, WS_OVERLAPPEDWINDOW, 0, 0, MAIN_WINDOW_WIDTH,
                                  MAIN_WINDOW_HEIGHT, NULL, NULL, testInstance, NULL);
    if (window == NULL) {
        std::printf("FAILED: the main window could not be created\n");
        return false;
    }
    // The creation captured the screen: this run's picture takes its place. The shuffle's timer
    // would move tiles at random and pause; the script moves them itself.
    FreeCurrentPicture();
    currentPicture = firstPicture;
    KillTimer(window, SHUFFLE_TIMER_ID);
    originalMainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingMainProc)));
    for (int id = 1; id <= TILE_COUNT; ++id) {
        originalTileProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(TileWindow(id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingTileProc)));
    }
    paintLog = &log;
    positionChangeCount = &changes;
    mainErases = &erases;
    for (const Step& step : SCRIPT) {
        DoStep(window, step, secondPicture);
        run->steps.push_back(Settle(window, &log));
    }
    paintLog = NULL;
    positionChangeCount = NULL;
    mainErases = NULL;
    run->positionChanges = changes;
    run->mainErases = erases;
    // The pictures are this test's: the main window must not free them.
    currentPicture = NULL;
    DestroyWindow(window);
    PumpMessages(0);
    return true;
}

static int failures;

static void Check(bool condition, const char* what, const char* step, const std::string& detail = "")
{
    if (!condition) {
        ++failures;
        std::printf("FAILED: %s: %s%s%s\n", step, what, detail.empty() ? "" : ": ", detail.c_str());
    }
}

static std::string RectText(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

static void Compare(const Run& every, const Run& skipping)
{
    for (size_t i = 0; i < every.steps.size() && i < skipping.steps.size(); ++i) {
        const Snapshot& a = every.steps[i];
        const Snapshot& b = skipping.steps[i];
        const char* step = SCRIPT[i].what;
        Check(a.clientWidth == b.clientWidth && a.clientHeight == b.clientHeight, "the same client size", step);
        for (int id = 1; id <= TILE_COUNT; ++id) {
            char tile[32];
            std::snprintf(tile, sizeof tile, "tile %d", id);
            Check(EqualRect(&a.tiles[id], &b.tiles[id]) != FALSE, "the same tile rectangle", step,
                  std::string(tile) + " at " + RectText(a.tiles[id]) + " moving all, " + RectText(b.tiles[id]) +
                      " skipping");
            Check(a.visible[id] == b.visible[id], "the same visibility", step, tile);
            Check(a.onSlot[id], "every tile on its slot, moving all", step, tile);
            Check(b.onSlot[id], "every tile on its slot, skipping", step, tile);
        }
        size_t differing = 0;
        for (size_t p = 0; p < a.pixels.size() && p < b.pixels.size(); ++p) {
            differing += a.pixels[p] != b.pixels[p];
        }
        Check(a.pixels.size() == b.pixels.size() && differing == 0, "the same pixels", step,
              std::to_string(differing) + " of " + std::to_string(a.pixels.size()) + " differ");
        Check(a.paints == b.paints, "the same paints in the same order", step,
              "moving all: " + a.paints + "; skipping: " + b.paints);
        Check(!a.paints.empty(), "the step painted something", step);
    }
    Check(every.steps.size() == skipping.steps.size(), "both runs took every step", "the script");
    // Without any fewer position changes the skip would not have been tried at all.
    Check(skipping.positionChanges < every.positionChanges, "fewer position changes to tiles when skipping",
          "the script",
          std::to_string(every.positionChanges) + " moving all, " + std::to_string(skipping.positionChanges) +
              " skipping");
    std::printf("position changes to tiles over %zu steps: %ld moving every tile, %ld skipping placed ones\n",
                every.steps.size(), every.positionChanges, skipping.positionChanges);
    // Not a check: under Wine a move that changes nothing still marks the main window for
    // erasing, so the main window's erases come at other points, and can be more, when every
    // tile is moved. The pixels after each step are the same all the same (checked above).
    std::printf("erases of the main window: %ld moving every tile, %ld skipping placed ones\n", every.mainErases,
                skipping.mainErases);
}

int main()
{
    testInstance = GetModuleHandleA(NULL);
    UseGameHost(&testHost);
    if (!RegisterWindowClasses(testInstance)) {
        std::printf("FAILED: the game's window classes could not be registered\n");
        return 1;
    }
    HBITMAP firstPicture = MakeColourCells(640, 480, 0);
    HBITMAP secondPicture = MakeColourCells(333, 251, 60);
    Run every;
    Run skipping;
    // Moving every tile first: the program's own setting is the one the second run restores.
    bool ran = RunScript(false, firstPicture, secondPicture, &every) &&
               RunScript(true, firstPicture, secondPicture, &skipping);
    DeleteObject(firstPicture);
    DeleteObject(secondPicture);
    if (!ran) {
        return 1;
    }
    Compare(every, skipping);
    if (failures > 0) {
        std::printf("%d checks failed\n", failures);
        return 1;
    }
    std::printf("ok: %zu steps, the same rectangles, visibility, pixels and paints with and without the skip\n",
                every.steps.size());
    return 0;
}
