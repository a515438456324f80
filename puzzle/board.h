#pragma once
#include "puzzle/board_layout.h"
#include "puzzle/game_host.h"

struct Cell {
    WindowRef window;  // the tile window that shows this cell's piece
    int slot;          // where the piece stands now
};

// board[column][row] is the cell of tile id TileIdOf(column, row).
extern Cell board[BOARD_COLUMNS][BOARD_ROWS];

// The bottom-right piece, held out during play; its slot is the gap.
inline Cell& HiddenCell()
{
    return board[BOARD_COLUMNS - 1][BOARD_ROWS - 1];
}

// Puts every piece back in its own slot, disables the tiles and starts the shuffle.
void ResetBoard(WindowRef mainWindow);
// Exchanges the slot of the tile with this id and the gap; an unknown id changes nothing.
void MoveTile(WindowRef mainWindow, int tileId);
// Exchanges the slots of two randomly drawn cells (possibly the same one).
void SwapRandomCells(WindowRef mainWindow);
bool IsSolved();
