#pragma once
// A copy of the screen as the game's picture: on X11 the root window at its full size, on
// Wayland the desktop portal's screenshot when the session gives it without asking the player.
#include <gtk/gtk.h>

// A new picture of the screen, owned by the caller, or none after "Unable to load screen shot."
// in a message owned by the window.
cairo_surface_t* CaptureScreen(GtkWindow* owner);
