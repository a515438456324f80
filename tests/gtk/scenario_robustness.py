# Robustness: damaged, enormous and wrong files opened through the real file chooser, and a soak
# of random clicks and commands. After every file the game still runs and plays: a file that
# loads starts a new game with its picture, one that fails says so and brings the picture from
# before back.
import os
import random
import struct
import subprocess
import time
import zlib

import gtkdriver as d

LOADS, FAILS, EITHER, FOLDER = "loads", "failure message", "loads or failure message", "dialog opens the folder"


def read_bytes(name):
    with open(d.fixture(name), "rb") as f:
        return f.read()


def patched(data, patches):
    """The bytes with fields replaced: (offset, struct format, value) each."""
    out = bytearray(data)
    for offset, fmt, value in patches:
        struct.pack_into(fmt, out, offset, value)
    return bytes(out)


def png_with_size(data, width, height):
    """A PNG whose header chunk claims another size, its checksum made right again."""
    out = bytearray(data)
    struct.pack_into(">II", out, 16, width, height)
    struct.pack_into(">I", out, 29, zlib.crc32(bytes(out[12:29])) & 0xFFFFFFFF)
    return bytes(out)


def flipped(data, start, end, count, seed):
    """count bytes between start and end replaced by others, at places drawn from the seed."""
    out = bytearray(data)
    draw = random.Random(seed)
    for _ in range(count):
        at = draw.randrange(start, min(end, len(out)))
        out[at] ^= 1 + draw.randrange(255)
    return bytes(out)


def jpeg_frame(data):
    """Where a JPEG's start-of-frame segment begins."""
    at = 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        if data[at + 1] in (0xC0, 0xC2):
            return at
        at += 2 + struct.unpack_from(">H", data, at + 2)[0]
    return 0


def gif_image(data):
    """Where a GIF's first image descriptor begins."""
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while at < len(data) and data[at] == 0x21:
        at += 2
        while at < len(data) and data[at]:
            at += 1 + data[at]
        at += 1
    return at if at < len(data) and data[at] == 0x2C else 0


