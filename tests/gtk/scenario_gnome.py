# The screen capture in a GNOME Shell Wayland session, where it goes through the desktop portal and
# the shell may ask the player first: each case one answer of the player's, in a session of its
# own (harness/gnome-run.sh, the desktop showing the numbered desktop picture).
import time

import gtkdriver as d
import gnomedriver as g

# How long the player in the case "allow-later" looks at the question before Allow: longer than
# the old limit of 5 s after which the game gave up.
PLAYER_DELAY_S = 8
# The portal's own limit for the shell's answer is 25 s; the game waits a little longer.
NO_ANSWER_BOUND_S = 45


def first_picture_is_desktop(what, frame_at):
    if d.message_box() is not None:
        return d.fail("%s: no message; the game said \"%s\"" % (what, g.message_text(d.message_box())))
    d.log("the main window came %.1f s after the game started" % g.since_launch(frame_at))
    return g.expect_board_shows_desktop("%s, the first picture" % what)


def capture_screen_again():
    """Capture Screen once the game plays: a new game without a message, no file left."""
    if not d.wait_for_play(20):
        return False
    if not d.choose_menu_item("Game", "Capture Screen", d.BY_ACTION):
        return False
    # The new game's pause holds the game up, the accessibility bus included: what is seen then
    # is the shuffle after it, its tiles insensitive.
    held, board = d.wait_for_board(lambda b: not d.playing(b) or d.message_box() is not None, 15)
    if d.message_box() is not None:
        return d.fail("Capture Screen with Allow stored takes a picture; the game said \"%s\"" % g.message_text(
            d.message_box()))
    if not held:
        return d.fail("Capture Screen starts a new game; seen %s" % d.describe_board(board))
    d.ok("Capture Screen started a new game without a message")
    return d.wait_for_play(20) and g.expect_no_stray_file("after Capture Screen")


def run_allow(x11):
    what = "Allow stored" + (", an X11 program under Xwayland" if x11 else "")
    if not g.store_answer("yes") or not g.start_game(x11):
        return False
    frame_at = g.wait_for_frame(20)
    if not frame_at:
        return False
    good = first_picture_is_desktop(what, frame_at)
    good = g.expect_no_stray_file("after the first capture") and good
    return capture_screen_again() and good


def run_deny():
    if not g.store_answer("no") or not g.start_game():
        return False
    seen = g.expect_capture_failure(10)
    if not seen:
        return False
    frame_at = g.wait_for_frame(10)
    if not frame_at:
        return False
    d.log("Deny stored: the message came %.1f s after the game started" % g.since_launch(seen))
    return g.expect_no_stray_file("after a refused capture")


def wait_for_question():
    button = d.wait_for(g.shell_dialog_button, 20, 0.1)
    if button is None:
        d.fail("the shell asks \"Allow Applications to Take Screenshots?\" when nothing is stored")
        return 0
    asked = d.now()
    d.ok("the shell asks its question %.1f s after the game started" % g.since_launch(asked))
    return asked


def run_allow_later():
    if not g.store_answer(None) or not g.start_game():
        return False
    asked = wait_for_question()
    if not asked:
        return False
    # The player reads the question; the game must not give up meanwhile.
    d.wait_for(lambda: d.message_box() is not None or not d.game_running(), PLAYER_DELAY_S, 0.2)
    if d.message_box() is not None:
        return d.fail("no message while the question waits for the player; the game said \"%s\" after %.1f s" % (
            g.message_text(d.message_box()), d.now() - asked))
    # Deny has the focus; Tab moves it to Allow.
    if not g.press_keys("Tab", "Return"):
        return False
    answered = d.now()
    frame_at = g.wait_for_frame(20)
    if not frame_at:
        return False
    d.log("Allow %.1f s after the question; the main window %.1f s after Allow" % (answered - asked,
                                                                                     frame_at - answered))
    good = first_picture_is_desktop("Allow given after %d s" % PLAYER_DELAY_S, frame_at)
    if g.stored_answer() != "yes":
        good = d.fail("the shell's Allow is stored; the store holds %s" % g.stored_answer())
    return g.expect_no_stray_file("after the answered question") and good


