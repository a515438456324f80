# The board on the screen: its layout at the start size and at others, the texture under it, the
# pixels of every tile, and Capture Screen taking the screen that other X clients show.
import time

import gtkdriver as d

# The slots of a 501 x 330 board area: slot, then x, y, width, height within the area.
WORKED_EXAMPLE = (
    (1, (22, 15, 90, 60)), (5, (22, 255, 90, 60)), (6, (112, 15, 90, 60)), (7, (112, 75, 90, 60)),
    (13, (202, 135, 90, 60)), (21, (382, 15, 90, 60)), (25, (382, 255, 90, 60)),
)

SIZES = ((501, 330), (640, 480), (260, 180), (1000, 700), (501, 330))


def set_board_size(width, height):
    """Gives the window the size that makes its board area width x height."""
    window = d.main_x_window()
    bar = d.extents_of(d.menu_bar())
    if not window or bar is None:
        return False
    return d.xdotool("windowsize", "--sync", window, width, height + bar[3])


def check_texture(board, shot):
    """The texture repeats every 140 x 70 pixels from the board area's top-left corner: compare
    the spare strips right of and below the board with themselves one texture further on."""
    cx, cy, cw, ch = board["client"]
    w, h = cw // 5 - (cw // 5) // 10, ch // 5 - (ch // 5) // 10
    right = w // 4 + 5 * w  # the board's right edge; all beyond it is texture
    bottom = h // 4 + 5 * h
    differing = samples = 0
    grey = True
    levels = set()
    for y in range(0, ch - 70, 3):
        for x in range(right, cw, 3):
            a, b = d.shot_pixel(shot, cx + x, cy + y), d.shot_pixel(shot, cx + x, cy + y + 70)
            samples += 1
            differing += d.distance(a, b) > 8
            grey = grey and max(a) - min(a) <= 6
            levels.add(a[0] // 16)
    for y in range(bottom, ch, 3):
        for x in range(0, cw - 140, 3):
            a, b = d.shot_pixel(shot, cx + x, cy + y), d.shot_pixel(shot, cx + x + 140, cy + y)
            samples += 1
            differing += d.distance(a, b) > 8
            levels.add(a[0] // 16)
    if samples == 0:
        return True
    if differing * 50 > samples or not grey or len(levels) < 3:
        return d.fail("the grey texture repeated every 140 x 70 pixels beside and below the board at %dx%d; %d of %d "
                      "pixels differ from theirs one texture on, %s, %d grey levels" % (
                          cw, ch, differing, samples, "grey" if grey else "not grey", len(levels)))
    return True


def run_layout(args):
    screen = d.start_game_over()
    if screen is None:
        return False
    good = True
    for width, height in SIZES:
        set_board_size(width, height)
        held, board = d.wait_for_board(lambda b: b["client"] is not None and b["client"][2:] == (width, height)
                                       and d.board_consistent(b), 5)
        if not held:
            good = d.fail("with a board area of %d x %d every tile fills one slot of that size; seen %s" % (
                width, height, d.describe_board(board)))
            continue
        d.ok("board area %d x %d: the 24 shown tiles fill slots of %d x %d" % (
            width, height, d.slot_rect(width, height, 1)[2], d.slot_rect(width, height, 1)[3]))
        good = d.tiles_show(screen, 8, "the first picture at %d x %d" % (width, height)) and good
        good = check_texture(board, d.grab()) and good
        if not d.playing(board):
            good = d.fail("resizing leaves the game in play; seen %s" % d.describe_board(board))
    held, board = d.wait_for_board(d.board_consistent, d.ANSWER_S)
    cx, cy = board["client"][:2]
    places = {(r[0] - cx, r[1] - cy, r[2], r[3]): t for t, r in board["rect"].items()
              if r and board["showing"].get(t)}
    gap = d.gap_slot(board)
    for slot, rect in WORKED_EXAMPLE:
        if slot != gap and rect not in places:
            good = d.fail("at 501 x 330 a tile at %d,%d sized %d x %d (slot %d); none there: %s" % (
                rect + (slot, d.describe_board(board))))
    if good:
        d.ok("at 501 x 330 the tiles stand where the worked example puts slots 1, 5, 6, 7, 13, 21 and 25")
    return good


# The pictures opened, their references and what to say of them.
PIXEL_CASES = (
    ("plain.bmp", "ref-plain.png", "the numbered 160 x 120 picture"),
    ("odd.bmp", "ref-odd.png", "the 163 x 122 picture (3 columns and 2 rows spare)"),
)


def spare_pixels(shot, board):
    """How many pixels of the shown tiles have the colour of a picture's spare columns and rows."""
    count = 0
    for tile in d.shown_tiles(board):
        x0, y0, w, h = board["rect"][tile]
        for y in range(1, h - 1, 2):
            for x in range(1, w - 1, 2):
                count += d.distance(d.shot_pixel(shot, x0 + x, y0 + y), d.MARGIN_COLOUR) <= 24
    return count


def run_pixels(args):
    if not d.start_game():
        return False
    good = True
    for name, reference, what in PIXEL_CASES:
        picture = d.load_picture(d.fixture(reference))
        watch = d.watch_for_new_game(d.fixture(reference))
        if not d.open_image(d.fixture(name), d.BY_MOUSE):
            return False
        if not d.expect_new_game(watch, "Open Image with %s" % name):
            return False
        good = d.tiles_show(picture, 8, what) and good
        good = d.tiles_have_frames(what) and good
        held, board = d.wait_for_board(d.board_consistent, d.ANSWER_S)
        spare = spare_pixels(d.grab(), board)
        if spare:
            good = d.fail("the tiles show none of the spare columns and rows of %s (#E0E0E0); %d such pixels" % (
                what, spare))
        if not d.wait_for_play(20):
            return False
        good = d.tiles_show(picture, 8, what + " in play, tile 25 hidden") and good
    return good


def steady_screen():
    """The screen once two grabs 150 ms apart agree."""
    last = {"shot": d.grab()}

    def agree():
        time.sleep(0.15)
        shot = d.grab()
        same = shot["pixels"] == last["shot"]["pixels"]
        last["shot"] = shot
        return same

    return last["shot"] if d.wait_for(agree, d.ANSWER_S) else None


def run_capture_screen(args):
    """Capture Screen takes the screen as it is: the picture another X client shows over the
    root window's, and the game's own window."""
    if d.start_game_over() is None:
        return False
    if not d.open_image(d.fixture("plain.bmp"), d.BY_MOUSE) or not d.wait_for_play(20):
        return False
    # Beside the game's window, clear of it.
    if not d.show_in_window(d.fixture("window-reversed.png"), 560, 300):
        return False
    screen = steady_screen()
    if screen is None:
        return d.fail("the screen steady before the capture; it kept changing")
    watch = d.watch_for_new_game(d.save_shot(screen, "capture-expected.png"))
    # Through the item's action, so that no open menu is on the screen when it is read.
    if not d.choose_menu_item("Game", "Capture Screen", d.BY_ACTION):
        return False
    if not d.expect_new_game(watch, "Capture Screen"):
        return False
    good = d.tiles_show(screen, 8, "the screen at the capture: the root picture, the other program's window "
                        "and the game's own window")
    return d.wait_for_play(20) and good
