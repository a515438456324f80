# The board as the accessibility tree shows it: the tiles' slots and states, play, a board that
# stays as it was, moves made by real clicks up to a solved board; and a game started over a
# numbered picture.
import time

import pyatspi

from . import process
from .waits import ANSWER_S, now, safe, wait_for
from .report import fail, fixture
from .accessibility import children_of, extents_of, find_all, name_of, role_of, states_of
from .process import start_game
from .x_input import click_at
from .pictures import load_picture, show_on_root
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


def board_client():
    """The board area's screen rectangle as last read, or read now; None when there is none."""
    return last_client or read_board()["client"]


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


def start_game_over(name="screen-plain.png", until="play"):
    """Shows a numbered picture on the root window and starts the game over it (its first
    picture); waits until "play", until its main window is on the accessibility bus ("frame"),
    or not at all ("start"). Gives the picture, or None after a failure."""
    if not show_on_root(fixture(name)) or not start_game(wait_for_frame=until != "start"):
        return None
    if until == "play" and not wait_for_play(20):
        return None
    return load_picture(fixture(name))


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
