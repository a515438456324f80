#pragma once
// The two timers of a game and the counters they drive, which the board's reset (board.h) and the
// phases (game.h) share; game.cpp holds the counters.

const int SHUFFLE_TIMER_ID = 1;
const int CLOCK_TIMER_ID = 2;
const unsigned SHUFFLE_INTERVAL_MS = 0;
const unsigned SHUFFLE_PAUSE_MS = 1500;
const unsigned CLOCK_INTERVAL_MS = 1000;
// The shuffle ends on the tick at which shuffleStep reaches this: the 38th.
const double SHUFFLE_END_STEP = 37.5;

extern int shuffleStep;     // number of the shuffle tick about to be handled
extern int elapsedSeconds;  // the game clock
