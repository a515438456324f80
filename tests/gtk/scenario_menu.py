# The menu commands: Shuffle Pieces in every phase, Open Image through the real file chooser,
# Exit and closing the window.
import os
import time

import gtkdriver as d


def expect_restart(phase, command_at, watch):
    """A new game: back to the whole picture, which stays about 1.5 s, then play."""
    if not d.expect_new_game(watch, "Shuffle Pieces %s" % phase):
        return False
    play_at = d.wait_for_play(20)
    if not play_at:
        return d.fail("play begins again after Shuffle Pieces %s" % phase)
    if play_at - command_at < 1.3:
        return d.fail("after Shuffle Pieces %s the shuffle starts from its first tick, pause included (play at "
                      "least 1.3 s later); play came after %.2f s" % (phase, play_at - command_at))
    return d.ok("Shuffle Pieces %s: a new game, play %.2f s after the command" % (phase, play_at - command_at))


def board_on_screen(width=501, height=330):
    """What the board area shows of the numbered screen picture, read from the X server (which
    answers while the game does not): "whole" (every piece in its own slot), "exchanged" (all 25
    pieces shown, some out of place: the shuffle runs), "gap" (24 pieces and the gap: play), or
    None between draws; with the shot and the board area's rectangle."""
    window = d.main_x_window()
    geometry = d.x_geometry(window) if window else None
    if geometry is None:
        return None, None, None
    client = (geometry[0], geometry[1] + geometry[3] - height, width, height)
    shot = d.grab(*client)
    if shot is None:
        return None, None, client
    pieces = d.pieces_on_screen(shot, client[:2], width, height)[1:]
    shown = [k for k in pieces if k]
    if len(set(shown)) != len(shown):
        return None, shot, client
    if pieces == list(range(1, 26)):
        return "whole", shot, client
    return ("exchanged" if len(shown) == 25 else "gap" if len(shown) == 24 else None), shot, client


def shuffle_during_exchanges(entry, screen, attempts=5):
    """Shuffle Pieces through the item's action while the exchanges run, which last only about
    half a second after the pause: from play, the action starts a new game; the screen is watched,
    the action given again at the first exchange seen, and the board must come back to the whole
    picture with no gap shown in between. When play had begun before the command came (a slow
    machine), the command's own new game is the next try. Gives the time of the command that came
    in time, or 0."""
    state = "new game"  # waiting for the whole picture of a new game, then for its exchanges
    command_at = 0.0
    tries = 0
    deadline = d.now() + d.ANSWER_S * (attempts + 1)
    if not d.do_action(entry):
        d.fail("the accessible action of Game > Shuffle Pieces")
        return 0
    while d.now() < deadline and tries <= attempts:
        seen, shot, client = board_on_screen()
        if state == "new game" and seen == "whole":
            state = "pause"
        elif state == "pause" and seen in ("exchanged", "gap"):
            # A gap here: the exchanges went by unseen; the command starts the next try.
            tries += 1
            if not d.do_action(entry):
                d.fail("the accessible action of Game > Shuffle Pieces")
                return 0
            command_at = d.now()
            state = "command" if seen == "exchanged" else "new game"
        elif state == "command" and seen == "gap":
            d.log("note: play had begun before Shuffle Pieces came (try %d of %d); its new game is the next try" % (
                tries, attempts))
            state = "new game"
        elif state == "command" and seen == "whole":
            shown, why = d.whole_picture_shown(shot, client, screen, 8)
            if not shown:
                d.fail("Shuffle Pieces during the exchanges takes the board back to the whole picture; %s" % why)
                return 0
            d.ok("Shuffle Pieces during the exchanges (through the item's action, try %d): the whole picture at "
                 "once, %.2f s after the command" % (tries, d.now() - command_at))
            return command_at
        time.sleep(0.005)
    d.fail("Shuffle Pieces given while the exchanges run, in %d tries (screen saved as %s)" % (
        tries, d.save_screen("exchanges-%d.png" % d.failures)))
    return 0


