/*
 * Reads the game's tile windows off the screen, and judges, waits on and plays the board from what
 * it finds. ReadBoard fills a BoardView; the checks then look at that view alone, and the waits
 * repeat a fresh read and a check through WaitFor until it holds or time runs out. SolveByClicking
 * builds on both, reading a consistent board before each click and checking the exchange after it.
 * Slot 0 in a view means that the tile matches no slot.
 */
#include "testkit/testkit.h"
#include "testkit/internal.h"

#include <stdio.h>
#include <string.h>

// ---- The board ------------------------------------------------------------------------------

RECT SlotRect(int clientWidth, int clientHeight, int slot)
{
    // Must give the same numbers as the game's ComputeSlotRects, since ReadBoard accepts exact
    // matches only. Each division rounds down by itself: a width of 99 gives 19 - 1 = 18, while 99
    // * 9 / 50 would give 17. For 800 x 600, w is 144 and h is 108, so slot 7 (column 1, row 1)
    // has its corner at 180,135.
    int w = clientWidth / 5 - (clientWidth / 5) / 10;
    int h = clientHeight / 5 - (clientHeight / 5) / 10;
    int column = (slot - 1) / 5;
    int row = (slot - 1) % 5;
    RECT rect;
    rect.left = column * w + w / 4;
    rect.top = row * h + h / 4;
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    return rect;
}

bool ReadBoard(BoardView* board)
{
    // Clearing makes 0 the answer for a tile that matches no slot, and starts clientOrigin at 0,0,
    // which ClientToScreen turns into the screen position in place.
    ZeroMemory(board, sizeof *board);
    RECT client;
    if (!GetClientRect(GameWindow(), &client)) return false;
    board->clientWidth = client.right;
    board->clientHeight = client.bottom;
    ClientToScreen(GameWindow(), &board->clientOrigin);
    for (int id = 1; id <= 25; ++id) {
        RECT rect;
        if (!GetWindowRect(GameTileWindow(id), &rect)) return false;
        board->screenRect[id] = rect;
        OffsetRect(&rect, -board->clientOrigin.x, -board->clientOrigin.y);
        board->rect[id] = rect;
        board->visible[id] = IsWindowVisible(GameTileWindow(id)) != 0;
        board->enabled[id] = IsWindowEnabled(GameTileWindow(id)) != 0;
        for (int slot = 1; slot <= 25; ++slot) {
            RECT slotRect = SlotRect(board->clientWidth, board->clientHeight, slot);
            if (EqualRect(&rect, &slotRect) == 0) continue;
            board->slot[id] = slot;
            break;
        }
    }
    return true;
}

bool BoardConsistent(const BoardView& board)
{
    bool taken[26] = {};
    for (int id = 1; id <= 25; ++id) {
        int slot = board.slot[id];
        // The test for 0 comes first. With 25 tiles and no slot taken twice, passing means that
        // every slot is filled too.
        if (slot == 0 || taken[slot]) return false;
        taken[slot] = true;
    }
    return true;
}

bool BoardInOwnSlots(const BoardView& board)
{
    for (int id = 1; id <= 25; ++id) {
        if (board.slot[id] != id) return false;
    }
    return true;
}

bool AllTilesDisabled(const BoardView& board)
{
    for (int id = 1; id <= 25; ++id) {
        if (board.enabled[id]) return false;
    }
    return true;
}

bool BoardPlaying(const BoardView& board)
{
    if (board.visible[25]) return false;
    for (int id = 1; id <= 24; ++id) {
        if (!board.visible[id] || !board.enabled[id]) return false;
    }
    return true;
}

std::string DescribeBoard(const BoardView& board)
{
    // A hidden, enabled tile 25 in slot 3 reads "25:3h"; a tile between slots shows its position
    // and size instead.
    std::string text =
        "client " + std::to_string(board.clientWidth) + "x" + std::to_string(board.clientHeight) + "; tile:slot";
    for (int id = 1; id <= 25; ++id) {
        const RECT& r = board.rect[id];
        text += " " + std::to_string(id) + ":";
        if (board.slot[id] != 0) {
            text += std::to_string(board.slot[id]);
        } else {
            char where[80];
            snprintf(where, sizeof where, "(%ld,%ld %ldx%ld)", r.left, r.top, r.right - r.left, r.bottom - r.top);
            text += where;
        }
        if (!board.visible[id]) text += "h";
        if (!board.enabled[id]) text += "d";
    }
    return text + " (h hidden, d disabled)";
}

