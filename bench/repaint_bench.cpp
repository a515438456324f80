// Full repaints of the real board, in-process: the game's own window classes and procedures, its
// timers stopped, and a generated picture of each size made the current picture. In the same
// rounds, in an order drawn anew each time, the benchmark times the game's repaint (twice, to see
// what identical code gives against itself), the game's repaint with every tile moved at every
// paint (as before the skip), and four floors: one plain BitBlt of the client area; the same
// pixels drawn by one window in one paint; the window tree alone, a main window with 25
// children whose paints draw nothing; and the prescribed paint, the same tree whose 25 tile
// paints each make a memory context, select the picture into it and delete it, as the tile
// window's paint must.
//   repaint_bench.exe [--reps N] [--seconds S] [--window WxH] [--picture WxH] [--anatomy]
//                     [--jpeg-folder DIR] [--count-requests N]
// --count-requests marks N repaints of each kind in the wineserver's trace instead of timing.
// Needs a screen of at least 6400 x 1200 for the large window and its three floor windows side by
// side.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_classes.h"
#include "pictures/picture_file.h"
#include "puzzle/program_name.h"
#include "platform/windows_services.h"
#include "puzzle/board.h"
#include "puzzle/game.h"
#include "puzzle/geometry.h"
#include "tiles/tile_window.h"
#include "bench/bench_stats.h"
// After the game's geometry: the test kit's SlotRect() hides the struct's name from here on.
#include "testkit/skip_switch_host.h"
#include "testkit/testkit.h"

struct Size {
    int width;
    int height;
};

static const Size PICTURE_SIZES[] = {{640, 480}, {1920, 1080}, {3840, 2160}, {7680, 4320}};
static const Size WINDOW_SIZES[] = {{MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT}, {1600, 1200}};
// Each figure takes at least this many repetitions and at least this long, whichever is more.
// All the pictures are repainted in turn, so a window takes this long for each of them.
static const int MIN_REPS = 25;
static const double MIN_MEASURE_MS = 2500.0;
static const int MAX_REPS = 400;

static SkipSwitchHost benchHost;
static HINSTANCE benchInstance;
static int minReps = MIN_REPS;
static double minMeasureMs = MIN_MEASURE_MS;
static Size onlyWindow;         // when set, the one window size measured
static Size onlyPicture;        // when set, the one picture size measured
static bool anatomy;            // also time the parts of a repaint one by one
static std::string jpegFolder;  // when set, pictures decoded from picture-WxH.jpg there as well
static int countReps;           // when set, repaints marked for the request counts instead of timed

