#pragma once
// The modal dialogs of the game and the maker's web site.
//
// For a driver: a message is a GTK message dialog (accessible role "alert", accessible name and
// window title "Tarvel Shuffle") with the warning icon, the text in a label and one button "OK". The About box is a
// dialog titled "About Tarvel Shuffle" holding the icon, a label of the six lines (joined by
// "\n", tabs as in the Windows text) and the buttons "Visit Tarvel Website" and "OK", in that
// order from the left. The web site's address is handed to the first "xdg-open" on PATH as its
// one argument; without one, to GIO's handler for web addresses.

#include <gtk/gtk.h>

// A modal message owned by the window; returns when the player closes it.
void ShowProgramMessage(GtkWindow* owner, const char* text);

// Runs the About box modally, owned by the window; every way of closing it comes back here.
void RunAboutDialog(GtkWindow* owner);

// Opens the maker's web site in the player's browser; a failure goes unseen.
void VisitMakerWebSite();
