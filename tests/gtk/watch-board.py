# Watches the game's board area on the screen from a process of its own, so that it goes on while
# the game holds up the driver's calls (the game answers nobody in the pause before a shuffle's
# first exchange). Prints "ready", then "shown <monotonic seconds>" when every slot shows its own
# piece of the picture; "unseen <why>" when ended (SIGTERM) before, or when the bound runs out.
#   watch-board.py <picture> <tolerance> <x> <y> <width> <height> <seconds>
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gtkdriver as d  # noqa: E402

picture = d.load_picture(sys.argv[1])
tolerance = int(sys.argv[2])
client = tuple(int(v) for v in sys.argv[3:7])
deadline = time.monotonic() + float(sys.argv[7])
why = "the picture %s cannot be read" % sys.argv[1] if picture is None else "no grab"


def unseen(*_):
    print("unseen %s" % why, flush=True)
    sys.exit(0)


signal.signal(signal.SIGTERM, unseen)
print("ready", flush=True)
while picture is not None and time.monotonic() < deadline:
    shot = d.grab(*client)
    at = time.monotonic()
    if shot is not None:
        shown, text = d.whole_picture_shown(shot, client, picture, tolerance)
        if shown:
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            print("shown %.3f" % at, flush=True)
            sys.exit(0)
        why = text
    time.sleep(0.02)
unseen()
