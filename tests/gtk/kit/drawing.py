# What the board area draws on the screen: every tile its own piece of the picture and its frame,
# a new game's whole picture (watched from a process of its own), the first draw and exchange.
import select
import subprocess
import time

from . import report
from .waits import ANSWER_S, now, wait_for
from .report import fail, log, ok
from . import process
from .process import end_process, main_x_window, start_helper, x_geometry
from .screen import distance, grab, save_screen, save_shot, shot_pixel
from .pictures import piece_colour, tile_has_frame, tile_shows_piece
from .board import board_client, board_consistent, describe_board, shown_tiles, slot_rect, wait_for_board


def whole_picture_shown(shot, client, picture, tolerance):
    """Whether every slot of the board area shows its own piece of the picture, tile 25 too:
    the board of a new game, or of a solved one. Gives (True, "") or (False, why)."""
    for slot in range(1, 26):
        x, y, w, h = slot_rect(client[2], client[3], slot)
        shown, why = tile_shows_piece(shot, (client[0] + x, client[1] + y, w, h), slot, picture, tolerance)
        if not shown:
            return False, "slot %d: %s" % (slot, why)
    return True, ""


def watch_for_new_game(picture_path, tolerance=8, timeout_s=180):
    """Starts watching the board area for a new game's whole picture, from another process
    (watch-board.py); start it before the command, then ask expect_new_game once the command has
    been given. The watch goes on until then, however long giving the command takes (timeout_s
    only bounds a watch that nobody asks)."""
    client = board_client()
    if client is None:
        return None
    watcher = start_helper("watch-board.py", [picture_path, tolerance] + list(client) + [timeout_s],
                           stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        end_process(watcher)
        return None
    watchers.append(watcher)
    return watcher


watchers = []  # watches started and not yet asked: a step that failed before asking leaves one


def end_watchers():
    while watchers:
        end_process(watchers.pop())


def expect_new_game(watcher, what, timeout_s=20):
    """A new game shows the whole picture, every piece in its own slot, for the pause before the
    first exchange: seen at any time since the watch began, or within timeout_s from now (the
    command given). Gives the time it was seen, or 0."""
    if watcher is None:
        fail("a watch of the board area for %s" % what)
        return 0
    if not select.select([watcher.stdout], [], [], timeout_s)[0]:
        watcher.terminate()
    line = watcher.stdout.readline().strip()
    end_process(watcher)
    if watcher in watchers:
        watchers.remove(watcher)
    if not line.startswith("shown "):
        fail("%s starts a new game: the whole picture, every piece in its own slot; %s (screen now: %s)" % (
            what, line[7:] or line or "the watch ended", save_screen("new-game-%d.png" % report.failures)))
        return 0
    return float(line.split()[1])


def pieces_on_screen(shot, origin, width, height):
    """Which piece of a numbered picture each slot of a board area shows, judged by the colour
    near the top-left corner of the slot (clear of the frame and of the number): a list indexed
    by slot, 0 where no piece's colour is seen."""
    seen = [0] * 26
    for slot in range(1, 26):
        x, y, w, h = slot_rect(width, height, slot)
        colour = shot_pixel(shot, origin[0] + x + max(3, w // 9), origin[1] + y + max(3, h // 7))
        for k in range(1, 26):
            if distance(colour, piece_colour(k)) <= 24:
                seen[slot] = k
    return seen


def watch_first_draw(width=501, height=330, timeout_s=30, on_drawn=None):
    """Watches the screen from the start: when every slot first shows its own piece of the
    numbered picture under the game (the first draw), and when a slot first shows another piece
    after that (the first exchange). The board area is taken to be the bottom width x height of
    the game's X window. on_drawn(origin) is called once the first draw is seen. Gives a dict:
    drawn_at, changed_at (0 when not seen), not_drawn_at (the start of the last look that did
    not see the first draw, or the game's start: a moment known to come before it), the shot of
    the first draw and the board area's origin."""
    seen = {"drawn_at": 0.0, "changed_at": 0.0, "not_drawn_at": process.game_started_at, "shot": None,
            "origin": None}
    deadline = now() + timeout_s
    while now() < deadline:
        look_at = now()
        window = main_x_window()
        geometry = x_geometry(window) if window else None
        if geometry is None:
            time.sleep(0.02)
            continue
        origin = (geometry[0], geometry[1] + geometry[3] - height)
        shot = grab(origin[0], origin[1], width, height)
        at = now()
        pieces = pieces_on_screen(shot, origin, width, height) if shot else [0] * 26
        if not seen["drawn_at"]:
            if pieces[1:] == list(range(1, 26)):
                seen.update(drawn_at=at, shot=shot, origin=origin)
                if on_drawn is not None:
                    on_drawn(origin)
            else:
                seen["not_drawn_at"] = look_at
        elif pieces[1:] != list(range(1, 26)):
            seen["changed_at"] = at
            return seen
        time.sleep(0.01)
    return seen


def tiles_show(picture, tolerance, what, timeout_s=ANSWER_S):
    """Every shown tile shows its own piece of the picture, within timeout_s."""
    why = {"text": ""}

    def check():
        held, board = wait_for_board(board_consistent, ANSWER_S)
        if not held:
            why["text"] = "no steady board: " + describe_board(board)
            return False
        shot = grab()
        for tile in shown_tiles(board):
            good, text = tile_shows_piece(shot, board["rect"][tile], tile, picture, tolerance)
            if not good:
                why["text"] = "tile %d in slot %d: %s" % (tile, board["slot"][tile], text)
                why["shot"] = shot
                return False
        return True

    if wait_for(check, timeout_s, 0.2):
        return ok("every tile shows its own piece of %s" % what)
    if "shot" in why:
        log("screen saved as %s" % save_shot(why["shot"], "failed-%d.png" % report.failures))
    return fail("every tile shows its own piece of %s, stretched over the tile; %s" % (what, why["text"]))


def tiles_have_frames(what):
    held, board = wait_for_board(board_consistent, ANSWER_S)
    shot = grab()
    good = True
    for tile in shown_tiles(board):
        framed, why = tile_has_frame(shot, board["rect"][tile])
        if not framed:
            good = fail("tile %d of %s has a black frame and a rounded outline; %s" % (tile, what, why))
    return good and held