def make_corpus(work, sample):
    """The cases: (what, path, expectation, reference picture when it must load)."""
    os.makedirs(work, exist_ok=True)
    cases = []

    def add(what, name, data, expect, reference=None):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        cases.append((what, path, expect, reference))

    bmp, gif, jpeg, png = (read_bytes(n) for n in ("plain.bmp", "plain.gif", "reversed.jpg", "reversed.png"))
    for label, ext, data in (("BMP", "bmp", bmp), ("GIF", "gif", gif), ("JPEG", "jpg", jpeg), ("PNG", "png", png)):
        add("a %s of one byte" % label, "cut-1.%s" % ext, data[:1], FAILS)
        add("a %s cut after 14 bytes" % label, "cut-14.%s" % ext, data[:14], FAILS)
        if not sample or label in ("BMP", "PNG"):
            add("a %s cut in half" % label, "cut-half.%s" % ext, data[:len(data) // 2], EITHER)
            add("a %s without its last byte" % label, "cut-last.%s" % ext, data[:-1], EITHER)
            add("a %s with 8 header bytes changed" % label, "flip-head.%s" % ext, flipped(data, 2, 60, 8, 14), EITHER)
            add("a %s with 512 data bytes changed" % label, "flip-data.%s" % ext,
                flipped(data, len(data) // 3, len(data), 512, 23), EITHER)
    frame, image = jpeg_frame(jpeg), gif_image(gif)
    add("a BMP claiming 100,000 x 100,000 pixels", "huge.bmp", patched(bmp, [(18, "<i", 100000), (22, "<i", 100000)]),
        FAILS)
    add("a BMP claiming 65,536 x 65,536 pixels (its byte count wraps at 32 bits)", "wrap.bmp",
        patched(bmp, [(18, "<i", 65536), (22, "<i", 65536)]), FAILS)
    add("a BMP claiming 2,147,483,647 x 2,147,483,647 pixels", "largest.bmp",
        patched(bmp, [(18, "<i", 0x7FFFFFFF), (22, "<i", 0x7FFFFFFF)]), FAILS)
    add("a BMP whose pixels are said to start at 4 GB", "far.bmp", patched(bmp, [(10, "<I", 0xFFFFFFF0)]), FAILS)
    add("a BMP stored top-down (negative height)", "top-down.bmp", patched(bmp, [(22, "<i", -120)]), LOADS,
        "ref-plain-flipped")
    add("a GIF whose screen and image claim 65,535 x 65,535 pixels", "huge.gif",
        patched(gif, [(6, "<H", 65535), (8, "<H", 65535), (image + 5, "<H", 65535), (image + 7, "<H", 65535)]),
        FAILS)
    add("a JPEG claiming 65,500 x 65,500 pixels", "huge.jpg",
        patched(jpeg, [(frame + 5, ">H", 65500), (frame + 7, ">H", 65500)]), FAILS)
    add("a PNG claiming 100,000 x 100,000 pixels (checksum right)", "huge.png", png_with_size(png, 100000, 100000),
        FAILS)
    add("a BMP followed by 32 MB of zeros", "trailing.bmp", bmp + bytes(32 << 20), LOADS, "ref-plain.png")
    add("an empty file", "empty.bmp", b"", FAILS)
    add("a text file named .jpg", "notes.jpg", b"Not a picture.\n", FAILS)
    add("8 bytes that begin like a bitmap", "short.bmp", b"BM\x36\x10\x00\x00\x00\x00", FAILS)
    # Real pictures of Debian packages, where they are installed: a 4096 x 4096 WebP of
    # gnome-backgrounds, a PNG of debconf.
    for what, path in (("a real 4096 x 4096 WebP (gnome-backgrounds)", "/usr/share/backgrounds/gnome/grid-l.webp"),
                       ("a real JPEG (desktop-base)", "/usr/share/images/desktop-base/desktop-background.jpg")):
        if os.path.exists(path):
            cases.append((what, path, LOADS, path))
    missing = os.path.join(work, "missing.bmp")
    if os.path.exists(missing):
        os.remove(missing)
    cases.append(("a name that does not exist", missing, FAILS, None))
    folder = os.path.join(work, "a-folder")
    os.makedirs(folder, exist_ok=True)
    cases.append(("a folder's name", folder, FOLDER, None))
    return cases


def reference_picture(reference):
    """The picture a loading case has to show; "ref-plain-flipped" is the plain picture with its
    rows the other way up, as a bitmap whose rows are stored top-down but whose data was not
    turned shows."""
    if reference == "ref-plain-flipped":
        pixbuf = d.load_picture(d.fixture("ref-plain.png"))["pixbuf"].flip(False)
        return {"x": 0, "y": 0, "width": pixbuf.get_width(), "height": pixbuf.get_height(),
                "rowstride": pixbuf.get_rowstride(), "channels": pixbuf.get_n_channels(),
                "pixels": pixbuf.get_pixels(), "pixbuf": pixbuf}
    return d.load_picture(d.fixture(reference))


def run_file_case(case, before):
    """Opens one file; gives (kept going, the picture the tiles show now)."""
    what, path, expect, reference = case
    was = d.read_board()
    chooser = d.open_file_chooser(d.BY_MOUSE)
    if chooser is None or not d.enter_file_name(chooser, path):
        return False, before
    if expect == FOLDER:
        # The dialog opens the folder and stays; nothing reaches the game.
        opened = d.wait_for(lambda: d.file_chooser() is not None and d.text_of(d.location_entry(chooser)) != path,
                            d.ANSWER_S)
        good = bool(opened) or d.fail("%s: the dialog stays open on the folder" % what)
        return d.cancel_file_chooser(chooser, "Cancel") and good, before
    # Either the failure message comes, or a new game, which ends in play on a new arrangement.
    def outcome_seen():
        if d.message_box() is not None:
            return "box"
        board = d.read_board()
        if d.chooser_closed() and d.playing(board) and \
                any(board["slot"].get(t) != was["slot"].get(t) for t in range(1, 26)):
            return "game"
        return None

    outcome = d.wait_for(outcome_seen, 20)
    box = d.message_box()
    if box is not None:
        if expect == LOADS:
            d.fail("%s loads; the game said \"%s\"" % (what, d.message_text(box)))
            d.close_message_box(box)
            return False, before
        good = d.expect_message_box(d.FAILURE_TEXT, d.ANSWER_S)
        now = d.read_board()
        if d.playing(was) and (any(now["slot"].get(t) != was["slot"].get(t) for t in range(1, 26)) or
                               not d.playing(now)):
            good = d.fail("after %s the board stays as it was, in play; %s before, %s after" % (
                what, d.describe_board(was), d.describe_board(now)))
        return d.tiles_show(before, 8, "the picture from before %s" % what) and good, before
    if not d.game_running():
        return d.fail("the game still runs after %s; it ended with code %s" % (what, d.wait_for_exit(1))), before
    if outcome is None:
        return d.fail("%s: a failure message or a new game within 20 s; neither came (%s)" % (
            what, d.describe_board(d.read_board()))), before
    if expect == FAILS:
        d.fail("%s gives the failure message; it loaded" % what)
    if reference is not None:
        picture = reference_picture(reference)
        return d.tiles_show(picture, 8, "the picture of %s" % what), picture
    # A damaged file that loads shows what the decoder made of it: take it from the screen.
    return True, None


def load_known_picture(what):
    """Opens reversed.bmp, whose picture the driver knows, and waits for play; gives it, or None."""
    watch = d.watch_for_new_game(d.fixture("ref-reversed.png"))
    if not d.open_image(d.fixture("reversed.bmp")) or not d.expect_new_game(watch, what) or \
            not d.wait_for_play(20):
        return None
    return d.load_picture(d.fixture("ref-reversed.png"))


def run_corpus(args):
    sample = "sample" in args
    work = os.path.join(d.artifacts, "corpus")
    cases = make_corpus(work, sample)
    d.log("%d corpus cases%s" % (len(cases), " (a sample)" if sample else ""))
    if not d.start_game():
        return False
    before = load_known_picture("Open Image with reversed.bmp")
    if before is None:
        return False
    counts = {}
    for case in cases:
        d.log("case: %s (%s)" % (case[0], case[2]))
        kept_going, shown = run_file_case(case, before)
        if not d.game_running():
            return d.fail("the game runs on after %s" % case[0])
        if not kept_going:
            for window in d.dialogs():
                d.log("closing \"%s\" left open" % d.name_of(window))
                d.press_keys("Escape")
            d.wait_for(lambda: not d.dialogs(), d.ANSWER_S)
        else:
            counts[case[2]] = counts.get(case[2], 0) + 1
        if shown is None or not kept_going:
            # The tiles show a picture the driver cannot know (a damaged file's, or what a failed
            # step left): the known one is loaded again, the next case's reference.
            shown = load_known_picture("reversed.bmp again")
            if shown is None:
                return False
        before = shown
    d.log("cases kept going: %s" % counts)
    return True


# ---- The soak ---------------------------------------------------------------------------------


def process_figures(pid):
    """Resident memory in kB and open file descriptors of a process."""
    rss = 0
    try:
        for line in open("/proc/%d/status" % pid):
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
        fds = len(os.listdir("/proc/%d/fd" % pid))
    except OSError:
        return 0, 0
    return rss, fds


def soak_command(draw, good_files, bad_files):
    """One random command, carried through; gives its name, or "" after a failure."""
    roll = draw.randrange(100)
    if roll < 30:
        way = draw.choice([d.BY_MOUSE, d.BY_KEYBOARD, d.BY_ACTION])
        if not d.choose_menu_item("Game", "Shuffle Pieces", way):
            return ""
        return "shuffle"
    if roll < 50:
        path = draw.choice(good_files)
        if not d.open_image(path):
            return ""
        return "open good"
    if roll < 70:
        path = draw.choice(bad_files)
        if not d.open_image(path) or not d.expect_message_box(d.FAILURE_TEXT, d.ANSWER_S):
            return ""
        return "open bad"
    if roll < 85:
        if not d.choose_menu_item("Help", "About Tarvel Shuffle", draw.choice([d.BY_MOUSE, d.BY_KEYBOARD])):
            return ""
        about = d.wait_for_dialog("dialog", "About Tarvel Shuffle", d.ANSWER_S)
        if about is None or not d.click_centre(d.button_named(about, "OK")) or \
                not d.wait_for(lambda: not d.dialogs(), d.ANSWER_S):
            d.fail("the About box opens and closes with OK")
            return ""
        return "about"
    if not d.choose_menu_item("Game", "Capture Screen", d.BY_ACTION):
        return ""
    return "capture"


def click_burst(draw, count):
    held, board = d.wait_for_board(lambda b: d.playing(b) or d.message_box() is not None, 20)
    if d.message_box() is not None:
        return d.close_message_box(d.message_box())
    if not held:
        return d.fail("a board in play for the clicks; seen %s" % d.describe_board(board))
    for _ in range(count):
        d.click_tile(board, draw.choice(d.shown_tiles(board)))
    # The clicks are handled in turn and the tiles move at the draw that follows.
    held, board = d.wait_for_board(lambda b: d.board_consistent(b) or d.message_box() is not None, d.ANSWER_S)
    if d.message_box() is not None:
        return d.close_message_box(d.message_box())
    return held or d.fail("%d clicks on tiles in play leave a board with every tile in a slot; seen %s" % (
        count, d.describe_board(board)))


def run_soak(args):
    seconds = int(args[0]) if args else 60
    draw = random.Random(20261219)
    work = os.path.join(d.artifacts, "soak")
    cases = make_corpus(work, True)
    bad_files = [c[1] for c in cases if c[2] == FAILS]
    good_files = [d.fixture(n) for n in ("plain.bmp", "reversed.jpg", "plain.gif", "reversed.png")]
    if not d.start_game() or not d.wait_for_play(20):
        return False
    # The figures are taken once the dialogs have each been shown once.
    if not d.open_image(good_files[0]) or not d.wait_for_play(20):
        return False
    if not d.open_image(bad_files[0]) or not d.expect_message_box(d.FAILURE_TEXT, d.ANSWER_S):
        return False
    start_rss, start_fds = process_figures(d.game_process.pid)
    deadline = d.now() + seconds
    done = {}
    clicks = 0
    while d.now() < deadline:
        if not d.game_running():
            return d.fail("the game runs through the soak; it ended with code %s" % d.wait_for_exit(1))
        burst = draw.randrange(20, 80)
        if not click_burst(draw, burst):
            break
        clicks += burst
        name = soak_command(draw, good_files, bad_files)
        if not name:
            break
        done[name] = done.get(name, 0) + 1
    if not d.game_running():
        return d.fail("the game runs through the soak; it ended with code %s" % d.wait_for_exit(1))
    # It still plays: a last shuffle gets to play.
    d.wait_for(lambda: not d.dialogs() or (d.close_message_box(d.message_box()) if d.message_box() else False),
               d.ANSWER_S)
    if not d.choose_menu_item("Game", "Shuffle Pieces", d.BY_MOUSE) or not d.wait_for_play(20):
        return False
    end_rss, end_fds = process_figures(d.game_process.pid)
    d.log("soak: %d clicks and %s in %d s; resident %d -> %d kB, open files %d -> %d" % (
        clicks, done, seconds, start_rss, end_rss, start_fds, end_fds))
    good = True
    # Generous bounds: a leak per file or per game shows far beyond them within a minute.
    if end_fds > start_fds + 16:
        good = d.fail("open files stay about where they began; %d -> %d" % (start_fds, end_fds))
    if end_rss > start_rss + 200 * 1024:
        good = d.fail("resident memory grows less than 200 MB; %d -> %d kB" % (start_rss, end_rss))
    return good
