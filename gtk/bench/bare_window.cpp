// The floor program of the click benchmark: a bare GTK window of a given size, a layout filled
// with one colour, and on it one child of another colour that a press of the left button on it
// moves to the other of two places and repaints there, as a click moves one tile into the gap.
// Nothing else: no menu, no picture, no timer.
//   tarvel-bare-window [--size WxH] [--at X,Y] [--child X,Y,W,H] [--gap X,Y]
#include <cstdio>
#include <cstring>

#include <gtk/gtk.h>

#include "gtk/bench/floor_colours.h"

// Where the child stands, and the place it goes to on the next press.
static int childX = 20;
static int childY = 20;
static int gapX = 120;
static int gapY = 20;

static void SetColour(cairo_t* cr, unsigned rgb)
{
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

static gboolean OnGroundDraw(GtkWidget* layout, cairo_t* cr, gpointer)
{
    if (gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(layout)))) {
        SetColour(cr, FLOOR_GROUND);
        cairo_paint(cr);
    }
    // The layout goes on to draw its child.
    return FALSE;
}

static gboolean OnChildDraw(GtkWidget*, cairo_t* cr, gpointer)
{
    SetColour(cr, FLOOR_CHILD);
    cairo_paint(cr);
    return TRUE;
}

static gboolean OnChildPress(GtkWidget* child, GdkEventButton* event, gpointer layout)
{
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        return FALSE;
    }
    const int fromX = childX;
    const int fromY = childY;
    childX = gapX;
    childY = gapY;
    gapX = fromX;
    gapY = fromY;
    gtk_layout_move(GTK_LAYOUT(layout), child, childX, childY);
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
    int childWidth = 90;
    int childHeight = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0) {
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        } else if (std::strcmp(argv[i], "--at") == 0) {
            std::sscanf(argv[i + 1], "%d,%d", &x, &y);
        } else if (std::strcmp(argv[i], "--child") == 0) {
            std::sscanf(argv[i + 1], "%d,%d,%d,%d", &childX, &childY, &childWidth, &childHeight);
        } else if (std::strcmp(argv[i], "--gap") == 0) {
            std::sscanf(argv[i + 1], "%d,%d", &gapX, &gapY);
        }
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare window");
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    if (x >= 0 && y >= 0) {
        gtk_window_move(GTK_WINDOW(window), x, y);
    }
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    g_signal_connect(layout, "draw", G_CALLBACK(OnGroundDraw), nullptr);
    GtkWidget* child = gtk_drawing_area_new();
    gtk_widget_set_size_request(child, childWidth, childHeight);
    gtk_widget_add_events(child, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(child, "draw", G_CALLBACK(OnChildDraw), nullptr);
    g_signal_connect(child, "button-press-event", G_CALLBACK(OnChildPress), layout);
    gtk_layout_put(GTK_LAYOUT(layout), child, childX, childY);
    gtk_container_add(GTK_CONTAINER(window), layout);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
