# The game on a desktop with a window manager (openbox): Capture Screen with its menu open, the
# open-file dialog as a player uses it (the filter kept, one Escape, Ctrl+L at the first
# opening), the About box's layout, and a run that leaves the player's home as it was.
import os
import re
import time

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
        if not d.choose_menu_item("Game", "Open Image", d.BY_KEYBOARD):
            return False
        chooser = d.wait_for_file_chooser()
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
