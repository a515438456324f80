#include "gtk/pictures.h"

#include <gdk/gdk.h>

#include "gtk/edition_state.h"

static void LetGo(cairo_surface_t** picture)
{
    if (*picture != nullptr) {
        cairo_surface_destroy(*picture);
        *picture = nullptr;
    }
}

void ReplaceCurrentPicture(cairo_surface_t* picture)
{
    LetGo(&edition.currentPicture);
    edition.currentPicture = picture;
    ++edition.currentPictureSerial;
}

// Nothing ever draws into a picture, so a second reference serves as an independent copy: it
// lives on whatever becomes of the first. The load that sets the picture aside runs while the
// window is drawn, and a board drawn meanwhile shows the earlier picture, not an empty one.
void KeepFallbackCopy()
{
    LetGo(&edition.previousPicture);
    edition.previousPicture =
        edition.currentPicture != nullptr ? cairo_surface_reference(edition.currentPicture) : nullptr;
}

void RestoreFallbackCopy()
{
    LetGo(&edition.currentPicture);
    edition.currentPicture =
        edition.previousPicture != nullptr ? cairo_surface_reference(edition.previousPicture) : nullptr;
    ++edition.currentPictureSerial;
}

void ReleaseShownPictures()
{
    LetGo(&edition.currentPicture);
    LetGo(&edition.previousPicture);
    ++edition.currentPictureSerial;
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
