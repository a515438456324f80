// In-process repaint benchmark of the Linux edition: the game's own main window (the real widgets,
// draw handlers and texture, its timers stopped so the board stays as reset) beside two floor
// windows of the same size with the same menu bar: one that draws the same board pixels in one
// draw handler, and one with the 25 child widgets alone, laid out the same way, whose draws do
// nothing. Prints one line per repaint:
//   sample picture=WxH subject=<game|game_again|one_draw|tree> round=N ms=T draws=D
// and a "check" line per picture with the number of board pixels where the game and the one-draw
// floor differ. game_again is the game repainted a second time in every round, so that the report
// can compare identical code with itself. Nothing here draws a whole picture into a surface of the
// X server: cairo's transfers of pictures are process-wide state, and such a copy was seen to
// make the game's own draws of the largest picture several times faster.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "gtk/bundled_images.h"
#include "gtk/gtk_game_host.h"
#include "gtk/main_window.h"
#include "gtk/edition_state.h"
#include "gtk/menu_bar.h"
#include "gtk/pictures.h"
#include "puzzle/geometry.h"

static GtkGameHost benchGameHost(RunWindowCommand);

// What the one-draw floor paints from besides the game's picture of the moment: the same texture.
static cairo_surface_t* floorTexture;
// The tiles' corner radius, as the tile widget draws its rounded outline.
const double TILE_CORNER_RADIUS = 4;

// Draw handler calls counted per window, so that each timed repaint can be seen to draw.
static int drawCount;

static double NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Sees every draw signal, before any handler can end it; counts the board areas and the tiles.
static gboolean CountDraw(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    GObject* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (GTK_IS_DRAWING_AREA(widget) || GTK_IS_LAYOUT(widget)) {
        ++drawCount;
    }
    return TRUE;
}

// A picture in the form a capture or a decoded file gives: an opaque cairo image of 32-bit pixels,
// filled with a smooth pattern and fine noise so that no two pieces look alike.
static cairo_surface_t* MakePicture(int width, int height)
{
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(picture);
    unsigned char* pixels = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    std::minstd_rand noise(7);
    for (int y = 0; y < height; ++y) {
        guint32* row = reinterpret_cast<guint32*>(pixels + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const unsigned red = (x * 255u / width) ^ (noise() & 15u);
            const unsigned green = (y * 255u / height) ^ (noise() & 15u);
            const unsigned blue = ((x + y) * 127u / (width + height) + 64u) & 255u;
            row[x] = (red << 16) | (green << 8) | blue;
        }
    }
    cairo_surface_mark_dirty(picture);
    return picture;
}

