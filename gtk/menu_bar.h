#pragma once
// The menu bar of the six commands.
//
// For a driver: the menu bar holds "Game" (Open Image, Capture Screen, Shuffle Pieces, a
// separator, Exit) and "Help" (About Tarvel Shuffle, Visit Tarvel Website), each item's
// accessible name its text, with no mnemonics and no accelerators; F10 opens the bar.
#include <gtk/gtk.h>

// What a chosen menu item calls, with its command id.
typedef void (*MenuCommandHandler)(int commandId);

// The menu bar; a chosen item hands its command id to onCommand once its activation is over.
GtkWidget* CreateMenuBar(MenuCommandHandler onCommand);
