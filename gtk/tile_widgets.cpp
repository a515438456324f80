#include "gtk/tile_widgets.h"

#include <cstdio>

#include "gtk/tile_pixels.h"

static const char TILE_ID_KEY[] = "tarvel-tile-id";

// What a press on the tile calls, held with the tile's signal handler.
struct TileClick {
    TileClickHandler handler;
};

int TileIdOfWidget(GtkWidget* widget)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), TILE_ID_KEY));
}

// A copy of the tile's finished pixels, kept on the server, at the tile's origin: the same pixels
// whatever part of the tile is drawn.
static gboolean OnTileDraw(GtkWidget* tile, cairo_t* cr, gpointer)
{
    cairo_surface_t* pixels = TilePixels(tile, TileIdOfWidget(tile), gtk_widget_get_allocated_width(tile),
                                         gtk_widget_get_allocated_height(tile));
    if (pixels != nullptr) {
        cairo_set_source_surface(cr, pixels, 0, 0);
        cairo_paint(cr);
    }
    return TRUE;
}

// Each press is a click of its own: a double click gives two, as the Windows tile has no
// double-click style.
static gboolean OnTileButtonPress(GtkWidget* tile, GdkEventButton* event, gpointer click)
{
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        return FALSE;
    }
    // The move, and any message it brings up, is over before the tile asks to be drawn again.
    static_cast<TileClick*>(click)->handler(TileIdOfWidget(tile));
    gtk_widget_queue_draw(tile);
    return TRUE;
}

static void FreeTileClick(gpointer click, GClosure*)
{
    g_free(click);
}

GtkWidget* CreateTileWidget(int tileId, TileClickHandler onClick)
{
    TileClick* click = g_new(TileClick, 1);
    click->handler = onClick;
    GtkWidget* tile = gtk_drawing_area_new();
    // Kept to the end of the process, as the board names it even after the window is destroyed.
    g_object_ref(tile);
    g_object_set_data(G_OBJECT(tile), TILE_ID_KEY, GINT_TO_POINTER(tileId));
    gtk_widget_set_size_request(tile, 0, 0);
    gtk_widget_add_events(tile, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(tile, "draw", G_CALLBACK(OnTileDraw), nullptr);
    g_signal_connect_data(tile, "button-press-event", G_CALLBACK(OnTileButtonPress), click, FreeTileClick,
                          GConnectFlags(0));
    char name[8];
    std::snprintf(name, sizeof name, "%d", tileId);
    AtkObject* accessible = gtk_widget_get_accessible(tile);
    atk_object_set_name(accessible, name);
    atk_object_set_role(accessible, ATK_ROLE_DRAWING_AREA);
    return tile;
}
