#pragma once
#include "puzzle/game_host.h"

const int SHUFFLE_TIMER_ID = 1;
const int CLOCK_TIMER_ID = 2;
const unsigned SHUFFLE_INTERVAL_MS = 0;
const unsigned SHUFFLE_PAUSE_MS = 1500;
const unsigned CLOCK_INTERVAL_MS = 1000;
// The shuffle ends on the tick at which shuffleStep reaches this: the 38th.
const double SHUFFLE_END_STEP = 37.5;

extern int shuffleStep;     // number of the shuffle tick about to be handled
extern int elapsedSeconds;  // the game clock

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
