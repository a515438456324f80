#include "gtk/picture_file.h"

#include <cstring>
#include <vector>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

#include "gtk/decoding/picture_file_bytes.h"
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
static const char CHOSEN_FILTER_KEY[] = "tarvel-chosen-filter";
static const char CHOOSER_SETTINGS_SCHEMA[] = "org.gtk.Settings.FileChooser";
static const char CHOOSER_SETTINGS_KEY[] = "-gtk-file-chooser-settings";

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
    // GTK's own answer is never started: when it came first, it put the file on the player's
    // list of recently used files.
    g_signal_stop_emission_by_name(entry, "activate");
    g_free(edition.typedPath);
    edition.typedPath = path;
    g_idle_add(AnswerWithTypedName, nullptr);
}

static void ForgetLocationEntry(GtkWidget* entry, gpointer dialog)
{
    if (g_object_get_data(G_OBJECT(dialog), LOCATION_ENTRY_KEY) == entry) {
        g_object_set_data(G_OBJECT(dialog), LOCATION_ENTRY_KEY, nullptr);
    }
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
    // The name box has the focus now. GTK makes it afresh when it has hidden it: each new one is
    // marked, and the dialog knows the one of the moment.
    GtkWidget* entry = gtk_window_get_focus(GTK_WINDOW(dialog));
    if (GTK_IS_ENTRY(entry) && g_object_get_data(G_OBJECT(entry), LOCATION_ENTRY_KEY) == nullptr) {
        g_object_set_data(G_OBJECT(entry), LOCATION_ENTRY_KEY, GINT_TO_POINTER(1));
        g_signal_connect(entry, "activate", G_CALLBACK(OnLocationEntryActivate), nullptr);
        g_signal_connect(entry, "destroy", G_CALLBACK(ForgetLocationEntry), dialog);
        g_object_set_data(G_OBJECT(dialog), LOCATION_ENTRY_KEY, entry);
    }
}

// Ctrl+L puts the keyboard in the name box, whose text it selects; GTK's own Ctrl+L would hide
// the box when it has the focus already, and typing would then start a search.
static void FocusLocationEntry(GtkWidget* dialog)
{
    GtkWidget* entry = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(dialog), LOCATION_ENTRY_KEY));
    if (entry == nullptr || !gtk_widget_is_drawable(entry)) {
        ShowLocationEntry(dialog);
        return;
    }
    gtk_widget_grab_focus(entry);
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
}

// Before GTK's own keys: one Escape cancels the dialog (GTK's first would only hide the name
// box), and Ctrl+L always leads to the name box.
static gboolean OnOpenFileDialogKey(GtkWidget* dialog, GdkEventKey* event, gpointer)
{
    const GdkModifierType modifiers = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
    if (event->keyval == GDK_KEY_Escape && modifiers == 0) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return TRUE;
    }
    if ((event->keyval == GDK_KEY_l || event->keyval == GDK_KEY_L) && modifiers == GDK_CONTROL_MASK) {
        FocusLocationEntry(dialog);
        return TRUE;
    }
    return FALSE;
}

// The filter the player chose, kept across openings: GTK drops the dialog's filter when a
// typed name is taken, and the next opening would list every file.
static void OnFilterChanged(GObject* dialog, GParamSpec*, gpointer)
{
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    if (filter != nullptr) {
        g_object_set_data_full(dialog, CHOSEN_FILTER_KEY, g_object_ref(filter), g_object_unref);
    }
}

// GTK sizes its file chooser from the font, which can come out larger than a small screen; then
// the dialog is fitted into 90 % of the screen's work area, its buttons in reach.
static void OnOpenFileDialogMap(GtkWidget* dialog, gpointer)
{
    ShowLocationEntry(dialog);
    GdkDisplay* display = gtk_widget_get_display(dialog);
    GdkWindow* window = gtk_widget_get_window(dialog);
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, window);
    // A Wayland window is on no monitor before it is first drawn: then the first monitor.
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr) {
        return;
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
    // On Wayland the work area is the whole monitor and the desktop's own bars take part of it.
    // The limit holds for GTK's later resizes too (its chooser sets its size again after this).
    GdkGeometry limit = {};
    limit.max_width = area.width * OPEN_DIALOG_SCREEN_PERCENT / 100;
    limit.max_height = area.height * OPEN_DIALOG_SCREEN_PERCENT / 100;
    gtk_window_set_geometry_hints(GTK_WINDOW(dialog), nullptr, &limit, GDK_HINT_MAX_SIZE);
    if (width <= limit.max_width && height <= limit.max_height) {
        return;
    }
    width = MIN(width, limit.max_width);
    height = MIN(height, limit.max_height);
    gtk_window_resize(GTK_WINDOW(dialog), width, height);
    gtk_window_move(GTK_WINDOW(dialog), area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

// GTK's file chooser keeps its own settings (size, sorting, hidden files) in GSettings, which on a
// desktop stores them in dconf in the player's home: they are kept in memory instead, for this run
// only. GTK 3 looks them up under this key of its settings object before it makes its own.
static void KeepChooserSettingsInMemory()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, CHOOSER_SETTINGS_SCHEMA, TRUE) : nullptr;
    if (schema == nullptr) {
        return;
    }
    g_settings_schema_unref(schema);
    GSettingsBackend* memory = g_memory_settings_backend_new();
    GSettings* settings = g_settings_new_with_backend(CHOOSER_SETTINGS_SCHEMA, memory);
    g_object_unref(memory);
    g_settings_delay(settings);
    g_object_set_data_full(G_OBJECT(gtk_settings_get_default()), CHOOSER_SETTINGS_KEY, settings, g_object_unref);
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
    KeepChooserSettingsInMemory();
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
    g_signal_connect(edition.openFileDialog, "key-press-event", G_CALLBACK(OnOpenFileDialogKey), nullptr);
    g_signal_connect(edition.openFileDialog, "notify::filter", G_CALLBACK(OnFilterChanged), nullptr);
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
    GtkFileFilter* chosenFilter =
        static_cast<GtkFileFilter*>(g_object_get_data(G_OBJECT(edition.openFileDialog), CHOSEN_FILTER_KEY));
    if (chosenFilter != nullptr) {
        gtk_file_chooser_set_filter(chooser, chosenFilter);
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

// A picture beyond the size limit is asked for at no size, on which the PNG loader stops before
// it allocates what the file claims; it is refused.
static void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer tooLarge)
{
    if (!PictureSizeAllowed(width, height)) {
        *static_cast<bool*>(tooLarge) = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// The portal writes PNG, which the game decodes itself while it waits for the capture; any other
// content is refused, so that no sniffing loader sees it.
GdkPixbuf* ReadPortalScreenshot(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!ReadPictureFileBytes(path, &bytes) || PictureHeaderFormat(bytes.data(), bytes.size()) != PICTURE_FORMAT_PNG ||
        !PictureHeaderAcceptable(bytes.data(), bytes.size())) {
        return nullptr;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) {
        return nullptr;
    }
    bool tooLarge = false;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &tooLarge);
    const gboolean written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    const gboolean closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* picture = written && closed && !tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (picture != nullptr) {
        g_object_ref(picture);
    }
    g_object_unref(loader);
    return picture;
}
