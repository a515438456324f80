# Hostile picture files through the real game: one file for each kind of attack on a picture
# decoder (a decoder that panics, balloons, spins or nests, a file that blocks or never ends, a
# picture too large hidden where the header check cannot see it, a loader that writes temporary
# files). Each gives "File did not load properly." within 15 s of the dialog's closing, with the
# picture from before back on the tiles; the window answers the accessibility bus within 1 s all
# through the load, and the game's temporary folder is empty afterwards. An icon whose largest
# image is a PNG loads that image. While a slow load runs the tiles ignore clicks, and a newer
# command drops the load.
import base64
import os
import select
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

import gtkdriver as d

MESSAGE_WITHIN_S = 15
ANSWER_WITHIN_S = 1.0


def png_bytes(width, height, row):
    """A grey PNG of one bit a pixel, every row the given bytes (filter byte included)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    pixels = zlib.compress(row * height, 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)) +
            chunk(b"IDAT", pixels) + chunk(b"IEND", b""))


def huge_png():
    """A real PNG of 20,000 x 20,000 pixels, all black: 50 kB."""
    return png_bytes(20000, 20000, b"\0" + bytes((20000 + 7) // 8))


def icns(elements):
    """An Apple icon file of (type, data) elements."""
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in elements)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def nested_icns(depth, inner):
    """An icon file whose one element holds another icon file, depth times over."""
    parts = []
    for level in range(depth):
        size = 16 * (depth - level) + len(inner)
        parts.append(b"icns" + struct.pack(">I", size) + b"ic10" + struct.pack(">I", size - 8))
    return b"".join(parts) + inner


def convert(work, name, *args):
    path = os.path.join(work, name)
    subprocess.run(["convert"] + list(args) + [path], check=True, capture_output=True)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def patched_webp_canvas(data, width, height):
    """An extended WebP whose canvas claims another size (24-bit fields of the size less one)."""
    out = bytearray(data)
    at = out.find(b"VP8X")
    out[at + 12:at + 15] = (width - 1).to_bytes(3, "little")
    out[at + 15:at + 18] = (height - 1).to_bytes(3, "little")
    return bytes(out)


def patched_lossless_webp(data, width, height):
    """A lossless WebP of one colour whose header claims another size: a single colour costs no
    bits a pixel, so the pixels that the size asks for are all there."""
    out = bytearray(data)
    at = out.find(b"VP8L") + 8
    bits = struct.unpack_from("<I", out, at + 1)[0]
    bits = (bits & ~((1 << 28) - 1)) | (width - 1) | ((height - 1) << 14)
    struct.pack_into("<I", out, at + 1, bits)
    return bytes(out)


def patched_spatial_extent(data, width, height):
    """An AVIF or HEIF file whose image's spatial extent (the ispe property) claims another size."""
    out = bytearray(data)
    at = out.find(b"ispe")
    while at >= 0:
        struct.pack_into(">II", out, at + 8, width, height)
        at = out.find(b"ispe", at + 4)
    return bytes(out)


def many_scans_jpeg(work):
    """A progressive JPEG of 4000 x 4000 pixels whose last scan comes 20,000 times: every scan
    is a pass over the whole picture, minutes of a decoder's time from 700 kB."""
    data = convert(work, "progressive.jpg", "-size", "4000x4000", "xc:gray50", "-interlace", "Plane")
    at, scans = 2, []
    while at + 4 <= len(data) and data[at + 1] != 0xD9:
        length = struct.unpack_from(">H", data, at + 2)[0]
        if data[at + 1] != 0xDA:
            at += 2 + length
            continue
        end = at + 2 + length
        while not (data[end] == 0xFF and data[end + 1] != 0 and not 0xD0 <= data[end + 1] <= 0xD7):
            end += 1
        scans.append((at, end))
        at = end
    last = data[scans[-1][0]:scans[-1][1]]
    return data[:scans[-1][1]] + last * 20000 + b"\xff\xd9"


def icon_with_png(reference):
    """An icon file of two images: an 8 x 6 bitmap and, the largest, the reference PNG itself
    (its directory entry says 0, that is 256, as current tools write it)."""
    with open(reference, "rb") as f:
        png = f.read()
    width, height = 8, 6
    bitmap = (struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0) +
              b"\x40\x80\xc0\xff" * width * height + bytes(4 * height))
    entries = [(width, height, bitmap), (0, 0, png)]
    offset = 6 + 16 * len(entries)
    out = struct.pack("<HHH", 0, 1, len(entries))
    for w, h, data in entries:
        out += struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in entries)


