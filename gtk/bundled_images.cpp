/*
 * Turns resources built into the program into a cairo texture and window icons. Icons are loaded
 * on first request and kept in the shared edition.programIcons, so later requests for a size get
 * the same pixbuf.
 */
#include "gtk/bundled_images.h"

#include <cstdio>

#include "gtk/edition_state.h"
#include "gtk/pictures.h"
#include "gtk/program_identity.h"

static const char TEXTURE_RESOURCE[] = "/example/tarvel/Shuffle/jigsaw.bmp";
static const int ICON_SIZES[PROGRAM_ICON_SIZE_COUNT] = {16, 32, 48, 256};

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
    for (int i = 0; i < PROGRAM_ICON_SIZE_COUNT; ++i) {
        if (ICON_SIZES[i] != size) {
            continue;
        }
        // Slot i belongs to ICON_SIZES[i], so size 48 uses slot 2. A failed load leaves the slot
        // null and is tried again at the next request.
        GdkPixbuf*& icon = edition.programIcons[i];
        if (icon == nullptr) {
            char path[64];
            std::snprintf(path, sizeof path, "/example/tarvel/Shuffle/icons/%dx%d/" PROGRAM_COMMAND ".png", size, size);
            icon = gdk_pixbuf_new_from_resource(path, nullptr);
        }
        return icon;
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
    // Frees the list cells alone; the pixbufs stay in edition.programIcons.
    g_list_free(icons);
}
