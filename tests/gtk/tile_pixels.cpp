// The Linux edition's board is the same pixels however it got there and whatever part of it is
// repainted: in-process, with the game's own window, widgets and drawing, a board reached by
// play (presses on the tiles, each move drawn by the frames that follow it) is read back from
// the X server and compared with a full repaint of it, with repaints of odd parts of the window,
// and both with a reference computed here from the picture and the texture. The reference
// samples each tile's piece by the nearest-neighbour rule that gtk/tile_pixels.h states, written
// again here in another form: the piece's pixel under the tile pixel's centre. It checks each
// tile's inside (the frame and the rounded outline are left to the comparison of the reads), the
// gap and the margins (the texture, repeated from the board area's origin). Then the same after
// a change of the window's size and after a change of the picture.
//   tarvel-tile-pixels-test
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <gtk/gtk.h>

#include "gtk/bundled_images.h"
#include "gtk/edition_state.h"
#include "gtk/gtk_game_host.h"
#include "gtk/main_window.h"
#include "gtk/pictures.h"
#include "puzzle/board.h"
#include "puzzle/game.h"
#include "puzzle/geometry.h"
#include "testkit/clock.h"

static GtkGameHost testHost(RunWindowCommand);
static int framesPainted;
static int failures;
// Each slot's inside that the reference checks: this far from its edges, clear of the outline.
const int OUTLINE_CLEARANCE = 5;
const double FRAME_WAIT_MS = 5000;

static void Fail(const char* format, const char* step, long a, long b)
{
    std::printf("FAIL %s: ", step);
    std::printf(format, a, b);
    std::printf("\n");
    ++failures;
}

static void OnAfterPaint(GdkFrameClock*, gpointer)
{
    ++framesPainted;
}

static GdkFrameClock* frameClock;

static bool WaitForFrame()
{
    const int target = framesPainted + 1;
    const double limit = NowMs() + FRAME_WAIT_MS;
    while (framesPainted < target && NowMs() < limit) {
        gtk_main_iteration_do(FALSE);
        if (!gtk_events_pending()) {
            g_usleep(1000);
        }
    }
    return framesPainted >= target;
}

// Runs the main loop until the frame that draws what was just changed has been painted, and one
// more that is asked for, so that nothing of the change is left for later; bounded. Then the X
// server has done the drawing.
static bool WaitForFrames()
{
    bool painted = WaitForFrame();
    gdk_frame_clock_request_phase(frameClock, GDK_FRAME_CLOCK_PHASE_PAINT);
    painted = WaitForFrame() && painted;
    gdk_display_sync(gdk_display_get_default());
    return painted;
}

// A picture whose neighbouring pixels all differ, so that a pixel taken from the wrong place shows.
static cairo_surface_t* MakePicture(int width, int height, unsigned seed)
{
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(picture);
    std::minstd_rand noise(seed);
    unsigned char* pixels = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < height; ++y) {
        guint32* row = reinterpret_cast<guint32*>(pixels + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            row[x] = static_cast<guint32>(noise()) & 0xFFFFFF;
        }
    }
    cairo_surface_mark_dirty(picture);
    return picture;
}

static guint32 ImagePixel(cairo_surface_t* image, int x, int y)
{
    const unsigned char* row =
        cairo_image_surface_get_data(image) + static_cast<size_t>(y) * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const guint32*>(row)[x] & 0xFFFFFF;
}

struct Read {
    int width = 0;
    int height = 0;
    std::vector<guint32> pixels;
    guint32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The board area's pixels as the X server holds them, the tiles' windows included.
static Read ReadBoardArea()
{
    Read read;
    GtkWidget* area = edition.boardArea;
    read.width = gtk_widget_get_allocated_width(area);
    read.height = gtk_widget_get_allocated_height(area);
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gtk_layout_get_bin_window(GTK_LAYOUT(area)), 0, 0, read.width, read.height);
    if (pixbuf == nullptr) {
        return Read();
    }
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    read.pixels.resize(static_cast<size_t>(read.width) * read.height);
    for (int y = 0; y < read.height; ++y) {
        for (int x = 0; x < read.width; ++x) {
            const guchar* p = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels;
            read.pixels[static_cast<size_t>(y) * read.width + x] = p[0] << 16 | p[1] << 8 | p[2];
        }
    }
    g_object_unref(pixbuf);
    return read;
}

