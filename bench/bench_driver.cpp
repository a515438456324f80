/*
 * Drives the running game from outside, by posting messages and polling what its windows show.
 * Each step waits with a time limit and reports through Fail what it expected, so steps can be
 * chained with && and stop at the first failure.
 */
#include "bench/bench_driver.h"

#include <cstdio>
#include <cstring>

#include "resources/resource_ids.h"

POINT SlotCentre(const BoardView& board, int slot)
{
    RECT r = SlotRect(board.clientWidth, board.clientHeight, slot);
    POINT centre = {board.clientOrigin.x + (r.left + r.right) / 2, board.clientOrigin.y + (r.top + r.bottom) / 2};
    return centre;
}

bool WaitForNewGame()
{
    BoardView board;
    // The shuffle must be seen first: straight after the command the old game may still be in
    // play, and waiting for play alone would accept it.
    if (!WaitFor([&board] { return ReadBoard(&board) && !BoardPlaying(board); }, 30000)) {
        return Fail("a new game's shuffle within 30 s");
    }
    return WaitForPlay(30000, NULL) || Fail("play begins within 30 s of the new game");
}

bool CloseMessageBox(const char* expectedStart)
{
    HWND box = WaitForGameDialog(10000);
    if (box == NULL) {
        return Fail("a message box \"%s...\"; none came", expectedStart);
    }
    WaitFor([box] { return FindControl(box, 0xFFFF) != NULL; }, 3000);
    // The text has to be read before OK is posted, because the box is gone afterwards.
    std::string text = MessageBoxText(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    if (!WaitForNoGameDialog(10000)) {
        return Fail("the message box \"%s\" closes; it stays", text.c_str());
    }
    return text.compare(0, std::strlen(expectedStart), expectedStart) == 0 ||
           Fail("a message box \"%s...\"; it said \"%s\"", expectedStart, text.c_str());
}

bool OpenPictureAndPlay(const std::string& path)
{
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(15000);
    return dialog != NULL && EnterFileName(dialog, path, false) && ConfirmOpenDialog(dialog) && WaitForNewGame();
}
