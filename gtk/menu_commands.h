#pragma once
// The menu bar and its six commands.
//
// For a driver: the menu bar holds "Game" (Open Image, Capture Screen, Shuffle Pieces, a
// separator, Exit) and "Help" (About Tarvel Shuffle, Visit Tarvel Website), each item's
// accessible name its text, with no mnemonics and no accelerators; F10 opens the bar.
#include <gtk/gtk.h>

GtkWidget* CreateMenuBar();

// Runs the menu command with this id; false when the id is not one of the six.
bool RunMenuCommand(int commandId);

// An Open Image's picture is being decoded.
bool PictureLoadRunning();

// Ends a running load, if any, as a newer command does: the picture from before comes back.
void DropPictureLoad();