static long DifferingPixels(const Read& a, const Read& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) {
        return -1;
    }
    long differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        differing += a.pixels[i] != b.pixels[i];
    }
    return differing;
}

// The piece's pixel under the centre of the tile's pixel d, of a tile of tileSize pixels.
static int ReferenceOffset(int d, int tileSize, int pieceSize)
{
    return static_cast<int>(std::floor((d + 0.5) * pieceSize / tileSize));
}

// The slot that holds the pixel, or 0 for the margins.
static int SlotAt(int x, int y)
{
    for (int slot = 1; slot <= TILE_COUNT; ++slot) {
        const SlotRect& r = slotRects[slot];
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
            return slot;
        }
    }
    return 0;
}

// Pixels of the read that differ from the reference: each visible tile's inside from the picture,
// the gap and the margins from the texture.
static long DifferingFromReference(const Read& read, cairo_surface_t* picture, cairo_surface_t* texture)
{
    ComputeSlotRects(read.width, read.height);
    int tileInSlot[SLOT_TABLE_SIZE] = {};
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            GtkWidget* tile = static_cast<GtkWidget*>(board[column][row].window);
            if (gtk_widget_get_visible(tile)) {
                tileInSlot[board[column][row].slot] = TileIdOf(column, row);
            }
        }
    }
    PieceRect pieces[SLOT_TABLE_SIZE];
    ComputePieceRects(cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture), pieces);
    const int textureWidth = cairo_image_surface_get_width(texture);
    const int textureHeight = cairo_image_surface_get_height(texture);
    long differing = 0;
    for (int y = 0; y < read.height; ++y) {
        for (int x = 0; x < read.width; ++x) {
            const int slot = SlotAt(x, y);
            const int tile = tileInSlot[slot];
            guint32 expected = 0;
            if (slot == 0 || tile == 0) {
                expected = ImagePixel(texture, x % textureWidth, y % textureHeight);
            } else {
                const SlotRect& r = slotRects[slot];
                const int dx = x - r.x;
                const int dy = y - r.y;
                if (dx < OUTLINE_CLEARANCE || dy < OUTLINE_CLEARANCE || dx >= r.width - OUTLINE_CLEARANCE ||
                    dy >= r.height - OUTLINE_CLEARANCE) {
                    continue;
                }
                const PieceRect& piece = pieces[tile];
                expected = ImagePixel(picture, piece.x + ReferenceOffset(dx, r.width, piece.width),
                                      piece.y + ReferenceOffset(dy, r.height, piece.height));
            }
            differing += read.At(x, y) != expected;
        }
    }
    return differing;
}

// Whether moving this tile into the gap would solve the board (and bring up the solved message).
static bool WouldSolve(int tileId)
{
    int slots[SLOT_TABLE_SIZE];
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            slots[TileIdOf(column, row)] = board[column][row].slot;
        }
    }
    const int gap = slots[HIDDEN_TILE_ID];
    slots[HIDDEN_TILE_ID] = slots[tileId];
    slots[tileId] = gap;
    for (int tile = 1; tile <= TILE_COUNT; ++tile) {
        if (slots[tile] != tile) {
            return false;
        }
    }
    return true;
}

// A press of the left button on the tile, as GTK delivers one.
static void PressTile(int tileId)
{
    GtkWidget* tile = static_cast<GtkWidget*>(board[ColumnOfTile(tileId)][RowOfTile(tileId)].window);
    GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
    press->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(tile)));
    press->button.button = GDK_BUTTON_PRIMARY;
    press->button.x = 3;
    press->button.y = 3;
    press->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(tile, press);
    gdk_event_free(press);
}

// Moves made by presses, each drawn by the frames after it; none undoes the one before or solves.
static void Play(std::mt19937& draws, int moves)
{
    int last = 0;
    for (int i = 0; i < moves; ++i) {
        int tile = 0;
        do {
            tile = 1 + static_cast<int>(draws() % (TILE_COUNT - 1));
        } while (tile == last || WouldSolve(tile));
        PressTile(tile);
        last = tile;
        if (!WaitForFrames()) {
            Fail("frames after move %ld of %ld were not painted in time", "play", i + 1, moves);
        }
    }
}

