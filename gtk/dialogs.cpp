#include "gtk/dialogs.h"

#include <gtk/gtk.h>

#include "gtk/bundled_images.h"
#include "gtk/program_identity.h"
#include "puzzle/game_texts.h"
#include "resources/maker_info.h"
#include "resources/resource_ids.h"

static const int OK_RESPONSE = 1;  // IDOK
static const char RESPONSE_KEY[] = "tarvel-response";
// The Windows static control's tab stops: every eight average characters, enough for two tabs
// after the widest start of a line.
const int ABOUT_TAB_CHARACTERS = 8;
const int ABOUT_TAB_STOPS = 4;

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

// Tab stops every eight average characters, as the Windows static control expands tabs; the
// name, the e-mail and the site in lines 4 to 6 then start at the same place.
static void SetWindowsTabStops(GtkWidget* label, gpointer)
{
    PangoContext* context = gtk_widget_get_pango_context(label);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    const int stop = ABOUT_TAB_CHARACTERS * pango_font_metrics_get_approximate_char_width(metrics);
    pango_font_metrics_unref(metrics);
    PangoTabArray* tabs = pango_tab_array_new(ABOUT_TAB_STOPS, FALSE);
    for (int i = 0; i < ABOUT_TAB_STOPS; ++i) {
        pango_tab_array_set_tab(tabs, i, PANGO_TAB_LEFT, (i + 1) * stop);
    }
    pango_layout_set_tabs(gtk_label_get_layout(GTK_LABEL(label)), tabs);
    pango_tab_array_free(tabs);
    gtk_widget_queue_resize(label);
}

static GtkWidget* MakeAboutText()
{
    GtkWidget* text = gtk_label_new(ABOUT_TEXT);
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    gtk_label_set_yalign(GTK_LABEL(text), 0);
    // GTK makes the label's layout afresh when its style changes, tabs gone.
    SetWindowsTabStops(text, nullptr);
    g_signal_connect_after(text, "style-updated", G_CALLBACK(SetWindowsTabStops), nullptr);
    return text;
}

static GtkWidget* MakeAboutContent()
{
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* icon = gtk_image_new_from_pixbuf(ProgramIcon(ABOUT_ICON_SIZE));
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), MakeAboutText(), TRUE, TRUE, 0);
    return row;
}

static void OnAboutButtonClicked(GtkButton* button, gpointer dialog)
{
    gtk_dialog_response(GTK_DIALOG(dialog), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), RESPONSE_KEY)));
}

static GtkWidget* MakeAboutButton(GtkWidget* dialog, const char* text, gint response)
{
    GtkWidget* button = gtk_button_new_with_label(text);
    g_object_set_data(G_OBJECT(button), RESPONSE_KEY, GINT_TO_POINTER(response));
    g_signal_connect(button, "clicked", G_CALLBACK(OnAboutButtonClicked), dialog);
    return button;
}

// The buttons at the right end of one row, the visit button left of OK, each as wide as its
// label needs: GTK's own button row would stretch them to equal halves.
static GtkWidget* MakeAboutButtons(GtkWidget* dialog)
{
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_halign(row, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(row), MakeAboutButton(dialog, MENU_VISIT_WEBSITE_TEXT, IDC_VISIT_WEBSITE), FALSE, FALSE,
                       0);
    GtkWidget* ok = MakeAboutButton(dialog, ABOUT_OK_TEXT, OK_RESPONSE);
    gtk_box_pack_start(GTK_BOX(row), ok, FALSE, FALSE, 0);
    // The default button, as on Windows: Enter answers OK.
    gtk_widget_set_can_default(ok, TRUE);
    gtk_window_set_default(GTK_WINDOW(dialog), ok);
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
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(column), 12);
    gtk_box_pack_start(GTK_BOX(column), MakeAboutContent(), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), MakeAboutButtons(about), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(about))), column);
    gtk_widget_show_all(about);
    // Every answer closes the box: OK, the visit button, the close button, Escape.
    if (RunModally(about) == IDC_VISIT_WEBSITE) {
        VisitMakerWebSite();
    }
}
