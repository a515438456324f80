#pragma once
// Picture files: the open-file dialog, kept from one opening to the next, and the loader that
// decodes a file with gdk-pixbuf after the header check of pictures/picture_header.h.
//
// For a driver: the dialog is GTK's file chooser, titled "Open", with the buttons "Cancel" and
// "Open" and six filters: "Supported File Types(*.bmp,*.gif,*.jpg,*.jpeg)", "Bitmaps (*.bmp)",
// "GIF Files (*.gif)", "JPG Files (*.jpg)", "JPEG Files (*.jpeg)", "All Files (*.*)"; the
// patterns match either case. A name typed without an extension that names no file gets ".bmp".
#include <gtk/gtk.h>

// Notes the dialog's owner and its first folder, the current one; the first Open Image makes the
// dialog with them and every later one shows the same dialog again.
void PrepareOpenFileDialog(GtkWindow* owner);

// Runs the dialog; the chosen file's full path (g_free it), or none when the player cancelled.
char* ChooseImageFile();

// Reads the whole file and decodes it; a new picture owned by the caller, or none when the file
// is no regular file, cannot be read or is larger than 512 MiB, its header claims too large a
// picture or more bytes than the file has, or no decoder takes it. A file that loads replaces the
// decoded picture.
cairo_surface_t* LoadPictureFile(const char* path);

// The first picture of a file from outside the game, read by the same rules: a regular file of a
// bounded size, whole, its header checked, decoded; a new pixbuf (g_object_unref it) or none.
GdkPixbuf* ReadPictureFile(const char* path);

// Lets go of the picture of the last file that loaded.
void ReleaseDecodedPicture();
