// Steps that several drivers share, made of the test kit's other parts: a new game, what the
// tiles show, the solved message, opening a picture, a board that stays as it was.
#pragma once

#include <windows.h>

#include <string>

#include "testkit/board.h"
#include "testkit/pictures.h"

// Waits for a new game: every tile back in its own slot, tile 25 shown, all tiles disabled.
bool WaitForNewGame(DWORD timeoutMs, BoardView* board);
// Waits until every tile shown on the screen shows its piece of the picture (tile 25 too when
// it is shown); reports the last difference seen when the time runs out.
bool ExpectTilesShow(const Picture& picture, int tolerance, const char* what, DWORD timeoutMs);
// Reads the solved message, checks its seconds against the time the driver measured from the
// start of play to the last click (within one second), its title, icon and button, and closes it.
bool ExpectSolvedMessage(double playSeenAt, double lastClickAt);
// Opens the picture file through the open-file dialog of the Open Image command.
bool OpenPictureFile(const std::string& path, bool withKeys);
// Nothing changes for a while: the board stays as it was and no dialog comes up.
bool ExpectBoardUnchanged(const BoardView& before, DWORD forMs, const char* after);