static HWND OpenMainWindow(Size outer)
{
    HWND window = CreateWindowExA(0, PROGRAM_NAME, PROGRAM_NAME, WS_OVERLAPPEDWINDOW, 0, 0, outer.width, outer.height,
                                  NULL, NULL, benchInstance, NULL);
    if (window == NULL) {
        return NULL;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    // The shuffle would move tiles and pause for 1.5 s: the board stays as reset, in its own slots.
    KillTimer(window, SHUFFLE_TIMER_ID);
    KillTimer(window, CLOCK_TIMER_ID);
    PumpMessages(0);
    return window;
}

// A bitmap in the screen's format, as a capture is, filled with a grid of colours.
static HBITMAP MakePicture(Size size)
{
    return MakeColourCells(size.width, size.height, 0);
}

static double TimeFullRepaint(HWND window)
{
    double start = NowMs();
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    return NowMs() - start;
}

static double TimePlainBlit(HDC windowContext, HDC sourceContext, const RECT& client)
{
    double start = NowMs();
    BitBlt(windowContext, 0, 0, client.right, client.bottom, sourceContext, 0, 0, SRCCOPY);
    GdiFlush();
    return NowMs() - start;
}

static std::string SizeText(int width, int height)
{
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", width, height);
    return text;
}

// Times one part of a repaint on its own, repeated as the whole repaint is.
template <typename Part>
static Spread TimePart(Part part)
{
    std::vector<double> samples;
    double started = NowMs();
    for (int i = 0; i < MAX_REPS; ++i) {
        if (i >= minReps && NowMs() - started >= minMeasureMs / 2) {
            break;
        }
        double start = NowMs();
        part();
        GdiFlush();
        samples.push_back(NowMs() - start);
        PumpMessages(0);
    }
    return SpreadOf(samples);
}

// The texture repeated edge to edge over the client area, as the main window's paint copies it,
// from a memory context that holds it.
static void CopyTexture(HDC target, HDC textureContext, const RECT& client)
{
    BITMAP texture;
    GetObjectA(backgroundTexture, sizeof(texture), &texture);
    TextureGrid grid = ComputeTextureGrid(client.right, client.bottom, texture.bmWidth, texture.bmHeight);
    for (int i = 0; i <= grid.lastColumn; ++i) {
        for (int j = 0; j <= grid.lastRow; ++j) {
            BitBlt(target, i * texture.bmWidth, j * texture.bmHeight, texture.bmWidth, texture.bmHeight, textureContext,
                   0, 0, SRCCOPY);
        }
    }
}

// The main window's background as its paint draws it, through a plain window context.
static void DrawTextureCopies(HWND window, const RECT& client)
{
    HDC windowContext = GetDC(window);
    HDC textureContext = CreateCompatibleDC(windowContext);
    HGDIOBJ previous = SelectObject(textureContext, backgroundTexture);
    CopyTexture(windowContext, textureContext, client);
    SelectObject(textureContext, previous);
    DeleteDC(textureContext);
    ReleaseDC(window, windowContext);
}

// The 25 moves of the main window's paint, to the slots the tiles already fill.
static void MoveTilesInPlace()
{
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            const struct SlotRect& slot = slotRects[board[column][row].slot];
            MoveWindow(AsWindow(board[column][row].window), slot.x, slot.y, slot.width, slot.height, TRUE);
        }
    }
}

static void PaintEveryTile()
{
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            RedrawWindow(AsWindow(board[column][row].window), NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }
}

// The 25 stretches of the tiles' paints, each with its own memory context, into one target.
static void StretchEveryPiece(HDC target, int originX, int originY)
{
    BITMAP picture;
    GetObjectA(currentPicture, sizeof(picture), &picture);
    PieceRect pieceRects[26];
    ComputePieceRects(picture.bmWidth, picture.bmHeight, pieceRects);
    SetStretchBltMode(target, COLORONCOLOR);
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            const struct SlotRect& slot = slotRects[board[column][row].slot];
            const PieceRect& piece = pieceRects[TileIdOf(column, row)];
            HDC pictureContext = CreateCompatibleDC(target);
            SelectObject(pictureContext, currentPicture);
            StretchBlt(target, originX + slot.x, originY + slot.y, slot.width, slot.height, pictureContext, piece.x,
                       piece.y, piece.width, piece.height, SRCCOPY);
            DeleteDC(pictureContext);
        }
    }
}

// ---- The two floors that draw -------------------------------------------------------------------

static const char ONE_WINDOW_CLASS[] = "TarvelBenchOneWindow";
static const char TREE_CLASS[] = "TarvelBenchTree";
static const char TREE_TILE_CLASS[] = "TarvelBenchTreeTile";
static const char PRESCRIBED_CLASS[] = "TarvelBenchPrescribed";
static const char PRESCRIBED_TILE_CLASS[] = "TarvelBenchPrescribedTile";

