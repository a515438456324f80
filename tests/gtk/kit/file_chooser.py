# The open-file dialog: its filters, its location field, a name typed and confirmed, cancelled.
import pyatspi

from . import report
from .waits import ANSWER_S, now, safe, wait_for
from .report import fail, log
from .accessibility import children_of, find_all, find_first, has_state, name_of, role_of, text_of
from .process import game_on_x11, x_windows
from .x_input import click_centre, focus_window, press_keys, type_text
from .screen import save_screen
from .menus import BY_MOUSE, choose_menu_item
from .dialogs import button_named, dialogs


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


def open_file_chooser(way=BY_MOUSE):
    """Game > Open Image chosen by mouse, keys or accessible action; gives the open-file dialog once
    it is on the screen, or None after a failure."""
    if not choose_menu_item("Game", "Open Image", way):
        return None
    return wait_for_file_chooser()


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
                    "as it was (screen saved as %s)" % (name, ANSWER_S, save_screen("return-%d.png" % report.failures)))
    return True


def open_image(path, way=BY_MOUSE, filter_name=None):
    """Open Image, a name typed into the real dialog, confirmed; True when the dialog closed."""
    chooser = open_file_chooser(way)
    if chooser is None:
        return False
    if filter_name is not None and not choose_filter(chooser, filter_name):
        return False
    if not enter_file_name(chooser, path):
        return False
    if not wait_for(chooser_closed, ANSWER_S):
        return fail("the open-file dialog closes once %s is entered (screen saved as %s)" % (
            path, save_screen("chooser-%d.png" % report.failures)))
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
                save_screen("cancel-%d.png" % report.failures)))
    if not wait_for(chooser_closed, ANSWER_S):
        return fail("the open-file dialog closes on %s (screen saved as %s)" % (
            how, save_screen("chooser-%d.png" % report.failures)))
    return True
