#pragma once
// The main window's flow, held once for both editions, which only turn their events into these
// calls: the first game, commands (the six menu commands and clicks on tiles), timer ticks and the
// layout of the tiles at each paint.
#include "puzzle/game_host.h"

// At the main window's creation: the first picture is a capture of the screen, the 25 tile
// windows are made (disabled, each in its own slot) and the shuffle starts.
void StartFirstGame(WindowRef mainWindow);

// A command id: one of the six menu commands, or else a click on the tile with that id.
void RunCommand(WindowRef mainWindow, int commandId);
// Runs the menu command with this id; false when the id is not one of the six.
bool RunMenuCommand(WindowRef mainWindow, int commandId);

// The end of Open Image, called by the host for the load it was asked for: picture is the loaded
// file, or none when it did not load. Only the newest load counts: when a later Open Image or
// Capture Screen has started since, or the program has begun to end, the picture is let go and
// false returned.
bool FinishOpenImage(WindowRef mainWindow, int loadNumber, PictureRef picture);

// A tick of the game timer with this id; other ids do nothing.
void RunTimerTick(WindowRef mainWindow, int timerId);

// Puts every tile window on its slot for this client size; true when a tile had to move.
bool LayOutTiles(int clientWidth, int clientHeight);

// Exit, and the main window's end: every picture is let go and the main loop ends.
void EndProgram();