// The game's pixels from one window in one paint: the texture copies and then, for each cell,
// its piece stretched onto its slot with the frame and the rounded outline, all through one
// memory context.
static void PaintOneWindow(HWND window)
{
    PAINTSTRUCT paint;
    HDC paintContext = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HDC memoryContext = CreateCompatibleDC(paintContext);
    HGDIOBJ previous = SelectObject(memoryContext, backgroundTexture);
    CopyTexture(paintContext, memoryContext, client);
    SelectObject(memoryContext, currentPicture);
    BITMAP picture;
    GetObjectA(currentPicture, sizeof(picture), &picture);
    PieceRect pieceRects[26];
    ComputePieceRects(picture.bmWidth, picture.bmHeight, pieceRects);
    ComputeSlotRects(client.right, client.bottom);
    SetStretchBltMode(paintContext, COLORONCOLOR);
    SelectObject(paintContext, GetStockObject(NULL_BRUSH));
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            const struct SlotRect& slot = slotRects[board[column][row].slot];
            const PieceRect& piece = pieceRects[TileIdOf(column, row)];
            StretchBlt(paintContext, slot.x, slot.y, slot.width, slot.height, memoryContext, piece.x, piece.y,
                       piece.width, piece.height, SRCCOPY);
            RECT frame = {slot.x, slot.y, slot.x + slot.width, slot.y + slot.height};
            FrameRect(paintContext, &frame, black);
            RoundRect(paintContext, frame.left, frame.top, frame.right, frame.bottom, 8, 8);
        }
    }
    SelectObject(memoryContext, previous);
    DeleteDC(memoryContext);
    EndPaint(window, &paint);
}

static LRESULT CALLBACK OneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintOneWindow(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The window tree's paints begin and end and draw nothing.
static LRESULT CALLBACK TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The prescribed paint's tile: the one memory context that a tile window's paint makes, with the
// picture selected into it, and nothing drawn.
static LRESULT CALLBACK PrescribedTileProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC paintContext = BeginPaint(window, &paint);
        HDC pictureContext = CreateCompatibleDC(paintContext);
        SelectObject(pictureContext, currentPicture);
        DeleteDC(pictureContext);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The one window has no background brush: its paint covers the client area. The tree's windows
// have the black brush of the game's classes, so that they are erased as the game's are.
static bool RegisterFloorClasses()
{
    WNDCLASSA oneWindow = {};
    oneWindow.lpfnWndProc = OneWindowProc;
    oneWindow.hInstance = benchInstance;
    oneWindow.lpszClassName = ONE_WINDOW_CLASS;
    WNDCLASSA tree = {};
    tree.style = CS_HREDRAW | CS_VREDRAW;
    tree.lpfnWndProc = TreeProc;
    tree.hInstance = benchInstance;
    tree.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    tree.lpszClassName = TREE_CLASS;
    WNDCLASSA treeTile = tree;
    treeTile.style = 0;
    treeTile.lpszClassName = TREE_TILE_CLASS;
    WNDCLASSA prescribed = tree;
    prescribed.lpszClassName = PRESCRIBED_CLASS;
    WNDCLASSA prescribedTile = treeTile;
    prescribedTile.lpfnWndProc = PrescribedTileProc;
    prescribedTile.lpszClassName = PRESCRIBED_TILE_CLASS;
    return RegisterClassA(&oneWindow) != 0 && RegisterClassA(&tree) != 0 && RegisterClassA(&treeTile) != 0 &&
           RegisterClassA(&prescribed) != 0 && RegisterClassA(&prescribedTile) != 0;
}

// A pop-up with the game's client size, to the right of what is already on the screen; with 25
// children of the tile class at the slots when one is named.
static HWND OpenFloorWindow(const char* className, const char* tileClassName, const RECT& client, int left)
{
    HWND window = CreateWindowExA(0, className, className, WS_POPUP | WS_VISIBLE, left, 0, client.right, client.bottom,
                                  NULL, NULL, benchInstance, NULL);
    if (window != NULL && tileClassName != NULL) {
        ComputeSlotRects(client.right, client.bottom);
        for (int column = 0; column < BOARD_COLUMNS; ++column) {
            for (int row = 0; row < BOARD_ROWS; ++row) {
                const struct SlotRect& slot = slotRects[board[column][row].slot];
                CreateWindowExA(0, tileClassName, NULL, WS_CHILD | WS_VISIBLE, slot.x, slot.y, slot.width, slot.height,
                                window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(TileIdOf(column, row))),
                                benchInstance, NULL);
            }
        }
    }
    UpdateWindow(window);
    PumpMessages(0);
    return window;
}

