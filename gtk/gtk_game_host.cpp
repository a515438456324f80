#include "gtk/gtk_game_host.h"

#include <cstdlib>

#include <gtk/gtk.h>

#include "gtk/dialogs.h"
#include "gtk/main_window.h"
#include "gtk/tile_widgets.h"

// Indexed by timer id; 0 where the timer does not run.
static guint timerSources[3];

int GtkGameHost::WindowControlId(WindowRef window)
{
    return TileIdOfWidget(static_cast<GtkWidget*>(window));
}

void GtkGameHost::SetWindowEnabled(WindowRef window, bool enabled)
{
    gtk_widget_set_sensitive(static_cast<GtkWidget*>(window), enabled);
}

void GtkGameHost::SetWindowVisible(WindowRef window, bool visible)
{
    gtk_widget_set_visible(static_cast<GtkWidget*>(window), visible);
}

// GTK repaints the whole area it redraws, so there is no separate erase.
void GtkGameHost::RequestRedraw(WindowRef window, bool)
{
    NoteBoardChanged();
    gtk_widget_queue_draw(static_cast<GtkWidget*>(window));
}

void GtkGameHost::RequestRedrawArea(WindowRef window, int left, int top, int right, int bottom, bool)
{
    if (right <= left || bottom <= top) {
        return;
    }
    NoteBoardChanged();
    gtk_widget_queue_draw_area(static_cast<GtkWidget*>(window), left, top, right - left, bottom - top);
}

static gboolean OnTimerSourceTick(gpointer timerId)
{
    RunTimerTick(GPOINTER_TO_INT(timerId));
    return G_SOURCE_CONTINUE;
}

static bool KnownTimer(int timerId)
{
    return timerId > 0 && timerId < static_cast<int>(sizeof timerSources / sizeof timerSources[0]);
}

void GtkGameHost::StartTimer(WindowRef, int timerId, unsigned intervalMs)
{
    if (!KnownTimer(timerId)) {
        return;
    }
    if (timerSources[timerId] != 0) {
        g_source_remove(timerSources[timerId]);
    }
    if (intervalMs < SHORTEST_TIMER_INTERVAL_MS) {
        intervalMs = SHORTEST_TIMER_INTERVAL_MS;
    }
    // Below input and drawing, as Windows timer messages come after input and paint.
    timerSources[timerId] =
        g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, intervalMs, OnTimerSourceTick, GINT_TO_POINTER(timerId), nullptr);
}

void GtkGameHost::StopTimer(WindowRef, int timerId)
{
    if (!KnownTimer(timerId) || timerSources[timerId] == 0) {
        return;
    }
    g_source_remove(timerSources[timerId]);
    timerSources[timerId] = 0;
}

void StopAllTimers()
{
    for (guint& source : timerSources) {
        if (source != 0) {
            g_source_remove(source);
            source = 0;
        }
    }
}

void GtkGameHost::SetCursorShape(CursorShape shape)
{
    ShowCursorShape(shape == CursorShape::Wait);
}

void GtkGameHost::Pause(unsigned milliseconds)
{
    // What has been drawn must reach the X server before the thread stops.
    gdk_display_flush(gdk_display_get_default());
    g_usleep(static_cast<gulong>(milliseconds) * 1000);
}

void GtkGameHost::ShowWarningMessage(WindowRef, const char* text)
{
    ShowProgramMessage(text);
}

int GtkGameHost::DrawRandom()
{
    return std::rand();
}
