#pragma once
// Everything the Linux edition holds between events, in one place; zero at start.
#include <gtk/gtk.h>

#include "puzzle/board_layout.h"
#include "puzzle/geometry.h"

const int PROGRAM_ICON_SIZE_COUNT = 4;

struct EditionState {
    // The main window and its board area (the ref of the game logic's main window), kept to the
    // end of the process: the game logic's references outlive a destroyed window.
    GtkWidget* mainWindow;
    GtkWidget* boardArea;
    cairo_surface_t* backgroundTexture;
    // The board area has a redraw request that has not been drawn yet.
    bool boardPaintPending;
    bool waitCursorShown;
    // Exit or the window's end has begun: no command or timer tick runs any more.
    bool programEnding;
    // Where each tile widget was last put, indexed by tile id; a move is made only on a change.
    SlotRect placedTiles[SLOT_TABLE_SIZE];
    // The game timers' sources, indexed by timer id; 0 where the timer does not run.
    guint timerSources[3];

    // The picture the tiles draw from, and the fallback from before the last Open Image; opaque
    // cairo image surfaces that nothing draws into, either of them possibly none.
    cairo_surface_t* currentPicture;
    cairo_surface_t* previousPicture;
    // The picture of the last file that loaded, or none.
    GdkPixbuf* decodedPicture;

    // The open dialog, made once and kept hidden between openings; the path chosen last; a name
    // typed in it that GTK's own check would drop; the file chosen for the load under way.
    GtkWidget* openFileDialog;
    char* lastChosenPath;
    char* typedPath;
    char* chosenPath;

    // The built-in icon at each of its sizes, loaded when first asked for.
    GdkPixbuf* programIcons[PROGRAM_ICON_SIZE_COUNT];
};

extern EditionState edition;
