#include "gtk/tile_widgets.h"

#include <cstdio>

#include "gtk/edition_state.h"
#include "puzzle/geometry.h"

static const char TILE_ID_KEY[] = "tarvel-tile-id";
const double OUTLINE_CORNER_RADIUS = 4;  // a corner ellipse of 8 x 8, as the Windows tile draws it

// What a press on the tile calls, held with the tile's signal handler.
struct TileClick {
    TileClickHandler handler;
};

int TileIdOfWidget(GtkWidget* widget)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), TILE_ID_KEY));
}

// Stretches this tile's piece of the current picture over the whole tile.
static void DrawPiece(cairo_t* cr, int tileId, int width, int height)
{
    cairo_surface_t* currentPicture = edition.currentPicture;
    PieceRect pieceRects[SLOT_TABLE_SIZE];
    ComputePieceRects(cairo_image_surface_get_width(currentPicture), cairo_image_surface_get_height(currentPicture),
                      pieceRects);
    const PieceRect& piece = pieceRects[tileId];
    // A piece of no pixels, or a tile of none, leaves nothing to copy.
    if (piece.width <= 0 || piece.height <= 0 || width <= 0 || height <= 0) {
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_scale(cr, static_cast<double>(width) / piece.width, static_cast<double>(height) / piece.height);
    cairo_set_source_surface(cr, currentPicture, -piece.x, -piece.y);
    // Whole source pixels, as StretchBlt's COLORONCOLOR mode copies them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The black frame along the edges and the rounded outline inside it go on every tile.
static void DrawOutline(cairo_t* cr, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    const double left = 0.5;
    const double top = 0.5;
    const double right = width - 0.5;
    const double bottom = height - 0.5;
    const double r = OUTLINE_CORNER_RADIUS - 0.5;
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - r, top + r, r, -G_PI / 2, 0);
    cairo_arc(cr, right - r, bottom - r, r, 0, G_PI / 2);
    cairo_arc(cr, left + r, bottom - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, left + r, top + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}

static gboolean OnTileDraw(GtkWidget* tile, cairo_t* cr, gpointer)
{
    const int width = gtk_widget_get_allocated_width(tile);
    const int height = gtk_widget_get_allocated_height(tile);
    // The Windows tile's background brush is black; it shows where no piece is drawn.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (edition.currentPicture != nullptr) {
        DrawPiece(cr, TileIdOfWidget(tile), width, height);
    }
    DrawOutline(cr, width, height);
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
