#pragma once
// Picture files: the open-file dialog, kept from one opening to the next. The chosen file is
// decoded by gtk/decoder_process.h.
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

// The screenshot that the desktop portal wrote, a PNG file from outside the game: read by the
// rules of a chosen picture file (gtk/decoding/picture_file_bytes.h), its header checked, and
// decoded by gdk-pixbuf's PNG loader alone; a new pixbuf (g_object_unref it) or none.
GdkPixbuf* ReadPortalScreenshot(const char* path);
