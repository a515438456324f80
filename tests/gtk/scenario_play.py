# Shuffle and play: the pause before the first exchange, clicks that the shuffle ignores, moves
# with the gap from anywhere, solving by real clicks, the solved message and its seconds against
# the driver's clock, the clock going on while the About box is open.
import math
import time

import gtkdriver as d


def click_slot(origin, slot):
    x, y, w, h = d.slot_rect(501, 330, slot)
    return d.click_at(origin[0] + x + w // 2, origin[1] + y + h // 2)


def watch_shuffle():
    """From the first draw to play, with the numbered picture under the game at its start; clicks
    the tile in slot 7 in the pause and the one in slot 13 once exchanges show, which must change
    nothing. Gives the time play was first seen, or 0."""
    first = d.watch_first_draw(on_drawn=lambda origin: click_slot(origin, 7))
    if not first["drawn_at"]:
        d.fail("a first draw with every piece of the screen picture in its own slot")
        return 0
    if first["changed_at"]:
        click_slot(first["origin"], 13)
    if not d.start_game_frame():
        return 0
    held, board = d.wait_for_board(lambda b: d.playing(b) or d.message_box() is not None, d.ANSWER_S)
    play_seen = d.now()
    if d.message_box() is not None:
        d.fail("no message during the shuffle; \"%s\" came" % d.message_text(d.message_box()))
        return 0
    if not held:
        d.fail("play begins within %d s of the first draw; seen %s" % (d.ANSWER_S, d.describe_board(board)))
        return 0
    if not d.settle_in_play(board):
        return 0
    # A look at the screen takes a while on a loaded machine, and the first draw may come while it
    # is under way: only a pause shorter even from the look before is too short.
    pause = first["changed_at"] - first["drawn_at"]
    pause_at_most = first["changed_at"] - first["not_drawn_at"]
    if not first["changed_at"]:
        d.fail("the shuffle shows exchanges on the screen within 8 s of the start")
    elif pause_at_most < 1.3 or pause > 4.0:
        d.fail("the whole picture stays about 1.5 s before the first exchange; it stayed %.2f s from the first "
               "draw seen, %.2f s from the look before" % (pause, pause_at_most))
    else:
        d.ok("the whole picture stayed %.2f s; play began %.2f s after the first draw" % (
            pause, play_seen - first["drawn_at"]))
    return play_seen


def distance(a, b):
    return abs((a - 1) // 5 - (b - 1) // 5) + abs((a - 1) % 5 - (b - 1) % 5)


def check_moves():
    """A click on the gap changes nothing; a neighbour of the gap and the farthest tile from it
    both move into it."""
    held, board = d.wait_for_board(d.playing, d.ANSWER_S)
    if not held:
        return d.fail("a board in play; seen %s" % d.describe_board(board))
    gap = d.gap_slot(board)
    cx, cy, cw, ch = board["client"]
    x, y, w, h = d.slot_rect(cw, ch, gap)
    d.click_at(cx + x + w // 2, cy + y + h // 2)
    if not d.expect_board_unchanged(board, 0.5, "a click on the gap"):
        return False
    for what, farthest in (("a neighbour of the gap", False), ("the tile farthest from the gap", True)):
        held, board = d.wait_for_board(d.playing, d.ANSWER_S)
        gap = d.gap_slot(board)
        others = [s for s in range(1, 26) if s != gap]
        chosen = (max if farthest else min)(others, key=lambda s: distance(s, gap))
        tile = d.tile_in_slot(board, chosen)
        d.click_tile(board, tile)
        moved, after = d.wait_for_board(lambda b: d.playing(b) and b["slot"].get(tile) == gap, d.ANSWER_S)
        if not moved or d.gap_slot(after) != chosen:
            return d.fail("a click on %s (tile %d in slot %d) exchanges it with the gap in slot %d; seen %s" % (
                what, tile, chosen, gap, d.describe_board(after)))
        d.ok("%s, tile %d, moved from slot %d into the gap in slot %d (%d steps apart)" % (
            what, tile, chosen, gap, distance(chosen, gap)))
    return True


def expect_solved_message(play_seen, last_click):
    """The solved message reports the seconds from the start of play: 1 at the start, one more
    for each second."""
    box = d.wait_for(d.message_box, d.ANSWER_S)
    if box is None:
        return d.fail("the solved message after the solving click; none came")
    text = d.wait_for(lambda: d.message_text(box), d.ANSWER_S) or ""
    match = d.SOLVED_PATTERN.match(text)
    measured = 1 + int(math.floor(last_click - play_seen))
    good = True
    if match is None:
        good = d.fail("\"You solved the puzzle in N seconds!\"; seen \"%s\"" % text)
    elif abs(int(match.group(1)) - measured) > 1:
        good = d.fail("the solved message to report %d seconds (+-1), as measured from the start of play (%.2f s); "
                      "it reports %s" % (measured, last_click - play_seen, match.group(1)))
    else:
        d.ok("the solved message reports %s seconds; the driver measured %.2f s of play" % (
            match.group(1), last_click - play_seen))
    return d.expect_message_box(text, d.ANSWER_S) and good


def check_solved_board():
    held, board = d.wait_for_board(lambda b: d.in_own_slots(b) and d.all_insensitive(b), d.ANSWER_S)
    if not held:
        return d.fail("after the solved message the whole picture: every tile in its own slot, tile 25 shown, all "
                      "insensitive; seen %s" % d.describe_board(board))
    d.click_tile(board, 12)
    if not d.expect_board_unchanged(board, 0.5, "a click on a tile of the solved board"):
        return False
    return d.ok("the solved board shows the whole picture and takes no click")


def run_play(args):
    if d.start_game_over(until="start") is None:
        return False
    play_seen = watch_shuffle()
    if not play_seen:
        return False
    good = check_moves()
    last_click, moves = d.solve_by_clicking()
    if not last_click:
        return False
    d.ok("solved by %d clicks" % moves)
    good = expect_solved_message(play_seen, last_click) and good
    return check_solved_board() and good


def run_clock_during_about(args):
    if not d.start_game():
        return False
    play_seen = d.wait_for_play(20)
    if not play_seen:
        return False
    if not d.choose_menu_item("Help", "About Tarvel Shuffle", d.BY_MOUSE):
        return False
    about = d.wait_for_dialog("dialog", "About Tarvel Shuffle", d.ANSWER_S)
    if about is None:
        return d.fail("Help > About Tarvel Shuffle opens the About box")
    opened = d.now()
    time.sleep(3)  # the player reads the About box; the clock goes on meanwhile
    if not d.click_centre(d.button_named(about, "OK")) or not d.wait_for(lambda: not d.dialogs(), d.ANSWER_S):
        return d.fail("OK closes the About box")
    d.log("the About box stood open %.2f s" % (d.now() - opened))
    last_click, moves = d.solve_by_clicking()
    if not last_click:
        return False
    return expect_solved_message(play_seen, last_click)
