#include "gtk/picture_file.h"

#include <cstring>

#include "gtk/edition_state.h"
#include "gtk/pictures.h"
#include "pictures/picture_header.h"
#include "puzzle/game_texts.h"

struct FileFilterEntry {
    const char* name;
    const char* patterns;  // separated by semicolons
};

// The six filters of the Windows open-file dialog, in its order.
#define FILTER_ENTRY(name, patterns) {name, patterns},
static const FileFilterEntry PICTURE_FILE_FILTERS[] = {FILE_FILTERS(FILTER_ENTRY)};
#undef FILTER_ENTRY
static const char DEFAULT_EXTENSION[] = ".bmp";
const int OPEN_DIALOG_SCREEN_PERCENT = 90;

// Outside GTK's accepting answers, so that GTK's check lets it through.
const gint TYPED_NAME_RESPONSE = 1;
static const char LOCATION_ENTRY_KEY[] = "tarvel-location-entry";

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

static gboolean AnswerWithTypedName(gpointer)
{
    if (edition.openFileDialog != nullptr && gtk_widget_get_visible(edition.openFileDialog)) {
        gtk_dialog_response(GTK_DIALOG(edition.openFileDialog), TYPED_NAME_RESPONSE);
    }
    return G_SOURCE_REMOVE;
}

// GTK's open dialog does not confirm the name of a file that does not exist; the Windows dialog
// does, and the load then fails. Such a name is taken here, before GTK's own check drops it.
static void TakeTypedNameOfNoFile()
{
    char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(edition.openFileDialog));
    if (path == nullptr || g_file_test(path, G_FILE_TEST_EXISTS)) {
        g_free(path);
        return;
    }
    g_free(edition.typedPath);
    edition.typedPath = path;
    g_idle_add(AnswerWithTypedName, nullptr);
}

// The Open button.
static gboolean OnDialogResponse(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    if (g_value_get_object(&values[0]) == edition.openFileDialog &&
        g_value_get_int(&values[1]) == GTK_RESPONSE_ACCEPT) {
        TakeTypedNameOfNoFile();
    }
    return TRUE;
}

// The name box's text as a full path, or none when it is empty.
static char* PathInNameBox(GtkEntry* entry)
{
    const char* text = gtk_entry_get_text(entry);
    if (text == nullptr || *text == '\0') {
        return nullptr;
    }
    if (g_path_is_absolute(text)) {
        return g_strdup(text);
    }
    if (g_str_has_prefix(text, "~/")) {
        return g_build_filename(g_get_home_dir(), text + 2, nullptr);
    }
    gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(edition.openFileDialog));
    gchar* path = folder != nullptr ? g_build_filename(folder, text, nullptr) : nullptr;
    g_free(folder);
    return path;
}

// Enter in the name box takes the name typed there, as the Windows dialog does: GTK's own answer
// to Enter waits on the folder it is still reading, and with the keyboard focus on the dialog it
// never came (seen on Xvfb). A folder's name is left to GTK, which opens that folder.
static void OnLocationEntryActivate(GtkEntry* entry, gpointer)
{
    char* path = PathInNameBox(entry);
    if (path == nullptr || g_file_test(path, G_FILE_TEST_IS_DIR)) {
        g_free(path);
        return;
    }
    g_free(edition.typedPath);
    edition.typedPath = path;
    g_idle_add(AnswerWithTypedName, nullptr);
}

// A name box to type into, as the Windows dialog has; GTK would otherwise start a search.
static void ShowLocationEntry(GtkWidget* dialog)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))));
    for (GList* child = children; child != nullptr; child = child->next) {
        if (GTK_IS_FILE_CHOOSER_WIDGET(child->data)) {
            g_signal_emit_by_name(child->data, "location-popup", "");
        }
    }
    g_list_free(children);
    // The name box has the focus now; it is made once and kept.
    GtkWidget* entry = gtk_window_get_focus(GTK_WINDOW(dialog));
    if (GTK_IS_ENTRY(entry) && g_object_get_data(G_OBJECT(entry), LOCATION_ENTRY_KEY) == nullptr) {
        g_object_set_data(G_OBJECT(entry), LOCATION_ENTRY_KEY, GINT_TO_POINTER(1));
        g_signal_connect(entry, "activate", G_CALLBACK(OnLocationEntryActivate), nullptr);
    }
}

