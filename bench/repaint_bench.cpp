// Full repaints of the real board, in-process: the game's own window classes and procedures, its
// timers stopped, and a generated picture of each size made the current picture. Each repaint is
// timed against one plain BitBlt of the same client area in the same run (the floor).
//   repaint_bench.exe [--reps N]
// Needs a screen of at least 1600 x 1200 for the large window.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_classes.h"
#include "pictures/picture_file.h"
#include "platform/program_name.h"
#include "platform/win32_game_host.h"
#include "platform/windows_services.h"
#include "puzzle/board.h"
#include "puzzle/game.h"
#include "puzzle/geometry.h"
#include "tiles/tile_window.h"
#include "bench/bench_stats.h"

struct Size {
    int width;
    int height;
};

static const Size PICTURE_SIZES[] = {{640, 480}, {1920, 1080}, {3840, 2160}, {7680, 4320}};
static const Size WINDOW_SIZES[] = {{MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT}, {1600, 1200}};
// Each figure takes at least this many repetitions and at least this long, whichever is more.
// All the pictures are repainted in turn, so a window takes this long for each of them.
static const int MIN_REPS = 25;
static const double MIN_MEASURE_MS = 1200.0;
static const int MAX_REPS = 400;

static Win32GameHost benchHost;
static HINSTANCE benchInstance;
static int minReps = MIN_REPS;
static double minMeasureMs = MIN_MEASURE_MS;
static Size onlyWindow;   // when set, the one window size measured
static Size onlyPicture;  // when set, the one picture size measured
static bool anatomy;      // also time the parts of a repaint one by one
static std::string jpegFolder;  // when set, pictures decoded from picture-WxH.jpg there as well

// Serves what is waiting; the quit message that a destroyed main window posts is dropped.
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

static HWND OpenMainWindow(Size outer)
{
    HWND window = CreateWindowExA(0, PROGRAM_NAME, PROGRAM_NAME, WS_OVERLAPPEDWINDOW, 0, 0, outer.width,
                                  outer.height, NULL, NULL, benchInstance, NULL);
    if (window == NULL) {
        return NULL;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    // The shuffle would move tiles and pause for 1.5 s: the board stays as reset, in its own slots.
    KillTimer(window, SHUFFLE_TIMER_ID);
    KillTimer(window, CLOCK_TIMER_ID);
    PumpPending();
    return window;
}

// A bitmap in the screen's format, as a capture is, filled with a grid of colours.
static HBITMAP MakePicture(Size size)
{
    HDC screen = GetDC(NULL);
    HBITMAP picture = CreateCompatibleBitmap(screen, size.width, size.height);
    HDC context = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(context, picture);
    const int columns = 16;
    const int rows = 9;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            RECT cell = {c * size.width / columns, r * size.height / rows, (c + 1) * size.width / columns,
                         (r + 1) * size.height / rows};
            HBRUSH brush = CreateSolidBrush(RGB(c * 16, r * 28, (c + r) * 10));
            FillRect(context, &cell, brush);
            DeleteObject(brush);
        }
    }
    SelectObject(context, previous);
    DeleteDC(context);
    ReleaseDC(NULL, screen);
    return picture;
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
        PumpPending();
    }
    return SpreadOf(samples);
}

// The main window's background as its paint draws it, through a plain window context.
static void DrawTextureCopies(HWND window, const RECT& client)
{
    BITMAP texture;
    GetObjectA(backgroundTexture, sizeof(texture), &texture);
    HDC windowContext = GetDC(window);
    HDC textureContext = CreateCompatibleDC(windowContext);
    HGDIOBJ previous = SelectObject(textureContext, backgroundTexture);
    TextureGrid grid = ComputeTextureGrid(client.right, client.bottom, texture.bmWidth, texture.bmHeight);
    for (int i = 0; i <= grid.lastColumn; ++i) {
        for (int j = 0; j <= grid.lastRow; ++j) {
            BitBlt(windowContext, i * texture.bmWidth, j * texture.bmHeight, texture.bmWidth, texture.bmHeight,
                   textureContext, 0, 0, SRCCOPY);
        }
    }
    SelectObject(textureContext, previous);
    DeleteDC(textureContext);
    ReleaseDC(window, windowContext);
}

// The 25 moves of the main window's paint, to the slots the tiles already fill.
static void MoveTilesInPlace()
{
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            const SlotRect& slot = slotRects[board[column][row].slot];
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
            const SlotRect& slot = slotRects[board[column][row].slot];
            const PieceRect& piece = pieceRects[TileIdOf(column, row)];
            HDC pictureContext = CreateCompatibleDC(target);
            SelectObject(pictureContext, currentPicture);
            StretchBlt(target, originX + slot.x, originY + slot.y, slot.width, slot.height, pictureContext, piece.x,
                       piece.y, piece.width, piece.height, SRCCOPY);
            DeleteDC(pictureContext);
        }
    }
}

static const char* currentSource = "";