// The floors beside the game's window, and the bitmap that the plain BitBlt copies.
struct Floors {
    HWND oneWindow;
    HWND tree;
    HWND prescribed;
    HDC windowContext;  // the game window's, held for the BitBlt
    HDC sourceContext;
    HBITMAP blitSource;
    HGDIOBJ previous;
};

static Floors OpenFloors(HWND window, int left)
{
    RECT client;
    GetClientRect(window, &client);
    Floors floors;
    floors.oneWindow = OpenFloorWindow(ONE_WINDOW_CLASS, NULL, client, left);
    floors.tree = OpenFloorWindow(TREE_CLASS, TREE_TILE_CLASS, client, left + client.right);
    floors.prescribed = OpenFloorWindow(PRESCRIBED_CLASS, PRESCRIBED_TILE_CLASS, client, left + 2 * client.right);
    floors.windowContext = GetDC(window);
    floors.sourceContext = CreateCompatibleDC(floors.windowContext);
    floors.blitSource = CreateCompatibleBitmap(floors.windowContext, client.right, client.bottom);
    floors.previous = SelectObject(floors.sourceContext, floors.blitSource);
    PatBlt(floors.sourceContext, 0, 0, client.right, client.bottom, WHITENESS);
    return floors;
}

static void CloseFloors(HWND window, const Floors& floors)
{
    SelectObject(floors.sourceContext, floors.previous);
    DeleteObject(floors.blitSource);
    DeleteDC(floors.sourceContext);
    ReleaseDC(window, floors.windowContext);
    DestroyWindow(floors.oneWindow);
    DestroyWindow(floors.tree);
    DestroyWindow(floors.prescribed);
    PumpMessages(0);
}

// How many pixels of the two windows' client areas differ, each freshly repainted.
static long DifferingPixels(HWND game, HWND floor, const RECT& client, long* compared)
{
    TimeFullRepaint(game);
    TimeFullRepaint(floor);
    Shot gameShot;
    Shot floorShot;
    if (!GrabWindow(game, client, &gameShot) || !GrabWindow(floor, client, &floorShot) ||
        gameShot.pixels.size() != floorShot.pixels.size()) {
        *compared = 0;
        return -1;
    }
    long differing = 0;
    for (size_t i = 0; i < gameShot.pixels.size(); ++i) {
        differing += gameShot.pixels[i] != floorShot.pixels[i];
    }
    *compared = static_cast<long>(gameShot.pixels.size());
    return differing;
}

static const char* currentSource = "";
static std::string RatioFields(const char* key, const std::vector<double>& numerator,
                               const std::vector<double>& denominator);

static void PrintPart(const char* part, Size outer, Size pictureSize, const Spread& spread)
{
    PrintFigure("repaint_part", TextField("part", part) + TextField("window", SizeText(outer.width, outer.height)) +
                                    TextField("source", currentSource) +
                                    TextField("picture", SizeText(pictureSize.width, pictureSize.height)) +
                                    SpreadFields("ms", spread));
}

