# Drives the GTK game from outside, as a player and a screen reader do: real input through XTest
# (xdotool), the widget tree, names and states through the accessibility bus (pyatspi), pixels
# from the X server (the root window through GDK). Failures are reported with fail() and returned
# as False; nothing here raises to its callers.
import os
import re
import select
import subprocess
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf, GLib  # noqa: E402

import pyatspi  # noqa: E402

PROGRAM_NAME = "Tarvel Shuffle"
SOLVED_PATTERN = re.compile(r"^You solved the puzzle in (\d+) seconds!$")
FAILURE_TEXT = "File did not load properly."
CAPTURE_FAILURE_TEXT = "Unable to load screen shot."

# The game's menu: pop-up, then its items in order (None for the separator).
MENU = {
    "Game": ["Open Image", "Capture Screen", "Shuffle Pieces", None, "Exit"],
    "Help": ["About Tarvel Shuffle", "Visit Tarvel Website"],
}

# ---- Run state --------------------------------------------------------------------------------

game_path = ""
fixtures = ""
source = ""
artifacts = os.environ.get("TARVEL_RUN_DIR", "/tmp")
failures = 0
game_process = None
game_app = None
game_frame = None
started_at = 0.0


def log(text):
    print("%7.2f %s" % (time.monotonic() - started_at if started_at else 0.0, text), flush=True)


def fail(text):
    global failures
    failures += 1
    log("FAILED: " + text)
    return False


def ok(text):
    log("ok: " + text)
    return True


def fixture(name):
    return os.path.join(fixtures, name)


# The bound of a wait for the game to answer a step: generous, since on a loaded machine the game
# and the accessibility bus answer slowly, and a wait ends as soon as its state holds.
ANSWER_S = 20


def wait_for(predicate, timeout_s, step_s=0.03):
    """Calls predicate until it gives a true value or the time runs out; gives the last value."""
    deadline = time.monotonic() + timeout_s
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(step_s)


def now():
    return time.monotonic()


# ---- The accessibility tree -------------------------------------------------------------------


def safe(call, default=None):
    """An accessible that went away answers with an error; that is a value here, not a fault."""
    try:
        return call()
    except (GLib.GError, RuntimeError, LookupError, AttributeError, TypeError):
        return default


def name_of(acc):
    return safe(lambda: acc.name, "") or ""


def role_of(acc):
    return safe(lambda: acc.getRoleName(), "") or ""


def states_of(acc):
    return safe(lambda: acc.getState(), None)


def has_state(acc, state):
    states = states_of(acc)
    return states is not None and states.contains(state)


def children_of(acc):
    count = safe(lambda: acc.childCount, 0) or 0
    found = []
    for i in range(count):
        child = safe(lambda: acc.getChildAtIndex(i))
        if child is not None:
            found.append(child)
    return found


