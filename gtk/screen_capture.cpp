#include "gtk/screen_capture.h"

#include <cstring>

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "gtk/dialogs.h"
#include "gtk/picture_file.h"
#include "gtk/pictures.h"
#include "puzzle/game_texts.h"

static const char PORTAL_BUS_NAME[] = "org.freedesktop.portal.Desktop";
// No portal answers the call at once; a portal that does not return the call is given this long.
const int PORTAL_CALL_LIMIT_MS = 2000;
// The player's answer to the shell's question is waited for this long, beyond the portal's own
// 25 s; then the capture is given up.
const gint64 PORTAL_ANSWER_LIMIT_US = 30 * G_USEC_PER_SEC;

#ifdef GDK_WINDOWING_X11
// The X server's root window holds the real pixels of every window on the screen.
static GdkPixbuf* CaptureRootWindow()
{
    GdkWindow* root = gdk_get_default_root_window();
    return gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
}
#endif

struct PortalAnswer {
    bool arrived;
    guint32 code;  // 0 when the screenshot was taken
    gchar* uri;
};

// The portal's answer, or none when the message is not of the Response's shape.
static bool ReadPortalResponse(GVariant* parameters, PortalAnswer* answer)
{
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
        return false;
    }
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &answer->code, &results);
    g_variant_lookup(results, "uri", "s", &answer->uri);
    g_variant_unref(results);
    answer->arrived = true;
    return true;
}

// The local file a portal's answer names, or none.
static gchar* PortalFilePath(const PortalAnswer& answer)
{
    if (!answer.arrived || answer.code != 0 || answer.uri == nullptr) {
        return nullptr;
    }
    return g_filename_from_uri(answer.uri, nullptr, nullptr);
}

// The portal wrote the file for this capture only; nothing but a regular file is removed.
static void DeletePortalFile(const gchar* path)
{
    GStatBuf info;
    if (g_lstat(path, &info) == 0 && S_ISREG(info.st_mode)) {
        g_unlink(path);
    }
}

static void OnPortalResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer data)
{
    PortalAnswer* answer = static_cast<PortalAnswer*>(data);
    if (!answer->arrived) {
        ReadPortalResponse(parameters, answer);
    }
}

// A request given up on stays subscribed on the main context for the rest of the run: when the
// player answers the portal's question later, the file that answer names is deleted.
struct LateRequest {
    GDBusConnection* bus;
    guint subscription;
};

static void OnLateResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data)
{
    LateRequest* late = static_cast<LateRequest*>(data);
    PortalAnswer answer = {false, 2, nullptr};
    if (!ReadPortalResponse(parameters, &answer)) {
        return;
    }
    gchar* path = PortalFilePath(answer);
    if (path != nullptr) {
        DeletePortalFile(path);
    }
    g_free(path);
    g_free(answer.uri);
    // The portal answers a request once.
    g_dbus_connection_signal_unsubscribe(late->bus, late->subscription);
}

static void ForgetLateRequest(gpointer data)
{
    LateRequest* late = static_cast<LateRequest*>(data);
    g_object_unref(late->bus);
    g_free(late);
}

// Subscribes on the thread's default context, where the game's main loop runs.
static guint WatchLateResponse(GDBusConnection* bus, const gchar* requestPath)
{
    LateRequest* late = g_new0(LateRequest, 1);
    late->bus = G_DBUS_CONNECTION(g_object_ref(bus));
    late->subscription = g_dbus_connection_signal_subscribe(bus, PORTAL_BUS_NAME, "org.freedesktop.portal.Request",
                                                            "Response", requestPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                            OnLateResponse, late, ForgetLateRequest);
    return late->subscription;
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

// Asks for the screenshot; true once the portal has taken the request (it then answers with a
// Response signal), false when there is no portal or the call does not return in time.
static bool RequestPortalScreenshot(GDBusConnection* bus, const char* token)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token));
    g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
    GVariant* reply = g_dbus_connection_call_sync(bus, PORTAL_BUS_NAME, "/org/freedesktop/portal/desktop",
                                                  "org.freedesktop.portal.Screenshot", "Screenshot",
                                                  g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, PORTAL_CALL_LIMIT_MS, nullptr, nullptr);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// The answer of the portal's request, waited for on the private context; when none came in time
// the late watch takes over before the private subscription goes, so that no answer falls
// between the two, and an answer that came meanwhile is still taken here.
static void AnswerOfRequest(GDBusConnection* bus, GMainContext* context, const gchar* requestPath, PortalAnswer* answer)
{
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, PORTAL_BUS_NAME, "org.freedesktop.portal.Request", "Response", requestPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, OnPortalResponse, answer, nullptr);
    const gchar* token = std::strrchr(requestPath, '/') + 1;
    if (RequestPortalScreenshot(bus, token)) {
        AwaitPortalAnswer(context, *answer);
    }
    guint late = 0;
    if (!answer->arrived) {
        g_main_context_pop_thread_default(context);
        late = WatchLateResponse(bus, requestPath);
        g_main_context_push_thread_default(context);
        while (g_main_context_iteration(context, FALSE)) {
        }
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    if (late != 0 && answer->arrived) {
        g_dbus_connection_signal_unsubscribe(bus, late);
    }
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
    AnswerOfRequest(bus, context, requestPath, &answer);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    g_free(requestPath);
    g_free(token);
    g_object_unref(bus);
    GdkPixbuf* picture = nullptr;
    gchar* path = PortalFilePath(answer);
    if (path != nullptr) {
        // An outsider's file: read as a picture file the player chose, then removed.
        picture = ReadPictureFile(path);
        DeletePortalFile(path);
    }
    g_free(path);
    g_free(answer.uri);
    return picture;
}

#ifdef GDK_WINDOWING_X11
// An X11 program under Xwayland reads a black root window: the compositor keeps the screen.
static bool InsideWaylandSession()
{
    const char* waylandDisplay = g_getenv("WAYLAND_DISPLAY");
    return (waylandDisplay != nullptr && *waylandDisplay != '\0') ||
           g_strcmp0(g_getenv("XDG_SESSION_TYPE"), "wayland") == 0;
}
#endif

static GdkPixbuf* CaptureOnThisDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        return InsideWaylandSession() ? CaptureThroughPortal() : CaptureRootWindow();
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

// The screen as the player sees it once a menu chosen from is gone: GTK has hidden the menu's
// window before the command runs, the display server is made to have unmapped it, and the game's
// own windows that it covered, which wait for their next frame, are drawn again now. Then the
// server has their pixels too.
static void SettleScreen()
{
    GdkDisplay* display = gdk_display_get_default();
    gdk_display_sync(display);
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at != nullptr; at = at->next) {
        GtkWidget* window = GTK_WIDGET(at->data);
        GdkWindow* drawn = gtk_widget_get_window(window);
        if (gtk_widget_get_mapped(window) && drawn != nullptr && gdk_window_is_viewable(drawn)) {
            gdk_window_invalidate_rect(drawn, nullptr, TRUE);
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gdk_window_process_updates(drawn, TRUE);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
    }
    g_list_free(windows);
    gdk_display_sync(display);
}

cairo_surface_t* CaptureScreen(GtkWindow* owner)
{
    SettleScreen();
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