// Each part of a full repaint timed alone: where the time of a repaint goes.
static void MeasureParts(HWND window, Size outer, Size pictureSize)
{
    RECT client;
    GetClientRect(window, &client);
    PrintPart("erase_all", outer, pictureSize, TimePart([window] {
                  RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_ERASENOW);
                  RedrawWindow(window, NULL, NULL, RDW_VALIDATE | RDW_ALLCHILDREN);
              }));
    PrintPart("main_paint_only", outer, pictureSize, TimePart([window] {
                  RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
              }));
    PrintPart("texture_copies", outer, pictureSize, TimePart([window, client] { DrawTextureCopies(window, client); }));
    PrintPart("tile_moves_in_place", outer, pictureSize, TimePart(MoveTilesInPlace));
    PrintPart("tile_paints", outer, pictureSize, TimePart(PaintEveryTile));
    PrintPart("memory_contexts_only", outer, pictureSize, TimePart([window] {
                  HDC windowContext = GetDC(window);
                  for (int k = 0; k < TILE_COUNT; ++k) {
                      HDC pictureContext = CreateCompatibleDC(windowContext);
                      SelectObject(pictureContext, currentPicture);
                      DeleteDC(pictureContext);
                  }
                  ReleaseDC(window, windowContext);
              }));
    PrintPart("stretches_to_window", outer, pictureSize, TimePart([window] {
                  HDC windowContext = GetDC(window);
                  StretchEveryPiece(windowContext, 0, 0);
                  ReleaseDC(window, windowContext);
              }));
    HDC screen = GetDC(NULL);
    HDC memoryContext = CreateCompatibleDC(screen);
    HBITMAP memoryTarget = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(memoryContext, memoryTarget);
    ReleaseDC(NULL, screen);
    PrintPart("stretches_to_memory", outer, pictureSize,
              TimePart([memoryContext] { StretchEveryPiece(memoryContext, 0, 0); }));
    SelectObject(memoryContext, previous);
    DeleteObject(memoryTarget);
    DeleteDC(memoryContext);
    // Two ways the game may not draw, to tell what they would save: the main window clipping
    // its children (the texture then skips the tiles' areas), and no erasing.
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    SetWindowLongPtrA(window, GWL_STYLE, style | WS_CLIPCHILDREN);
    PrintPart("variant_clip_children", outer, pictureSize, TimePart([window] { TimeFullRepaint(window); }));
    SetWindowLongPtrA(window, GWL_STYLE, style);
    PrintPart("variant_no_erase", outer, pictureSize, TimePart([window] {
                  RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
              }));
    // One move as a click makes it: the piece and the gap exchange slots, and what that asks to
    // be redrawn is painted. The next move brings the piece back. With and without the skip of
    // placed tiles' moves, alternating.
    std::vector<double> moveAfter;
    std::vector<double> moveBefore;
    double started = NowMs();
    for (int i = 0; i < 2 * MAX_REPS; ++i) {
        if (i >= 2 * minReps && NowMs() - started >= minMeasureMs) {
            break;
        }
        bool skip = (i / 2) % 2 == 0;
        benchHost.skipMovesOfPlacedTiles = skip;
        double start = NowMs();
        MoveTile(window, 24);
        RedrawWindow(window, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        (skip ? moveAfter : moveBefore).push_back(NowMs() - start);
        benchHost.skipMovesOfPlacedTiles = true;
        PumpMessages(0);
    }
    PrintPart("one_move", outer, pictureSize, SpreadOf(moveAfter));
    PrintPart("one_move_before", outer, pictureSize, SpreadOf(moveBefore));
    PrintFigure("move", TextField("window", SizeText(outer.width, outer.height)) + TextField("source", currentSource) +
                            TextField("picture", SizeText(pictureSize.width, pictureSize.height)) +
                            RatioFields("ratio_before", moveAfter, moveBefore));
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(0);
}

static bool Chosen(Size size, Size only);

// One picture to repaint with, and what its repaints and the floors beside them took.
struct Subject {
    Size size;
    const char* source;
    HBITMAP picture;
    IPicture* decoded;             // the picture object that owns a decoded bitmap; none for a capture's
    std::vector<double> repaints;  // the game as it is
    std::vector<double> again;     // the same, a second time in the round
    std::vector<double> before;    // every tile moved at every paint
    std::vector<double> floors;    // one BitBlt of the client area
    std::vector<double> oneWindow;
    std::vector<double> tree;
    std::vector<double> prescribed;  // the window tree with the tile paints' memory contexts
    long pixelsDiffering;
    long pixelsCompared;
};

// Tells how the picture is stored: its depth and whether it is a DIB section.
static void NoteFormat(const Subject& subject)
{
    DIBSECTION section;
    int got = GetObjectA(subject.picture, sizeof(section), &section);
    PrintNote("picture %dx%d from %s: %d bits per pixel, %s", subject.size.width, subject.size.height, subject.source,
              section.dsBm.bmBitsPixel, got == static_cast<int>(sizeof(section)) ? "a DIB section" : "a device bitmap");
}