// GTK sizes its file chooser from the font, which can come out larger than a small screen; then
// the dialog is fitted into the screen's work area, its buttons in reach.
static void OnOpenFileDialogMap(GtkWidget* dialog, gpointer)
{
    ShowLocationEntry(dialog);
    GdkDisplay* display = gtk_widget_get_display(dialog);
    GdkWindow* window = gtk_widget_get_window(dialog);
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, window);
    if (monitor == nullptr) {
        return;
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
    if (width <= area.width && height <= area.height) {
        return;
    }
    width = MIN(width, area.width * OPEN_DIALOG_SCREEN_PERCENT / 100);
    height = MIN(height, area.height * OPEN_DIALOG_SCREEN_PERCENT / 100);
    gtk_window_resize(GTK_WINDOW(dialog), width, height);
    gtk_window_move(GTK_WINDOW(dialog), area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

void PrepareOpenFileDialog(GtkWindow* owner)
{
    edition.openFileOwner = owner;
    g_free(edition.startFolder);
    edition.startFolder = g_get_current_dir();
}

// Building GTK's file chooser is a good part of a start-up's time: it waits for the first Open Image.
static void MakeOpenFileDialog()
{
    // The game writes no files: GTK's list of recently used files is left alone.
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
    edition.openFileDialog =
        gtk_file_chooser_dialog_new("Open", edition.openFileOwner, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    // Kept, hidden between openings, so that its folder and filter carry over.
    g_object_ref_sink(edition.openFileDialog);
    gtk_window_set_modal(GTK_WINDOW(edition.openFileDialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(edition.openFileDialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(edition.openFileDialog), TRUE);
    // As the Windows dialog, the first opening shows the folder the program was started in.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(edition.openFileDialog), edition.startFolder);
    g_signal_connect_after(edition.openFileDialog, "map", G_CALLBACK(OnOpenFileDialogMap), nullptr);
    g_signal_add_emission_hook(g_signal_lookup("response", GTK_TYPE_DIALOG), 0, OnDialogResponse, nullptr, nullptr);
    for (const FileFilterEntry& entry : PICTURE_FILE_FILTERS) {
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(edition.openFileDialog), MakeFilter(entry));
    }
}

char* ChooseImageFile()
{
    if (edition.openFileDialog == nullptr && edition.openFileOwner != nullptr) {
        MakeOpenFileDialog();
    }
    if (edition.openFileDialog == nullptr) {
        return nullptr;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(edition.openFileDialog);
    if (edition.lastChosenPath != nullptr) {
        gtk_file_chooser_set_filename(chooser, edition.lastChosenPath);
    }
    g_free(edition.typedPath);
    edition.typedPath = nullptr;
    const gint response = gtk_dialog_run(GTK_DIALOG(edition.openFileDialog));
    gtk_widget_hide(edition.openFileDialog);
    char* path = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        path = gtk_file_chooser_get_filename(chooser);
    } else if (response == TYPED_NAME_RESPONSE) {
        path = edition.typedPath;
        edition.typedPath = nullptr;
    }
    if (path == nullptr) {
        return nullptr;
    }
    path = WithDefaultExtension(path);
    g_free(edition.lastChosenPath);
    edition.lastChosenPath = g_strdup(path);
    return path;
}

void ReleaseDecodedPicture()
{
    if (edition.decodedPicture != nullptr) {
        g_object_unref(edition.decodedPicture);
        edition.decodedPicture = nullptr;
    }
}

// A picture beyond the size limit is asked for at no size, on which gdk-pixbuf's decoders stop
// before they allocate what the file claims (as gdk_pixbuf_get_file_info does); it is refused.
static void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer tooLarge)
{
    if (!PictureSizeAllowed(width, height)) {
        *static_cast<bool*>(tooLarge) = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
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
    edition.decodedPicture = size > 0 ? DecodePicture(bytes, size) : nullptr;
    g_free(contents);
    if (edition.decodedPicture == nullptr) {
        return nullptr;
    }
    return PictureFromPixbuf(edition.decodedPicture);
}
