#include "gtk/dialogs.h"

#include <gtk/gtk.h>

#include "gtk/bundled_images.h"
#include "gtk/program_identity.h"
#include "puzzle/game_texts.h"
#include "resources/maker_info.h"
#include "resources/resource_ids.h"

static const int OK_RESPONSE = 1;  // IDOK

// Runs the dialog and destroys it; held meanwhile, since its window may be destroyed from outside.
static gint RunModally(GtkWidget* dialog)
{
    g_object_ref(dialog);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
    return response;
}

void ShowProgramMessage(GtkWindow* owner, const char* text)
{
    GtkWidget* message =
        gtk_message_dialog_new(owner, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(message), PROGRAM_NAME);
    // GTK 3 leaves the icon out unless given one; the Windows message shows the warning icon.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(message), icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(icon);
    // A screen reader names a Windows message box by its title; GTK would call it "Warning".
    atk_object_set_name(gtk_widget_get_accessible(message), PROGRAM_NAME);
    RunModally(message);
}

void VisitMakerWebSite()
{
    gchar* command[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(MAKER_WEB_ADDRESS), nullptr};
    if (g_spawn_async(nullptr, command, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr)) {
        return;
    }
    g_app_info_launch_default_for_uri(MAKER_WEB_ADDRESS, nullptr, nullptr);
}

static GtkWidget* MakeAboutContent()
{
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    GtkWidget* icon = gtk_image_new_from_pixbuf(ProgramIcon(ABOUT_ICON_SIZE));
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    GtkWidget* text = gtk_label_new(ABOUT_TEXT);
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    gtk_label_set_yalign(GTK_LABEL(text), 0);
    gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);
    return row;
}

void RunAboutDialog(GtkWindow* owner)
{
    GtkWidget* about = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(about), MENU_ABOUT_TEXT);
    gtk_window_set_transient_for(GTK_WINDOW(about), owner);
    gtk_window_set_modal(GTK_WINDOW(about), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(about), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(about), FALSE);
    gtk_window_set_position(GTK_WINDOW(about), GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(about))), MakeAboutContent());
    gtk_dialog_add_button(GTK_DIALOG(about), MENU_VISIT_WEBSITE_TEXT, IDC_VISIT_WEBSITE);
    gtk_dialog_add_button(GTK_DIALOG(about), ABOUT_OK_TEXT, OK_RESPONSE);
    gtk_dialog_set_default_response(GTK_DIALOG(about), OK_RESPONSE);
    gtk_widget_show_all(about);
    // Every answer closes the box: OK, the visit button, the close button, Escape.
    if (RunModally(about) == IDC_VISIT_WEBSITE) {
        VisitMakerWebSite();
    }
}
