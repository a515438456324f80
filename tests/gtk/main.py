# Plays one scenario against the GTK game from outside; run inside harness/linux-run.sh.
#   main.py <scenario> <game program> <fixtures folder> <source folder> [arguments...]
# Exit code 0 when every expectation held, 1 when one failed; the game is ended on every path.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gtkdriver as d  # noqa: E402
import scenario_about  # noqa: E402
import scenario_board  # noqa: E402
import scenario_desktop  # noqa: E402
import scenario_gnome  # noqa: E402
import scenario_hostile  # noqa: E402
import scenario_menu  # noqa: E402
import scenario_play  # noqa: E402
import scenario_robustness  # noqa: E402
import scenario_startup  # noqa: E402

SCENARIOS = {
    "startup": scenario_startup.run_startup,
    "play": scenario_play.run_play,
    "clock-during-about": scenario_play.run_clock_during_about,
    "layout": scenario_board.run_layout,
    "pixels": scenario_board.run_pixels,
    "capture-screen": scenario_board.run_capture_screen,
    "shuffle-restarts": scenario_menu.run_shuffle_restarts,
    "open-image": scenario_menu.run_open_image,
    "exit": scenario_menu.run_exit,
    "about": scenario_about.run_about,
    "corpus": scenario_robustness.run_corpus,
    "soak": scenario_robustness.run_soak,
    "hostile": scenario_hostile.run_hostile,
    "gnome": scenario_gnome.run_gnome,
    "home": scenario_desktop.run_home,
    "menu-capture": scenario_desktop.run_menu_capture,
    "dialog": scenario_desktop.run_dialog,
    "about-layout": scenario_desktop.run_about_layout,
}


def main(argv):
    if len(argv) < 5 or argv[1] not in SCENARIOS:
        print("usage: main.py {%s} <game> <fixtures> <source> [arguments...]" % ",".join(SCENARIOS),
              file=sys.stderr)
        return 2
    name = argv[1]
    d.configure(os.path.abspath(argv[2]), os.path.abspath(argv[3]), os.path.abspath(argv[4]))
    d.log("scenario %s: %s" % (name, d.game_path))
    finished = False
    try:
        finished = SCENARIOS[name](argv[5:])
    finally:
        d.stop_game()
        d.close_picture_windows()
        d.end_watchers()
    for assigned in d.names_assigned():
        d.fail("d.%s set by assignment, which the kit never sees; set it through the kit's functions" % assigned)
    if not finished and d.failures == 0:
        d.fail("scenario %s ran to its end" % name)
    d.log("scenario %s: %s (%d failed expectations)" % (name, "passed" if d.failures == 0 else "FAILED",
                                                       d.failures))
    return 0 if d.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
