// Shuffle and play: the pause before the first exchange, clicks that the shuffle ignores, moves
// with the gap from anywhere, solving by clicks, the solved message and its clock.
#include <stdlib.h>

#include "scenarios.h"

// Watches the shuffle from the first layout to the start of play; clicks a tile during the pause
// and again once the exchanges show, which must change nothing.
static bool WatchShuffle(double* playSeenAt)
{
    BoardView board;
    if (!WaitForFirstLayout(ANSWER_MS, &board)) return Fail("a first layout; seen %s", DescribeBoard(board).c_str());
    double laidOut = NowSeconds();
    ClickTile(board, 7);
    double firstChange = 0, oddSince = 0;
    bool good = true;
    for (;;) {
        if (!ReadBoard(&board)) return Fail("the game's windows can be read during the shuffle");
        if (BoardPlaying(board)) break;
        if (NowSeconds() - laidOut > 15)
            return Fail("play begins within 15 s of the first paint; seen %s", DescribeBoard(board).c_str());
        if (!BoardConsistent(board)) {
            PumpMessages(5);  // a paint is moving the tiles
            continue;
        }
        if (!AllTilesDisabled(board) || !board.visible[25]) {
            // A read of 25 windows is no snapshot: it may straddle the start of play. Only a state
            // that lasts is wrong.
            if (oddSince == 0) oddSince = NowSeconds();
            if (NowSeconds() - oddSince > 0.5) {
                good = Fail("during the shuffle every tile disabled and tile 25 shown; seen %s",
                            DescribeBoard(board).c_str());
                break;
            }
            PumpMessages(5);
            continue;
        }
        oddSince = 0;
        if (FindGameDialog() != NULL)
            return Fail("no dialog during the shuffle; \"%s\" came", WindowText(FindGameDialog()).c_str());
        if (firstChange == 0 && !BoardInOwnSlots(board)) {
            firstChange = NowSeconds();
            ClickTile(board, 13);
        }
        PumpMessages(5);
    }
    *playSeenAt = NowSeconds();
    // The driver sees the first layout late on a loaded machine, which shortens the pause as
    // measured from it; only a pause shorter even from before the window was shown is too short.
    double pause = firstChange - laidOut;
    double pauseAtMost = firstChange - GameNotYetShownAt();
    if (firstChange == 0) {
        good = Fail("the shuffle shows exchanges before play begins; play came at %.2f s without any",
                    *playSeenAt - laidOut);
    } else if (pauseAtMost < 1.3 || pause > 4.0) {
        good = Fail(
            "the whole picture stays about 1.5 s before the first exchange; it stayed %.2f s from the first layout "
            "seen, %.2f s from before the window was shown",
            pause, pauseAtMost);
    } else {
        DriverLog("ok: the whole picture stayed %.2f s; play began %.2f s after the first paint", pause,
                  *playSeenAt - laidOut);
    }
    // The last exchange may still be on its way to the screen.
    if (!WaitFor([&board] { return ReadBoard(&board) && BoardConsistent(board); }, ANSWER_MS)) {
        good = Fail("at the start of play every tile fills a slot; seen %s", DescribeBoard(board).c_str());
    }
    // Play enables all 25 tile windows, the hidden one too.
    if (!WaitFor([&board] { return ReadBoard(&board) && board.enabled[25]; }, ANSWER_MS)) {
        good = Fail("in play tile 25 hidden but enabled like the others; seen %s", DescribeBoard(board).c_str());
    }
    return good;
}

static int Distance(int slotA, int slotB)
{
    return abs((slotA - 1) / 5 - (slotB - 1) / 5) + abs((slotA - 1) % 5 - (slotB - 1) % 5);
}

static int TileInSlot(const BoardView& board, int slot)
{
    for (int id = 1; id <= 25; ++id) {
        if (board.slot[id] == slot) return id;
    }
    return 0;
}

