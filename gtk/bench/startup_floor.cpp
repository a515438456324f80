// The floor program of the start-up benchmark: a window with the game's menu bar and one
// picture, the capture of the screen that the game takes as its first picture, stretched over a
// drawing area of the board area's size. It leaves out the background texture, the 25 tile
// widgets, the game's state and timers and the open-file dialog.
//   tarvel-startup-floor
#include <cstdio>

#include <gtk/gtk.h>

#include "gtk/main_window.h"
#include "gtk/menu_bar.h"
#include "gtk/screen_capture.h"

static cairo_surface_t* picture;

// The floor's menu bar is the game's, but its commands do nothing here.
static void IgnoreCommand(int) {}

static gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer)
{
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    if (picture == nullptr || width <= 0 || height <= 0) {
        return TRUE;
    }
    cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(picture),
                static_cast<double>(height) / cairo_image_surface_get_height(picture));
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    return TRUE;
}

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "tarvel-startup-floor: cannot open the display\n");
        return 1;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "startup floor");
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), CreateMenuBar(IgnoreCommand), FALSE, FALSE, 0);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, BOARD_AREA_WIDTH, BOARD_AREA_HEIGHT);
    g_signal_connect(area, "draw", G_CALLBACK(OnDraw), nullptr);
    gtk_box_pack_start(GTK_BOX(column), area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    picture = CaptureScreen(GTK_WINDOW(window));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    if (picture != nullptr) {
        cairo_surface_destroy(picture);
    }
    return 0;
}
