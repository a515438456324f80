// In-process repaint benchmark of the Linux edition: the game's own main window (the real widgets,
// draw handlers and texture, its timers stopped so the board stays as reset) beside three floor
// windows of the same size with the same menu bar: the floor, the same window tree (a layout and
// 25 child drawing areas on the same slots) drawing the same pixels from a surface already on the
// X server; one that draws the same board in one draw handler from the picture in memory; and the
// 25 child widgets alone, whose draws do nothing. Prints one line per repaint:
//   sample picture=WxH subject=<game|game_again|floor|one_draw|tree> round=N ms=T draws=D
// (T the mean of --batch repaints in a row, one for the one-draw floor; D the draws of the last)
// and a "check" line per picture and floor with the number of board pixels where the game and
// that floor differ. game_again is the game repainted a second time in every round, so that the
// report can compare identical code with itself. The floor's surface on the server holds the
// game's own board pixels, read back after its first repaint with the picture.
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
// The floor's board pixels, on the X server: the game's board as it was last read back.
static cairo_surface_t* floorBoardPixels;

// A clock of its own: the game's folders take nothing from the tests' kit.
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

// The floor's layout and each of its children copy their own part of the board from the server;
// the layout then goes on to draw its children, as the game's board area does.
static gboolean DrawFromServer(GtkWidget* widget, cairo_t* cr, gpointer slot)
{
    const bool layout = GTK_IS_LAYOUT(widget);
    if (layout && !gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(widget)))) {
        return FALSE;
    }
    if (floorBoardPixels != nullptr) {
        const SlotRect* at = static_cast<const SlotRect*>(slot);
        cairo_set_source_surface(cr, floorBoardPixels, at != nullptr ? -at->x : 0, at != nullptr ? -at->y : 0);
        cairo_paint(cr);
    }
    return layout ? FALSE : TRUE;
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

// The slots of the board area at its start size, for the tree floors' children.
static SlotRect floorSlots[SLOT_TABLE_SIZE];

// The game's widget tree: a layout with 25 child drawing areas on the slots; its children draw
// nothing, or their part of the board from the server.
static GtkWidget* MakeTreeFloor(int x, int y, bool drawing, GtkWidget** board)
{
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    ComputeSlotRects(BOARD_AREA_WIDTH, BOARD_AREA_HEIGHT);
    for (int tile = 1; tile <= TILE_COUNT; ++tile) {
        floorSlots[tile] = slotRects[tile];
        GtkWidget* child = gtk_drawing_area_new();
        gtk_widget_set_size_request(child, slotRects[tile].width, slotRects[tile].height);
        if (drawing) {
            g_signal_connect(child, "draw", G_CALLBACK(DrawFromServer), &floorSlots[tile]);
        } else {
            g_signal_connect(child, "draw", G_CALLBACK(DrawNothing), nullptr);
        }
        gtk_layout_put(GTK_LAYOUT(layout), child, slotRects[tile].x, slotRects[tile].y);
    }
    if (drawing) {
        g_signal_connect(layout, "draw", G_CALLBACK(DrawFromServer), nullptr);
    }
    if (board != nullptr) {
        *board = layout;
    }
    return MakeFloorWindow(layout, x, y);
}

