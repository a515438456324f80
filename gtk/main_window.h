#pragma once
// The game's top-level window: the menu bar above, the board area below it. The board area
// stands for the Windows main window's client area: the texture is drawn on it, the 25 tile
// widgets are its children, and every draw of it lays the tiles out from its size.
//
// For a driver: the window's title is "Tarvel Shuffle"; its WM_CLASS is "tarvel-shuffle",
// "Tarvel Shuffle"; the board area starts at 501 x 330 pixels. Closing the window and the Exit
// command both end the program with exit code 0.
#include <gtk/gtk.h>

// The board area starts at the Windows window's client size.
const int BOARD_AREA_WIDTH = 501;
const int BOARD_AREA_HEIGHT = 330;

// Builds the window and starts the first game on a capture of the screen, then shows the window.
void CreateMainWindow();

GtkWindow* MainWindowToplevel();
GtkWidget* BoardArea();

// The board area has a redraw request that has not been drawn yet.
void NoteBoardPaintPending();

// A tick of the game timer with this id.
void RunTimerTick(int timerId);

// A command id: one of the six menu commands, or else a click on the tile with that id.
void RunCommand(int commandId);

// The wait cursor over the window, or the arrow.
void ShowCursorShape(bool wait);

// Ends the main loop, which ends the program with exit code 0.
void EndProgram();
