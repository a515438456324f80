# What a run is given (the game, its picture files, the source tree, the folder for what it
# keeps) and what it reports: the log, each expectation that held or failed, the count of failures.
import os
import time

game_path = ""
fixtures = ""
source = ""
artifacts = os.environ.get("TARVEL_RUN_DIR", "/tmp")
failures = 0
started_at = 0.0


def configure(game, fixtures_folder, source_folder):
    """Sets the game program, the folder of picture files and the source tree of this run."""
    global game_path, fixtures, source
    game_path, fixtures, source = game, fixtures_folder, source_folder


def start_clock():
    """The log's times count from now."""
    global started_at
    started_at = time.monotonic()


def log(text):
    print("%7.2f %s" % (time.monotonic() - started_at if started_at else 0.0, text), flush=True)


def fail(text):
    global failures
    failures += 1
    log("FAILED: " + text)
    return False


def ok(text):
    log("ok: " + text)
    return True


def fixture(name):
    return os.path.join(fixtures, name)
