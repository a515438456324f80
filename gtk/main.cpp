// Program entry: the game host, the main window and GTK's main loop. Arguments other than GTK's
// own are ignored, as the Windows program ignores its command line.
#include <cstdio>

#include <gtk/gtk.h>

#include "gtk/gtk_game_host.h"
#include "gtk/main_window.h"
#include "gtk/program_identity.h"

static GtkGameHost gtkGameHost(RunWindowCommand);

int main(int argc, char** argv)
{
    g_set_prgname(PROGRAM_COMMAND);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "%s: cannot open the display\n", PROGRAM_COMMAND);
        return 1;
    }
    // After GTK's start, which sets a class of its own from the command's name.
    gdk_set_program_class(PROGRAM_NAME);
    g_set_application_name(PROGRAM_NAME);
    UseGameHost(&gtkGameHost);
    CreateMainWindow();
    gtk_main();
    return 0;
}
