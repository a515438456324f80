#include "gtk/bundled_images.h"

#include <cstdio>

#include "gtk/pictures.h"
#include "gtk/program_identity.h"

static const char TEXTURE_RESOURCE[] = "/example/tarvel/Shuffle/jigsaw.bmp";
static const int ICON_SIZES[] = {16, 32, 48, 256};
static GdkPixbuf* programIcons[sizeof ICON_SIZES / sizeof ICON_SIZES[0]];

cairo_surface_t* LoadBackgroundTexture()
{
    GdkPixbuf* texture = gdk_pixbuf_new_from_resource(TEXTURE_RESOURCE, nullptr);
    if (texture == nullptr) {
        return nullptr;
    }
    cairo_surface_t* surface = PictureFromPixbuf(texture);
    g_object_unref(texture);
    return surface;
}

GdkPixbuf* ProgramIcon(int size)
{
    for (unsigned i = 0; i < sizeof ICON_SIZES / sizeof ICON_SIZES[0]; ++i) {
        if (ICON_SIZES[i] != size) {
            continue;
        }
        if (programIcons[i] == nullptr) {
            char path[64];
            std::snprintf(path, sizeof path, "/example/tarvel/Shuffle/icons/%dx%d/" PROGRAM_COMMAND ".png", size, size);
            programIcons[i] = gdk_pixbuf_new_from_resource(path, nullptr);
        }
        return programIcons[i];
    }
    return nullptr;
}

void SetProgramIcons(GtkWindow* window)
{
    GList* icons = nullptr;
    for (int size : ICON_SIZES) {
        GdkPixbuf* icon = ProgramIcon(size);
        if (icon != nullptr) {
            icons = g_list_append(icons, icon);
        }
    }
    gtk_window_set_icon_list(window, icons);
    g_list_free(icons);
}