// A click on the gap changes nothing; a neighbour and the farthest tile both move into it.
static bool CheckMoves()
{
    BoardView board;
    WaitFor([&board] { return ReadBoard(&board) && BoardConsistent(board); }, ANSWER_MS);
    int gap = board.slot[25];
    RECT gapRect = SlotRect(board.clientWidth, board.clientHeight, gap);
    ClickAt(board.clientOrigin.x + (gapRect.left + gapRect.right) / 2,
            board.clientOrigin.y + (gapRect.top + gapRect.bottom) / 2);
    if (!ExpectBoardUnchanged(board, 500, "a click on the gap")) return false;

    static const struct {
        const char* what;
        bool farthest;
    } moves[] = {{"a neighbour of the gap", false}, {"the tile farthest from the gap", true}};
    for (const auto& move : moves) {
        WaitFor([&board] { return ReadBoard(&board) && BoardConsistent(board); }, ANSWER_MS);
        gap = board.slot[25];
        int chosen = 0;
        for (int slot = 1; slot <= 25; ++slot) {
            if (slot == gap) continue;
            int d = Distance(slot, gap);
            if (chosen == 0 || (move.farthest ? d > Distance(chosen, gap) : d < Distance(chosen, gap))) chosen = slot;
        }
        int tile = TileInSlot(board, chosen);
        ClickTile(board, tile);
        if (!WaitForTileInSlot(tile, gap, ANSWER_MS, &board) || board.slot[25] != chosen) {
            return Fail("a click on %s (tile %d in slot %d) exchanges it with the gap in slot %d; seen %s", move.what,
                        tile, chosen, gap, DescribeBoard(board).c_str());
        }
        DriverLog("ok: %s, tile %d, moved from slot %d into the gap in slot %d (%d steps apart)", move.what, tile,
                  chosen, gap, Distance(chosen, gap));
    }
    return true;
}

static bool CheckSolvedBoard()
{
    BoardView board;
    if (!WaitFor([&board] { return ReadBoard(&board) && BoardInOwnSlots(board) && board.visible[25]; }, ANSWER_MS) ||
        !AllTilesDisabled(board)) {
        return Fail(
            "after the solved message the whole picture: every tile in its own slot, tile 25 shown, all disabled; seen "
            "%s",
            DescribeBoard(board).c_str());
    }
    ClickTile(board, 12);
    if (!ExpectBoardUnchanged(board, 500, "a click on a tile of the solved board")) return false;
    DriverLog("ok: the solved board shows the whole picture and takes no click");
    return true;
}

bool ScenarioPlay()
{
    if (!StartGame()) return false;
    double playSeenAt = 0;
    bool good = WatchShuffle(&playSeenAt);
    if (FindGameDialog() != NULL)
        return Fail("no dialog after clicks during the shuffle; \"%s\" came", WindowText(FindGameDialog()).c_str());
    if (!WaitForPlay(5000, NULL)) return Fail("the board settles once play has begun");
    if (!CheckMoves()) return false;
    double lastClick = 0;
    int moves = 0;
    if (!SolveByClicking(&lastClick, &moves)) return false;
    DriverLog("ok: solved by %d clicks", moves);
    good = ExpectSolvedMessage(playSeenAt, lastClick) && good;
    return CheckSolvedBoard() && good;
}

bool ScenarioClockDuringAbout()
{
    if (!StartGame()) return false;
    double playSeenAt = 0;
    if (!WaitForPlay(20000, &playSeenAt)) return Fail("play begins within 20 s");
    if (!ChooseMenuItem(1, 0, MENU_BY_MOUSE)) return false;
    HWND about = WaitForGameDialog(ANSWER_MS);
    if (about == NULL || WindowText(about) != "About Tarvel Shuffle") {
        return Fail("\"About Tarvel Shuffle\" opens from the Help menu; %s",
                    about == NULL ? "nothing came" : WindowText(about).c_str());
    }
    double opened = NowSeconds();
    // The player reads the About box for three seconds; the clock has to go on meanwhile.
    PumpMessages(3000);
    if (!CloseDialog(about, CLOSE_BY_CLICK, IDOK)) return false;
    DriverLog("the About box stood open %.2f s", NowSeconds() - opened);
    double lastClick = 0;
    int moves = 0;
    if (!SolveByClicking(&lastClick, &moves)) return false;
    return ExpectSolvedMessage(playSeenAt, lastClick);
}