static void PrintPart(const char* part, Size outer, Size pictureSize, const Spread& spread)
{
    PrintFigure("repaint_part", TextField("part", part) + TextField("window", SizeText(outer.width, outer.height))
                                    + TextField("source", currentSource)
                                    + TextField("picture", SizeText(pictureSize.width, pictureSize.height))
                                    + SpreadFields("ms", spread));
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
    PrintPart("stretches_to_memory", outer, pictureSize, TimePart([memoryContext] {
        StretchEveryPiece(memoryContext, 0, 0);
    }));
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
    // be redrawn is painted. The next move brings the piece back.
    PrintPart("one_move", outer, pictureSize, TimePart([window] {
        MoveTile(window, 24);
        RedrawWindow(window, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }));
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpPending();
}

static bool Chosen(Size size, Size only);

// One picture to repaint with, and what its repaints and the floors beside them took.
struct Subject {
    Size size;
    const char* source;
    HBITMAP picture;
    IPicture* decoded;  // the picture object that owns a decoded bitmap; none for a capture's
    std::vector<double> repaints;
    std::vector<double> floors;
};

// Tells how the picture is stored: its depth and whether it is a DIB section.
static void NoteFormat(const Subject& subject)
{
    DIBSECTION section;
    int got = GetObjectA(subject.picture, sizeof(section), &section);
    PrintNote("picture %dx%d from %s: %d bits per pixel, %s", subject.size.width, subject.size.height,
              subject.source, section.dsBm.bmBitsPixel,
              got == static_cast<int>(sizeof(section)) ? "a DIB section" : "a device bitmap");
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
            Subject subject = {size, pass == 0 ? "capture" : "jpeg", NULL, NULL, {}, {}};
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

static void PrintSubject(const Subject& subject, Size outer, const RECT& client)
{
    PrintFigure("repaint", TextField("window", SizeText(outer.width, outer.height))
                               + TextField("client", SizeText(client.right, client.bottom))
                               + TextField("picture", SizeText(subject.size.width, subject.size.height))
                               + TextField("source", subject.source)
                               + NumberField("picture_mpix", subject.size.width * 1e-6 * subject.size.height)
                               + SpreadFields("repaint_ms", SpreadOf(subject.repaints))
                               + SpreadFields("floor_ms", SpreadOf(subject.floors))
                               + SpreadFields("ratio", SpreadOf(PairedRatios(subject.repaints, subject.floors))));
}

// Every picture in turn, one repaint and one plain blit each, in rounds: a slow spell of the
// machine falls on all the pictures alike. The order of repaint and blit swaps every round.
static void MeasureWindow(HWND window, Size outer)
{
    FreeCurrentPicture();
    std::vector<Subject> subjects = MakeSubjects();
    RECT client;
    GetClientRect(window, &client);
    HDC windowContext = GetDC(window);
    HDC sourceContext = CreateCompatibleDC(windowContext);
    HBITMAP blitSource = CreateCompatibleBitmap(windowContext, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(sourceContext, blitSource);
    PatBlt(sourceContext, 0, 0, client.right, client.bottom, WHITENESS);

    for (Subject& subject : subjects) {
        currentPicture = subject.picture;
        for (int warmUp = 0; warmUp < 2; ++warmUp) {
            TimeFullRepaint(window);
            TimePlainBlit(windowContext, sourceContext, client);
            PumpPending();
        }
    }
    double started = NowMs();
    double wanted = minMeasureMs * static_cast<double>(subjects.size());
    for (int round = 0; round < MAX_REPS && (round < minReps || NowMs() - started < wanted); ++round) {
        for (Subject& subject : subjects) {
            currentPicture = subject.picture;
            if (round % 2 == 0) {
                subject.floors.push_back(TimePlainBlit(windowContext, sourceContext, client));
                subject.repaints.push_back(TimeFullRepaint(window));
            } else {
                subject.repaints.push_back(TimeFullRepaint(window));
                subject.floors.push_back(TimePlainBlit(windowContext, sourceContext, client));
            }
            PumpPending();
        }
    }
    SelectObject(sourceContext, previous);
    DeleteObject(blitSource);
    DeleteDC(sourceContext);
    ReleaseDC(window, windowContext);

    for (const Subject& subject : subjects) {
        PrintSubject(subject, outer, client);
    }
    // The parts for the smallest picture, the one of the click figure and the largest.
    for (const Subject& subject : subjects) {
        int width = subject.size.width;
        if (anatomy && std::strcmp(subject.source, "capture") == 0 && (width == 640 || width == 3840 || width == 7680)) {
            currentPicture = subject.picture;
            currentSource = subject.source;
            MeasureParts(window, outer, subject.size);
        }
    }
    // The pictures are this benchmark's, not the main window's, which must not free them.
    currentPicture = NULL;
    FreeSubjects(&subjects);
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
        }
    }
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    UseGameHost(&benchHost);
    if (!RegisterWindowClasses(benchInstance)) {
        std::printf("error: the game's window classes could not be registered\n");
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
        MeasureWindow(window, outer);
        DestroyWindow(window);
        PumpPending();
    }
    CoUninitialize();
    return 0;
}
