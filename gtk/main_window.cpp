#include "gtk/main_window.h"

#include <cstdlib>
#include <ctime>

#include "gtk/bundled_images.h"
#include "gtk/gtk_game_host.h"
#include "gtk/menu_commands.h"
#include "gtk/picture_file.h"
#include "gtk/pictures.h"
#include "gtk/program_identity.h"
#include "gtk/screen_capture.h"
#include "gtk/tile_pixels.h"
#include "gtk/tile_widgets.h"
#include "puzzle/board.h"
#include "puzzle/game.h"
#include "puzzle/geometry.h"

static GtkWidget* mainWindow;
static GtkWidget* boardArea;
static cairo_surface_t* backgroundTexture;
static bool boardPaintPending;
static bool waitCursorShown;
static bool programEnding;
// Where each tile widget was last put, indexed by tile id; a move is made only on a change.
static SlotRect placedTiles[SLOT_TABLE_SIZE];

GtkWindow* MainWindowToplevel()
{
    return GTK_WINDOW(mainWindow);
}

GtkWidget* BoardArea()
{
    return boardArea;
}

static void ApplyCursor()
{
    GdkWindow* window = mainWindow != nullptr ? gtk_widget_get_window(mainWindow) : nullptr;
    if (window == nullptr) {
        return;
    }
    GdkCursor* cursor = waitCursorShown ? gdk_cursor_new_from_name(gdk_window_get_display(window), "wait") : nullptr;
    gdk_window_set_cursor(window, cursor);
    if (cursor != nullptr) {
        g_object_unref(cursor);
    }
}

void ShowCursorShape(bool wait)
{
    waitCursorShown = wait;
    ApplyCursor();
}

void EndProgram()
{
    if (programEnding) {
        return;
    }
    programEnding = true;
    StopAllTimers();
    ReleaseHeldPictures();
    ReleaseTilePixels();
    gtk_main_quit();
}

// The 25 tiles start insensitive at (0, 0) with no size; the board area's first size places them.
static void CreateTileWidgets()
{
    int tileId = 1;
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            GtkWidget* tile = CreateTileWidget(tileId);
            gtk_layout_put(GTK_LAYOUT(boardArea), tile, 0, 0);
            placedTiles[tileId] = SlotRect{0, 0, 0, 0};
            board[column][row].window = tile;
            board[column][row].slot = tileId;
            gtk_widget_set_sensitive(tile, FALSE);
            gtk_widget_show(tile);
            ++tileId;
        }
    }
}

// Repeats the texture edge to edge over the board area from its copy on the server; copies
// outside the clip cost nothing.
static void DrawBackground(cairo_t* cr, int width, int height)
{
    const int textureWidth = cairo_image_surface_get_width(backgroundTexture);
    const int textureHeight = cairo_image_surface_get_height(backgroundTexture);
    cairo_surface_t* texture = TextureOnServer(gtk_layout_get_bin_window(GTK_LAYOUT(boardArea)), backgroundTexture);
    if (texture == nullptr) {
        return;
    }
    TextureGrid grid = ComputeTextureGrid(width, height, textureWidth, textureHeight);
    for (int i = 0; i <= grid.lastColumn; ++i) {
        for (int j = 0; j <= grid.lastRow; ++j) {
            cairo_set_source_surface(cr, texture, i * textureWidth, j * textureHeight);
            cairo_rectangle(cr, i * textureWidth, j * textureHeight, textureWidth, textureHeight);
            cairo_fill(cr);
        }
    }
}

// Puts every tile whose slot or size changed on its slot for this size of the board area; GTK
// shows the moves at its next frame.
static void LayOutTiles(int width, int height)
{
    ComputeSlotRects(width, height);
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            GtkWidget* tile = static_cast<GtkWidget*>(board[column][row].window);
            const SlotRect& slot = slotRects[board[column][row].slot];
            SlotRect& placed = placedTiles[TileIdOf(column, row)];
            if (placed.x != slot.x || placed.y != slot.y) {
                gtk_layout_move(GTK_LAYOUT(boardArea), tile, slot.x, slot.y);
            }
            if (placed.width != slot.width || placed.height != slot.height) {
                gtk_widget_set_size_request(tile, slot.width, slot.height);
            }
            placed = slot;
        }
    }
}

void NoteBoardChanged()
{
    LayOutTiles(gtk_widget_get_allocated_width(boardArea), gtk_widget_get_allocated_height(boardArea));
    boardPaintPending = true;
}

static guint layoutAfterResize;

static gboolean LayOutAfterResize(gpointer)
{
    layoutAfterResize = 0;
    LayOutTiles(gtk_widget_get_allocated_width(boardArea), gtk_widget_get_allocated_height(boardArea));
    return G_SOURCE_REMOVE;
}

