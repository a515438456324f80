# The X server's pixels through GDK: shots of the screen, their pixels and colours, shots kept as
# files among the run's artifacts.
import os

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

from . import report  # noqa: E402
from .waits import safe  # noqa: E402

screen_ready = False


def root_window():
    """The screen's root window, with GDK set up at the first call."""
    global screen_ready
    if not screen_ready:
        Gdk.init([])
        screen_ready = True
    return Gdk.get_default_root_window()


def shot_of(pixbuf, x, y):
    """A shot: the pixels of a pixbuf that stands at x, y on the screen, with its layout."""
    return {"x": x, "y": y, "width": pixbuf.get_width(), "height": pixbuf.get_height(),
            "rowstride": pixbuf.get_rowstride(), "channels": pixbuf.get_n_channels(),
            "pixels": pixbuf.get_pixels(), "pixbuf": pixbuf}


def grab(x=0, y=0, width=None, height=None):
    """The screen's pixels in a rectangle: a dict with x, y, width, height, rowstride, channels and
    the bytes, or None."""
    root = root_window()
    if width is None:
        width, height = root.get_width(), root.get_height()
    pixbuf = safe(lambda: Gdk.pixbuf_get_from_window(root, x, y, width, height))
    return shot_of(pixbuf, x, y) if pixbuf is not None else None


def screen_size():
    root = root_window()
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
    path = os.path.join(report.artifacts, name)
    safe(lambda: shot["pixbuf"].savev(path, "png", [], []))
    return path


def save_screen(name):
    shot = grab()
    return save_shot(shot, name) if shot else ""



def distance(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2]))


def colour_text(c):
    return "#%02X%02X%02X" % tuple(max(0, v) for v in c)
