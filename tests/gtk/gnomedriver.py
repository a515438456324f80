# Drives the game inside the headless GNOME Shell session of harness/gnome-run.sh, as a player
# there does: the answer to the screenshot question stored through the permission store or given
# to the shell's own dialog with keys through mutter's RemoteDesktop interface, the screen read
# through the shell's screenshot service, the game's widgets through the accessibility bus
# (gtkdriver's helpers). Nothing here raises to its callers.
import os

from gi.repository import Gio, GLib

import pyatspi  # noqa: E402

import gtkdriver as d

STORE = ("org.freedesktop.impl.portal.PermissionStore", "/org/freedesktop/impl/portal/PermissionStore",
         "org.freedesktop.impl.portal.PermissionStore")
MUTTER = "org.gnome.Mutter.RemoteDesktop"
KEYSYMS = {"Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B}
# The monitor of gnome-run.sh and the picture the desktop shows stretched over it
# (make-pictures.sh).
MONITOR = tuple(int(v) for v in os.environ.get("TARVEL_MONITOR", "1280x1024").split("x"))
DESKTOP_PICTURE = "desktop-plain.png"
# The shell's top bar over the monitor's top edge, in pixels (GNOME 43 at scale 1).
TOP_BAR_HEIGHT = 32

bus = None
launched_at = 0.0
remote_session = None
screenshot_name_owned = False
shots_taken = 0


def session_bus():
    global bus
    if bus is None:
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus


def call(name, path, interface, method, args=None, timeout_ms=5000, quiet=False):
    """A method call on the session bus; its reply unpacked, or None after an error."""
    try:
        reply = session_bus().call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE,
                                        timeout_ms, None)
    except GLib.Error as error:
        if not quiet:
            d.log("D-Bus %s.%s: %s" % (interface, method, error.message))
        return None
    return reply.unpack() if reply is not None else ()


# ---- The stored answer ------------------------------------------------------------------------


def stored_answer():
    """What the permission store holds for an unsandboxed program's screenshots: "yes", "no" or
    None."""
    found = call(*STORE, "Lookup", GLib.Variant("(ss)", ("screenshot", "screenshot")), quiet=True)
    if not found:
        return None
    answers = found[0].get("", [])
    return answers[0] if answers else None


def store_answer(answer):
    """Stores "yes" or "no" as the player's answer, or removes any answer (None)."""
    if answer is None:
        call(*STORE, "Delete", GLib.Variant("(ss)", ("screenshot", "screenshot")), quiet=True)
    else:
        call(*STORE, "SetPermission", GLib.Variant("(sbssas)", ("screenshot", True, "screenshot", "", [answer])))
    if stored_answer() != answer:
        return d.fail("the permission store holds %s for screenshots; it holds %s" % (answer, stored_answer()))
    return True


# ---- Keys -------------------------------------------------------------------------------------


def press_keys(*names):
    """Presses and releases keys through one RemoteDesktop session, kept for the whole run."""
    global remote_session
    if remote_session is None:
        made = call(MUTTER, "/org/gnome/Mutter/RemoteDesktop", MUTTER, "CreateSession")
        if not made or call(MUTTER, made[0], MUTTER + ".Session", "Start") is None:
            return d.fail("a RemoteDesktop session of mutter to type with")
        remote_session = made[0]
    for name in names:
        for down in (True, False):
            if call(MUTTER, remote_session, MUTTER + ".Session", "NotifyKeyboardKeysym",
                    GLib.Variant("(ub)", (KEYSYMS[name], down))) is None:
                return d.fail("the key %s through RemoteDesktop" % name)
    return True


def end_remote_session():
    global remote_session
    if remote_session is not None:
        call(MUTTER, remote_session, MUTTER + ".Session", "Stop", quiet=True)
        remote_session = None


# ---- The screen -------------------------------------------------------------------------------


def screen_shot():
    """The whole screen through the shell's screenshot service (which answers only the names it
    trusts, among them org.gnome.Screenshot, owned here): a shot as gtkdriver's, or None."""
    global screenshot_name_owned, shots_taken
    if not screenshot_name_owned:
        owned = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                     GLib.Variant("(su)", ("org.gnome.Screenshot", 4)))
        if not owned or owned[0] != 1:
            d.fail("the bus name org.gnome.Screenshot for the shell's screenshot service")
            return None
        screenshot_name_owned = True
    shots_taken += 1
    path = os.path.join(d.artifacts, "shell-shot-%d.png" % (shots_taken % 4))
    taken = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                 "Screenshot", GLib.Variant("(bbs)", (False, False, path)), timeout_ms=10000)
    if not taken or not taken[0]:
        return None
    return d.load_picture(taken[1])