// The game's board pixels as the X server holds them, copied into a surface of that server.
static void TakeGameBoardToServer(GtkWidget* gameBoard, GtkWidget* floorBoard)
{
    GdkWindow* source = gtk_layout_get_bin_window(GTK_LAYOUT(gameBoard));
    const int width = gtk_widget_get_allocated_width(gameBoard);
    const int height = gtk_widget_get_allocated_height(gameBoard);
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(source, 0, 0, width, height);
    if (floorBoardPixels != nullptr) {
        cairo_surface_destroy(floorBoardPixels);
        floorBoardPixels = nullptr;
    }
    if (pixels == nullptr) {
        return;
    }
    floorBoardPixels = gdk_window_create_similar_surface(gtk_layout_get_bin_window(GTK_LAYOUT(floorBoard)),
                                                         CAIRO_CONTENT_COLOR, width, height);
    cairo_t* cr = cairo_create(floorBoardPixels);
    gdk_cairo_set_source_pixbuf(cr, pixels, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    g_object_unref(pixels);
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

// The window a board area draws into: a layout's bin window, a drawing area's own.
static GdkWindow* BoardWindow(GtkWidget* board)
{
    return GTK_IS_LAYOUT(board) ? gtk_layout_get_bin_window(GTK_LAYOUT(board)) : gtk_widget_get_window(board);
}

// Board pixels read back from the X server where the game and a floor differ.
static long DifferingPixels(GtkWidget* gameBoard, GtkWidget* floorBoard)
{
    GdkWindow* gameWindow = BoardWindow(gameBoard);
    GdkWindow* floorWindow = BoardWindow(floorBoard);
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

static GtkWidget* floorBoard;  // the floor's layout, whose pixels come from the server

// Makes the picture the game's and the floors', then repaints every window once untimed: the
// timed repaints are those of a picture already in use, as the game repaints between changes.
// The game goes first, so that the floor's board pixels can be taken from it.
static void UsePicture(cairo_surface_t* picture, const std::vector<Subject>& subjects)
{
    ReplaceCurrentPicture(cairo_surface_reference(picture));
    int draws = 0;
    RepaintMs(edition.mainWindow, &draws);
    TakeGameBoardToServer(edition.boardArea, floorBoard);
    for (const Subject& subject : subjects) {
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
    // A sample is the mean of this many repaints in a row: a repaint of the board now takes well
    // under a millisecond, where one held-up wake of the X server is a large share of one.
    int batch = 1;
    std::vector<std::pair<int, int>> sizes = {{640, 480}, {1920, 1080}, {3840, 2160}, {7680, 4320}};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--warmup") == 0) {
            warmup = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--batch") == 0) {
            batch = std::max(1, std::atoi(argv[i + 1]));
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
    GtkWidget* oneDrawBoard = nullptr;
    GtkWidget* oneDraw = MakeOneDrawFloor(520, 0, &oneDrawBoard);
    GtkWidget* tree = MakeTreeFloor(1040, 0, false, nullptr);
    GtkWidget* floor = MakeTreeFloor(0, 400, true, &floorBoard);
    RunMainLoopFor(1500);

    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(game), &width, &height);
    std::printf("window game=%dx%d board=%dx%d\n", width, height, gtk_widget_get_allocated_width(edition.boardArea),
                gtk_widget_get_allocated_height(edition.boardArea));
    gtk_window_get_size(GTK_WINDOW(oneDraw), &width, &height);
    std::printf("window one_draw=%dx%d board=%dx%d\n", width, height, gtk_widget_get_allocated_width(oneDrawBoard),
                gtk_widget_get_allocated_height(oneDrawBoard));
    gtk_window_get_size(GTK_WINDOW(floor), &width, &height);
    std::printf("window floor=%dx%d board=%dx%d\n", width, height, gtk_widget_get_allocated_width(floorBoard),
                gtk_widget_get_allocated_height(floorBoard));
    gtk_window_get_size(GTK_WINDOW(tree), &width, &height);
    std::printf("window tree=%dx%d\n", width, height);

    std::vector<cairo_surface_t*> pictures;
    for (const auto& size : sizes) {
        pictures.push_back(MakePicture(size.first, size.second));
    }
    std::vector<Subject> subjects = {
        {"game", game}, {"game_again", game}, {"floor", floor}, {"one_draw", oneDraw}, {"tree", tree}};
    std::mt19937 order(12345);
    std::vector<int> pictureOrder(sizes.size());
    for (size_t i = 0; i < pictureOrder.size(); ++i) {
        pictureOrder[i] = static_cast<int>(i);
    }
    for (size_t p = 0; p < pictures.size(); ++p) {
        UsePicture(pictures[p], subjects);
        std::printf("check picture=%dx%d floor=one_draw differing_pixels=%ld board_pixels=%d\n", sizes[p].first,
                    sizes[p].second, DifferingPixels(edition.boardArea, oneDrawBoard),
                    BOARD_AREA_WIDTH * BOARD_AREA_HEIGHT);
        std::printf("check picture=%dx%d floor=floor differing_pixels=%ld board_pixels=%d\n", sizes[p].first,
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
                // The one-draw floor's repaints are long enough to be timed one at a time.
                const int times = std::strcmp(subject.name, "one_draw") == 0 ? 1 : batch;
                double total = 0;
                for (int k = 0; k < times; ++k) {
                    total += RepaintMs(subject.window, &draws);
                }
                const double ms = total / times;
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
    if (floorBoardPixels != nullptr) {
        cairo_surface_destroy(floorBoardPixels);
    }
    return 0;
}
