#pragma once
// Each tile's finished pixels (its piece scaled to the tile's size, with the frame and the rounded
// outline on top), kept in a surface of the display server from one change of the picture or of
// the tile's size to the next, so that a draw of the tile is one copy, made at the tile's origin
// whatever part of it is being drawn. The board's texture is kept there as well.
#include <gtk/gtk.h>

// The one rule by which a tile shows its piece: the tile's pixel d (0 to tileSize - 1, along one
// axis) shows the piece's pixel under that pixel's centre, floor((2d + 1) * pieceSize / (2 *
// tileSize)), counted from the piece's edge. The whole piece is stretched over the whole tile.
int NearestPiecePixel(int tilePixel, int tileSize, int pieceSize);

// The finished pixels of the tile with this id at this size, made in a surface like the tile's
// window when none is kept for this picture and size; none when the tile has no size or no
// window. Owned here.
cairo_surface_t* TilePixels(GtkWidget* tile, int tileId, int width, int height);

// The texture in a surface like this window's, made once; none without a texture. Owned here.
cairo_surface_t* TextureOnServer(GdkWindow* window, cairo_surface_t* texture);

// Lets go of every surface kept here.
void ReleaseTilePixels();