def run_shuffle_restarts(args):
    screen = d.start_game_over()
    if screen is None:
        return False
    # Found while the game answers: in a new game's pause it answers nobody.
    menu, entry = d.menu_item("Game", "Shuffle Pieces")
    if entry is None:
        return d.fail("the menu item Game > Shuffle Pieces exists")
    good = True
    command_at = shuffle_during_exchanges(entry, screen)
    if not command_at:
        return False
    play_at = d.wait_for_play(20)
    if not play_at:
        return d.fail("play begins again after Shuffle Pieces during the exchanges")
    if play_at - command_at < 1.3:
        good = d.fail("after Shuffle Pieces during the exchanges the shuffle starts from its first tick, pause "
                      "included (play at least 1.3 s later); play came after %.2f s" % (play_at - command_at))
    watch = d.watch_for_new_game(d.fixture("screen-plain.png"))
    command_at = d.now()
    if not d.choose_menu_item("Game", "Shuffle Pieces", d.BY_MOUSE):
        return False
    good = expect_restart("during play (chosen with the mouse)", command_at, watch) and good
    last_click, moves = d.solve_by_clicking()
    if not last_click:
        return False
    box = d.wait_for(d.message_box, d.ANSWER_S)
    if box is None or not d.expect_message_box(d.message_text(box), d.ANSWER_S):
        return d.fail("the solved message after solving, closed with OK")
    # The solved board shows the whole picture already: play beginning again tells the new game.
    command_at = d.now()
    if not d.choose_menu_item("Game", "Shuffle Pieces", d.BY_KEYBOARD):
        return False
    play_at = d.wait_for_play(20)
    if not play_at:
        return False
    if play_at - command_at < 1.3:
        return d.fail("after Shuffle Pieces on the solved board the shuffle starts from its first tick, pause "
                      "included (play at least 1.3 s later); play came after %.2f s" % (play_at - command_at))
    return d.ok("Shuffle Pieces after the board was solved (chosen with the keyboard): a new game, play %.2f s "
                "after the command" % (play_at - command_at)) and good


# ---- Open Image -------------------------------------------------------------------------------

SUPPORTED = "Supported File Types(*.bmp,*.gif,*.jpg,*.jpeg)"
ALL_FILES = "All Files (*.*)"
FILTERS = [SUPPORTED, "Bitmaps (*.bmp)", "GIF Files (*.gif)", "JPG Files (*.jpg)", "JPEG Files (*.jpeg)", ALL_FILES]

# In order: each case starts where the one before left the game and the dialog. Fields: what,
# the name typed (a fixture's full path, or a bare name in the dialog's folder when bare), the
# filter to choose first, the filter the dialog has to show on opening, the reference of what
# must load (None: the load must fail), the colour tolerance, the gdk-pixbuf format it needs.
OPEN_CASES = (
    ("a Windows bitmap", "plain.bmp", False, None, SUPPORTED, "ref-plain.png", 8, "bmp"),
    ("a GIF, chosen under \"GIF Files (*.gif)\"", "plain.gif", False, "GIF Files (*.gif)", None, "ref-plain.png",
     8, "gif"),
    # Opened again, the dialog starts with the last filter and in the last folder, where a bare
    # name finds the file.
    ("a JPEG typed by its bare name in the folder of the last choice", "reversed.jpg", True, None,
     "GIF Files (*.gif)", "ref-reversed.png", 40, "jpeg"),
    ("a JPEG whose name ends in .bmp", "jpeg-named.bmp", False, None, None, "ref-reversed.png", 40, "jpeg"),
    ("a .jpeg JPEG", "plain.jpeg", False, None, None, "ref-plain.png", 40, "jpeg"),
    ("a name typed without an extension, which gets \".bmp\"", "typed", True, ALL_FILES, None, "ref-reversed.png",
     8, "bmp"),
    ("a name that does not exist, over a picture from a file", "missing.bmp", False, None, ALL_FILES, None, 0, ""),
    ("a PNG", "reversed.png", False, None, None, "ref-reversed.png", 8, "png"),
    ("a text file chosen under \"All Files (*.*)\"", "notes.txt", False, None, ALL_FILES, None, 0, ""),
    ("a TIFF", "plain.tif", False, None, None, "ref-plain.png", 8, "tiff"),
    ("an empty file", "empty.bmp", False, None, None, None, 0, ""),
    ("an ICO", "reversed.ico", False, None, None, "ref-reversed.png", 8, "ico"),
    ("a WebP", "plain.webp", False, None, None, "ref-plain.png", 8, "webp"),
    ("an AVIF", "reversed.avif", False, None, None, "ref-reversed.png", 48, "avif"),
    ("a HEIF", "plain.heic", False, None, None, "ref-plain.png", 48, "heif"),
)


