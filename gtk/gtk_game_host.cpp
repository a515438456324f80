#include "gtk/gtk_game_host.h"

#include <cstdlib>

#include <gtk/gtk.h>

#include "gtk/decoder_process.h"
#include "gtk/dialogs.h"
#include "gtk/edition_state.h"
#include "gtk/picture_file.h"
#include "gtk/pictures.h"
#include "gtk/screen_capture.h"
#include "gtk/tile_pixels.h"
#include "puzzle/command_flow.h"
#include "puzzle/game_timers.h"

static GtkWidget* AsWidget(WindowRef window)
{
    return static_cast<GtkWidget*>(window);
}

// Every dialog and message of the game is owned by the main window.
static GtkWindow* MainToplevel()
{
    return GTK_WINDOW(edition.mainWindow);
}

int GtkGameHost::WindowControlId(WindowRef window)
{
    return TileIdOfWidget(AsWidget(window));
}

void GtkGameHost::SetWindowEnabled(WindowRef window, bool enabled)
{
    gtk_widget_set_sensitive(AsWidget(window), enabled);
}

void GtkGameHost::SetWindowVisible(WindowRef window, bool visible)
{
    gtk_widget_set_visible(AsWidget(window), visible);
}

static gboolean LayOutBoardNow(gpointer)
{
    edition.boardLayoutPending = 0;
    if (edition.boardArea != nullptr) {
        LayOutTiles(gtk_widget_get_allocated_width(edition.boardArea),
                    gtk_widget_get_allocated_height(edition.boardArea));
    }
    return G_SOURCE_REMOVE;
}

// Ahead of GTK's next frame, which then shows the tiles in their new places; never in the middle
// of a step of the game logic (the shuffle's first exchange, say, before its pause), and never
// while GTK allocates sizes, where a moved child keeps a stale mark and is not allocated again.
void LayOutBoard()
{
    if (edition.boardLayoutPending == 0) {
        edition.boardLayoutPending = g_idle_add_full(G_PRIORITY_HIGH_IDLE, LayOutBoardNow, nullptr, nullptr);
    }
}

// The whole board is redrawn for a new game: its draw lays the tiles out, and the shuffle's first
// tick waits for a draw that finds them all placed (laid out ahead of the frame instead, the reset
// board was seen missing during the first pause under a window manager). GTK repaints the whole
// area it redraws, so there is no separate erase.
void GtkGameHost::RequestRedraw(WindowRef window, bool)
{
    edition.boardPaintPending = true;
    gtk_widget_queue_draw(AsWidget(window));
}

// A move or an exchange: the tiles go to their slots before the next frame, which draws them there.
void GtkGameHost::RequestRedrawArea(WindowRef window, int left, int top, int right, int bottom, bool)
{
    if (right <= left || bottom <= top) {
        return;
    }
    LayOutBoard();
    edition.boardPaintPending = true;
    gtk_widget_queue_draw_area(AsWidget(window), left, top, right - left, bottom - top);
}

static bool WindowIconified()
{
    GdkWindow* window = gtk_widget_get_window(edition.mainWindow);
    return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

static gboolean OnTimerSourceTick(gpointer id)
{
    const int timerId = GPOINTER_TO_INT(id);
    if (edition.programEnding) {
        return G_SOURCE_CONTINUE;
    }
    // The first tick pauses to show the reset board, so that board must be drawn first: on
    // Windows paint comes before timer ticks.
    if (timerId == SHUFFLE_TIMER_ID && shuffleStep == 1 && edition.boardPaintPending && !WindowIconified()) {
        return G_SOURCE_CONTINUE;
    }
    RunTimerTick(edition.boardArea, timerId);
    return G_SOURCE_CONTINUE;
}

static bool KnownTimer(int timerId)
{
    return timerId > 0 && timerId < static_cast<int>(sizeof edition.timerSources / sizeof edition.timerSources[0]);
}

void GtkGameHost::StartTimer(WindowRef, int timerId, unsigned intervalMs)
{
    if (!KnownTimer(timerId)) {
        return;
    }
    guint& source = edition.timerSources[timerId];
    if (source != 0) {
        g_source_remove(source);
    }
    if (intervalMs < SHORTEST_TIMER_INTERVAL_MS) {
        intervalMs = SHORTEST_TIMER_INTERVAL_MS;
    }
    // Below input and drawing, as Windows timer messages come after input and paint.
    source =
        g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, intervalMs, OnTimerSourceTick, GINT_TO_POINTER(timerId), nullptr);
}

void GtkGameHost::StopTimer(WindowRef, int timerId)
{
    if (!KnownTimer(timerId) || edition.timerSources[timerId] == 0) {
        return;
    }
    g_source_remove(edition.timerSources[timerId]);
    edition.timerSources[timerId] = 0;
}