// A generated picture in the screen's format for each size, as captures give; and, when a folder
// of JPEG files was named, the same sizes decoded by the game's own loader, as Open Image gives.
// The loader keeps only its last picture, so each decoded one is taken over from it.
static std::vector<Subject> MakeSubjects()
{
    std::vector<Subject> subjects;
    for (int pass = 0; pass < 2; ++pass) {
        for (Size size : PICTURE_SIZES) {
            if (!Chosen(size, onlyPicture)) {
                continue;
            }
            Subject subject = {size, pass == 0 ? "capture" : "jpeg", NULL, NULL, {}, {}, {}, {}, {}, {}, {}, -1, 0};
            if (pass == 0) {
                subject.picture = MakePicture(size);
            } else if (!jpegFolder.empty()) {
                std::string path = jpegFolder + "\\picture-" + SizeText(size.width, size.height) + ".jpg";
                if (!LoadPictureFile(path.c_str(), &subject.picture)) {
                    PrintNote("%s did not load; the JPEG figure of this size is left out", path.c_str());
                    continue;
                }
                subject.decoded = decodedPicture;
                decodedPicture = NULL;
            } else {
                continue;
            }
            NoteFormat(subject);
            subjects.push_back(subject);
        }
    }
    return subjects;
}

static void FreeSubjects(std::vector<Subject>* subjects)
{
    for (Subject& subject : *subjects) {
        if (subject.decoded != NULL) {
            subject.decoded->Release();
        } else {
            DeleteObject(subject.picture);
        }
    }
    subjects->clear();
}

static std::string RatioFields(const char* key, const std::vector<double>& numerator,
                               const std::vector<double>& denominator)
{
    std::vector<double> ratios = PairedRatios(numerator, denominator);
    return SpreadFields(key, SpreadOf(ratios)) + IntervalFields(key, MedianInterval(ratios));
}

static void PrintSubject(const Subject& subject, Size outer, const RECT& client)
{
    PrintFigure("repaint", TextField("window", SizeText(outer.width, outer.height)) +
                               TextField("client", SizeText(client.right, client.bottom)) +
                               TextField("picture", SizeText(subject.size.width, subject.size.height)) +
                               TextField("source", subject.source) +
                               NumberField("picture_mpix", subject.size.width * 1e-6 * subject.size.height) +
                               SpreadFields("repaint_ms", SpreadOf(subject.repaints)) +
                               SpreadFields("again_ms", SpreadOf(subject.again)) +
                               SpreadFields("before_ms", SpreadOf(subject.before)) +
                               SpreadFields("floor_ms", SpreadOf(subject.floors)) +
                               SpreadFields("onewindow_ms", SpreadOf(subject.oneWindow)) +
                               SpreadFields("tree_ms", SpreadOf(subject.tree)) +
                               SpreadFields("prescribed_ms", SpreadOf(subject.prescribed)) +
                               RatioFields("ratio", subject.repaints, subject.floors) +
                               RatioFields("ratio_onewindow", subject.repaints, subject.oneWindow) +
                               RatioFields("ratio_tree", subject.repaints, subject.tree) +
                               RatioFields("ratio_prescribed", subject.repaints, subject.prescribed) +
                               RatioFields("ratio_before", subject.repaints, subject.before) +
                               RatioFields("ratio_same", subject.again, subject.repaints) +
                               NumberField("pixels_differing", static_cast<double>(subject.pixelsDiffering)) +
                               NumberField("pixels_compared", static_cast<double>(subject.pixelsCompared)));
}

static double TimeGameRepaint(HWND window, bool skip)
{
    benchHost.skipMovesOfPlacedTiles = skip;
    double ms = TimeFullRepaint(window);
    benchHost.skipMovesOfPlacedTiles = true;
    return ms;
}

