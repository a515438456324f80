#include "gtk/pictures.h"

#include <gdk/gdk.h>

#include "gtk/picture_file.h"

cairo_surface_t* currentPicture;
cairo_surface_t* previousPicture;
unsigned currentPictureSerial;

static void LetGo(cairo_surface_t** picture)
{
    if (*picture != nullptr) {
        cairo_surface_destroy(*picture);
        *picture = nullptr;
    }
}

void ReplaceCurrentPicture(cairo_surface_t* picture)
{
    LetGo(&currentPicture);
    currentPicture = picture;
    ++currentPictureSerial;
}

// Nothing ever draws into a picture, so a second reference serves as an independent copy: it
// lives on whatever becomes of the first.
void KeepFallbackCopy()
{
    LetGo(&previousPicture);
    previousPicture = currentPicture;
    currentPicture = nullptr;
    ++currentPictureSerial;
}

void RestoreFallbackCopy()
{
    LetGo(&currentPicture);
    currentPicture = previousPicture != nullptr ? cairo_surface_reference(previousPicture) : nullptr;
    ++currentPictureSerial;
}

void ReleaseHeldPictures()
{
    LetGo(&currentPicture);
    LetGo(&previousPicture);
    ++currentPictureSerial;
    ReleaseDecodedPicture();
}

cairo_surface_t* PictureFromPixbuf(const GdkPixbuf* pixbuf)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return nullptr;
    }
    return picture;
}
