# The numbered pictures: the piece palette, picture files read through gdk-pixbuf, what a tile
# has to show of a picture, and pictures shown by other X clients for the game to capture.
import os
import re
import subprocess

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

from .waits import ANSWER_S, safe, wait_for  # noqa: E402
from .report import fail
from .process import end_process, start_helper
from .screen import colour_text, distance, grab, shot_of, shot_pixel


def load_picture(path):
    """A picture file's pixels through gdk-pixbuf, as a shot at 0, 0; None when it cannot be read."""
    pixbuf = safe(lambda: GdkPixbuf.Pixbuf.new_from_file(path))
    return shot_of(pixbuf, 0, 0) if pixbuf is not None else None



def read_piece_levels():
    """The three levels of the piece palette, read from its one copy, testkit/piece_colours.h."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testkit", "piece_colours.h")
    with open(path) as header:
        found = re.search(r"PIECE_LEVELS\[3\] = \{0x(\w\w), 0x(\w\w), 0x(\w\w)\};", header.read())
    if found is None:
        raise ImportError("no PIECE_LEVELS line in %s" % path)
    return tuple(int(level, 16) for level in found.groups())


PIECE_LEVELS = read_piece_levels()


def piece_colour(k):
    """The colour of piece k of a numbered picture (make-pictures.sh)."""
    return (PIECE_LEVELS[k // 9], PIECE_LEVELS[k // 3 % 3], PIECE_LEVELS[k % 3])


# The parts of a picture that belong to no piece.
MARGIN_COLOUR = piece_colour(26)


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
    viewer = start_helper("show-picture.py", [path, x, y], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    picture_windows.append(viewer)
    picture = load_picture(path)
    if not wait_for(lambda: screen_matches(picture, x, y), ANSWER_S):
        return fail("the picture %s shown at %d,%d by another program reads back from the screen" % (path, x, y))
    return True


def close_picture_windows():
    while picture_windows:
        end_process(picture_windows.pop())
