# The game's menu bar: an item chosen with real clicks, with keys, or through its accessible action.
import pyatspi

from . import process
from .waits import ANSWER_S, wait_for
from .report import fail
from .accessibility import children_of, do_action, extents_of, find_first, has_state, name_of, role_of
from .process import main_x_window
from .x_input import click_centre, focus_window, press_keys, xdotool


MENU = {
    "Game": ["Open Image", "Capture Screen", "Shuffle Pieces", None, "Exit"],
    "Help": ["About Tarvel Shuffle", "Visit Tarvel Website"],
}


BY_MOUSE, BY_KEYBOARD, BY_ACTION = "mouse", "keyboard", "accessible action"


def menu_bar():
    if process.game_frame is None:
        return None
    return find_first(process.game_frame, lambda a: role_of(a) == "menu bar", 6)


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