def run_open_case(case, before):
    what, typed, bare, choose, remembered, reference, tolerance, needs = case
    was = d.read_board()
    was_playing = d.playing(was)
    watch = d.watch_for_new_game(d.fixture(reference), tolerance) if reference is not None else None
    chooser = d.open_file_chooser(d.BY_MOUSE)
    if chooser is None:
        return False
    good = True
    if remembered is not None and d.chosen_filter(chooser) != remembered:
        good = d.fail("the dialog opened again shows the filter chosen last, \"%s\"; it shows \"%s\"" % (
            remembered, d.chosen_filter(chooser)))
    if choose is not None and not d.choose_filter(chooser, choose):
        return False
    if not d.enter_file_name(chooser, typed if bare else d.fixture(typed)):
        return False
    if not d.wait_for(d.chooser_closed, d.ANSWER_S):
        return d.fail("the open-file dialog closes once %s is entered" % typed)
    if reference is not None:
        picture = d.load_picture(d.fixture(reference))
        if not d.expect_new_game(watch, what):
            box = d.message_box()
            if box is not None:
                d.fail("%s loads; the game said \"%s\"" % (what, d.message_text(box)))
                d.close_message_box(box)
            return False
        good = d.tiles_show(picture, tolerance, what) and good
        return d.wait_for_play(20) and good
    good = d.expect_message_box(d.FAILURE_TEXT, d.ANSWER_S) and good
    # The game goes on where it was, with the picture from before the command.
    if was_playing:
        now = d.read_board()
        if any(now["slot"].get(t) != was["slot"].get(t) for t in range(1, 26)) or not d.playing(now):
            good = d.fail("after %s the board stays as it was, in play; %s before, %s after" % (
                what, d.describe_board(was), d.describe_board(now)))
    if before is None:
        d.log("not judged: the picture from before the failed load (the step before failed, so what it left "
              "on the board is unknown)")
        return good
    return d.tiles_show(before, 40, "the picture from before the failed load") and good


def close_left_dialogs():
    for _ in range(3):
        left = d.dialogs()
        if not left:
            return
        d.log("closing the window \"%s\" left open" % d.name_of(left[0]))
        d.press_keys("Escape")
        d.wait_for(lambda: len(d.dialogs()) < len(left), d.ANSWER_S)


