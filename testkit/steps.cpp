/*
 * Holds the steps that scenarios share: waiting for a new game, checking what the tiles show,
 * reading the solved message, opening a picture and proving that nothing changed. Checks that
 * depend on the game's timing poll through WaitFor until they pass or time out, and a failure then
 * describes the last state seen. ExpectBoardUnchanged works the other way: it lets the whole time
 * pass and looks once at the end.
 */
#include <stdio.h>
#include <string.h>

#include <cmath>

#include "testkit/testkit.h"

bool WaitForNewGame(DWORD timeoutMs, BoardView* board)
{
    bool reset = WaitFor(
        [board] {
            // The board is read anew on each try, so after a timeout it holds what the last try
            // read, and the failure describes that.
            return ReadBoard(board) && BoardInOwnSlots(*board) && board->visible[25] && AllTilesDisabled(*board);
        },
        timeoutMs);
    if (!reset) {
        return Fail("a new game within %lu ms: every tile in its own slot, tile 25 shown, all disabled; seen %s",
                    timeoutMs, DescribeBoard(*board).c_str());
    }
    return true;
}

static bool TilesShow(const Picture& picture, int tolerance, std::string* why)
{
    BoardView board;
    Shot shot;
    // Board and screen come from one call, so that the tile rectangles fit the pixels they are
    // compared with.
    if (!GrabBoardAndScreen(&board, &shot, ANSWER_MS)) {
        *why = "no steady board to read: " + DescribeBoard(board);
        return false;
    }
    for (int id = 1; id <= 25; ++id) {
        // A hidden tile has no pixels to judge and is passed over.
        if (!board.visible[id]) continue;
        std::string tileWhy;
        if (!TileShowsPiece(shot, board.screenRect[id], id, picture, tolerance, &tileWhy)) {
            *why = "tile " + std::to_string(id) + " in slot " + std::to_string(board.slot[id]) + ": " + tileWhy;
            return false;
        }
    }
    return true;
}

bool ExpectTilesShow(const Picture& picture, int tolerance, const char* what, DWORD timeoutMs)
{
    // Overwritten by each failed try, so the report gives the latest reason.
    std::string why;
    if (!WaitFor([&] { return TilesShow(picture, tolerance, &why); }, timeoutMs)) {
        return Fail("every tile shows its own piece of %s, stretched over the tile; %s", what, why.c_str());
    }
    DriverLog("ok: every tile shows its own piece of %s", what);
    return true;
}

bool ExpectSolvedMessage(double playSeenAt, double lastClickAt)
{
    HWND box = WaitForGameDialog(ANSWER_MS);
    if (box == NULL) return Fail("the solved message box after the solving move; none came");
    // The box can be found before its text is set, so an empty text is waited out.
    WaitFor([box] { return !MessageBoxText(box).empty(); }, ANSWER_MS);
    std::string text = MessageBoxText(box);
    int seconds = -1;
    char tail[8] = "";
    // The %1[!] stores the exclamation mark as a second item, so a result of 2 proves the wording
    // up to and including it; with %d alone the words after the number would go unchecked.
    bool parsed = sscanf(text.c_str(), "You solved the puzzle in %d seconds%1[!]", &seconds, tail) == 2;
    // The clock starts at 1 when play begins and adds one each second.
    int measured = 1 + static_cast<int>(std::floor(lastClickAt - playSeenAt));
    bool good = true;
    if (!parsed) {
        good = Fail("\"You solved the puzzle in N seconds!\"; seen \"%s\"", text.c_str());
    } else if (std::abs(seconds - measured) > 1) {
        good = Fail(
            "the solved message to report %d seconds (+-1), as measured from the start of play (%.2f s); it reports %d",
            measured, lastClickAt - playSeenAt, seconds);
    } else {
        DriverLog("ok: solved message reports %d seconds; the driver measured %.2f s of play", seconds,
                  lastClickAt - playSeenAt);
    }
    // Called before good is looked at, so the box is closed even after a wrong time. The text is
    // compared with itself because it was judged above; title, icon and button are still checked.
    return ExpectMessageBox(text.c_str(), "warning", 1000) && good;
}

bool OpenPictureFile(const std::string& path, bool withKeys)
{
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(ANSWER_MS);
    // Each step needs the one before it, and the chain stops at the first that fails.
    return dialog != NULL && EnterFileName(dialog, path, withKeys) && ConfirmOpenDialog(dialog);
}

bool ExpectBoardUnchanged(const BoardView& before, DWORD forMs, const char* after)
{
    // Waits the full time rather than stopping early, so that a late change is seen too.
    PumpMessages(forMs);
    BoardView now;
    ReadBoard(&now);
    bool good = true;
    for (int id = 1; id <= 25; ++id) {
        // Place, visibility and enabled state must all agree for each of the 25 tiles.
        if (!EqualRect(&now.screenRect[id], &before.screenRect[id]) || now.visible[id] != before.visible[id] ||
            now.enabled[id] != before.enabled[id]) {
            good = false;
        }
    }
    if (!good) {
        return Fail("after %s the board stays as it was, %s; seen %s", after, DescribeBoard(before).c_str(),
                    DescribeBoard(now).c_str());
    }
    if (FindGameDialog() != NULL) {
        return Fail("no dialog after %s; \"%s\" came up", after, WindowText(FindGameDialog()).c_str());
    }
    return true;
}