def extents_of(acc):
    """(x, y, width, height) on the screen, or None."""
    box = safe(lambda: acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    if box is None:
        return None
    return (box.x, box.y, box.width, box.height)


def find_all(root, predicate, max_depth=30, prune=None):
    """Every descendant of root (root included) for which predicate holds, breadth first;
    prune(acc) true leaves that accessible's subtree out."""
    found = []
    level = [root]
    depth = 0
    while level and depth <= max_depth:
        following = []
        for acc in level:
            if predicate(acc):
                found.append(acc)
            if prune is None or not prune(acc):
                following.extend(children_of(acc))
        level = following
        depth += 1
    return found


def find_first(root, predicate, max_depth=30):
    found = find_all(root, predicate, max_depth)
    return found[0] if found else None


def text_of(acc):
    """The text a label or text field shows."""
    text = safe(lambda: acc.queryText())
    if text is None:
        return name_of(acc)
    return safe(lambda: text.getText(0, -1), "") or ""


def do_action(acc, wanted=("click", "activate", "press")):
    action = safe(lambda: acc.queryAction())
    if action is None:
        return False
    count = safe(lambda: action.nActions, 0) or 0
    for i in range(count):
        if safe(lambda: action.getName(i), "") in wanted:
            return bool(safe(lambda: action.doAction(i), False))
    return count > 0 and bool(safe(lambda: action.doAction(0), False))


# ---- The game's process and windows -----------------------------------------------------------


def game_application():
    """The game's application on the accessibility bus, found by its process id."""
    if game_process is None:
        return None
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children_of(desktop):
        if safe(lambda: app.get_process_id(), -1) == game_process.pid:
            return app
    return None


def top_windows():
    """The game's top-level windows: the main frame, dialogs, message boxes, menus' windows."""
    app = game_app or game_application()
    if app is None:
        return []
    return children_of(app)


def start_game(extra_args=None, wait_for_frame=True):
    """Starts the game; with wait_for_frame, waits for its main window on the accessibility bus."""
    global game_process, game_app, game_frame, started_at, board_area, game_x_window
    if not started_at:
        started_at = time.monotonic()
    stderr_path = os.path.join(artifacts, "game-stderr.txt")
    game_process = subprocess.Popen([game_path] + (extra_args or []), stdout=subprocess.DEVNULL,
                                    stderr=open(stderr_path, "ab"))
    game_app = None
    game_frame = None
    board_area = None
    game_x_window = 0
    return start_game_frame() if wait_for_frame else True


def start_game_frame():
    """Waits for the started game's main window on the accessibility bus."""
    global game_app, game_frame

    def frame_found():
        global game_app, game_frame
        if game_process.poll() is not None:
            return "gone"
        game_app = game_application()
        if game_app is None:
            return None
        for window in children_of(game_app):
            if role_of(window) == "frame" and has_state(window, pyatspi.STATE_SHOWING):
                game_frame = window
                return "frame"
        return None

    seen = wait_for(frame_found, 20)
    if seen != "frame":
        return fail("the game starts and shows its main window within 20 s; %s" %
                    ("it ended with code %s" % game_process.returncode if seen == "gone" else "no window came"))
    if not wait_for(main_x_window, ANSWER_S):
        return fail("one X window of the game titled \"%s\"" % PROGRAM_NAME)
    return True


def end_process(process):
    """Ends a process started here, asking first."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def stop_game():
    """Ends the game if it still runs; gives its exit code."""
    global game_process, game_app, game_frame
    if game_process is None:
        return None
    end_process(game_process)
    code = game_process.returncode
    game_process = None
    game_app = None
    game_frame = None
    return code


def wait_for_exit(timeout_s):
    """The game's exit code once it has ended, or None when it still runs after timeout_s."""
    if game_process is None:
        return None
    try:
        return game_process.wait(timeout_s)
    except subprocess.TimeoutExpired:
        return None


def game_running():
    return game_process is not None and game_process.poll() is None


def x_windows(name=None, pid_only=True):
    """The X ids of the game's mapped top-level windows (xdotool search), by title if given."""
    args = ["xdotool", "search", "--all", "--onlyvisible"]
    if pid_only and game_process is not None:
        args += ["--pid", str(game_process.pid)]
    args += ["--name", "^%s$" % re.escape(name)] if name else ["--name", "."]
    out = subprocess.run(args, capture_output=True, text=True).stdout
    return [int(w) for w in out.split()]


game_x_window = 0


def main_x_window():
    """The X id of the game's main window: the first window of the game titled with the program's
    name, kept from then on (a message box has the same title)."""
    global game_x_window
    if game_x_window == 0 and game_running():
        found = x_windows(PROGRAM_NAME)
        game_x_window = found[0] if len(found) == 1 else 0
    return game_x_window


def x_property(window, name):
    out = subprocess.run(["xprop", "-id", str(window), name], capture_output=True, text=True).stdout
    return out.strip()


def x_geometry(window):
    """(x, y, width, height) of an X window on the screen."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], capture_output=True,
                         text=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    if not all(k in values for k in ("X", "Y", "WIDTH", "HEIGHT")):
        return None
    return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))


# ---- Input ------------------------------------------------------------------------------------


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True).returncode == 0


def click_at(x, y, button=1):
    # No --sync: it waits for a motion that never comes when the pointer is there already; the X
    # server takes the motion and the press in their order anyway.
    return xdotool("mousemove", int(x), int(y), "click", button)


def click_centre(acc):
    box = extents_of(acc)
    if box is None or box[2] <= 0 or box[3] <= 0:
        return False
    return click_at(box[0] + box[2] // 2, box[1] + box[3] // 2)


def press_keys(*keys):
    return xdotool("key", "--delay", "30", *keys)


def type_text(text):
    return xdotool("type", "--delay", "15", "--", text)


def focus_window(window):
    """Gives an X window the keyboard focus; without a window manager nobody else does."""
    return xdotool("windowfocus", "--sync", window)


def close_window(window):
    """Asks a window to close as a window manager's close button does: a WM_DELETE_WINDOW
    client message (the Xlib XClientMessageEvent of a 64-bit build, in a 192-byte XEvent)."""
    import ctypes
    import struct

    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_char_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        return False
    protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    CLIENT_MESSAGE = 33
    # type, serial, send_event, display, window, message_type, format, data[5]
    event = struct.pack("=i4xQi4xQQQi4x5q", CLIENT_MESSAGE, 0, 1, display, window, protocols, 32,
                        delete, 0, 0, 0, 0)
    event = event.ljust(192, b"\0")
    sent = xlib.XSendEvent(display, window, 0, 0, event)
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)
    return sent != 0


# ---- Pixels -----------------------------------------------------------------------------------

screen_ready = False


def grab(x=0, y=0, width=None, height=None):
    """The screen's pixels in a rectangle: a dict with x, y, width, height, rowstride, channels and
    the bytes, or None."""
    global screen_ready
    if not screen_ready:
        Gdk.init([])
        screen_ready = True
    root = Gdk.get_default_root_window()
    if width is None:
        width, height = root.get_width(), root.get_height()
    pixbuf = safe(lambda: Gdk.pixbuf_get_from_window(root, x, y, width, height))
    if pixbuf is None:
        return None
    return {"x": x, "y": y, "width": pixbuf.get_width(), "height": pixbuf.get_height(),
            "rowstride": pixbuf.get_rowstride(), "channels": pixbuf.get_n_channels(),
            "pixels": pixbuf.get_pixels(), "pixbuf": pixbuf}


def screen_size():
    shot = grab(0, 0, 1, 1)
    root = Gdk.get_default_root_window()
    return root.get_width(), root.get_height()


def shot_pixel(shot, x, y):
    """The (r, g, b) at screen position x, y of a shot."""
    x -= shot["x"]
    y -= shot["y"]
    if x < 0 or y < 0 or x >= shot["width"] or y >= shot["height"]:
        return (-999, -999, -999)
    at = y * shot["rowstride"] + x * shot["channels"]
    p = shot["pixels"]
    return (p[at], p[at + 1], p[at + 2])


def save_shot(shot, name):
    path = os.path.join(artifacts, name)
    safe(lambda: shot["pixbuf"].savev(path, "png", [], []))
    return path


def save_screen(name):
    shot = grab()
    return save_shot(shot, name) if shot else ""


def load_picture(path):
    """A picture file's pixels through gdk-pixbuf, as a shot at 0, 0; None when it cannot be read."""
    pixbuf = safe(lambda: GdkPixbuf.Pixbuf.new_from_file(path))
    if pixbuf is None:
        return None
    return {"x": 0, "y": 0, "width": pixbuf.get_width(), "height": pixbuf.get_height(),
            "rowstride": pixbuf.get_rowstride(), "channels": pixbuf.get_n_channels(),
            "pixels": pixbuf.get_pixels(), "pixbuf": pixbuf}


def distance(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2]))


