# How the kit waits for the desktop: a call whose answer may fail, and a wait for a state, bounded
# generously and over as soon as the state holds.
import time

from gi.repository import GLib

# The bound of a wait for the game to answer a step: generous, since on a loaded machine the game
# and the accessibility bus answer slowly, and a wait ends as soon as its state holds.
ANSWER_S = 20


def safe(call, default=None):
    """An accessible that went away answers with an error; that is a value here, not a fault."""
    try:
        return call()
    except (GLib.GError, RuntimeError, LookupError, AttributeError, TypeError):
        return default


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
