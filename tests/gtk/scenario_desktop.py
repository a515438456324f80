# The game on a desktop with a window manager (openbox): Capture Screen with its menu open, the
# open-file dialog as a player uses it (the filter kept, one Escape, Ctrl+L at the first
# opening), the About box's layout, and a run that leaves the player's home as it was.
import os
import re
import time

import pyatspi

import gtkdriver as d
import scenario_board
import scenario_menu


def home_files():
    """Every file and folder under the home and the XDG folders, with its size and time."""
    found = {}
    roots = [os.environ["HOME"]] + [os.environ.get(v, "") for v in ("XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                                       "XDG_CACHE_HOME", "XDG_STATE_HOME")]
    for root in sorted(set(r for r in roots if r)):
        for folder, subfolders, files in os.walk(root):
            for name in subfolders + files:
                path = os.path.join(folder, name)
                info = os.lstat(path)
                found[path] = (info.st_size, info.st_mtime_ns)
    return found


def recent_list_path():
    return os.path.join(os.environ.get("XDG_DATA_HOME", ""), "recently-used.xbel")


def recent_entries():
    """The addresses in the player's list of recently used files, or None without a list."""
    try:
        text = open(recent_list_path()).read()
    except OSError:
        return None
    return sorted(re.findall(r'<bookmark href="([^"]*)"', text))


# GTK writes these whatever the game does (the README says so): its places sidebar makes the
# folder of its bookmarks file, and its recent-files manager writes back the list it read, or an
# empty one. Their parent folders' times change with them. (A file accepted with GTK's Open button
# goes on that list too, as the README says; a typed name taken with Enter does not.)
def gtk_own_writes():
    config = os.environ.get("XDG_CONFIG_HOME", "")
    data = os.environ.get("XDG_DATA_HOME", "")
    return {os.path.join(config, "gtk-3.0"), recent_list_path()}, {config, data}


PLAYER_RECENT = """<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///tmp/holiday.png" added="%s" modified="%s" visited="%s">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="image/png"/>
      <bookmark:applications><bookmark:application name="eog" exec="&apos;eog %%u&apos;" modified="%s" count="1"/>
      </bookmark:applications></metadata></info>
  </bookmark>
</xbel>
"""


def one_run(what, open_name):
    """A run: the open-file dialog cancelled, or a file opened with it; then the window closed.
    Checks that the home and XDG folders hold what they held, but for GTK's own writes."""
    before = home_files()
    recent_before = recent_entries()
    if not d.start_game() or not d.wait_for_play(20):
        return False
    if open_name is None:
        chooser = d.open_file_chooser(d.BY_KEYBOARD)
        if chooser is None or not d.cancel_file_chooser(chooser, "Cancel"):
            return False
    elif not d.open_image(d.fixture(open_name), d.BY_MOUSE) or not d.wait_for_play(20):
        return False
    d.close_window(d.main_x_window())
    code = d.wait_for_exit(10)
    if code != 0:
        return d.fail("closing the window ends the game with exit code 0; %s" % code)
    after = home_files()
    gtk_files, gtk_parents = gtk_own_writes()
    added = sorted(set(after) - set(before) - gtk_files)
    changed = sorted(p for p in before if p in after and after[p] != before[p] and p not in gtk_files | gtk_parents)
    removed = sorted(set(before) - set(after))
    good = True
    if added or changed or removed:
        good = d.fail("%s: the home and XDG folders as they were; added %s, changed %s, removed %s" % (
            what, added, changed, removed))
    bookmarks = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "gtk-3.0")
    if os.path.isdir(bookmarks) and os.listdir(bookmarks):
        good = d.fail("%s: GTK's bookmarks folder stays empty; it holds %s" % (what, os.listdir(bookmarks)))
    if (recent_entries() or []) != (recent_before or []):
        good = d.fail("%s: the list of recently used files holds what it held, %s; it holds %s" % (
            what, recent_before, recent_entries()))
    if good:
        d.ok("%s: the home and XDG folders as they were (%d entries), but for GTK's own writes" % (what, len(after)))
    return good


def run_home(args):
    """The game with a fresh home, as at a player's first start: the dialog opened and cancelled.
    Then, with a list of recently used files of the player's, a picture opened: the list keeps
    its entry and gains none. GSettings is the desktop's own (dconf) here."""
    os.environ.pop("GSETTINGS_BACKEND", None)
    good = one_run("a first run, the dialog cancelled", None)
    stamp = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
    with open(recent_list_path(), "w") as f:
        f.write(PLAYER_RECENT % (stamp, stamp, stamp, stamp))
    return one_run("a run that opens plain.bmp by its typed name", "plain.bmp") and good


# ---- Capture Screen from an open menu ---------------------------------------------------------

# Twice each way: the fault showed every time.
CAPTURE_WAYS = (d.BY_MOUSE, d.BY_KEYBOARD, d.BY_MOUSE, d.BY_KEYBOARD)


def run_menu_capture(args):
    """Capture Screen chosen from the open Game menu takes the screen as it was before the menu
    opened: the menu is gone from the picture and the board it covered drawn again."""
    if d.start_game_over() is None or not d.wait_for_play(20):
        return False
    good = True
    for number, way in enumerate(CAPTURE_WAYS):
        screen = scenario_board.steady_screen()
        if screen is None:
            return d.fail("the screen steady before the capture; it kept changing")
        watch = d.watch_for_new_game(d.save_shot(screen, "menu-capture-expected-%d.png" % number))
        if not d.choose_menu_item("Game", "Capture Screen", way):
            return False
        if not d.expect_new_game(watch, "Capture Screen chosen by %s" % way):
            return False
        good = d.tiles_show(screen, 8, "the screen as it was before the Game menu opened (by %s)" % way) and good
        if not d.wait_for_play(20):
            return False
    return good


# ---- The open-file dialog as a player uses it -------------------------------------------------


def type_name_and_enter(chooser, path):
    """As a player: Ctrl+L, the name typed over whatever the box holds, Enter."""
    window = d.x_windows("Open")
    if window:
        d.focus_window(window[0])
    d.press_keys("ctrl+l")
    entry = d.wait_for(lambda: d.location_entry(chooser), 5)
    if entry is None or not d.has_state(entry, pyatspi.STATE_FOCUSED):
        return d.fail("Ctrl+L puts the keyboard in the dialog's name box")
    d.press_keys("ctrl+a", "BackSpace")
    d.type_text(path)
    if not d.wait_for(lambda: d.text_of(d.location_entry(chooser)).startswith(path), 5):
        return d.fail("the name box shows %s; it shows %s" % (path, d.text_of(d.location_entry(chooser))))
    if d.text_of(d.location_entry(chooser)) != path:
        d.press_keys("Delete")
    d.press_keys("Return")
    if not d.wait_for(d.chooser_closed, 5):
        return d.fail("Ctrl+L, %s typed and Enter close the dialog (screen saved as %s)" % (
            path, d.save_screen("dialog-%d.png" % d.failures)))
    return True


# Each opening in turn: the filter the dialog must show on opening, the filter chosen then (None:
# none), the file typed, its reference.
DIALOG_CASES = (
    ("the first opening of the run", scenario_menu.SUPPORTED, None, "reversed.png", "ref-reversed.png"),
    ("after a typed name was taken", scenario_menu.SUPPORTED, "GIF Files (*.gif)", "plain.gif", "ref-plain.png"),
    ("after a filter was chosen", "GIF Files (*.gif)", None, "plain.bmp", "ref-plain.png"),
)


def run_dialog(args):
    """The open-file dialog keeps the filter the player chose, takes Ctrl+L, a typed name and
    Enter at its first opening of a run, and closes with one Escape."""
    if not d.start_game() or not d.wait_for_play(20):
        return False
    good = True
    for what, shown, choose, name, reference in DIALOG_CASES:
        watch = d.watch_for_new_game(d.fixture(reference))
        chooser = d.open_file_chooser(d.BY_MOUSE)
        if chooser is None:
            return False
        if d.chosen_filter(chooser) != shown:
            good = d.fail("%s the dialog shows the filter \"%s\"; it shows \"%s\"" % (
                what, shown, d.chosen_filter(chooser)))
        if choose is not None and not d.choose_filter(chooser, choose):
            return False
        if not type_name_and_enter(chooser, d.fixture(name)):
            return False
        if not d.expect_new_game(watch, "%s typed %s" % (what, name)):
            return False
        good = d.tiles_show(d.load_picture(d.fixture(reference)), 8, "%s, %s" % (name, what)) and good
        if not d.wait_for_play(20):
            return False
        d.ok("%s: the filter \"%s\" shown, %s taken from the name box" % (what, shown, name))
    # One Escape, with the keyboard in the name box as at every opening.
    before = d.read_board()
    chooser = d.open_file_chooser(d.BY_KEYBOARD)
    if chooser is None:
        return False
    window = d.x_windows("Open")
    if window:
        d.focus_window(window[0])
    if d.chosen_filter(chooser) != "GIF Files (*.gif)":
        good = d.fail("the last filter chosen, \"GIF Files (*.gif)\", shown again; \"%s\" shown" % d.chosen_filter(
            chooser))
    d.press_keys("Escape")
    if not d.wait_for(d.chooser_closed, 3):
        d.press_keys("Escape")
        return d.fail("one Escape cancels the open-file dialog; it stayed open")
    d.ok("one Escape cancels the open-file dialog")
    return d.expect_board_unchanged(before, 0.5, "the open-file dialog closed with Escape") and good


# ---- The About box's layout -------------------------------------------------------------------


def character_x(label, offset):
    box = d.safe(lambda: label.queryText().getCharacterExtents(offset, pyatspi.DESKTOP_COORDS))
    return box[0] if box else None


def run_about_layout(args):
    """The About box as the Windows template lays it out: the maker's name, e-mail and site start
    at one place (the static control's tab stops), and OK and Visit Tarvel Website each as wide as
    its label, side by side at the right of one row."""
    if not d.start_game() or not d.wait_for_play(20):
        return False
    if not d.choose_menu_item("Help", "About Tarvel Shuffle", d.BY_KEYBOARD):
        return False
    about = d.wait_for_dialog("dialog", "About Tarvel Shuffle", 5)
    if about is None:
        return d.fail("the About box opens")
    good = True
    label = next((a for a in d.find_all(about, lambda a: d.role_of(a) == "label", 12)
                  if d.text_of(a).startswith(d.PROGRAM_NAME)), None)
    text = d.text_of(label) if label is not None else ""
    lines = text.split("\n")
    if len(lines) != 6:
        return d.fail("the About text of six lines; seen %r" % text)
    starts = []
    offset = 0
    for number, line in enumerate(lines):
        if number >= 3:
            first = offset + len(line) - len(line.lstrip("\t")) if number > 3 else offset + line.index("\t") + 1
            starts.append(character_x(label, first))
        offset += len(line) + 1
    if None in starts or max(starts) - min(starts) > 1:
        good = d.fail("the maker's name, e-mail and site start at one place; they start at x %s" % starts)
    else:
        d.ok("the maker's name, e-mail and site start at x %d" % starts[0])
    buttons = {d.name_of(b).replace("_", ""): d.extents_of(b) for b in d.buttons_of(about)}
    box = d.extents_of(about)
    visit, okay = buttons.get("Visit Tarvel Website"), buttons.get("OK")
    if visit is None or okay is None or box is None:
        good = d.fail("the buttons OK and Visit Tarvel Website; seen %s" % sorted(buttons))
    else:
        gap = okay[0] - (visit[0] + visit[2])
        right = box[0] + box[2] - (okay[0] + okay[2])
        if okay[2] * 2 > visit[2] or visit[1] != okay[1] or not 0 <= gap <= 24 or not 0 <= right <= 24:
            good = d.fail("OK narrower than half the visit button, on its row, right of it and at the box's right; "
                          "visit %s, OK %s, box %s" % (visit, okay, box))
        else:
            d.ok("the buttons: visit %d wide, OK %d wide, %d apart, OK %d from the box's right edge" % (
                visit[2], okay[2], gap, right))
    d.press_keys("Escape")
    d.wait_for(lambda: not d.dialogs(), 5)
    return good