def colour_text(c):
    return "#%02X%02X%02X" % tuple(max(0, v) for v in c)


def piece_colour(k):
    """The colour of piece k of a numbered picture (make-pictures.sh)."""
    levels = (0x20, 0x80, 0xE0)
    return (levels[k // 9], levels[k // 3 % 3], levels[k % 3])


MARGIN_COLOUR = (0xE0, 0xE0, 0xE0)


def loader_names():
    """The formats that the system's gdk-pixbuf loaders read here (the game uses the same ones);
    a loader named "heif/avif" counts for both."""
    names = set()
    for info in GdkPixbuf.Pixbuf.get_formats():
        names.update(info.get_name().split("/"))
    return names


def tile_shows_piece(shot, rect, tile, picture, tolerance):
    """Whether the tile at the screen rectangle shows piece `tile` of the picture stretched over
    its whole area; gives (True, "") or (False, why)."""
    x0s, y0s, w, h = rect
    pw, ph = picture["width"] // 5, picture["height"] // 5
    px0, py0 = (tile - 1) // 5 * pw, (tile - 1) % 5 * ph
    if w < 12 or h < 12 or pw == 0 or ph == 0:
        return False, "tile %dx%d or piece %dx%d too small to judge" % (w, h, pw, ph)
    # A smoothing or nearest stretch may pick a neighbouring picture pixel.
    slack_x, slack_y = 1 + pw // w, 1 + ph // h
    step = max(2, int(((w * h) / 1500) ** 0.5))
    # Nearest picture pixels first: on a smooth picture the first few match.
    offsets = sorted(((dx, dy) for dy in range(-slack_y, slack_y + 1) for dx in range(-slack_x, slack_x + 1)),
                     key=lambda o: abs(o[0]) + abs(o[1]))
    samples = misses = 0
    first = ""
    for y in range(1, h - 1, step):
        for x in range(1, w - 1, step):
            if (x < 5 or x >= w - 5) and (y < 5 or y >= h - 5):
                continue  # the rounded outline crosses the corners
            samples += 1
            seen = shot_pixel(shot, x0s + x, y0s + y)
            sx = px0 + x * pw // w
            sy = py0 + y * ph // h
            matched = False
            for dx, dy in offsets:
                qx = min(max(sx + dx, px0), px0 + pw - 1)
                qy = min(max(sy + dy, py0), py0 + ph - 1)
                if distance(seen, shot_pixel(picture, qx, qy)) <= tolerance:
                    matched = True
                    break
            if not matched:
                if misses == 0:
                    first = "at (%d,%d) of the tile expected %s (picture %d,%d), seen %s" % (
                        x, y, colour_text(shot_pixel(picture, sx, sy)), sx, sy, colour_text(seen))
                misses += 1
    # A few pixels at the numbers' edges may match nothing, and a lossy file (a tolerance above
    # 24) bleeds colour across the pieces' edges; a wrong or misplaced piece differs almost
    # everywhere.
    share = 50 if tolerance <= 24 else 10
    if misses * share <= samples:
        return True, ""
    return False, "%d of %d sampled pixels differ; first %s" % (misses, samples, first)


def pieces_on_screen(shot, origin, width, height):
    """Which piece of a numbered picture each slot of a board area shows, judged by the colour
    near the top-left corner of the slot (clear of the frame and of the number): a list indexed
    by slot, 0 where no piece's colour is seen."""
    seen = [0] * 26
    for slot in range(1, 26):
        x, y, w, h = slot_rect(width, height, slot)
        colour = shot_pixel(shot, origin[0] + x + max(3, w // 9), origin[1] + y + max(3, h // 7))
        for k in range(1, 26):
            if distance(colour, piece_colour(k)) <= 24:
                seen[slot] = k
    return seen


def watch_first_draw(width=501, height=330, timeout_s=30, on_drawn=None):
    """Watches the screen from the start: when every slot first shows its own piece of the
    numbered picture under the game (the first draw), and when a slot first shows another piece
    after that (the first exchange). The board area is taken to be the bottom width x height of
    the game's X window. on_drawn(origin) is called once the first draw is seen. Gives a dict:
    drawn_at, changed_at (0 when not seen), the shot of the first draw and the board area's
    origin."""
    seen = {"drawn_at": 0.0, "changed_at": 0.0, "shot": None, "origin": None}
    deadline = now() + timeout_s
    while now() < deadline:
        window = main_x_window()
        geometry = x_geometry(window) if window else None
        if geometry is None:
            time.sleep(0.02)
            continue
        origin = (geometry[0], geometry[1] + geometry[3] - height)
        shot = grab(origin[0], origin[1], width, height)
        at = now()
        pieces = pieces_on_screen(shot, origin, width, height) if shot else [0] * 26
        if not seen["drawn_at"]:
            if pieces[1:] == list(range(1, 26)):
                seen.update(drawn_at=at, shot=shot, origin=origin)
                if on_drawn is not None:
                    on_drawn(origin)
        elif pieces[1:] != list(range(1, 26)):
            seen["changed_at"] = at
            return seen
        time.sleep(0.01)
    return seen


def tile_has_frame(shot, rect):
    """The black one-pixel frame along the tile's edges and the rounded outline in its corners."""
    x0, y0, w, h = rect
    black = lambda x, y: distance(shot_pixel(shot, x0 + x, y0 + y), (0, 0, 0)) <= 24
    for x in range(5, w - 5):
        if not black(x, 0) or not black(x, h - 1):
            return False, "the frame's top or bottom edge is not black at x %d" % x
    for y in range(5, h - 5):
        if not black(0, y) or not black(w - 1, y):
            return False, "the frame's left or right edge is not black at y %d" % y
    corners = ((1, 1), (w - 4, 1), (1, h - 4), (w - 4, h - 4))
    for number, (cx, cy) in enumerate(corners):
        if not any(black(cx + dx, cy + dy) for dy in range(3) for dx in range(3)):
            return False, "no rounded outline inside corner %d (top-left, top-right, bottom-left, bottom-right)" % (
                number + 1)
    return True, ""


# ---- Pictures shown by other X clients --------------------------------------------------------


def show_on_root(path):
    """Makes a picture the root window's background through ImageMagick's display."""
    # display ends with code 1 even when it has set the background: the screen tells.
    subprocess.run(["display", "-window", "root", path], capture_output=True, timeout=30)
    picture = load_picture(path)
    shown = wait_for(lambda: screen_matches(picture, 0, 0), ANSWER_S)
    return True if shown else fail("the picture %s on the root window reads back from the screen" % path)


def screen_matches(picture, x, y):
    shot = grab(x, y, picture["width"], picture["height"])
    if shot is None:
        return False
    for sy in range(0, picture["height"], 37):
        for sx in range(0, picture["width"], 29):
            if distance(shot_pixel(shot, x + sx, y + sy), shot_pixel(picture, sx, sy)) > 4:
                return False
    return True


picture_windows = []


def show_in_window(path, x, y):
    """Shows a picture in an undecorated window of another X client at x, y."""
    here = os.path.dirname(os.path.abspath(__file__))
    viewer = subprocess.Popen([sys.executable, os.path.join(here, "show-picture.py"), path, str(x), str(y)],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    picture_windows.append(viewer)
    picture = load_picture(path)
    if not wait_for(lambda: screen_matches(picture, x, y), ANSWER_S):
        return fail("the picture %s shown at %d,%d by another program reads back from the screen" % (path, x, y))
    return True


def close_picture_windows():
    while picture_windows:
        end_process(picture_windows.pop())


def start_game_over(name="screen-plain.png", until="play"):
    """Shows a numbered picture on the root window and starts the game over it (its first
    picture); waits until "play", until its main window is on the accessibility bus ("frame"),
    or not at all ("start"). Gives the picture, or None after a failure."""
    if not show_on_root(fixture(name)) or not start_game(wait_for_frame=until != "start"):
        return None
    if until == "play" and not wait_for_play(20):
        return None
    return load_picture(fixture(name))


# ---- The board --------------------------------------------------------------------------------


def slot_rect(width, height, slot):
    """Where slot s lies in a board area of width x height: (x, y, width, height)."""
    w = width // 5 - (width // 5) // 10
    h = height // 5 - (height // 5) // 10
    c, r = (slot - 1) // 5, (slot - 1) % 5
    return (c * w + w // 4, r * h + h // 4, w, h)


def tile_number(acc):
    name = name_of(acc)
    return int(name) if name.isdigit() and 1 <= int(name) <= 25 else 0


board_area = None
last_client = None  # the board area's screen rectangle when last read


def find_board_area():
    """The widget under the menu bar that holds the 25 tiles, known by its children's names."""
    global board_area
    if game_frame is None:
        return None
    if board_area is not None and safe(lambda: board_area.childCount, 0):
        return board_area
    tiles = find_all(game_frame, lambda a: role_of(a) == "drawing area" and tile_number(a) > 0, 12)
    board_area = safe(lambda: tiles[0].parent) if tiles else None
    return board_area


def read_board():
    """What the accessibility tree and the screen say of the board: a dict with the board
    area's screen rectangle ("client"), and per tile id its screen rectangle, whether it is
    showing and sensitive, and the slot whose rectangle it fills (0 for none)."""
    global last_client
    board = {"client": None, "rect": {}, "showing": {}, "sensitive": {}, "slot": {}, "ids": []}
    area = find_board_area()
    if area is None:
        return board
    board["client"] = extents_of(area)
    if board["client"] is None:
        return board
    last_client = board["client"]
    cx, cy, cw, ch = board["client"]
    slots = {slot_rect(cw, ch, s): s for s in range(1, 26)}
    for acc in children_of(area):
        tile = tile_number(acc)
        if tile == 0:
            continue
        board["ids"].append(tile)
        states = states_of(acc)
        box = extents_of(acc)
        board["showing"][tile] = states is not None and states.contains(pyatspi.STATE_SHOWING)
        board["sensitive"][tile] = states is not None and states.contains(pyatspi.STATE_SENSITIVE)
        board["rect"][tile] = box
        board["slot"][tile] = slots.get((box[0] - cx, box[1] - cy, box[2], box[3]), 0) if box else 0
    return board


def describe_board(board):
    if board["client"] is None:
        return "no board area"
    parts = []
    for tile in range(1, 26):
        if tile not in board["rect"]:
            parts.append("%d:absent" % tile)
            continue
        mark = ("" if board["showing"][tile] else "h") + ("" if board["sensitive"][tile] else "d")
        parts.append("%d@%s%s" % (tile, board["slot"][tile] or "?", mark))
    return "client %dx%d at %d,%d; %s" % (board["client"][2], board["client"][3], board["client"][0],
                                           board["client"][1], " ".join(parts))


def shown_tiles(board):
    return [t for t in range(1, 26) if board["showing"].get(t)]


def board_consistent(board):
    """Every shown tile fills one slot of its own, and 24 or 25 tiles are shown."""
    shown = shown_tiles(board)
    slots = [board["slot"][t] for t in shown]
    return len(shown) >= 24 and all(slots) and len(set(slots)) == len(slots)


def gap_slot(board):
    """The slot no shown tile fills when tile 25 is hidden."""
    taken = {board["slot"][t] for t in shown_tiles(board)}
    free = [s for s in range(1, 26) if s not in taken]
    return free[0] if len(free) == 1 else 0


def in_own_slots(board):
    return board_consistent(board) and all(board["slot"].get(t) == t for t in shown_tiles(board)) and \
        len(shown_tiles(board)) == 25


def all_insensitive(board):
    return len(board["ids"]) == 25 and not any(board["sensitive"].get(t) for t in range(1, 26))


def playing(board):
    """In play: tile 25 hidden, every tile sensitive, the other 24 in slots of their own."""
    return (board_consistent(board) and len(shown_tiles(board)) == 24 and not board["showing"].get(25, True)
            and all(board["sensitive"].get(t) for t in range(1, 26)))


def new_game_shown(board):
    """A new game: every tile in its own slot, tile 25 shown, all insensitive."""
    return in_own_slots(board) and all_insensitive(board)


def wait_for_board(predicate, timeout_s):
    """Reads the board until predicate(board) holds; gives (held, last board read)."""
    last = {"board": read_board()}

    def check():
        last["board"] = read_board()
        return predicate(last["board"])

    held = wait_for(check, timeout_s)
    return bool(held), last["board"]


def wait_for_play(timeout_s):
    """Waits for play; gives the time play was first seen, or 0. The last exchange of the
    shuffle reaches the tiles at the draw after play has begun, so the board is then read until
    two reads 150 ms apart agree."""
    held, board = wait_for_board(playing, timeout_s)
    if not held:
        fail("play begins within %g s; seen %s" % (timeout_s, describe_board(board)))
        return 0
    seen = now()
    return seen if settle_in_play(board) else 0


def settle_in_play(board):
    """Reads the board in play until two reads 150 ms apart agree."""
    last = {"slots": board["slot"]}

    def settled():
        time.sleep(0.15)
        again = read_board()
        same = playing(again) and again["slot"] == last["slots"]
        last["slots"] = again["slot"]
        return same

    if not wait_for(settled, ANSWER_S, 0):
        return fail("the board settles in play; it kept changing: %s" % describe_board(read_board()))
    return True


def whole_picture_shown(shot, client, picture, tolerance):
    """Whether every slot of the board area shows its own piece of the picture, tile 25 too:
    the board of a new game, or of a solved one. Gives (True, "") or (False, why)."""
    for slot in range(1, 26):
        x, y, w, h = slot_rect(client[2], client[3], slot)
        shown, why = tile_shows_piece(shot, (client[0] + x, client[1] + y, w, h), slot, picture, tolerance)
        if not shown:
            return False, "slot %d: %s" % (slot, why)
    return True, ""


def watch_for_new_game(picture_path, tolerance=8, timeout_s=180):
    """Starts watching the board area for a new game's whole picture, from another process
    (watch-board.py); start it before the command, then ask expect_new_game once the command has
    been given. The watch goes on until then, however long giving the command takes (timeout_s
    only bounds a watch that nobody asks)."""
    client = last_client or read_board()["client"]
    if client is None:
        return None
    here = os.path.dirname(os.path.abspath(__file__))
    watcher = subprocess.Popen([sys.executable, os.path.join(here, "watch-board.py"), picture_path,
                                str(tolerance)] + [str(v) for v in client] + [str(timeout_s)],
                               stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        end_process(watcher)
        return None
    watchers.append(watcher)
    return watcher


watchers = []  # watches started and not yet asked: a step that failed before asking leaves one


def end_watchers():
    while watchers:
        end_process(watchers.pop())


def expect_new_game(watcher, what, timeout_s=20):
    """A new game shows the whole picture, every piece in its own slot, for the pause before the
    first exchange: seen at any time since the watch began, or within timeout_s from now (the
    command given). Gives the time it was seen, or 0."""
    if watcher is None:
        fail("a watch of the board area for %s" % what)
        return 0
    if not select.select([watcher.stdout], [], [], timeout_s)[0]:
        watcher.terminate()
    line = watcher.stdout.readline().strip()
    end_process(watcher)
    if watcher in watchers:
        watchers.remove(watcher)
    if not line.startswith("shown "):
        fail("%s starts a new game: the whole picture, every piece in its own slot; %s (screen now: %s)" % (
            what, line[7:] or line or "the watch ended", save_screen("new-game-%d.png" % failures)))
        return 0
    return float(line.split()[1])


def click_tile(board, tile):
    box = board["rect"].get(tile)
    if not box:
        return False
    return click_at(box[0] + box[2] // 2, box[1] + box[3] // 2)


def tile_in_slot(board, slot):
    for tile in shown_tiles(board):
        if board["slot"][tile] == slot:
            return tile
    return 0


def next_solving_move(board):
    """The tile whose click brings the board closer to solved: the tile that belongs in the gap,
    or, with the gap in its own place, any tile out of place."""
    gap = gap_slot(board)
    if gap == 0:
        return 0
    if gap != 25:
        return gap
    for tile in range(1, 25):
        if board["slot"].get(tile) != tile:
            return tile
    return 0


def solve_by_clicking(max_moves=80):
    """Clicks tiles until the board is solved and the game's message comes; gives (time of the
    last click, number of clicks) or (0, n) after a failure."""
    moves = 0
    last_click = 0.0
    while moves <= max_moves:
        held, board = wait_for_board(lambda b: board_consistent(b) or message_box() is not None, ANSWER_S)
        if message_box() is not None:
            return last_click, moves
        if not held or not playing(board):
            fail("a board in play to solve; seen %s" % describe_board(board))
            return 0, moves
        tile = next_solving_move(board)
        if tile == 0:
            fail("a tile to move; the board reads %s" % describe_board(board))
            return 0, moves
        gap = gap_slot(board)
        click_tile(board, tile)
        last_click = now()
        moves += 1
        moved, after = wait_for_board(lambda b: message_box() is not None or
                                      (board_consistent(b) and b["slot"].get(tile) == gap), ANSWER_S)
        if not moved:
            fail("a click on tile %d moves it into the gap, slot %d; seen %s" % (tile, gap, describe_board(after)))
            return 0, moves
    fail("the board solved within %d clicks" % max_moves)
    return 0, moves


# ---- Menus ------------------------------------------------------------------------------------

BY_MOUSE, BY_KEYBOARD, BY_ACTION = "mouse", "keyboard", "accessible action"


def menu_bar():
    if game_frame is None:
        return None
    return find_first(game_frame, lambda a: role_of(a) == "menu bar", 6)


def menu_item(popup, item):
    """The accessible of a menu's item, with the pop-up's accessible."""
    bar = menu_bar()
    if bar is None:
        return None, None
    menu = next((m for m in children_of(bar) if name_of(m) == popup), None)
    if menu is None:
        return None, None
    entry = next((i for i in children_of(menu) if name_of(i) == item), None)
    return menu, entry


def choose_menu_item(popup, item, way):
    """Chooses a menu item with real clicks, with keys (F10, arrows, Return) or through its
    accessible action, as a screen reader does."""
    # The game answers nobody in a new game's pause: a read then may come back empty.
    found = wait_for(lambda: (lambda pair: pair if pair[1] is not None else None)(menu_item(popup, item)),
                     ANSWER_S)
    if not found:
        return fail("the menu item %s > %s exists" % (popup, item))
    menu, entry = found
    if way == BY_ACTION:
        return do_action(entry) or fail("the accessible action of %s > %s" % (popup, item))
    if way == BY_MOUSE:
        if not click_centre(menu):
            return fail("the menu %s has a place on the screen to click" % popup)
        if not wait_for(lambda: has_state(entry, pyatspi.STATE_SHOWING) and extents_of(entry)
                        and extents_of(entry)[2] > 0, ANSWER_S):
            return fail("a click on %s opens its menu with %s" % (popup, item))
        # The menu answers the pointer once it has taken it: the item under the pointer is then
        # selected. A motion made before that is lost, so the pointer is moved until it is.
        box = extents_of(entry)
        nudge = {"dx": 0}

        def hovered():
            nudge["dx"] = 1 - nudge["dx"]
            xdotool("mousemove", box[0] + box[2] // 2 + nudge["dx"], box[1] + box[3] // 2)
            return wait_for(lambda: has_state(entry, pyatspi.STATE_SELECTED), 0.3)

        if not wait_for(hovered, ANSWER_S, 0):
            return fail("the pointer over %s > %s selects it" % (popup, item))
        return click_centre(entry) or fail("a click on %s > %s" % (popup, item))
    window = main_x_window()
    if window:
        focus_window(window)
    keys = ["F10"] + ["Right"] * list(MENU).index(popup)
    if not press_keys(*keys):
        return fail("the keys %s" % " ".join(keys))
    if not wait_for(lambda: has_state(entry, pyatspi.STATE_SHOWING), ANSWER_S):
        return fail("F10 opens the menu %s with %s" % (popup, item))
    # The menu opened by F10 has no item selected yet; each Down selects the next one.
    downs = 1 + [i for i in MENU[popup] if i is not None].index(item)
    press_keys(*(["Down"] * downs))
    if not wait_for(lambda: has_state(entry, pyatspi.STATE_SELECTED), ANSWER_S):
        press_keys("Escape", "Escape")
        return fail("%d Down keys select %s > %s" % (downs, popup, item))
    return press_keys("Return") or fail("Return on %s > %s" % (popup, item))


# ---- Dialogs and message boxes ----------------------------------------------------------------


def dialogs():
    """The game's shown top-level windows other than the main window."""
    found = []
    for window in top_windows():
        if window == game_frame or role_of(window) in ("frame", "window", "menu", "tool tip"):
            continue
        if has_state(window, pyatspi.STATE_SHOWING) or has_state(window, pyatspi.STATE_VISIBLE):
            found.append(window)
    return found


def message_box():
    """The game's shown message box (an alert), or None."""
    for window in dialogs():
        if role_of(window) == "alert":
            return window
    return None


def game_on_x11():
    """Whether the game's windows are X windows (the suite's Xvfb, or Xwayland), which the X server
    maps some time after GTK has shown them; on Wayland no program sees another's windows."""
    return os.environ.get("GDK_BACKEND", "x11") == "x11"


def boxes_mapped():
    """The X windows titled with the program's name besides the main window: message boxes that
    the X server has mapped. The accessibility bus tells of a box as soon as GTK shows it, before
    that, and a click sent before then is lost."""
    return [w for w in x_windows(PROGRAM_NAME) if w != main_x_window()]


def wait_for_dialog(role, name, timeout_s):
    """A dialog of the game with that role (and name), once the X server has mapped its window."""
    def found():
        dialog = next((d for d in dialogs() if role_of(d) == role and (name is None or name_of(d) == name)), None)
        return dialog if dialog is not None and (x_windows(name) if name and game_on_x11() else True) else None

    return wait_for(found, timeout_s)


def labels_of(window):
    return [text_of(a) for a in find_all(window, lambda a: role_of(a) == "label", 12)]


def buttons_of(window):
    return find_all(window, lambda a: role_of(a) == "push button" and has_state(a, pyatspi.STATE_SHOWING), 14)


def button_named(window, name):
    return next((b for b in buttons_of(window) if name_of(b).replace("_", "") == name), None)


def message_text(box):
    texts = [t for t in labels_of(box) if t]
    return "\n".join(texts)


def expect_message_box(text, timeout_s, close=True):
    """A message box titled with the program's name, showing text, with one OK button; closed
    with a real click on OK."""
    box = wait_for(lambda: message_box() if not game_on_x11() or boxes_mapped() else None, timeout_s)
    if box is None:
        return fail("the message \"%s\" within %g s; none came" % (text, timeout_s))
    good = True
    shown = wait_for(lambda: message_text(box), ANSWER_S) or ""
    if shown != text:
        good = fail("the message \"%s\"; it says \"%s\"" % (text, shown))
    if name_of(box) != PROGRAM_NAME:
        good = fail("the message box named \"%s\" on the accessibility bus; its name is \"%s\"" % (
            PROGRAM_NAME, name_of(box)))
    if not find_all(box, lambda a: role_of(a) in ("icon", "image") and has_state(a, pyatspi.STATE_SHOWING), 10):
        good = fail("the message box shows an icon; none is there")
    titled = boxes_mapped()
    if len(titled) != 1:
        good = fail("the message box's window titled \"%s\"; %d such windows besides the main one" % (
            PROGRAM_NAME, len(titled)))
    names = [name_of(b).replace("_", "") for b in buttons_of(box)]
    if names != ["OK"]:
        good = fail("the message box has one button, OK; it has %s" % names)
    if good:
        ok("the message \"%s\", titled %s, with an icon and OK" % (text, PROGRAM_NAME))
    if close:
        good = close_message_box(box) and good
    return good


def close_message_box(box):
    if game_on_x11():
        wait_for(boxes_mapped, ANSWER_S)
    button = button_named(box, "OK")
    if button is None or not click_centre(button):
        return fail("an OK button to click in the message box")
    if not wait_for(lambda: message_box() is None, ANSWER_S):
        return fail("a click on OK closes the message box")
    return True


# ---- The open-file dialog ---------------------------------------------------------------------


def file_chooser():
    for window in dialogs():
        if role_of(window) == "file chooser" or find_first(window, lambda a: role_of(a) == "file chooser", 3):
            return window
    return None


def wait_for_file_chooser(timeout_s=ANSWER_S):
    """The open-file dialog once it is on the screen: the accessibility bus tells of it as soon as
    GTK shows it, before the X server has mapped its window, and input sent before then is lost."""
    chooser = wait_for(lambda: file_chooser() if not game_on_x11() or x_windows("Open") else None, timeout_s)
    if chooser is None:
        fail("the open-file dialog within %g s; none came" % timeout_s)
    return chooser


def chooser_closed():
    """Whether the open-file dialog's X window is gone: the X server tells at once, while the
    game may be holding up the accessibility bus (the pause of a new game)."""
    return not x_windows("Open")


def filter_combo(chooser):
    """The file chooser's filter list: the combo box whose items are the filter names."""
    for combo in find_all(chooser, lambda a: role_of(a) == "combo box", 25):
        names = [name_of(i) for menu in children_of(combo) for i in children_of(menu)]
        if any("(*." in n for n in names):
            return combo
    return None


def filter_names(chooser):
    combo = filter_combo(chooser)
    if combo is None:
        return []
    return [name_of(i) for menu in children_of(combo) for i in children_of(menu)]


def chosen_filter(chooser):
    combo = filter_combo(chooser)
    return name_of(combo) if combo is not None else ""


def choose_filter(chooser, name):
    """Selects a filter as a screen reader does, through the list's selection."""
    names = filter_names(chooser)
    if name not in names:
        return fail("the filter \"%s\" in the dialog; it offers %s" % (name, names))
    combo = filter_combo(chooser)
    selection = safe(lambda: combo.querySelection())
    if selection is None or not safe(lambda: selection.selectChild(names.index(name)), False):
        # Keys instead: the list takes Up and Down when it has the focus.
        return fail("the filter list takes a selection")
    if not wait_for(lambda: chosen_filter(chooser) == name, ANSWER_S):
        return fail("the filter \"%s\" chosen; the list shows \"%s\"" % (name, chosen_filter(chooser)))
    return True


def location_entry(chooser):
    entries = find_all(chooser, lambda a: role_of(a) == "text" and has_state(a, pyatspi.STATE_EDITABLE)
                       and has_state(a, pyatspi.STATE_SHOWING), 25)
    focused = [e for e in entries if has_state(e, pyatspi.STATE_FOCUSED)]
    return (focused or entries or [None])[0]


def enter_file_name(chooser, name):
    """Types a name into the dialog's location field (Ctrl+L opens it) and presses Return."""
    window = x_windows("Open")
    if window:
        focus_window(window[0])
    # The dialog keeps its location field from one opening to the next, and Ctrl+L in a shown
    # field hides it again: press it only when the field is not there.
    if location_entry(chooser) is None and not press_keys("ctrl+l"):
        return fail("Ctrl+L in the open-file dialog")
    entry = wait_for(lambda: location_entry(chooser), ANSWER_S)
    if entry is None:
        return fail("Ctrl+L opens the location field of the open-file dialog")
    press_keys("ctrl+a", "BackSpace")
    if not type_text(name):
        return fail("typing %s" % name)
    # The field may complete a name inline (selected, after the typed part); Delete takes the
    # completion away.
    typed = wait_for(lambda: text_of(location_entry(chooser)).startswith(name), ANSWER_S)
    completed = text_of(location_entry(chooser))
    if completed != name and completed.startswith(name):
        log("note: the field completed \"%s\" to \"%s\"; Delete takes the completion off" % (name, completed))
        press_keys("Delete")
        typed = wait_for(lambda: text_of(location_entry(chooser)) == name, ANSWER_S)
    if not typed:
        return fail("the location field shows the name typed, \"%s\"; it shows \"%s\"" % (
            name, text_of(location_entry(chooser))))
    press_keys("Return")
    # Return in the field takes the name: the dialog closes, or, for a folder's name, opens that
    # folder and empties the field. (GTK's own answer to it may never come; the game answers.)
    if not wait_for(lambda: chooser_closed() or text_of(location_entry(chooser)) != name, ANSWER_S):
        return fail("Return in the open-file dialog's name field takes \"%s\" within %d s; the dialog stays "
                    "as it was (screen saved as %s)" % (name, ANSWER_S, save_screen("return-%d.png" % failures)))
    return True


def open_image(path, way=BY_MOUSE, filter_name=None):
    """Open Image, a name typed into the real dialog, confirmed; True when the dialog closed."""
    if not choose_menu_item("Game", "Open Image", way):
        return False
    chooser = wait_for_file_chooser()
    if chooser is None:
        return False
    if filter_name is not None and not choose_filter(chooser, filter_name):
        return False
    if not enter_file_name(chooser, path):
        return False
    if not wait_for(chooser_closed, ANSWER_S):
        return fail("the open-file dialog closes once %s is entered (screen saved as %s)" % (
            path, save_screen("chooser-%d.png" % failures)))
    return True


def cancel_file_chooser(chooser, how="Escape"):
    if how == "Escape":
        window = x_windows("Open")
        if window:
            focus_window(window[0])
        press_keys("Escape")
    else:
        # The button lies clear of the game's window: a second click, should the first have been
        # taken after all, falls on the root window.
        def clicked():
            button = button_named(chooser, "Cancel")
            if button is None or not click_centre(button):
                return False
            if wait_for(chooser_closed, 3):
                return True
            log("note: the open-file dialog stayed open after a click on Cancel (screen saved as %s); clicked "
                "again" % save_screen("cancel-%d.png" % now()))
            return False

        if not wait_for(clicked, ANSWER_S, 0):
            return fail("the open-file dialog closes on a click on its Cancel button (screen saved as %s)" % (
                save_screen("cancel-%d.png" % failures)))
    if not wait_for(chooser_closed, ANSWER_S):
        return fail("the open-file dialog closes on %s (screen saved as %s)" % (
            how, save_screen("chooser-%d.png" % failures)))
    return True


def tiles_show(picture, tolerance, what, timeout_s=ANSWER_S):
    """Every shown tile shows its own piece of the picture, within timeout_s."""
    why = {"text": ""}

    def check():
        held, board = wait_for_board(board_consistent, ANSWER_S)
        if not held:
            why["text"] = "no steady board: " + describe_board(board)
            return False
        shot = grab()
        for tile in shown_tiles(board):
            good, text = tile_shows_piece(shot, board["rect"][tile], tile, picture, tolerance)
            if not good:
                why["text"] = "tile %d in slot %d: %s" % (tile, board["slot"][tile], text)
                why["shot"] = shot
                return False
        return True

    if wait_for(check, timeout_s, 0.2):
        return ok("every tile shows its own piece of %s" % what)
    if "shot" in why:
        log("screen saved as %s" % save_shot(why["shot"], "failed-%d.png" % failures))
    return fail("every tile shows its own piece of %s, stretched over the tile; %s" % (what, why["text"]))


def tiles_have_frames(what):
    held, board = wait_for_board(board_consistent, ANSWER_S)
    shot = grab()
    good = True
    for tile in shown_tiles(board):
        framed, why = tile_has_frame(shot, board["rect"][tile])
        if not framed:
            good = fail("tile %d of %s has a black frame and a rounded outline; %s" % (tile, what, why))
    return good and held


def expect_board_unchanged(before, seconds, after):
    time.sleep(seconds)
    now_board = read_board()
    changed = [t for t in range(1, 26) if (now_board["rect"].get(t), now_board["showing"].get(t),
                                           now_board["sensitive"].get(t)) !=
               (before["rect"].get(t), before["showing"].get(t), before["sensitive"].get(t))]
    if changed:
        return fail("after %s the board stays as it was, %s; seen %s" % (after, describe_board(before),
                                                                         describe_board(now_board)))
    if dialogs():
        return fail("no dialog after %s; \"%s\" came" % (after, name_of(dialogs()[0])))
    return True
