#pragma once
// The picture the tiles draw from, and the fallback copy that Open Image keeps. Pictures are
// opaque cairo image surfaces that nothing draws into, held by reference count.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <cairo.h>

// The picture the tiles draw from, or none.
extern cairo_surface_t* currentPicture;
// Counts the changes of currentPicture, so that what was made from one picture is known as such
// even when another comes to lie at the same address.
extern unsigned currentPictureSerial;
// The picture from before the last Open Image, or none.
extern cairo_surface_t* previousPicture;

// Makes the picture current, taking over the caller's reference; the one before is let go.
void ReplaceCurrentPicture(cairo_surface_t* picture);

// The fallback takes the current picture, which is cleared; the fallback from before is let go.
void KeepFallbackCopy();

// The fallback comes back as the current picture, or none when there is no fallback.
void RestoreFallbackCopy();

// Lets go of every picture held.
void ReleaseHeldPictures();

// An opaque picture of the pixbuf's pixels: transparent parts come out black, as the Windows
// decoders draw them.
cairo_surface_t* PictureFromPixbuf(const GdkPixbuf* pixbuf);