def make_cases(work):
    """(what, path, the picture it must load or None for the failure message)."""
    cases = []

    def add(what, name, data, loads=None):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        cases.append((what, path, loads))

    add("an SVG whose text has a font size of 1e9", "font.svg",
        b'<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><text y="32" font-size="1e9">A</text></svg>')
    frame = convert(work, "frame.png", "-size", "16x16", "xc:red")
    animated = convert(work, "animated.webp", "-delay", "10", "-size", "16x16", "xc:red", "xc:blue", "-loop", "0")
    add("an animated WebP whose canvas is 16,777,216 x 48", "canvas.webp",
        patched_webp_canvas(animated, 16777216, 48))
    add("an Apple icon nested 30,000 deep", "nested.icns", nested_icns(30000, frame))
    add("an SVG feTurbulence of 2,147,483,647 octaves", "turbulence.svg",
        b'<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><filter id="t"><feTurbulence '
        b'baseFrequency="0.05" numOctaves="2147483647"/></filter><rect width="64" height="64" filter="url(#t)"/></svg>')
    fifo = os.path.join(work, "x.bmp")
    os.mkfifo(fifo)
    cases.append(("a FIFO named x.bmp", fifo, None))
    zero = os.path.join(work, "zero.bmp")
    os.symlink("/dev/zero", zero)
    cases.append(("/dev/zero through a symbolic link named zero.bmp", zero, None))
    sparse = os.path.join(work, "sparse.bmp")
    with open(sparse, "wb") as f:
        f.write(b"BM")
        f.truncate(2 << 30)
    cases.append(("a 2 GB sparse file", sparse, None))
    png = huge_png()
    add("a 20,000 x 20,000 PNG inside an Apple icon", "inner.icns", icns([(b"ic10", png)]))
    add("a 20,000 x 20,000 PNG in an SVG data: address", "inner.svg",
        b'<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><image width="64" height="64" '
        b'href="data:image/png;base64,' + base64.b64encode(png) + b'"/></svg>')
    lossless = convert(work, "one.webp", "-size", "1x1", "xc:red", "-define", "webp:lossless=true")
    add("a lossless WebP of 16,383 x 16,383", "tiny.webp", patched_lossless_webp(lossless, 16383, 16383))
    add("an AVIF of 16,384 x 16,384", "huge.avif",
        patched_spatial_extent(convert(work, "small.avif", "-size", "64x64", "xc:gray50"), 16384, 16384))
    add("a HEIC of 12,000 x 12,000", "huge.heic",
        patched_spatial_extent(convert(work, "small.heic", "-size", "64x64", "xc:gray50"), 12000, 12000))
    add("an XPM, whose loader copies it to the temporary folder", "picture.xpm",
        convert(work, "picture.xpm", "-size", "400x300", "plasma:", "-colors", "64"))
    add("a progressive JPEG of 20,000 scans, which keeps a decoder busy for minutes", "scans.jpg",
        many_scans_jpeg(work))
    add("an icon whose largest image is a PNG", "png-image.ico", icon_with_png(d.fixture("ref-reversed.png")),
        "ref-reversed.png")
    return cases


def answer_time():
    """How long the game takes to answer the accessibility bus: its frame's name, asked afresh."""
    started = time.monotonic()
    d.safe(lambda: d.game_frame.queryComponent().getExtents(0))
    d.safe(lambda: d.game_frame.name)
    return time.monotonic() - started


def watch_load(loads, closed_at, watch):
    """Samples the window's answers until the outcome: ("message" or "game" or None, seconds,
    the slowest answer). A new game's first exchange pauses the game for 1.5 s by design, so an
    answer still running when the new game was shown is the game's, not the load's."""
    samples = []
    outcome = None
    while time.monotonic() - closed_at < MESSAGE_WITHIN_S + 5:
        started = time.monotonic()
        samples.append((started, answer_time()))
        if d.message_box() is not None:
            outcome = "message"
            break
        if watch is not None and select.select([watch.stdout], [], [], 0)[0]:
            line = watch.stdout.readline().strip()
            watch.wait()
            if line.startswith("shown "):
                shown_at = float(line.split()[1])
                samples = [(at, took) for at, took in samples if at + took <= shown_at]
                outcome = "game"
            break
        time.sleep(0.1)
    seconds = time.monotonic() - closed_at
    return outcome, seconds, max([took for _, took in samples] or [0.0])