// A child moved while GTK allocates sizes keeps a stale mark and is not allocated again, so a new
// size lays the tiles out just after, before the next frame.
static void OnBoardSizeAllocate(GtkWidget*, GdkRectangle*, gpointer)
{
    if (layoutAfterResize == 0) {
        layoutAfterResize = g_idle_add_full(G_PRIORITY_HIGH_IDLE, LayOutAfterResize, nullptr, nullptr);
    }
}

static gboolean OnBoardDraw(GtkWidget* area, cairo_t* cr, gpointer)
{
    if (!gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(area)))) {
        return FALSE;
    }
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    if (backgroundTexture != nullptr) {
        DrawBackground(cr, width, height);
    }
    // The tiles were laid out before this draw: the board is on the screen with them.
    boardPaintPending = false;
    // The layout goes on to draw the tiles.
    return FALSE;
}

// As on Windows, moving the mouse over the window brings the arrow back.
static gboolean OnPointerMotion(GtkWidget*, GdkEventMotion*, gpointer)
{
    if (waitCursorShown) {
        ShowCursorShape(false);
    }
    return FALSE;
}

static void OnMainWindowRealize(GtkWidget*, gpointer)
{
    ApplyCursor();
}

static void OnMainWindowDestroy(GtkWidget*, gpointer)
{
    EndProgram();
}

static bool WindowIconified()
{
    GdkWindow* window = gtk_widget_get_window(mainWindow);
    return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

static void OnShuffleTimer()
{
    // The first tick pauses to show the reset board, so that board must be drawn first: on
    // Windows paint comes before timer ticks.
    if (shuffleStep == 1 && boardPaintPending && !WindowIconified()) {
        return;
    }
    ShuffleTick(boardArea);
}

void RunTimerTick(int timerId)
{
    if (programEnding) {
        return;
    }
    if (timerId == SHUFFLE_TIMER_ID) {
        OnShuffleTimer();
    } else if (timerId == CLOCK_TIMER_ID) {
        ClockTick();
    }
}

void RunCommand(int commandId)
{
    if (programEnding) {
        return;
    }
    if (!RunMenuCommand(commandId)) {
        TileCommand(boardArea, commandId);
    }
}

// The board area's height plus the menu bar's gives the window the Windows client size; the
// menu bar must be shown to have a height.
static void SetStartSize(GtkWidget* menuBar)
{
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(mainWindow)));
    int menuMinimum = 0;
    int menuNatural = 0;
    gtk_widget_get_preferred_height(menuBar, &menuMinimum, &menuNatural);
    gtk_window_set_default_size(GTK_WINDOW(mainWindow), BOARD_AREA_WIDTH, BOARD_AREA_HEIGHT + menuNatural);
}

static void BuildWindow()
{
    mainWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Kept to the end of the process: the game logic's references outlive a destroyed window.
    g_object_ref(mainWindow);
    gtk_window_set_title(GTK_WINDOW(mainWindow), PROGRAM_NAME);
    gtk_window_set_icon_name(GTK_WINDOW(mainWindow), PROGRAM_COMMAND);
    SetProgramIcons(GTK_WINDOW(mainWindow));
    gtk_widget_add_events(mainWindow, GDK_POINTER_MOTION_MASK);
    g_signal_connect(mainWindow, "motion-notify-event", G_CALLBACK(OnPointerMotion), nullptr);
    g_signal_connect(mainWindow, "realize", G_CALLBACK(OnMainWindowRealize), nullptr);
    g_signal_connect(mainWindow, "destroy", G_CALLBACK(OnMainWindowDestroy), nullptr);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* menuBar = CreateMenuBar();
    gtk_box_pack_start(GTK_BOX(column), menuBar, FALSE, FALSE, 0);
    boardArea = gtk_layout_new(nullptr, nullptr);
    g_object_ref(boardArea);
    gtk_widget_set_hexpand(boardArea, TRUE);
    gtk_widget_set_vexpand(boardArea, TRUE);
    g_signal_connect(boardArea, "draw", G_CALLBACK(OnBoardDraw), nullptr);
    g_signal_connect(boardArea, "size-allocate", G_CALLBACK(OnBoardSizeAllocate), nullptr);
    gtk_box_pack_start(GTK_BOX(column), boardArea, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(mainWindow), column);
    SetStartSize(menuBar);
}

void CreateMainWindow()
{
    BuildWindow();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    PrepareOpenFileDialog(GTK_WINDOW(mainWindow));
    ReplaceCurrentPicture(CaptureScreen());
    backgroundTexture = LoadBackgroundTexture();
    CreateTileWidgets();
    ShowCursorShape(true);
    ResetBoard(boardArea);
    gtk_widget_show(mainWindow);
}
