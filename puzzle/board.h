#pragma once
#include "game_host.h"

// Tile ids and slots are numbered 1 to 25 down each column first: column * 5 + row + 1.
const int BOARD_COLUMNS = 5;
const int BOARD_ROWS = 5;
const int TILE_COUNT = 25;
const int HIDDEN_TILE_ID = 25;

struct Cell {
    WindowRef window;  // the tile window that shows this cell's piece
    int slot;          // where the piece stands now
};

// board[column][row] is the cell of tile id column * 5 + row + 1.
extern Cell board[BOARD_COLUMNS][BOARD_ROWS];

inline int TileIdOf(int column, int row) { return column * BOARD_ROWS + row + 1; }
// The bottom-right piece, held out during play; its slot is the gap.
inline Cell& HiddenCell() { return board[BOARD_COLUMNS - 1][BOARD_ROWS - 1]; }

// Puts every piece back in its own slot, disables the tiles and starts the shuffle.
void ResetBoard(WindowRef mainWindow);
// Exchanges the slot of the tile with this id and the gap; an unknown id changes nothing.
void MoveTile(WindowRef mainWindow, int tileId);
// Exchanges the slots of two randomly drawn cells (possibly the same one).
void SwapRandomCells(WindowRef mainWindow);
bool IsSolved();