def run_case(case, before, game_temporary):
    what, path, loads = case
    was = d.read_board()
    watch = d.watch_for_new_game(d.fixture(loads), 8, MESSAGE_WITHIN_S + 10) if loads is not None else None
    if not d.open_image(path):
        return False
    outcome, seconds, slowest = watch_load(loads, time.monotonic(), watch)
    if watch is not None and watch.poll() is None:
        d.end_process(watch)
    good = True
    if slowest > ANSWER_WITHIN_S:
        good = d.fail("the window answers the accessibility bus within %g s all through %s; once it took %.2f s" % (
            ANSWER_WITHIN_S, what, slowest))
    if loads is not None:
        if outcome != "game":
            box = d.message_box()
            d.fail("%s loads; %s" % (what, "the game said \"%s\"" % d.message_text(box) if box else "nothing came"))
            if box:
                d.close_message_box(box)
            return False
        good = d.tiles_show(d.load_picture(d.fixture(loads)), 8, "the largest image of %s" % what) and good
        good = d.wait_for_play(20) and good
    else:
        if outcome != "message" or seconds > MESSAGE_WITHIN_S:
            return d.fail("%s gives the failure message within %d s; %s after %.1f s" % (
                what, MESSAGE_WITHIN_S, "it came" if outcome else "none came", seconds))
        good = d.expect_message_box(d.FAILURE_TEXT, 2) and good
        now = d.read_board()
        if d.playing(was) and any(now["slot"].get(t) != was["slot"].get(t) for t in range(1, 26)):
            good = d.fail("after %s the board stays as it was" % what)
        good = d.tiles_show(before, 8, "the picture from before %s" % what) and good
    left = os.listdir(game_temporary)
    if left:
        good = d.fail("nothing is left in the game's temporary folder after %s; %s are" % (what, left))
    d.log("%s: %s after %.1f s, the window answering within %.2f s" % (what, outcome, seconds, slowest))
    return good


def run_newer_command(slow_path, game_temporary, before):
    """While a slow load runs, the board goes on showing the picture from before, the tiles ignore
    clicks, and Capture Screen drops the load: a new game on the capture, and no message when the
    decoder would have been stopped."""
    if not d.wait_for_play(20):
        return False
    was = d.read_board()
    if not d.open_image(slow_path):
        return False
    good = True
    # The dialog's place on the board is drawn again while the decoder works.
    if not d.tiles_show(before, 8, "the picture from before while a slow picture loads"):
        good = False
    elif d.message_box() is not None:
        good = d.fail("the picture from before is seen while the slow picture loads; the load had already ended")
    tile = d.next_solving_move(was)
    if tile and d.click_tile(was, tile):
        time.sleep(0.5)
        now = d.read_board()
        if any(now["slot"].get(t) != was["slot"].get(t) for t in range(1, 26)):
            good = d.fail("a click on tile %d while a picture loads changes nothing; the board moved" % tile)
        else:
            d.ok("a click on a tile while a picture loads changes nothing")
    if not d.choose_menu_item("Game", "Capture Screen", d.BY_MOUSE):
        return False
    if not d.wait_for_play(20):
        return d.fail("Capture Screen during a load starts a new game that gets to play")
    now = d.read_board()
    if all(now["slot"].get(t) == was["slot"].get(t) for t in range(1, 26)):
        good = d.fail("Capture Screen during a load starts a new game; the board is as before")
    # The decoder would have been stopped 10 s after the load began; its end must never show.
    if d.wait_for(d.message_box, MESSAGE_WITHIN_S):
        good = d.fail("a load that a newer command dropped gives no message; \"%s\" came" % d.message_text(
            d.message_box()))
        d.close_message_box(d.message_box())
    left = os.listdir(game_temporary)
    if left:
        good = d.fail("nothing is left in the game's temporary folder after a dropped load; %s are" % left)
    return d.ok("Capture Screen during a load: a new game, and the load dropped") if good else False


def run_hostile(args):
    work = tempfile.mkdtemp(prefix="tv.", dir="/tmp")
    game_temporary = tempfile.mkdtemp(prefix="tv.", dir="/tmp")
    try:
        cases = make_cases(work)
        os.environ["TMPDIR"] = game_temporary
        if not d.start_game():
            return False
        before = d.load_picture(d.fixture("ref-reversed.png"))
        if not d.open_image(d.fixture("reversed.bmp")) or not d.wait_for_play(20):
            return False
        good = True
        for case in cases:
            d.log("case: %s" % case[0])
            if not run_case(case, before, game_temporary):
                good = False
                for window in d.dialogs():
                    d.log("closing \"%s\" left open" % d.name_of(window))
                    d.press_keys("Escape")
                d.wait_for(lambda: not d.dialogs(), 3)
            if not d.game_running():
                return d.fail("the game runs on after %s" % case[0])
            if case[2] is not None:
                # Back to the known picture for the cases that follow.
                if not d.open_image(d.fixture("reversed.bmp")) or not d.wait_for_play(20):
                    return False
        slow = next(path for _, path, _ in cases if path.endswith("scans.jpg"))
        d.log("case: Capture Screen while a slow picture loads")
        return run_newer_command(slow, game_temporary, before) and good
    finally:
        d.stop_game()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(game_temporary, ignore_errors=True)