// Every picture in turn, each of the seven measurements once, in rounds: a slow spell of the
// machine falls on all of them alike. The order of the seven is drawn afresh for every picture in
// every round: a measurement costs a little more or less after another window's paint, and
// with a fixed or merely turning order each kind would always follow the same other kind.
static void MeasureWindow(HWND window, Size outer)
{
    FreeCurrentPicture();
    std::vector<Subject> subjects = MakeSubjects();
    RECT client;
    GetClientRect(window, &client);
    Floors floors = OpenFloors(window, outer.width);
    HWND oneWindow = floors.oneWindow;
    HWND tree = floors.tree;
    HWND prescribed = floors.prescribed;
    HDC windowContext = floors.windowContext;
    HDC sourceContext = floors.sourceContext;

    for (Subject& subject : subjects) {
        currentPicture = subject.picture;
        for (int warmUp = 0; warmUp < 2; ++warmUp) {
            TimeGameRepaint(window, true);
            TimeGameRepaint(window, false);
            TimeFullRepaint(oneWindow);
            TimeFullRepaint(tree);
            TimeFullRepaint(prescribed);
            TimePlainBlit(windowContext, sourceContext, client);
            PumpMessages(0);
        }
        subject.pixelsDiffering = DifferingPixels(window, oneWindow, client, &subject.pixelsCompared);
        PumpMessages(0);
    }
    const int kinds = 7;
    int order[kinds] = {0, 1, 2, 3, 4, 5, 6};
    std::mt19937 draws(20261219);
    double started = NowMs();
    double wanted = minMeasureMs * static_cast<double>(subjects.size());
    for (int round = 0; round < MAX_REPS && (round < minReps || NowMs() - started < wanted); ++round) {
        for (Subject& subject : subjects) {
            currentPicture = subject.picture;
            std::shuffle(order, order + kinds, draws);
            for (int turn = 0; turn < kinds; ++turn) {
                switch (order[turn]) {
                case 0:
                    subject.repaints.push_back(TimeGameRepaint(window, true));
                    break;
                case 1:
                    subject.floors.push_back(TimePlainBlit(windowContext, sourceContext, client));
                    break;
                case 2:
                    subject.before.push_back(TimeGameRepaint(window, false));
                    break;
                case 3:
                    subject.oneWindow.push_back(TimeFullRepaint(oneWindow));
                    break;
                case 4:
                    subject.again.push_back(TimeGameRepaint(window, true));
                    break;
                case 5:
                    subject.prescribed.push_back(TimeFullRepaint(prescribed));
                    break;
                default:
                    subject.tree.push_back(TimeFullRepaint(tree));
                    break;
                }
            }
            PumpMessages(0);
        }
    }
    CloseFloors(window, floors);

    for (const Subject& subject : subjects) {
        PrintSubject(subject, outer, client);
    }
    // The parts for the smallest picture, the one of the click figure and the largest.
    for (const Subject& subject : subjects) {
        int width = subject.size.width;
        if (anatomy && std::strcmp(subject.source, "capture") == 0 &&
            (width == 640 || width == 3840 || width == 7680)) {
            currentPicture = subject.picture;
            currentSource = subject.source;
            MeasureParts(window, outer, subject.size);
        }
    }
    // The pictures are this benchmark's, not the main window's, which must not free them.
    currentPicture = NULL;
    FreeSubjects(&subjects);
}

