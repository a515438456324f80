# The game's dialogs and message boxes: found among its top-level windows, read, closed with a
# real click; and the texts of the game's messages.
import re

import pyatspi

from . import process
from .waits import ANSWER_S, wait_for
from .report import fail, ok
from .accessibility import find_all, has_state, name_of, role_of, text_of
from .process import PROGRAM_NAME, game_on_x11, main_x_window, top_windows, x_windows
from .x_input import click_centre


SOLVED_PATTERN = re.compile(r"^You solved the puzzle in (\d+) seconds!$")
FAILURE_TEXT = "File did not load properly."
CAPTURE_FAILURE_TEXT = "Unable to load screen shot."


def dialogs():
    """The game's shown top-level windows other than the main window."""
    found = []
    for window in top_windows():
        if window == process.game_frame or role_of(window) in ("frame", "window", "menu", "tool tip"):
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
