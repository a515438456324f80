#include "gtk/picture_file.h"

#include <cstring>

#include "gtk/pictures.h"
#include "pictures/picture_header.h"

struct FileFilterEntry {
    const char* name;
    const char* patterns;  // separated by semicolons
};

// The six filters of the Windows open-file dialog, in its order.
static const FileFilterEntry PICTURE_FILE_FILTERS[] = {
    {"Supported File Types(*.bmp,*.gif,*.jpg,*.jpeg)", "*.bmp;*.gif;*.jpg;*.jpeg"},
    {"Bitmaps (*.bmp)", "*.bmp"},
    {"GIF Files (*.gif)", "*.gif"},
    {"JPG Files (*.jpg)", "*.jpg"},
    {"JPEG Files (*.jpeg)", "*.jpeg"},
    {"All Files (*.*)", "*.*"},
};
static const char DEFAULT_EXTENSION[] = ".bmp";

static GtkWidget* openFileDialog;
static char* lastChosenPath;
static GdkPixbuf* decodedPicture;

// Windows matches patterns in either case, and "*.*" matches every name, with a dot or without.
static void AddPattern(GtkFileFilter* filter, const char* pattern)
{
    if (std::strcmp(pattern, "*.*") == 0) {
        gtk_file_filter_add_pattern(filter, "*");
        return;
    }
    GString* anyCase = g_string_new(nullptr);
    for (const char* at = pattern; *at != '\0'; ++at) {
        if (g_ascii_isalpha(*at)) {
            g_string_append_printf(anyCase, "[%c%c]", g_ascii_tolower(*at), g_ascii_toupper(*at));
        } else {
            g_string_append_c(anyCase, *at);
        }
    }
    gtk_file_filter_add_pattern(filter, anyCase->str);
    g_string_free(anyCase, TRUE);
}

static GtkFileFilter* MakeFilter(const FileFilterEntry& entry)
{
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.name);
    gchar** patterns = g_strsplit(entry.patterns, ";", -1);
    for (gchar** pattern = patterns; *pattern != nullptr; ++pattern) {
        AddPattern(filter, *pattern);
    }
    g_strfreev(patterns);
    return filter;
}

void PrepareOpenFileDialog(GtkWindow* owner)
{
    openFileDialog = gtk_file_chooser_dialog_new("Open", owner, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                 GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    // Kept, hidden between openings, so that its folder and filter carry over.
    g_object_ref_sink(openFileDialog);
    gtk_window_set_modal(GTK_WINDOW(openFileDialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(openFileDialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(openFileDialog), TRUE);
    for (const FileFilterEntry& entry : PICTURE_FILE_FILTERS) {
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(openFileDialog), MakeFilter(entry));
    }
}

// A typed name with no extension, of no file that exists, is taken as a bitmap's name.
static char* WithDefaultExtension(char* path)
{
    gchar* name = g_path_get_basename(path);
    const bool hasExtension = std::strchr(name, '.') != nullptr;
    g_free(name);
    if (hasExtension || g_file_test(path, G_FILE_TEST_EXISTS)) {
        return path;
    }
    char* extended = g_strconcat(path, DEFAULT_EXTENSION, nullptr);
    g_free(path);
    return extended;
}

char* ChooseImageFile()
{
    if (openFileDialog == nullptr) {
        return nullptr;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(openFileDialog);
    if (lastChosenPath != nullptr) {
        gtk_file_chooser_set_filename(chooser, lastChosenPath);
    }
    const gint response = gtk_dialog_run(GTK_DIALOG(openFileDialog));
    gtk_widget_hide(openFileDialog);
    if (response != GTK_RESPONSE_ACCEPT) {
        return nullptr;
    }
    char* path = gtk_file_chooser_get_filename(chooser);
    if (path == nullptr) {
        return nullptr;
    }
    path = WithDefaultExtension(path);
    g_free(lastChosenPath);
    lastChosenPath = g_strdup(path);
    return path;
}

void ReleaseDecodedPicture()
{
    if (decodedPicture != nullptr) {
        g_object_unref(decodedPicture);
        decodedPicture = nullptr;
    }
}

// A picture beyond the size limit is decoded at one pixel and then refused, so that no decoder
// allocates what the file claims.
static void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer tooLarge)
{
    if (!PictureSizeAllowed(width, height)) {
        *static_cast<bool*>(tooLarge) = true;
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

// The first frame of the file's picture, or none.
static GdkPixbuf* DecodePicture(const guchar* bytes, gsize size)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool tooLarge = false;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &tooLarge);
    const gboolean written = gdk_pixbuf_loader_write(loader, bytes, size, nullptr);
    const gboolean closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* picture = nullptr;
    if (written && closed && !tooLarge) {
        picture = gdk_pixbuf_loader_get_pixbuf(loader);
        if (picture != nullptr) {
            g_object_ref(picture);
        }
    }
    g_object_unref(loader);
    return picture;
}

cairo_surface_t* LoadPictureFile(const char* path)
{
    gchar* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path, &contents, &size, nullptr)) {
        return nullptr;
    }
    const guchar* bytes = reinterpret_cast<const guchar*>(contents);
    if (!PictureHeaderAcceptable(bytes, size)) {
        g_free(contents);
        return nullptr;
    }
    ReleaseDecodedPicture();
    decodedPicture = size > 0 ? DecodePicture(bytes, size) : nullptr;
    g_free(contents);
    if (decodedPicture == nullptr) {
        return nullptr;
    }
    return PictureFromPixbuf(decodedPicture);
}
