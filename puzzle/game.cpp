/*
 * Runs a round from shuffle to solved. Each shuffle tick swaps two cells until the end step, when
 * BeginPlay changes the shuffle timer for the clock; after that a tile click moves a tile and
 * tests the board, and a solved one goes to ReportSolved. shuffleStep and elapsedSeconds carry the
 * progress between ticks.
 */
#include "puzzle/game.h"

#include <cstdio>

#include "puzzle/board.h"

int shuffleStep = 0;
int elapsedSeconds = 0;

static void SetAllTilesEnabled(bool enabled)
{
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            Host().SetWindowEnabled(board[column][row].window, enabled);
        }
    }
}

void ShuffleTick(WindowRef mainWindow)
{
    SwapRandomCells(mainWindow);
    // The reset board has been painted before this first tick; the pause lets the player see it.
    if (shuffleStep == 1) {
        Host().Pause(SHUFFLE_PAUSE_MS);
    }
    if (shuffleStep >= SHUFFLE_END_STEP) {
        BeginPlay(mainWindow);
    }
    shuffleStep += 1;
}

void ClockTick()
{
    elapsedSeconds += 1;
}

void TileCommand(WindowRef mainWindow, int commandId)
{
    MoveTile(mainWindow, commandId);
    if (IsSolved()) {
        ReportSolved(mainWindow);
    }
}

void BeginPlay(WindowRef mainWindow)
{
    Host().StopTimer(mainWindow, SHUFFLE_TIMER_ID);
    SetAllTilesEnabled(true);
    Host().SetWindowVisible(HiddenCell().window, false);
    // Counting starts at 1: a board solved after three clock ticks reports 4 seconds.
    elapsedSeconds = 1;
    Host().SetCursorShape(CursorShape::Arrow);
    Host().StartTimer(mainWindow, CLOCK_TIMER_ID, CLOCK_INTERVAL_MS);
}

void ReportSolved(WindowRef mainWindow)
{
    char text[200];
    std::snprintf(text, sizeof text, "You solved the puzzle in %d seconds!", elapsedSeconds);
    Host().StopTimer(mainWindow, CLOCK_TIMER_ID);
    Host().SetWindowVisible(HiddenCell().window, true);
    SetAllTilesEnabled(false);
    // Modal, so it comes last, with the clock stopped and the tiles already disabled.
    Host().ShowWarningMessage(mainWindow, text);
}
