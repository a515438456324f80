#pragma once
// The game's top-level window: the menu bar above, the board area below it. The board area
// stands for the Windows main window's client area: the texture is drawn on it and the 25 tile
// widgets are its children, laid out on their slots when the board changes (a move or an exchange,
// the area's size) ahead of the next frame, so that a move is drawn in that frame; a new game's
// whole board is laid out by its draw. Its events become calls of the
// command flow (puzzle/command_flow.h).
//
// For a driver: the window's title is "Tarvel Shuffle"; its WM_CLASS is "tarvel-shuffle",
// "Tarvel Shuffle" (GDK's unmapped 10 x 10 leader window carries the same title, with the class
// "Tarvel-shuffle": look for the mapped window). The board area starts at 501 x 330 pixels. On
// the accessibility bus the application is "tarvel-shuffle"; its frame "Tarvel Shuffle" holds a
// filler with the menu bar and a panel, the board area, whose children are the 25 tiles in the
// order of their ids. Closing the window and the Exit command end the program with exit code 0;
// while a modal dialog is open GTK ignores a close request to the main window. No environment
// variable of the game's own is read (GTK's are, such as GDK_BACKEND).
#include <gtk/gtk.h>

// The board area starts at the Windows window's client size.
const int BOARD_AREA_WIDTH = 501;
const int BOARD_AREA_HEIGHT = 330;

// Builds the window and starts the first game on a capture of the screen, then shows the window;
// the game host must be set.
void CreateMainWindow();

// A command id from the menu or a tile: one of the six menu commands, or else a click on the tile
// with that id. Nothing runs once the program is ending.
void RunWindowCommand(int commandId);
