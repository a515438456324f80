#pragma once
// The numbering that the board and the geometry share. Tile ids and slots run 1 to TILE_COUNT down
// each column first: column * BOARD_ROWS + row + 1.

const int BOARD_COLUMNS = 5;
const int BOARD_ROWS = 5;
const int TILE_COUNT = BOARD_COLUMNS * BOARD_ROWS;
// The bottom-right piece, held out of the board during play.
const int HIDDEN_TILE_ID = TILE_COUNT;
// Tables indexed by slot or tile id; entry 0 is never used.
const int SLOT_TABLE_SIZE = TILE_COUNT + 1;

inline int TileIdOf(int column, int row)
{
    return column * BOARD_ROWS + row + 1;
}
inline int ColumnOfTile(int tileId)
{
    return (tileId - 1) / BOARD_ROWS;
}
inline int RowOfTile(int tileId)
{
    return (tileId - 1) % BOARD_ROWS;
}
