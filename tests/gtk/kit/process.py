# The game's process and its windows: started, found on the accessibility bus and among the X
# server's windows, ended; and the kit's own helper programs beside the scenarios.
import os
import re
import subprocess
import sys

import pyatspi

from . import report
from .waits import ANSWER_S, now, safe, wait_for
from .report import fail
from .accessibility import children_of, has_state, role_of


PROGRAM_NAME = "Tarvel Shuffle"

game_process = None
game_app = None
game_frame = None
# The driver's clock just before the game was started: nothing the game shows comes earlier.
game_started_at = 0.0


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
    global game_process, game_app, game_frame, game_x_window, game_started_at
    if not report.started_at:
        report.start_clock()
    game_started_at = now()
    stderr_path = os.path.join(report.artifacts, "game-stderr.txt")
    game_process = subprocess.Popen([report.game_path] + (extra_args or []), stdout=subprocess.DEVNULL,
                                    stderr=open(stderr_path, "ab"))
    game_app = None
    game_frame = None
    game_x_window = 0
    return start_game_frame() if wait_for_frame else True


def find_game_frame():
    """The started game's main window on the accessibility bus, once it shows, kept as game_frame
    (its application as game_app); "gone" when the game has ended, None while there is none."""
    global game_app, game_frame
    if not game_running():
        return "gone"
    game_app = game_application()
    if game_app is None:
        return None
    for window in children_of(game_app):
        if role_of(window) == "frame" and has_state(window, pyatspi.STATE_SHOWING):
            game_frame = window
            return window
    return None


def start_game_frame():
    """Waits for the started game's main window on the accessibility bus."""
    seen = wait_for(find_game_frame, 20)
    if seen is None or seen == "gone":
        return fail("the game starts and shows its main window within 20 s; %s" %
                    ("it ended with code %s" % game_process.returncode if seen == "gone" else "no window came"))
    if not wait_for(main_x_window, ANSWER_S):
        return fail("one X window of the game titled \"%s\"" % PROGRAM_NAME)
    return True


def start_helper(script, args, **popen):
    """Starts one of the kit's helper programs (a Python script beside the scenarios)."""
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return subprocess.Popen([sys.executable, os.path.join(here, script)] + [str(a) for a in args], **popen)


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


def game_on_x11():
    """Whether the game's windows are X windows (the suite's Xvfb, or Xwayland), which the X server
    maps some time after GTK has shown them; on Wayland no program sees another's windows."""
    return os.environ.get("GDK_BACKEND", "x11") == "x11"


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