def sample_point(x, y, w, h):
    """Where a piece is judged: a quarter across and three quarters down, clear of the number
    in its middle and of the shell's top bar over the first row."""
    return (x + w // 4, y + h * 3 // 4)


def desktop_shown(shot):
    """Whether the screen shows the desktop picture, each of its 25 pieces in its place."""
    if shot is None:
        return False
    pw, ph = MONITOR[0] // 5, MONITOR[1] // 5
    for k in range(1, 26):
        x, y = sample_point((k - 1) // 5 * pw, (k - 1) % 5 * ph, pw, ph)
        if d.distance(d.shot_pixel(shot, x, y), d.piece_colour(k)) > 8:
            return False
    return True


def wait_for_desktop():
    """Leaves the overview the shell starts in (Escape) and waits until the desktop picture is
    on the screen."""
    if not press_keys("Escape"):
        return False
    if not d.wait_for(lambda: desktop_shown(screen_shot()), 30, 0.3):
        return d.fail("the desktop picture on the screen once the overview is left")
    return True


def board_on_screen(shot, board):
    """Finds the board area on the screen by what its tiles show: the place where every shown
    tile shows its own piece of the desktop picture, judged at one point of each. Gives the
    board area's origin, or None."""
    client = board["client"]
    tiles = [t for t in d.shown_tiles(board) if board["slot"].get(t)]
    if client is None or len(tiles) < 24:
        return None
    points = []
    for tile in tiles:
        x, y, w, h = d.slot_rect(client[2], client[3], board["slot"][tile])
        points.append((sample_point(x, y, w, h), d.piece_colour(tile)))
    (fx, fy), first = points[0]
    pixels = shot["pixels"]
    channels, stride = shot["channels"], shot["rowstride"]
    pattern = bytes(first)
    at = pixels.find(pattern)
    while at >= 0:
        if at % stride % channels == 0:
            x, y = at % stride // channels, at // stride
            origin = (x - fx, y - fy)
            if all(d.distance(d.shot_pixel(shot, origin[0] + px, origin[1] + py), colour) <= 8
                   for (px, py), colour in points[1:]):
                return origin
        at = pixels.find(pattern, at + 1)
    return None


def expect_board_shows_desktop(what):
    """The board shows the desktop picture: every shown tile its own piece, found on the screen."""
    held, board = d.wait_for_board(d.board_consistent, 10)
    if not held:
        return d.fail("a steady board; seen %s" % d.describe_board(board))

    def found():
        held, board = d.wait_for_board(d.board_consistent, 2)
        return board_on_screen(screen_shot(), board) if held else None

    origin = d.wait_for(found, 5, 0.2)
    if origin is None:
        return d.fail("%s: every tile shows its own piece of the desktop picture; no such board on the screen "
                      "(the last shot is in the artifacts)" % what)
    return d.ok("%s: every tile shows its own piece of the desktop picture (board area at %d,%d)" % (
        what, origin[0], origin[1]))


# ---- The shell's dialog -----------------------------------------------------------------------


def shell_dialog_button():
    """The shell's "Allow" button of its screenshot question, when the question is on the screen."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in d.children_of(desktop):
        if d.name_of(app) != "gnome-shell":
            continue
        found = d.find_all(app, lambda a: d.role_of(a) == "push button" and d.name_of(a) == "Allow"
                           and d.has_state(a, pyatspi.STATE_SHOWING), 20)
        if found:
            return found[0]
    return None


# ---- The game ---------------------------------------------------------------------------------


def start_game(x11=False):
    """Starts the game as a Wayland program, or (x11) as an X11 program under the session's
    Xwayland; does not wait for its window."""
    os.environ.pop("DISPLAY", None)
    if x11:
        os.environ.update(GDK_BACKEND="x11", DISPLAY=os.environ.get("TARVEL_XWAYLAND_DISPLAY", ""),
                          XAUTHORITY=os.environ.get("TARVEL_XWAYLAND_AUTH", ""))
    else:
        os.environ["GDK_BACKEND"] = "wayland"
    global launched_at
    launched_at = d.now()
    return d.start_game(wait_for_frame=False)


def since_launch(at):
    return at - launched_at


def wait_for_frame(timeout_s):
    seen = d.wait_for(d.find_game_frame, timeout_s, 0.1)
    if seen is None or seen == "gone":
        d.fail("the game's main window within %g s; %s" % (timeout_s, "the game ended" if seen == "gone" else
                                                             "none came"))
        return 0
    return d.now()


def stray_files():
    """Files in the home outside its hidden folders: a screenshot the portal wrote and nobody
    deleted would be one."""
    home = os.environ["HOME"]
    found = []
    for folder, subfolders, files in os.walk(home):
        subfolders[:] = [s for s in subfolders if not s.startswith(".")]
        found += [os.path.join(folder, f) for f in files if not f.startswith(".")]
    return found


def expect_no_stray_file(when):
    left = stray_files()
    if left:
        return d.fail("no file left in the home %s; found %s" % (when, left))
    return d.ok("no file left in the home %s" % when)


def message_text(box):
    """The message's text; on Wayland the box's own title bar holds a label with its title."""
    return "\n".join(t for t in d.labels_of(box) if t and t != d.PROGRAM_NAME)


def close_message(box):
    button = d.button_named(box, "OK")
    if button is None or not d.do_action(button):
        return d.fail("an OK button to press in the message box")
    if not d.wait_for(lambda: d.message_box() is None, 5):
        return d.fail("OK closes the message box")
    return True


def expect_capture_failure(timeout_s, question_left=False):
    """The capture's failure message, with no shell question on the screen over it (unless
    question_left: a question nobody answered stays); closed with OK. Gives the time it came, or
    0."""
    box = d.wait_for(d.message_box, timeout_s, 0.1)
    if box is None:
        d.fail("the message \"%s\" within %g s; none came" % (d.CAPTURE_FAILURE_TEXT, timeout_s))
        return 0
    seen = d.now()
    good = True
    text = d.wait_for(lambda: message_text(box), 2) or ""
    if text != d.CAPTURE_FAILURE_TEXT:
        good = d.fail("the message \"%s\"; it says \"%s\"" % (d.CAPTURE_FAILURE_TEXT, text))
    if d.name_of(box) != d.PROGRAM_NAME:
        good = d.fail("the message box named \"%s\"; it is named \"%s\"" % (d.PROGRAM_NAME, d.name_of(box)))
    where = "in sight"
    if shell_dialog_button() is not None:
        if question_left:
            where = "under the shell's question, which nobody answered and which stays"
        else:
            good = d.fail("the message box in sight; the shell's screenshot question is still on the screen over it")
    if good:
        d.ok("the message \"%s\" %s, %.1f s after the game started" % (text, where, since_launch(seen)))
    if question_left:
        return seen if good else 0
    return seen if close_message(box) and good else 0