// Marks each kind of repaint, and one move, in the wineserver's trace: reps of each between two
// marks, for count-requests.sh to count. The small window and a 640 x 480 capture.
static void CountRequests(HWND window, int reps)
{
    FreeCurrentPicture();
    currentPicture = MakePicture({640, 480});
    RECT client;
    GetClientRect(window, &client);
    Floors floors = OpenFloors(window, MAIN_WINDOW_WIDTH);
    HWND oneWindow = floors.oneWindow;
    HWND tree = floors.tree;
    HDC windowContext = floors.windowContext;
    HDC sourceContext = floors.sourceContext;
    DWORD self = GetCurrentProcessId();
    // countedPerCall: how many of what the label counts one call makes.
    auto marked = [reps, self](const char* label, int countedPerCall, auto repaint) {
        repaint();
        PumpMessages(0);
        MarkRequests("begin", label, self, reps * countedPerCall);
        for (int i = 0; i < reps; ++i) {
            repaint();
        }
        MarkRequests("end", label, self, reps * countedPerCall);
        PumpMessages(0);
    };
    marked("repaint_game", 1, [window] { TimeGameRepaint(window, true); });
    marked("repaint_before", 1, [window] { TimeGameRepaint(window, false); });
    marked("repaint_onewindow", 1, [oneWindow] { TimeFullRepaint(oneWindow); });
    marked("repaint_tree", 1, [tree] { TimeFullRepaint(tree); });
    HWND prescribed = floors.prescribed;
    marked("repaint_prescribed", 1, [prescribed] { TimeFullRepaint(prescribed); });
    marked("repaint_blit", 1,
           [windowContext, sourceContext, client] { TimePlainBlit(windowContext, sourceContext, client); });
    // Two moves each call, there and back, so that every call starts from the same board.
    marked("move_game", 2, [window] {
        for (int k = 0; k < 2; ++k) {
            MoveTile(window, 24);
            RedrawWindow(window, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    });
    marked("move_before", 2, [window] {
        benchHost.skipMovesOfPlacedTiles = false;
        for (int k = 0; k < 2; ++k) {
            MoveTile(window, 24);
            RedrawWindow(window, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
        benchHost.skipMovesOfPlacedTiles = true;
    });
    CloseFloors(window, floors);
    FreeCurrentPicture();
}

static Size ParseSize(const char* text)
{
    Size size = {0, 0};
    std::sscanf(text, "%dx%d", &size.width, &size.height);
    return size;
}

static bool Chosen(Size size, Size only)
{
    return only.width == 0 || (size.width == only.width && size.height == only.height);
}

static bool ScreenHolds(Size outer)
{
    return GetSystemMetrics(SM_CXSCREEN) >= outer.width && GetSystemMetrics(SM_CYSCREEN) >= outer.height;
}

int main(int argc, char** argv)
{
    benchInstance = GetModuleHandleA(NULL);
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--reps") == 0 && hasValue) {
            minReps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            minMeasureMs = 1000.0 * std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--window") == 0 && hasValue) {
            onlyWindow = ParseSize(argv[++i]);
        } else if (std::strcmp(argv[i], "--picture") == 0 && hasValue) {
            onlyPicture = ParseSize(argv[++i]);
        } else if (std::strcmp(argv[i], "--jpeg-folder") == 0 && hasValue) {
            jpegFolder = argv[++i];
        } else if (std::strcmp(argv[i], "--anatomy") == 0) {
            anatomy = true;
        } else if (std::strcmp(argv[i], "--count-requests") == 0 && hasValue) {
            countReps = std::atoi(argv[++i]);
        }
    }
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    UseGameHost(&benchHost);
    if (!RegisterWindowClasses(benchInstance) || !RegisterFloorClasses()) {
        std::printf("error: the game's or the floors' window classes could not be registered\n");
        return 1;
    }
    for (Size outer : WINDOW_SIZES) {
        if (!Chosen(outer, onlyWindow)) {
            continue;
        }
        if (!ScreenHolds(outer)) {
            PrintNote("window %dx%d skipped: the screen is %dx%d", outer.width, outer.height,
                      GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
            continue;
        }
        HWND window = OpenMainWindow(outer);
        if (window == NULL) {
            std::printf("error: the main window could not be created\n");
            return 1;
        }
        if (countReps > 0) {
            CountRequests(window, countReps);
        } else {
            MeasureWindow(window, outer);
        }
        DestroyWindow(window);
        PumpMessages(0);
        // The counts are taken in the first window only.
        if (countReps > 0) {
            break;
        }
    }
    CoUninitialize();
    return 0;
}