def run_no_answer():
    if not g.store_answer(None) or not g.start_game():
        return False
    asked = wait_for_question()
    if not asked:
        return False
    seen = g.expect_capture_failure(NO_ANSWER_BOUND_S, question_left=True)
    if not seen:
        return False
    d.log("no answer: the message came %.1f s after the question" % (seen - asked))
    good = g.expect_no_stray_file("after the unanswered question")
    # The player answers the question left on the screen at last. The shell's answer now comes
    # after the portal back end's own 25 s and goes nowhere; had a portal taken it, the game,
    # having given up, would delete the picture the late answer names.
    if not g.press_keys("Tab", "Return"):
        return False
    box = d.message_box()
    if box is None or not shell_question_gone():
        return d.fail("the message open, in sight once the question is answered; %s" % (
            "the message is gone" if box is None else "the question stays"))
    d.ok("the message in sight once the question is answered")
    good = g.close_message(box) and good
    if not g.wait_for_frame(10):
        return False
    # Whatever the portal does with the late answer, it does within these few seconds.
    d.wait_for(g.stray_files, 3, 0.05)
    return g.expect_no_stray_file("after the late Allow") and good


def shell_question_gone():
    return d.wait_for(lambda: g.shell_dialog_button() is None, 5, 0.1)


def settled_extents(window):
    """A window's size once two reads 0.3 s apart agree: GTK sizes the file chooser again just
    after it is shown."""
    last = {"box": None}

    def agree():
        time.sleep(0.3)
        box = d.extents_of(window)
        same = box is not None and box[3] > 0 and box == last["box"]
        last["box"] = box
        return box if same else None

    return d.wait_for(agree, 5, 0)


def run_open_dialog():
    """The open-file dialog on a small monitor (1280 x 800): it fits, its buttons and filters in
    reach. Wayland tells no program where its windows stand, so its size is what is judged,
    against the monitor less the shell's top bar."""
    if not g.store_answer("yes") or not g.start_game():
        return False
    if not g.wait_for_frame(20) or not d.wait_for_play(20):
        return False
    before = g.screen_shot()
    if before is None:
        return False
    chooser = d.open_file_chooser(d.BY_ACTION)
    if chooser is None:
        return False
    box = settled_extents(chooser)
    width, height = g.MONITOR
    # Drawn at the latest when the next shot differs from the one before the dialog.
    shot = d.wait_for(lambda: (lambda s: s if s and s["pixels"] != before["pixels"] else None)(g.screen_shot()), 5)
    d.log("the dialog is %s on the %d x %d monitor (screen in %s)" % (
        box, width, height, d.save_shot(shot, "open-dialog.png") if shot else "no shot"))
    good = True
    if box is None or box[2] > width or box[3] > height - g.TOP_BAR_HEIGHT:
        good = d.fail("the open-file dialog fits the %d x %d monitor below the shell's top bar; it is %s" % (
            width, height, box))
    else:
        d.ok("the open-file dialog, %d x %d, fits the %d x %d monitor below the top bar" % (box[2], box[3], width,
                                                                                          height))
    cancel = d.button_named(chooser, "Cancel")
    if cancel is None or not d.do_action(cancel) or not d.wait_for(lambda: d.file_chooser() is None, 5):
        return d.fail("the dialog's Cancel button closes it")
    return good


CASES = {
    "allow": lambda: run_allow(False),
    "deny": run_deny,
    "allow-later": run_allow_later,
    "no-answer": run_no_answer,
    "xwayland": lambda: run_allow(True),
    "open-dialog": run_open_dialog,
}


def run_gnome(args):
    if not args or args[0] not in CASES:
        return d.fail("a GNOME case, one of %s; given %s" % (sorted(CASES), args))
    d.start_clock()
    if not g.wait_for_desktop():
        return False
    try:
        return CASES[args[0]]()
    finally:
        g.end_remote_session()
