#include "gtk/main_window.h"

#include <cstdlib>
#include <ctime>

#include "gtk/bundled_images.h"
#include "gtk/decoder_process.h"
#include "gtk/edition_state.h"
#include "gtk/gtk_game_host.h"
#include "gtk/menu_bar.h"
#include "gtk/picture_file.h"
#include "gtk/program_identity.h"
#include "gtk/tile_pixels.h"
#include "puzzle/board.h"
#include "puzzle/command_flow.h"
#include "puzzle/geometry.h"

void RunWindowCommand(int commandId)
{
    if (edition.programEnding) {
        return;
    }
    // The tiles ignore clicks while a picture loads: the board is about to change.
    if (RunMenuCommand(edition.boardArea, commandId) || PictureDecodeRunning()) {
        return;
    }
    RunCommand(edition.boardArea, commandId);
}

// Repeats the texture edge to edge over the board area from its copy on the server; copies
// outside the clip cost nothing.
static void DrawBackground(cairo_t* cr, int width, int height)
{
    const int textureWidth = cairo_image_surface_get_width(edition.backgroundTexture);
    const int textureHeight = cairo_image_surface_get_height(edition.backgroundTexture);
    cairo_surface_t* texture =
        TextureOnServer(gtk_layout_get_bin_window(GTK_LAYOUT(edition.boardArea)), edition.backgroundTexture);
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

// Every shown tile is where its slot lies: GTK has carried out the last layout, so a draw of the
// board now is a draw of it as it stands. (GTK can leave a layout for a later frame, waiting for
// the window manager.) A slot of no width or height is a tile GTK gives one pixel.
static bool TilesOnTheirSlots()
{
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            GtkWidget* tile = static_cast<GtkWidget*>(board[column][row].window);
            if (tile == nullptr || !gtk_widget_get_visible(tile)) {
                continue;
            }
            GtkAllocation placed;
            gtk_widget_get_allocation(tile, &placed);
            const SlotRect& slot = slotRects[board[column][row].slot];
            if (placed.x != slot.x || placed.y != slot.y || placed.width != MAX(slot.width, 1) ||
                placed.height != MAX(slot.height, 1)) {
                return false;
            }
        }
    }
    return true;
}

static gboolean OnBoardDraw(GtkWidget* area, cairo_t* cr, gpointer)
{
    if (!gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(area)))) {
        return FALSE;
    }
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    if (edition.backgroundTexture != nullptr) {
        DrawBackground(cr, width, height);
    }
    // The board is on the screen once a draw finds every tile placed: none left to move (a new
    // game's are moved here) and GTK's layout carried out.
    edition.boardPaintPending = LayOutTiles(width, height) || !TilesOnTheirSlots();
    // The layout goes on to draw the tiles.
    return FALSE;
}

static void OnBoardSizeAllocate(GtkWidget*, GdkRectangle*, gpointer)
{
    LayOutBoard();
}

// As on Windows, moving the mouse over the window brings the arrow back; while a picture loads,
// the wait cursor stays.
static gboolean OnPointerMotion(GtkWidget*, GdkEventMotion*, gpointer)
{
    if (edition.waitCursorShown && !PictureDecodeRunning()) {
        Host().SetCursorShape(CursorShape::Arrow);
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

// The board area's height plus the menu bar's gives the window the Windows client size; the
// menu bar must be shown to have a height.
static void SetStartSize(GtkWidget* menuBar)
{
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(edition.mainWindow)));
    int menuMinimum = 0;
    int menuNatural = 0;
    gtk_widget_get_preferred_height(menuBar, &menuMinimum, &menuNatural);
    gtk_window_set_default_size(GTK_WINDOW(edition.mainWindow), BOARD_AREA_WIDTH, BOARD_AREA_HEIGHT + menuNatural);
}

static void BuildWindow()
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    edition.mainWindow = window;
    // Kept to the end of the process: the game logic's references outlive a destroyed window.
    g_object_ref(window);
    gtk_window_set_title(GTK_WINDOW(window), PROGRAM_NAME);
    gtk_window_set_icon_name(GTK_WINDOW(window), PROGRAM_COMMAND);
    SetProgramIcons(GTK_WINDOW(window));
    gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK);
    g_signal_connect(window, "motion-notify-event", G_CALLBACK(OnPointerMotion), nullptr);
    g_signal_connect(window, "realize", G_CALLBACK(OnMainWindowRealize), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(OnMainWindowDestroy), nullptr);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* menuBar = CreateMenuBar(RunWindowCommand);
    gtk_box_pack_start(GTK_BOX(column), menuBar, FALSE, FALSE, 0);
    GtkWidget* boardArea = gtk_layout_new(nullptr, nullptr);
    edition.boardArea = boardArea;
    g_object_ref(boardArea);
    gtk_widget_set_hexpand(boardArea, TRUE);
    gtk_widget_set_vexpand(boardArea, TRUE);
    g_signal_connect(boardArea, "draw", G_CALLBACK(OnBoardDraw), nullptr);
    g_signal_connect(boardArea, "size-allocate", G_CALLBACK(OnBoardSizeAllocate), nullptr);
    gtk_box_pack_start(GTK_BOX(column), boardArea, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    SetStartSize(menuBar);
}

void CreateMainWindow()
{
    BuildWindow();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    PrepareOpenFileDialog(GTK_WINDOW(edition.mainWindow));
    edition.backgroundTexture = LoadBackgroundTexture();
    StartFirstGame(edition.boardArea);
    gtk_widget_show(edition.mainWindow);
}
