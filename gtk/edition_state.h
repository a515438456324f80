#pragma once
// Everything the Linux edition holds between events, in one place; zero at start.
#include <gtk/gtk.h>

#include "puzzle/board_layout.h"
#include "puzzle/geometry.h"

const int PROGRAM_ICON_SIZE_COUNT = 4;

// A tile's finished pixels on the X server, with the picture and the size they were made for.
struct KeptTile {
    cairo_surface_t* pixels;
    unsigned pictureSerial;
    int width;
    int height;
};

struct EditionState {
    // The main window and its board area (the ref of the game logic's main window), kept to the
    // end of the process: the game logic's references outlive a destroyed window.
    GtkWidget* mainWindow;
    GtkWidget* boardArea;
    cairo_surface_t* backgroundTexture;
    // The board area has a redraw request that has not been drawn yet.
    bool boardPaintPending;
    // A layout of the tiles asked for after a change of the board or its size; 0 when none waits.
    guint boardLayoutPending;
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
    // Counts the changes of currentPicture, so that what was made from one picture is known as such
    // even when another comes to lie at the same address.
    unsigned currentPictureSerial;
    // Each tile's finished pixels and the texture, kept on the X server (gtk/tile_pixels.h).
    KeptTile keptTiles[SLOT_TABLE_SIZE];
    cairo_surface_t* keptTexture;

    // The open dialog, made at the first Open Image and kept hidden between openings, with the
    // owner and the first folder noted at start-up; the path chosen last; a name typed in it that
    // GTK's own check would drop; the file chosen for the load under way.
    GtkWidget* openFileDialog;
    GtkWindow* openFileOwner;
    gchar* startFolder;
    char* lastChosenPath;
    char* typedPath;
    char* chosenPath;

    // The built-in icon at each of its sizes, loaded when first asked for.
    GdkPixbuf* programIcons[PROGRAM_ICON_SIZE_COUNT];
};

extern EditionState edition;