bool WaitForFirstLayout(DWORD timeoutMs, BoardView* board)
{
    return WaitFor(
        [board] {
            if (!ReadBoard(board)) return false;
            for (int id = 1; id <= 25; ++id) {
                if (board->rect[id].right <= board->rect[id].left) return false;
            }
            return true;
        },
        timeoutMs);
}

bool WaitForPlay(DWORD timeoutMs, double* seenAt)
{
    // Play has begun once the tiles take clicks; the board counts as settled once the last
    // exchange has reached the screen and nothing has moved for a while.
    BoardView board = {}, last = {};
    double firstSeen = 0, steadySince = 0;
    bool playing = WaitFor(
        [&] {
            if (!ReadBoard(&board) || !BoardPlaying(board)) {
                // Losing play restarts firstSeen, so seenAt gets the start of the last unbroken
                // spell of play and not the later moment at which the board had settled.
                firstSeen = 0;
                return false;
            }
            double now = NowSeconds();
            if (firstSeen == 0) firstSeen = now;
            // The first pass compares with a zeroed view, so real tile positions count as movement
            // and start the 0.15 seconds of rest. Entry 0 is zero in both views and never differs.
            if (!BoardConsistent(board) || memcmp(board.screenRect, last.screenRect, sizeof board.screenRect) != 0) {
                steadySince = now;
            }
            last = board;
            return now - steadySince >= 0.15;
        },
        timeoutMs);
    if (playing && seenAt != NULL) *seenAt = firstSeen;
    return playing;
}

bool WaitForTileInSlot(int tileId, int slot, DWORD timeoutMs, BoardView* board)
{
    // The view is rewritten at every try, so after a timeout the caller still holds the last board
    // read and can describe it.
    return WaitFor([=] { return ReadBoard(board) && BoardConsistent(*board) && board->slot[tileId] == slot; },
                   timeoutMs);
}

static bool SameBoard(const BoardView& a, const BoardView& b)
{
    for (int id = 1; id <= 25; ++id) {
        // Screen positions are compared, so a game window moved between the two reads counts as a
        // change even when its tiles kept their slots.
        if (!EqualRect(&a.screenRect[id], &b.screenRect[id]) || a.visible[id] != b.visible[id]) return false;
    }
    return a.clientWidth == b.clientWidth && a.clientHeight == b.clientHeight;
}

bool GrabBoardAndScreen(BoardView* board, Shot* shot, DWORD timeoutMs)
{
    return WaitFor(
        [=] {
            BoardView after;
            // The order of the chain matters: the picture has to be taken between the two reads. A
            // failure at any link makes the next try start again from the first read.
            return ReadBoard(board) && BoardConsistent(*board) && GrabWholeScreen(shot) && ReadBoard(&after) &&
                   SameBoard(*board, after);
        },
        timeoutMs);
}

bool SolveByClicking(double* lastClickAt, int* moveCount)
{
    BoardView board;
    *moveCount = 0;
    // Each click on the tile that belongs in the gap brings one home, at most 24 in all. A click
    // with the gap home opens a closed ring of at least two misplaced tiles, at most 12 times, so
    // 36 moves are enough and 80 leaves room.
    for (int move = 0; move < 80; ++move) {
        if (!WaitFor([&board] { return ReadBoard(&board) && BoardConsistent(board); }, ANSWER_MS)) {
            return Fail("a board in which every tile fills a slot; seen %s", DescribeBoard(board).c_str());
        }
        if (!BoardPlaying(board))
            return Fail("the board in play while it is solved; seen %s", DescribeBoard(board).c_str());
        if (FindGameDialog() != NULL) {
            return Fail("no dialog before the board is solved; \"%s\" appeared after %d moves",
                        MessageBoxText(FindGameDialog()).c_str(), *moveCount);
        }
        int gap = board.slot[25];
        // The tile that belongs in the gap goes there; with the gap home, any misplaced tile does.
        int tile = gap;
        if (gap == 25) {
            tile = 1;
            for (int id = 1; id <= 24; ++id) {
                if (board.slot[id] != id) {
                    tile = id;
                    break;
                }
            }
        }
        // Kept before the click, because the wait below overwrites board.
        int from = board.slot[tile];
        *lastClickAt = NowSeconds();
        ClickTile(board, tile);
        ++*moveCount;
        if (!WaitForTileInSlot(tile, gap, ANSWER_MS, &board) || board.slot[25] != from) {
            return Fail("a click on tile %d puts it into the gap, slot %d, and the gap into slot %d; seen %s", tile,
                        gap, from, DescribeBoard(board).c_str());
        }
        if (BoardInOwnSlots(board)) return true;
    }
    return Fail("the board solved within 80 moves; seen %s", DescribeBoard(board).c_str());
}
