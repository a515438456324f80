#pragma once

#include "puzzle/board_layout.h"

// Where a slot lies in the main window's client area. Height comes before width.
struct SlotRect {
    int x;
    int y;
    int height;
    int width;
};

// Indexed by slot 1 to TILE_COUNT; record 0 is never used. Rewritten at every paint of the main window.
extern SlotRect slotRects[SLOT_TABLE_SIZE];

// Records 1 to TILE_COUNT of slotRects from the client area's width and height.
void ComputeSlotRects(int clientWidth, int clientHeight);

struct AreaRect {
    int left;
    int top;
    int right;
    int bottom;
};

// The rectangle that the tile window in this slot occupies.
AreaRect SlotArea(int slot);

// The texture is copied to (i * width, j * height) for i from 0 to lastColumn and j from 0 to lastRow.
struct TextureGrid {
    int lastColumn;
    int lastRow;
};

TextureGrid ComputeTextureGrid(int clientWidth, int clientHeight, int textureWidth, int textureHeight);

// A piece's part of the picture, in picture pixels.
struct PieceRect {
    int x;
    int y;
    int width;
    int height;
};

// Entries 1 to TILE_COUNT get the piece of each tile id; entry 0 is left alone.
void ComputePieceRects(int pictureWidth, int pictureHeight, PieceRect pieceRects[SLOT_TABLE_SIZE]);
