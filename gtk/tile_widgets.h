#pragma once
// The widget that shows one piece of the picture and reports a press of the left button on it.
//
// For a driver: each tile is a drawing area whose accessible name is its tile id ("1" to "25",
// numbered down each column first) and whose accessible role is "drawing area"; it is insensitive
// while the Windows tile window is disabled and not showing while that window is hidden.
#include <gtk/gtk.h>

// What a press on a tile calls, with the tile's id.
typedef void (*TileClickHandler)(int tileId);

// A tile widget that draws its piece of the current picture and hands presses to onClick.
GtkWidget* CreateTileWidget(int tileId, TileClickHandler onClick);

// The tile id a tile widget was made with; 0 for any other widget.
int TileIdOfWidget(GtkWidget* widget);
