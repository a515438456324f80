#include "puzzle/geometry.h"

SlotRect slotRects[SLOT_TABLE_SIZE];

void ComputeSlotRects(int clientWidth, int clientHeight)
{
    // A column's or row's share of the client size less a tenth of that share, each step rounded
    // down.
    int cellWidth = clientWidth / BOARD_COLUMNS - (clientWidth / BOARD_COLUMNS) / 10;
    int cellHeight = clientHeight / BOARD_ROWS - (clientHeight / BOARD_ROWS) / 10;
    int marginX = cellWidth / 4;
    int marginY = cellHeight / 4;
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            SlotRect& rect = slotRects[TileIdOf(column, row)];
            rect.x = column * cellWidth + marginX;
            rect.y = row * cellHeight + marginY;
            rect.height = cellHeight;
            rect.width = cellWidth;
        }
    }
}

AreaRect SlotArea(int slot)
{
    const SlotRect& rect = slotRects[slot];
    AreaRect area;
    area.left = rect.x;
    area.top = rect.y;
    area.right = rect.x + rect.width;
    area.bottom = rect.y + rect.height;
    return area;
}

TextureGrid ComputeTextureGrid(int clientWidth, int clientHeight, int textureWidth, int textureHeight)
{
    // One copy more than fits in each direction, so the cut-off edge is covered too.
    TextureGrid grid;
    grid.lastColumn = clientWidth / textureWidth;
    grid.lastRow = clientHeight / textureHeight;
    return grid;
}

void ComputePieceRects(int pictureWidth, int pictureHeight, PieceRect pieceRects[SLOT_TABLE_SIZE])
{
    int pieceWidth = pictureWidth / BOARD_COLUMNS;
    int pieceHeight = pictureHeight / BOARD_ROWS;
    for (int tileId = 1; tileId <= TILE_COUNT; ++tileId) {
        PieceRect& piece = pieceRects[tileId];
        piece.x = ColumnOfTile(tileId) * pieceWidth;
        piece.y = RowOfTile(tileId) * pieceHeight;
        piece.width = pieceWidth;
        piece.height = pieceHeight;
    }
}