def run_open_image(args):
    # The first picture is a capture of a known screen, so that its return can be seen.
    screen = d.start_game_over()
    if screen is None:
        return False
    good = True
    # The dialog's filters, then a cancelled dialog, which changes nothing.
    before = d.read_board()
    chooser = d.open_file_chooser(d.BY_MOUSE)
    if chooser is None:
        return False
    if d.filter_names(chooser) != FILTERS or d.chosen_filter(chooser) != SUPPORTED:
        good = d.fail("the dialog's filters %s, the first chosen; seen %s, \"%s\" chosen" % (
            FILTERS, d.filter_names(chooser), d.chosen_filter(chooser)))
    else:
        d.ok("the open-file dialog offers the six filters, the first chosen")
    if not d.cancel_file_chooser(chooser, "Cancel"):
        return False
    good = d.expect_board_unchanged(before, 0.5, "a cancelled open-file dialog") and good
    good = d.tiles_show(screen, 8, "the first picture after a cancelled dialog") and good
    d.log("case: a name that does not exist, over the first capture")
    # What the board shows after a failed step is unknown: no later step takes it as its reference.
    current = screen
    if not run_open_case(("a name that does not exist, over the first capture", "missing.bmp", False, None, None,
                          None, 0, ""), screen):
        good = False
        current = None
        close_left_dialogs()
    loaders = d.loader_names()
    for case in OPEN_CASES:
        if case[7] and case[7] not in loaders:
            d.log("skipped: %s (no gdk-pixbuf loader for %s here)" % (case[0], case[7]))
            continue
        if case[5] is not None and not case[2] and not os.path.exists(d.fixture(case[1])):
            d.log("skipped: %s (ImageMagick could not write %s here)" % (case[0], case[1]))
            continue
        d.log("case: %s" % case[0])
        if not run_open_case(case, current):
            good = False
            current = None
            close_left_dialogs()
            continue
        if case[5] is not None:
            current = d.load_picture(d.fixture(case[5]))
    # Escape closes the dialog too, and changes nothing. The board is read once it has settled in
    # play: a tile of the last exchange can still be on its way to its slot.
    if not d.wait_for_play(20):
        return False
    before = d.read_board()
    chooser = d.open_file_chooser(d.BY_KEYBOARD)
    if chooser is None or not d.cancel_file_chooser(chooser, "Escape"):
        return False
    return d.expect_board_unchanged(before, 0.5, "the open-file dialog closed with Escape") and good


# ---- Exit and closing -------------------------------------------------------------------------

EXIT_CASES = (
    ("Exit chosen from the menu with the keyboard, in play", "keys", False),
    ("Exit chosen from the menu with the mouse, during the shuffle", "mouse", True),
    ("Exit through the item's action, in play", "action", False),
    ("the window closed (WM_DELETE_WINDOW), during the shuffle's pause", "close", True),
    ("the window closed once the About box, open over it, is closed", "close-after-about", False),
)


def close_request_held_off():
    """While the modal About box is open, a close request to the main window does nothing (the
    Windows main window is disabled then); the box closed, the request ends the game."""
    if not d.choose_menu_item("Help", "About Tarvel Shuffle", d.BY_KEYBOARD):
        return False
    about = d.wait_for_dialog("dialog", "About Tarvel Shuffle", d.ANSWER_S)
    if about is None:
        return d.fail("the About box opens before the window is closed")
    d.close_window(d.main_x_window())
    if d.wait_for_exit(1) is not None or not d.dialogs():
        return d.fail("a close request to the main window under the modal About box changes nothing; the game "
                      "%s" % ("ended" if not d.game_running() else "closed the box"))
    if not d.click_centre(d.button_named(about, "OK")) or not d.wait_for(lambda: not d.dialogs(), d.ANSWER_S):
        return d.fail("OK closes the About box")
    return d.close_window(d.main_x_window())


def run_exit(args):
    good = True
    for what, way, during_shuffle in EXIT_CASES:
        if not d.start_game():
            return False
        if during_shuffle:
            held, board = d.wait_for_board(d.board_consistent, d.ANSWER_S)
            if not held:
                return d.fail("a first draw; seen %s" % d.describe_board(board))
        elif not d.wait_for_play(20):
            return False
        if way == "keys":
            d.choose_menu_item("Game", "Exit", d.BY_KEYBOARD)
        elif way == "mouse":
            d.choose_menu_item("Game", "Exit", d.BY_MOUSE)
        elif way == "action":
            d.choose_menu_item("Game", "Exit", d.BY_ACTION)
        elif way == "close":
            d.close_window(d.main_x_window())
        elif not close_request_held_off():
            good = False
        code = d.wait_for_exit(d.ANSWER_S)
        if code is None:
            good = d.fail("%s ends the game within %d s; it still runs" % (what, d.ANSWER_S))
        elif code != 0:
            good = d.fail("%s ends the game with exit code 0; exit code %s" % (what, code))
        else:
            d.ok("%s ends the game with exit code 0" % what)
        d.stop_game()
    return good
