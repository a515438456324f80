#include "gtk/menu_bar.h"

#include "puzzle/command_ids.h"
#include "puzzle/game_texts.h"

static const char COMMAND_KEY[] = "tarvel-command";
const int SEPARATOR = 0;

struct MenuEntry {
    const char* popup;
    const char* text;  // none for a separator
    int commandId;
};

// The menu as the resource script has it, in its order.
static const MenuEntry MENU_ENTRIES[] = {
    {MENU_GAME_TEXT, MENU_OPEN_IMAGE_TEXT, IDM_OPEN_IMAGE},
    {MENU_GAME_TEXT, MENU_CAPTURE_SCREEN_TEXT, IDM_CAPTURE_SCREEN},
    {MENU_GAME_TEXT, MENU_SHUFFLE_TEXT, IDM_SHUFFLE},
    {MENU_GAME_TEXT, nullptr, SEPARATOR},
    {MENU_GAME_TEXT, MENU_EXIT_TEXT, IDM_EXIT},
    {MENU_HELP_TEXT, MENU_ABOUT_TEXT, IDM_ABOUT},
    {MENU_HELP_TEXT, MENU_VISIT_WEBSITE_TEXT, IDM_VISIT_WEBSITE},
};

// An item's command and where it goes; a copy of it is posted when the item is chosen.
struct PostedCommand {
    MenuCommandHandler handler;
    int commandId;
};

static gboolean RunPostedCommand(gpointer posted)
{
    const PostedCommand* command = static_cast<const PostedCommand*>(posted);
    command->handler(command->commandId);
    return G_SOURCE_REMOVE;
}

// As a Windows menu posts its command, the command runs once the activation has returned: a
// modal dialog that it opens must not hold up the caller, such as a screen reader's action.
static void OnMenuItemActivate(GtkMenuItem* item, gpointer)
{
    PostedCommand* command = g_new(PostedCommand, 1);
    *command = *static_cast<const PostedCommand*>(g_object_get_data(G_OBJECT(item), COMMAND_KEY));
    g_idle_add_full(G_PRIORITY_DEFAULT, RunPostedCommand, command, g_free);
}

static GtkWidget* MakeMenuItem(const MenuEntry& entry, MenuCommandHandler onCommand)
{
    if (entry.text == nullptr) {
        return gtk_separator_menu_item_new();
    }
    GtkWidget* item = gtk_menu_item_new_with_label(entry.text);
    PostedCommand* command = g_new(PostedCommand, 1);
    command->handler = onCommand;
    command->commandId = entry.commandId;
    g_object_set_data_full(G_OBJECT(item), COMMAND_KEY, command, g_free);
    g_signal_connect(item, "activate", G_CALLBACK(OnMenuItemActivate), nullptr);
    return item;
}

GtkWidget* CreateMenuBar(MenuCommandHandler onCommand)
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
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), MakeMenuItem(entry, onCommand));
    }
    return bar;
}
