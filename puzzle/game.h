#pragma once
#include "puzzle/game_host.h"
#include "puzzle/game_timers.h"

// One tick of SHUFFLE_TIMER_ID.
void ShuffleTick(WindowRef mainWindow);
// One tick of CLOCK_TIMER_ID.
void ClockTick();
// A command that is not a menu command: a click on the tile with this id.
void TileCommand(WindowRef mainWindow, int commandId);
// Shuffling -> Playing.
void BeginPlay(WindowRef mainWindow);
// Playing -> Solved.
void ReportSolved(WindowRef mainWindow);