// The board as the game draws it at reset, every tile in its own slot, in one pass: the texture
// repeated over the area, each piece stretched over its slot with whole source pixels, then every
// frame and rounded outline in one stroke.
static gboolean DrawWholeBoard(GtkWidget* area, cairo_t* cr, gpointer)
{
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    cairo_set_source_surface(cr, floorTexture, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_paint(cr);
    ComputeSlotRects(width, height);
    PieceRect pieces[SLOT_TABLE_SIZE];
    ComputePieceRects(cairo_image_surface_get_width(edition.currentPicture),
                      cairo_image_surface_get_height(edition.currentPicture), pieces);
    for (int tile = 1; tile <= TILE_COUNT; ++tile) {
        const SlotRect& slot = slotRects[tile];
        cairo_save(cr);
        cairo_translate(cr, slot.x, slot.y);
        cairo_rectangle(cr, 0, 0, slot.width, slot.height);
        cairo_scale(cr, static_cast<double>(slot.width) / pieces[tile].width,
                    static_cast<double>(slot.height) / pieces[tile].height);
        cairo_set_source_surface(cr, edition.currentPicture, -pieces[tile].x, -pieces[tile].y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    // Each corner's arc, as the tiles draw it: where its centre lies from the tile's edges (1 for
    // the far side) and the angle it starts at, a quarter turn each, clockwise from the top right.
    static const int CORNERS[4][3] = {{1, 0, -1}, {1, 1, 0}, {0, 1, 1}, {0, 0, 2}};
    const double inset = TILE_CORNER_RADIUS;
    for (int tile = 1; tile <= TILE_COUNT; ++tile) {
        const SlotRect& slot = slotRects[tile];
        cairo_rectangle(cr, slot.x + 0.5, slot.y + 0.5, slot.width - 1, slot.height - 1);
        cairo_new_sub_path(cr);
        for (const int* corner : CORNERS) {
            const double centreX = corner[0] != 0 ? slot.x + slot.width - inset : slot.x + inset;
            const double centreY = corner[1] != 0 ? slot.y + slot.height - inset : slot.y + inset;
            cairo_arc(cr, centreX, centreY, inset - 0.5, corner[2] * G_PI / 2, (corner[2] + 1) * G_PI / 2);
        }
        cairo_close_path(cr);
    }
    cairo_stroke(cr);
    return TRUE;
}

static gboolean DrawNothing(GtkWidget*, cairo_t*, gpointer)
{
    return TRUE;
}

// A top-level window of the game's size: the game's menu bar over a board area of 501 x 330.
static GtkWidget* MakeFloorWindow(GtkWidget* boardArea, int x, int y)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* menuBar = CreateMenuBar(RunWindowCommand);
    gtk_box_pack_start(GTK_BOX(column), menuBar, FALSE, FALSE, 0);
    gtk_widget_set_size_request(boardArea, BOARD_AREA_WIDTH, BOARD_AREA_HEIGHT);
    gtk_box_pack_start(GTK_BOX(column), boardArea, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    gtk_window_move(GTK_WINDOW(window), x, y);
    gtk_widget_show_all(window);
    return window;
}

static GtkWidget* MakeOneDrawFloor(int x, int y, GtkWidget** board)
{
    *board = gtk_drawing_area_new();
    g_signal_connect(*board, "draw", G_CALLBACK(DrawWholeBoard), nullptr);
    return MakeFloorWindow(*board, x, y);
}

static GtkWidget* MakeTreeFloor(int x, int y)
{
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    ComputeSlotRects(BOARD_AREA_WIDTH, BOARD_AREA_HEIGHT);
    for (int tile = 1; tile <= TILE_COUNT; ++tile) {
        GtkWidget* child = gtk_drawing_area_new();
        gtk_widget_set_size_request(child, slotRects[tile].width, slotRects[tile].height);
        g_signal_connect(child, "draw", G_CALLBACK(DrawNothing), nullptr);
        gtk_layout_put(GTK_LAYOUT(layout), child, slotRects[tile].x, slotRects[tile].y);
    }
    return MakeFloorWindow(layout, x, y);
}

static void RunMainLoopFor(double ms)
{
    const double end = NowMs() + ms;
    while (NowMs() < end) {
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
        g_usleep(2000);
    }
}

// One full repaint of a top-level window: all of it invalidated, the update processed at once
// (every widget's draw into GDK's paint buffer and its copy to the window), then a round trip to
// the X server so that the server has done all of the drawing too.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
static double RepaintMs(GtkWidget* window, int* draws)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    GdkDisplay* display = gdk_window_get_display(gdkWindow);
    gdk_display_sync(display);
    drawCount = 0;
    const double start = NowMs();
    gdk_window_invalidate_rect(gdkWindow, nullptr, TRUE);
    gdk_window_process_updates(gdkWindow, TRUE);
    gdk_display_sync(display);
    const double elapsed = NowMs() - start;
    *draws = drawCount;
    return elapsed;
}
G_GNUC_END_IGNORE_DEPRECATIONS

// Board pixels read back from the X server where the game and the one-draw floor differ.
static long DifferingPixels(GtkWidget* gameBoard, GtkWidget* floorBoard)
{
    GdkWindow* gameWindow = gtk_layout_get_bin_window(GTK_LAYOUT(gameBoard));
    GdkWindow* floorWindow = gtk_widget_get_window(floorBoard);
    const int width = gtk_widget_get_allocated_width(gameBoard);
    const int height = gtk_widget_get_allocated_height(gameBoard);
    if (width != gtk_widget_get_allocated_width(floorBoard) || height != gtk_widget_get_allocated_height(floorBoard)) {
        return -1;
    }
    GdkPixbuf* game = gdk_pixbuf_get_from_window(gameWindow, 0, 0, width, height);
    GdkPixbuf* floor = gdk_pixbuf_get_from_window(floorWindow, 0, 0, width, height);
    long differing = -1;
    if (game != nullptr && floor != nullptr) {
        differing = 0;
        const int channels = gdk_pixbuf_get_n_channels(game);
        for (int y = 0; y < height; ++y) {
            const guchar* a = gdk_pixbuf_get_pixels(game) + y * gdk_pixbuf_get_rowstride(game);
            const guchar* b = gdk_pixbuf_get_pixels(floor) + y * gdk_pixbuf_get_rowstride(floor);
            for (int x = 0; x < width; ++x) {
                differing += std::memcmp(a + x * channels, b + x * channels, 3) != 0;
            }
        }
    }
    if (game != nullptr) {
        g_object_unref(game);
    }
    if (floor != nullptr) {
        g_object_unref(floor);
    }
    return differing;
}

struct Subject {
    const char* name;
    GtkWidget* window;
};

// Makes the picture the game's and the floors', then repaints every window once untimed: the
// timed repaints are those of a picture already in use, as the game repaints between changes.
static void UsePicture(cairo_surface_t* picture, const std::vector<Subject>& subjects)
{
    ReplaceCurrentPicture(cairo_surface_reference(picture));
    for (const Subject& subject : subjects) {
        int draws = 0;
        RepaintMs(subject.window, &draws);
    }
}

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "repaint_bench: cannot open the display\n");
        return 1;
    }
    int rounds = 60;
    int warmup = 5;
    std::vector<std::pair<int, int>> sizes = {{640, 480}, {1920, 1080}, {3840, 2160}, {7680, 4320}};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--warmup") == 0) {
            warmup = std::atoi(argv[i + 1]);
        }
    }

    UseGameHost(&benchGameHost);
    CreateMainWindow();
    // The board stays as reset: no shuffle, no clock.
    StopAllTimers();
    GtkWidget* game = edition.mainWindow;
    gtk_window_move(GTK_WINDOW(game), 0, 0);
    g_signal_add_emission_hook(g_signal_lookup("draw", GTK_TYPE_WIDGET), 0, CountDraw, nullptr, nullptr);
    floorTexture = LoadBackgroundTexture();
    GtkWidget* floorBoard = nullptr;
    GtkWidget* oneDraw = MakeOneDrawFloor(520, 0, &floorBoard);
    GtkWidget* tree = MakeTreeFloor(1040, 0);
    RunMainLoopFor(1500);

    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(game), &width, &height);
    std::printf("window game=%dx%d board=%dx%d\n", width, height, gtk_widget_get_allocated_width(edition.boardArea),
                gtk_widget_get_allocated_height(edition.boardArea));
    gtk_window_get_size(GTK_WINDOW(oneDraw), &width, &height);
    std::printf("window one_draw=%dx%d board=%dx%d\n", width, height, gtk_widget_get_allocated_width(floorBoard),
                gtk_widget_get_allocated_height(floorBoard));
    gtk_window_get_size(GTK_WINDOW(tree), &width, &height);
    std::printf("window tree=%dx%d\n", width, height);

    std::vector<cairo_surface_t*> pictures;
    for (const auto& size : sizes) {
        pictures.push_back(MakePicture(size.first, size.second));
    }
    std::vector<Subject> subjects = {{"game", game}, {"game_again", game}, {"one_draw", oneDraw}, {"tree", tree}};
    std::mt19937 order(12345);
    std::vector<int> pictureOrder(sizes.size());
    for (size_t i = 0; i < pictureOrder.size(); ++i) {
        pictureOrder[i] = static_cast<int>(i);
    }
    for (size_t p = 0; p < pictures.size(); ++p) {
        UsePicture(pictures[p], subjects);
        std::printf("check picture=%dx%d floor=one_draw differing_pixels=%ld board_pixels=%d\n", sizes[p].first,
                    sizes[p].second, DifferingPixels(edition.boardArea, floorBoard),
                    BOARD_AREA_WIDTH * BOARD_AREA_HEIGHT);
    }
    for (int round = -warmup; round < rounds; ++round) {
        std::shuffle(pictureOrder.begin(), pictureOrder.end(), order);
        for (int p : pictureOrder) {
            UsePicture(pictures[p], subjects);
            std::shuffle(subjects.begin(), subjects.end(), order);
            for (const Subject& subject : subjects) {
                int draws = 0;
                const double ms = RepaintMs(subject.window, &draws);
                if (round >= 0) {
                    std::printf("sample picture=%dx%d subject=%s round=%d ms=%.4f draws=%d\n", sizes[p].first,
                                sizes[p].second, subject.name, round, ms, draws);
                }
            }
        }
        // Events that came in meanwhile (none are expected) are handled between rounds.
        while (gtk_events_pending()) {
            gtk_main_iteration_do(FALSE);
        }
    }
    std::fflush(stdout);
    for (cairo_surface_t* picture : pictures) {
        cairo_surface_destroy(picture);
    }
    return 0;
}