static void Repaint(const GdkRectangle* part)
{
    GdkWindow* window = gtk_widget_get_window(edition.mainWindow);
    gdk_window_invalidate_rect(window, part, TRUE);
    WaitForFrames();
}

// Plays, then compares the board with a full repaint of it, with repaints of parts that cut
// across tiles at odd places, and both reads with the reference.
static void CheckBoard(const char* step, std::mt19937& draws, cairo_surface_t* picture, cairo_surface_t* texture)
{
    Play(draws, 24);
    const Read played = ReadBoardArea();
    Repaint(nullptr);
    const Read full = ReadBoardArea();
    std::printf("%s: board %dx%d, %ld of %zu pixels differ between play and a full repaint\n", step, full.width,
                full.height, DifferingPixels(played, full), full.pixels.size());
    if (DifferingPixels(played, full) != 0) {
        Fail("%ld pixels differ between the board reached by play and its full repaint (board %ld wide)", step,
             DifferingPixels(played, full), full.width);
    }
    // The board area starts below the menu bar; these parts begin and end inside tiles.
    GtkAllocation area;
    gtk_widget_get_allocation(edition.boardArea, &area);
    const GdkRectangle parts[] = {{area.x + 37, area.y + 29, 131, 77},
                                  {area.x + area.width / 3, area.y + area.height / 4, 7, area.height / 2},
                                  {area.x + 3, area.y + area.height / 2 + 1, area.width - 11, 5}};
    for (const GdkRectangle& part : parts) {
        Repaint(&part);
        const long differing = DifferingPixels(ReadBoardArea(), full);
        if (differing != 0) {
            Fail("%ld pixels differ after a repaint of a part %ld pixels wide", step, differing, part.width);
        }
    }
    const long playedOff = DifferingFromReference(played, picture, texture);
    const long fullOff = DifferingFromReference(full, picture, texture);
    std::printf("%s: %ld pixels of the play's board and %ld of the full repaint differ from the reference\n", step,
                playedOff, fullOff);
    if (playedOff != 0 || fullOff != 0) {
        Fail("the board differs from the reference: %ld pixels after play, %ld after a full repaint", step, playedOff,
             fullOff);
    }
}

// A new game on the picture, straight into play, as the menu commands start one; no timers run.
static void NewGame(cairo_surface_t* picture)
{
    ReplaceCurrentPicture(cairo_surface_reference(picture));
    ResetBoard(edition.boardArea);
    BeginPlay(edition.boardArea);
    StopAllTimers();
    WaitForFrames();
}

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "tile_pixels: cannot open the display\n");
        return 2;
    }
    UseGameHost(&testHost);
    CreateMainWindow();
    StopAllTimers();
    GtkWidget* window = edition.mainWindow;
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    frameClock = gtk_widget_get_frame_clock(window);
    if (frameClock == nullptr) {
        std::fprintf(stderr, "tile_pixels: the window has no frame clock\n");
        return 2;
    }
    g_signal_connect(frameClock, "after-paint", G_CALLBACK(OnAfterPaint), nullptr);
    WaitForFrames();
    cairo_surface_t* texture = LoadBackgroundTexture();
    if (texture == nullptr) {
        std::fprintf(stderr, "tile_pixels: the texture did not load\n");
        return 2;
    }
    // Sizes that are no multiple of 5 and pieces larger and smaller than their tiles.
    cairo_surface_t* first = MakePicture(1013, 771, 11);
    cairo_surface_t* second = MakePicture(333, 211, 12);
    std::mt19937 draws(20261219);

    NewGame(first);
    CheckBoard("start size", draws, first, texture);
    gtk_window_resize(GTK_WINDOW(window), 733, 541);
    WaitForFrames();
    WaitForFrames();
    CheckBoard("after a change of size", draws, first, texture);
    NewGame(second);
    CheckBoard("after a change of picture", draws, second, texture);

    cairo_surface_destroy(first);
    cairo_surface_destroy(second);
    cairo_surface_destroy(texture);
    std::printf("%s: %d failed checks\n", failures == 0 ? "PASS" : "FAIL", failures);
    return failures == 0 ? 0 : 1;
}
