#pragma once
// The picture the tiles draw from and the fallback copy that Open Image keeps
// (edition.currentPicture and edition.previousPicture), held by reference count.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <cairo.h>

// Makes the picture current, taking over the caller's reference; the one before is let go.
void ReplaceCurrentPicture(cairo_surface_t* picture);

// The fallback takes a copy of the current picture, which stays the one the tiles show until a
// new picture replaces it or the fallback comes back; the fallback from before is let go.
void KeepFallbackCopy();

// The fallback comes back as the current picture, or none when there is no fallback.
void RestoreFallbackCopy();

// Lets go of the current picture and the fallback.
void ReleaseShownPictures();

// An opaque picture of the pixbuf's pixels: transparent parts come out black, as the Windows
// decoders draw them.
cairo_surface_t* PictureFromPixbuf(const GdkPixbuf* pixbuf);
