// The floor program of the start-up and click benchmarks: a bare GTK window of a given size, one
// drawing area that fills it with one colour, and on each press of the left button the other
// colour. Nothing else: no menu, no picture, no timer.
//   tarvel-bare-window [--size WxH] [--at X,Y]
#include <cstdio>
#include <cstring>

#include <gtk/gtk.h>

// Neither colour is one of the benchmark's piece colours.
static const double COLOURS[2][3] = {{1.0, 0.0, 1.0}, {0.0, 1.0, 1.0}};
static int shownColour;

static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer)
{
    cairo_set_source_rgb(cr, COLOURS[shownColour][0], COLOURS[shownColour][1], COLOURS[shownColour][2]);
    cairo_paint(cr);
    return TRUE;
}

static gboolean OnPress(GtkWidget* area, GdkEventButton* event, gpointer)
{
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        return FALSE;
    }
    shownColour = 1 - shownColour;
    gtk_widget_queue_draw(area);
    return TRUE;
}

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "tarvel-bare-window: cannot open the display\n");
        return 1;
    }
    int width = 501;
    int height = 330;
    int x = -1;
    int y = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0) {
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        } else if (std::strcmp(argv[i], "--at") == 0) {
            std::sscanf(argv[i + 1], "%d,%d", &x, &y);
        }
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare window");
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    if (x >= 0 && y >= 0) {
        gtk_window_move(GTK_WINDOW(window), x, y);
    }
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(area, "draw", G_CALLBACK(OnDraw), nullptr);
    g_signal_connect(area, "button-press-event", G_CALLBACK(OnPress), nullptr);
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
