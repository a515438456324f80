/*
 * Keeps the puzzle's state as a slot number in each cell and changes it by exchanging two slots,
 * so after ResetBoard the slots stay a permutation of 1 to 25. A move changes the numbers and asks
 * for a repaint; the tile windows themselves move when LayOutTiles runs at the next paint.
 */
#include "puzzle/board.h"

#include "puzzle/game_timers.h"
#include "puzzle/geometry.h"

Cell board[BOARD_COLUMNS][BOARD_ROWS];

// Marks the area of one slot, as laid out by the last paint, for repainting.
static void RedrawSlot(WindowRef mainWindow, int slot)
{
    AreaRect area = SlotArea(slot);
    Host().RequestRedrawArea(mainWindow, area.left, area.top, area.right, area.bottom, false);
}

void ResetBoard(WindowRef mainWindow)
{
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            board[column][row].slot = TileIdOf(column, row);
            Host().SetWindowEnabled(board[column][row].window, false);
        }
    }
    Host().RequestRedraw(mainWindow, true);
    // ShuffleTick pauses only on step 1, so each reset puts the count back before the timer runs.
    shuffleStep = 1;
    Host().StartTimer(mainWindow, SHUFFLE_TIMER_ID, SHUFFLE_INTERVAL_MS);
}

void MoveTile(WindowRef mainWindow, int tileId)
{
    // The tile is known only by its window's control id; every cell is asked.
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            Cell& cell = board[column][row];
            if (Host().WindowControlId(cell.window) != tileId) {
                continue;
            }
            // With the tile in slot 7 and the gap at 25, the hidden cell takes 7 and the tile 25;
            // both areas are marked for repainting.
            Cell& hidden = HiddenCell();
            int gap = hidden.slot;
            hidden.slot = cell.slot;
            RedrawSlot(mainWindow, hidden.slot);
            cell.slot = gap;
            RedrawSlot(mainWindow, cell.slot);
        }
    }
}

void SwapRandomCells(WindowRef mainWindow)
{
    // Separate statements keep the draws in this order.
    int column1 = Host().DrawRandom() % BOARD_COLUMNS;
    int row1 = Host().DrawRandom() % BOARD_ROWS;
    int column2 = Host().DrawRandom() % BOARD_COLUMNS;
    int row2 = Host().DrawRandom() % BOARD_ROWS;
    Cell& first = board[column1][row1];
    Cell& second = board[column2][row2];
    int saved = first.slot;
    first.slot = second.slot;
    RedrawSlot(mainWindow, first.slot);
    second.slot = saved;
    RedrawSlot(mainWindow, second.slot);
}

bool IsSolved()
{
    // Counts in TileIdOf's order, so column 1, row 2 must hold slot 8; the hidden piece is checked
    // too, at 25.
    int expected = 1;
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            if (board[column][row].slot != expected) {
                return false;
            }
            ++expected;
        }
    }
    return true;
}
