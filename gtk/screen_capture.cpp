#include "gtk/screen_capture.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "gtk/dialogs.h"
#include "gtk/pictures.h"
#include "puzzle/game_texts.h"

// A portal that asks the player takes longer than this; the capture is then given up.
const gint64 PORTAL_ANSWER_LIMIT_US = 5 * G_USEC_PER_SEC;

#ifdef GDK_WINDOWING_X11
// The X server's root window holds the real pixels of every window on the screen.
static GdkPixbuf* CaptureRootWindow()
{
    GdkWindow* root = gdk_get_default_root_window();
    return gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
}
#endif

#ifdef GDK_WINDOWING_WAYLAND
struct PortalAnswer {
    bool arrived;
    guint32 code;  // 0 when the screenshot was taken
    gchar* uri;
};

static void OnPortalResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer data)
{
    PortalAnswer* answer = static_cast<PortalAnswer*>(data);
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &answer->code, &results);
    g_variant_lookup(results, "uri", "s", &answer->uri);
    g_variant_unref(results);
    answer->arrived = true;
}

static gboolean OnPortalWaitOver(gpointer)
{
    return G_SOURCE_REMOVE;
}

// The portal's request object, named in advance from the token so that no answer is missed.
static gchar* PortalRequestPath(GDBusConnection* bus, const char* token)
{
    gchar* sender = g_strdup(g_dbus_connection_get_unique_name(bus) + 1);
    g_strdelimit(sender, ".", '_');
    gchar* path = g_strdup_printf("/org/freedesktop/portal/desktop/request/%s/%s", sender, token);
    g_free(sender);
    return path;
}

// Waits on a context of its own, so that no timer or input of the game runs meanwhile.
static void AwaitPortalAnswer(GMainContext* context, const PortalAnswer& answer)
{
    const gint64 deadline = g_get_monotonic_time() + PORTAL_ANSWER_LIMIT_US;
    while (!answer.arrived && g_get_monotonic_time() < deadline) {
        GSource* wake = g_timeout_source_new(100);
        g_source_set_callback(wake, OnPortalWaitOver, nullptr, nullptr);
        g_source_attach(wake, context);
        g_main_context_iteration(context, TRUE);
        g_source_destroy(wake);
        g_source_unref(wake);
    }
}

static GdkPixbuf* PictureOfPortalFile(const gchar* uri)
{
    gchar* file = g_filename_from_uri(uri, nullptr, nullptr);
    if (file == nullptr) {
        return nullptr;
    }
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(file, nullptr);
    // The portal wrote the file for this capture only.
    g_unlink(file);
    g_free(file);
    return picture;
}

static GdkPixbuf* CaptureThroughPortal()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return nullptr;
    }
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    gchar* token = g_strdup_printf("tarvel%d", g_random_int_range(0, G_MAXINT));
    gchar* requestPath = PortalRequestPath(bus, token);
    PortalAnswer answer = {false, 2, nullptr};
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response", requestPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, OnPortalResponse, &answer, nullptr);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
    g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Screenshot",
        "Screenshot", g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 2000,
        nullptr, nullptr);
    if (reply != nullptr) {
        g_variant_unref(reply);
        AwaitPortalAnswer(context, answer);
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    g_free(requestPath);
    g_free(token);
    g_object_unref(bus);
    GdkPixbuf* picture = nullptr;
    if (answer.arrived && answer.code == 0 && answer.uri != nullptr) {
        picture = PictureOfPortalFile(answer.uri);
    }
    g_free(answer.uri);
    return picture;
}
#endif

static GdkPixbuf* CaptureOnThisDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        return CaptureRootWindow();
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        return CaptureThroughPortal();
    }
#endif
    (void)display;
    return nullptr;
}

cairo_surface_t* CaptureScreen(GtkWindow* owner)
{
    GdkPixbuf* screen = CaptureOnThisDisplay();
    cairo_surface_t* picture = screen != nullptr ? PictureFromPixbuf(screen) : nullptr;
    if (screen != nullptr) {
        g_object_unref(screen);
    }
    if (picture == nullptr) {
        ShowProgramMessage(owner, CAPTURE_FAILED_TEXT);
    }
    return picture;
}
