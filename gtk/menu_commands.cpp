#include "gtk/menu_commands.h"

#include "gtk/decoder_process.h"
#include "gtk/dialogs.h"
#include "gtk/main_window.h"
#include "gtk/picture_file.h"
#include "gtk/pictures.h"
#include "gtk/screen_capture.h"
#include "puzzle/board.h"
#include "resources/resource_ids.h"

static const char LOAD_FAILED_TEXT[] = "File did not load properly.";
static const char COMMAND_ID_KEY[] = "tarvel-command-id";
const int SEPARATOR = 0;

struct MenuEntry {
    const char* popup;
    const char* text;  // none for a separator
    int commandId;
};

// The menu as the resource script has it, in its order.
static const MenuEntry MENU_ENTRIES[] = {
    {"Game", "Open Image", IDM_OPEN_IMAGE},
    {"Game", "Capture Screen", IDM_CAPTURE_SCREEN},
    {"Game", "Shuffle Pieces", IDM_SHUFFLE},
    {"Game", nullptr, SEPARATOR},
    {"Game", "Exit", IDM_EXIT},
    {"Help", "About Tarvel Shuffle", IDM_ABOUT},
    {"Help", "Visit Tarvel Website", IDM_VISIT_WEBSITE},
};

// The hidden piece takes part in the shuffle, so a new game shows it first.
static void StartNewGame()
{
    gtk_widget_show(static_cast<GtkWidget*>(HiddenCell().window));
    ResetBoard(BoardArea());
}

bool PictureLoadRunning()
{
    return PictureDecodeRunning();
}

// A newer command than a running load's Open Image drops that load; the picture from before the
// Open Image comes back, without a message.
void DropPictureLoad()
{
    if (PictureDecodeRunning()) {
        DropPictureDecode();
        RestoreFallbackCopy();
        gtk_widget_queue_draw(BoardArea());
    }
}

static void AboutCommand()
{
    RunAboutDialog();
}

// Each Open Image's load has a number; the end of any but the last one started is dropped.
static unsigned lastLoadNumber;

static void OnPictureLoadEnded(unsigned loadNumber, cairo_surface_t* loaded)
{
    if (loadNumber != lastLoadNumber) {
        if (loaded != nullptr) cairo_surface_destroy(loaded);
        return;
    }
    if (loaded != nullptr) {
        ReplaceCurrentPicture(loaded);
        ShowCursorShape(true);
        StartNewGame();
    } else {
        ShowProgramMessage(LOAD_FAILED_TEXT);
        RestoreFallbackCopy();
    }
    gtk_widget_queue_draw(BoardArea());
}

// The picture is decoded while the main loop runs: the dialog is gone at once, the window
// repaints and the wait cursor shows until the load ends.
static void OpenImageCommand()
{
    char* path = ChooseImageFile();
    if (path == nullptr) {
        return;
    }
    DropPictureLoad();
    if (currentPicture != nullptr) {
        KeepFallbackCopy();
    }
    ShowCursorShape(true);
    StartPictureDecode(path, ++lastLoadNumber, OnPictureLoadEnded);
    g_free(path);
    gtk_widget_queue_draw(BoardArea());
}

static void ShuffleCommand()
{
    DropPictureLoad();
    ShowCursorShape(true);
    StartNewGame();
}

static void ExitCommand()
{
    EndProgram();
}

static void CaptureScreenCommand()
{
    DropPictureLoad();
    // The old picture stays on the tiles until the capture, which shows them, has been taken.
    ReplaceCurrentPicture(CaptureScreen());
    ShowCursorShape(true);
    StartNewGame();
}

static void VisitWebsiteCommand()
{
    VisitMakerWebSite();
}

// Indexed by command id minus IDM_ABOUT.
static void (*const MENU_COMMANDS[])() = {
    AboutCommand,          // IDM_ABOUT
    OpenImageCommand,      // IDM_OPEN_IMAGE
    ShuffleCommand,        // IDM_SHUFFLE
    ExitCommand,           // IDM_EXIT
    CaptureScreenCommand,  // IDM_CAPTURE_SCREEN
    VisitWebsiteCommand,   // IDM_VISIT_WEBSITE
};
const unsigned MENU_COMMAND_COUNT = sizeof(MENU_COMMANDS) / sizeof(MENU_COMMANDS[0]);

static_assert(IDM_VISIT_WEBSITE - IDM_ABOUT + 1 == MENU_COMMAND_COUNT, "one entry per menu command id");

bool RunMenuCommand(int commandId)
{
    unsigned index = static_cast<unsigned>(commandId - IDM_ABOUT);
    if (index >= MENU_COMMAND_COUNT) {
        return false;
    }
    MENU_COMMANDS[index]();
    return true;
}

static gboolean RunPostedCommand(gpointer commandId)
{
    RunCommand(GPOINTER_TO_INT(commandId));
    return G_SOURCE_REMOVE;
}

// As a Windows menu posts its command, the command runs once the activation has returned: a
// modal dialog that it opens must not hold up the caller, such as a screen reader's action.
static void OnMenuItemActivate(GtkMenuItem* item, gpointer)
{
    g_idle_add_full(G_PRIORITY_DEFAULT, RunPostedCommand, g_object_get_data(G_OBJECT(item), COMMAND_ID_KEY), nullptr);
}

static GtkWidget* MakeMenuItem(const MenuEntry& entry)
{
    if (entry.text == nullptr) {
        return gtk_separator_menu_item_new();
    }
    GtkWidget* item = gtk_menu_item_new_with_label(entry.text);
    g_object_set_data(G_OBJECT(item), COMMAND_ID_KEY, GINT_TO_POINTER(entry.commandId));
    g_signal_connect(item, "activate", G_CALLBACK(OnMenuItemActivate), nullptr);
    return item;
}

GtkWidget* CreateMenuBar()
{
    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* menu = nullptr;
    const char* popup = nullptr;
    for (const MenuEntry& entry : MENU_ENTRIES) {
        if (popup == nullptr || g_strcmp0(popup, entry.popup) != 0) {
            popup = entry.popup;
            GtkWidget* title = gtk_menu_item_new_with_label(popup);
            menu = gtk_menu_new();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
            gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), MakeMenuItem(entry));
    }
    return bar;
}
