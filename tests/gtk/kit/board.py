# The board as the accessibility tree and the screen show it: the tiles' slots and states, play,
# a new game's whole picture, moves made by clicks, what the tiles draw.
import select
import subprocess
import time

import pyatspi

from . import process, report
from .waits import ANSWER_S, now, safe, wait_for
from .report import fail, fixture, log, ok
from .accessibility import children_of, extents_of, find_all, name_of, role_of, states_of
from .process import end_process, start_helper, main_x_window, start_game, x_geometry
from .x_input import click_at
from .screen import distance, grab, save_screen, save_shot, shot_pixel
from .pictures import load_picture, piece_colour, show_on_root, tile_has_frame, tile_shows_piece
from .dialogs import dialogs, message_box


def slot_rect(width, height, slot):
    """Where slot s lies in a board area of width x height: (x, y, width, height)."""
    w = width // 5 - (width // 5) // 10
    h = height // 5 - (height // 5) // 10
    c, r = (slot - 1) // 5, (slot - 1) % 5
    return (c * w + w // 4, r * h + h // 4, w, h)


def tile_number(acc):
    name = name_of(acc)
    return int(name) if name.isdigit() and 1 <= int(name) <= 25 else 0


board_area = None
board_frame = None  # the main window board_area belongs to: a game started again has its own
last_client = None  # the board area's screen rectangle when last read


def find_board_area():
    """The widget under the menu bar that holds the 25 tiles, known by its children's names."""
    global board_area, board_frame
    if process.game_frame is None:
        return None
    if board_frame is process.game_frame and board_area is not None and safe(lambda: board_area.childCount, 0):
        return board_area
    tiles = find_all(process.game_frame, lambda a: role_of(a) == "drawing area" and tile_number(a) > 0, 12)
    board_area = safe(lambda: tiles[0].parent) if tiles else None
    board_frame = process.game_frame
    return board_area


def read_board():
    """What the accessibility tree and the screen say of the board: a dict with the board
    area's screen rectangle ("client"), and per tile id its screen rectangle, whether it is
    showing and sensitive, and the slot whose rectangle it fills (0 for none)."""
    global last_client
    board = {"client": None, "rect": {}, "showing": {}, "sensitive": {}, "slot": {}, "ids": []}
    area = find_board_area()
    if area is None:
        return board
    board["client"] = extents_of(area)
    if board["client"] is None:
        return board
    last_client = board["client"]
    cx, cy, cw, ch = board["client"]
    slots = {slot_rect(cw, ch, s): s for s in range(1, 26)}
    for acc in children_of(area):
        tile = tile_number(acc)
        if tile == 0:
            continue
        board["ids"].append(tile)
        states = states_of(acc)
        box = extents_of(acc)
        board["showing"][tile] = states is not None and states.contains(pyatspi.STATE_SHOWING)
        board["sensitive"][tile] = states is not None and states.contains(pyatspi.STATE_SENSITIVE)
        board["rect"][tile] = box
        board["slot"][tile] = slots.get((box[0] - cx, box[1] - cy, box[2], box[3]), 0) if box else 0
    return board


def describe_board(board):
    if board["client"] is None:
        return "no board area"
    parts = []
    for tile in range(1, 26):
        if tile not in board["rect"]:
            parts.append("%d:absent" % tile)
            continue
        mark = ("" if board["showing"][tile] else "h") + ("" if board["sensitive"][tile] else "d")
        parts.append("%d@%s%s" % (tile, board["slot"][tile] or "?", mark))
    return "client %dx%d at %d,%d; %s" % (board["client"][2], board["client"][3], board["client"][0],
                                           board["client"][1], " ".join(parts))


def shown_tiles(board):
    return [t for t in range(1, 26) if board["showing"].get(t)]


def board_consistent(board):
    """Every shown tile fills one slot of its own, and 24 or 25 tiles are shown."""
    shown = shown_tiles(board)
    slots = [board["slot"][t] for t in shown]
    return len(shown) >= 24 and all(slots) and len(set(slots)) == len(slots)


def gap_slot(board):
    """The slot no shown tile fills when tile 25 is hidden."""
    taken = {board["slot"][t] for t in shown_tiles(board)}
    free = [s for s in range(1, 26) if s not in taken]
    return free[0] if len(free) == 1 else 0


def in_own_slots(board):
    return board_consistent(board) and all(board["slot"].get(t) == t for t in shown_tiles(board)) and \
        len(shown_tiles(board)) == 25


def all_insensitive(board):
    return len(board["ids"]) == 25 and not any(board["sensitive"].get(t) for t in range(1, 26))


def playing(board):
    """In play: tile 25 hidden, every tile sensitive, the other 24 in slots of their own."""
    return (board_consistent(board) and len(shown_tiles(board)) == 24 and not board["showing"].get(25, True)
            and all(board["sensitive"].get(t) for t in range(1, 26)))


def new_game_shown(board):
    """A new game: every tile in its own slot, tile 25 shown, all insensitive."""
    return in_own_slots(board) and all_insensitive(board)


def wait_for_board(predicate, timeout_s):
    """Reads the board until predicate(board) holds; gives (held, last board read)."""
    last = {"board": read_board()}

    def check():
        last["board"] = read_board()
        return predicate(last["board"])

    held = wait_for(check, timeout_s)
    return bool(held), last["board"]


def wait_for_play(timeout_s):
    """Waits for play; gives the time play was first seen, or 0. The last exchange of the
    shuffle reaches the tiles at the draw after play has begun, so the board is then read until
    two reads 150 ms apart agree."""
    held, board = wait_for_board(playing, timeout_s)
    if not held:
        fail("play begins within %g s; seen %s" % (timeout_s, describe_board(board)))
        return 0
    seen = now()
    return seen if settle_in_play(board) else 0


def settle_in_play(board):
    """Reads the board in play until two reads 150 ms apart agree."""
    last = {"slots": board["slot"]}

    def settled():
        time.sleep(0.15)
        again = read_board()
        same = playing(again) and again["slot"] == last["slots"]
        last["slots"] = again["slot"]
        return same

    if not wait_for(settled, ANSWER_S, 0):
        return fail("the board settles in play; it kept changing: %s" % describe_board(read_board()))
    return True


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
    client = last_client or read_board()["client"]
    if client is None:
        return None
    watcher = start_helper("watch-board.py", [picture_path, tolerance] + list(client) + [timeout_s],
                           stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        end_process(watcher)
        return None
    return watcher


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
    if not line.startswith("shown "):
        fail("%s starts a new game: the whole picture, every piece in its own slot; %s (screen now: %s)" % (
            what, line[7:] or line or "the watch ended", save_screen("new-game-%d.png" % report.failures)))
        return 0
    return float(line.split()[1])


def click_tile(board, tile):
    box = board["rect"].get(tile)
    if not box:
        return False
    return click_at(box[0] + box[2] // 2, box[1] + box[3] // 2)


def tile_in_slot(board, slot):
    for tile in shown_tiles(board):
        if board["slot"][tile] == slot:
            return tile
    return 0


def next_solving_move(board):
    """The tile whose click brings the board closer to solved: the tile that belongs in the gap,
    or, with the gap in its own place, any tile out of place."""
    gap = gap_slot(board)
    if gap == 0:
        return 0
    if gap != 25:
        return gap
    for tile in range(1, 25):
        if board["slot"].get(tile) != tile:
            return tile
    return 0


def solve_by_clicking(max_moves=80):
    """Clicks tiles until the board is solved and the game's message comes; gives (time of the
    last click, number of clicks) or (0, n) after a failure."""
    moves = 0
    last_click = 0.0
    while moves <= max_moves:
        held, board = wait_for_board(lambda b: board_consistent(b) or message_box() is not None, ANSWER_S)
        if message_box() is not None:
            return last_click, moves
        if not held or not playing(board):
            fail("a board in play to solve; seen %s" % describe_board(board))
            return 0, moves
        tile = next_solving_move(board)
        if tile == 0:
            fail("a tile to move; the board reads %s" % describe_board(board))
            return 0, moves
        gap = gap_slot(board)
        click_tile(board, tile)
        last_click = now()
        moves += 1
        moved, after = wait_for_board(lambda b: message_box() is not None or
                                      (board_consistent(b) and b["slot"].get(tile) == gap), ANSWER_S)
        if not moved:
            fail("a click on tile %d moves it into the gap, slot %d; seen %s" % (tile, gap, describe_board(after)))
            return 0, moves
    fail("the board solved within %d clicks" % max_moves)
    return 0, moves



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
    drawn_at, changed_at (0 when not seen), the shot of the first draw and the board area's
    origin."""
    seen = {"drawn_at": 0.0, "changed_at": 0.0, "shot": None, "origin": None}
    deadline = now() + timeout_s
    while now() < deadline:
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
        elif pieces[1:] != list(range(1, 26)):
            seen["changed_at"] = at
            return seen
        time.sleep(0.01)
    return seen



def start_game_over(name="screen-plain.png", until="play"):
    """Shows a numbered picture on the root window and starts the game over it (its first
    picture); waits until "play", until its main window is on the accessibility bus ("frame"),
    or not at all ("start"). Gives the picture, or None after a failure."""
    if not show_on_root(fixture(name)) or not start_game(wait_for_frame=until != "start"):
        return None
    if until == "play" and not wait_for_play(20):
        return None
    return load_picture(fixture(name))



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


def expect_board_unchanged(before, seconds, after):
    time.sleep(seconds)
    now_board = read_board()
    changed = [t for t in range(1, 26) if (now_board["rect"].get(t), now_board["showing"].get(t),
                                           now_board["sensitive"].get(t)) !=
               (before["rect"].get(t), before["showing"].get(t), before["sensitive"].get(t))]
    if changed:
        return fail("after %s the board stays as it was, %s; seen %s" % (after, describe_board(before),
                                                                         describe_board(now_board)))
    if dialogs():
        return fail("no dialog after %s; \"%s\" came" % (after, name_of(dialogs()[0])))
    return True