void StopAllTimers()
{
    for (guint& source : edition.timerSources) {
        if (source != 0) {
            g_source_remove(source);
            source = 0;
        }
    }
}

void ApplyCursor()
{
    GdkWindow* window = edition.mainWindow != nullptr ? gtk_widget_get_window(edition.mainWindow) : nullptr;
    if (window == nullptr) {
        return;
    }
    GdkCursor* cursor =
        edition.waitCursorShown ? gdk_cursor_new_from_name(gdk_window_get_display(window), "wait") : nullptr;
    gdk_window_set_cursor(window, cursor);
    if (cursor != nullptr) {
        g_object_unref(cursor);
    }
}

void GtkGameHost::SetCursorShape(CursorShape shape)
{
    edition.waitCursorShown = shape == CursorShape::Wait;
    ApplyCursor();
}

void GtkGameHost::Pause(unsigned milliseconds)
{
    // What has been drawn must reach the X server before the thread stops.
    gdk_display_flush(gdk_display_get_default());
    g_usleep(static_cast<gulong>(milliseconds) * 1000);
}

void GtkGameHost::ShowWarningMessage(WindowRef, const char* text)
{
    ShowProgramMessage(MainToplevel(), text);
}

int GtkGameHost::DrawRandom()
{
    return std::rand();
}

// Kept to the end of the process by CreateTileWidget, as the board names it even after the
// window is destroyed.
WindowRef GtkGameHost::CreateTileWindow(WindowRef mainWindow, int tileId)
{
    GtkWidget* tile = CreateTileWidget(tileId, onTileClick);
    gtk_layout_put(GTK_LAYOUT(AsWidget(mainWindow)), tile, 0, 0);
    edition.placedTiles[tileId] = SlotRect{0, 0, 0, 0};
    gtk_widget_show(tile);
    return tile;
}

// A move is made only on a change since the tile was last put; GTK shows it at its next frame.
bool GtkGameHost::MoveTileWindow(WindowRef window, int x, int y, int width, int height)
{
    GtkWidget* tile = AsWidget(window);
    SlotRect& placed = edition.placedTiles[TileIdOfWidget(tile)];
    bool moved = false;
    if (placed.x != x || placed.y != y) {
        gtk_layout_move(GTK_LAYOUT(gtk_widget_get_parent(tile)), tile, x, y);
        moved = true;
    }
    if (placed.width != width || placed.height != height) {
        gtk_widget_set_size_request(tile, width, height);
        moved = true;
    }
    placed = SlotRect{x, y, height, width};
    return moved;
}

bool GtkGameHost::ChooseFileToOpen(WindowRef)
{
    g_free(edition.chosenPath);
    edition.chosenPath = ChooseImageFile();
    return edition.chosenPath != nullptr;
}

static void OnPictureDecodeEnded(int loadNumber, cairo_surface_t* picture)
{
    FinishOpenImage(edition.boardArea, loadNumber, picture);
}

// The picture is decoded while the main loop runs: the dialog is gone at once, the window
// repaints, and the end of the load comes later to the flow with its number.
void GtkGameHost::LoadChosenFile(WindowRef, int loadNumber)
{
    StartPictureDecode(edition.chosenPath, loadNumber, OnPictureDecodeEnded);
    g_free(edition.chosenPath);
    edition.chosenPath = nullptr;
}

void GtkGameHost::SetAsideCurrentPicture()
{
    if (edition.currentPicture != nullptr) {
        KeepFallbackCopy();
    }
}

void GtkGameHost::RestoreFallbackPicture()
{
    RestoreFallbackCopy();
}

void GtkGameHost::SetCurrentPicture(PictureRef picture)
{
    ReplaceCurrentPicture(static_cast<cairo_surface_t*>(picture));
}

void GtkGameHost::ReleasePicture(PictureRef picture)
{
    if (picture != nullptr) {
        cairo_surface_destroy(static_cast<cairo_surface_t*>(picture));
    }
}

void GtkGameHost::ReleaseHeldPictures()
{
    ReleaseShownPictures();
    ReleaseTilePixels();
}

// A capture replaces a picture still loading, whose end the flow would let go: its decoder is
// stopped at once.
PictureRef GtkGameHost::CaptureScreen(WindowRef)
{
    DropPictureDecode();
    return ::CaptureScreen(MainToplevel());
}

void GtkGameHost::ShowAbout(WindowRef)
{
    RunAboutDialog(MainToplevel());
}

void GtkGameHost::VisitWebSite()
{
    VisitMakerWebSite();
}

void GtkGameHost::ExitProgram()
{
    if (edition.programEnding) {
        return;
    }
    edition.programEnding = true;
    DropPictureDecode();
    StopAllTimers();
    gtk_main_quit();
}
