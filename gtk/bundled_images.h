#pragma once
// The texture and the program icon, built into the program as GResources: the texture is
// resources/jigsaw.bmp, the icons are the hicolor PNGs that tools/make_images draws.
#include <gtk/gtk.h>

const int ABOUT_ICON_SIZE = 32;

// The background texture at its own size, or none.
cairo_surface_t* LoadBackgroundTexture();

// The built-in icon drawn at this size (16, 32, 48 or 256), or none; the caller does not own it.
GdkPixbuf* ProgramIcon(int size);

// Gives the window every size of the built-in icon.
void SetProgramIcons(GtkWindow* window);
