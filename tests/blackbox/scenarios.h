// The scenarios that the driver plays against the game, and the steps that several share.
#pragma once

#include "blackbox.h"

// One scenario: plays against a game of its own and reports every failed expectation; returns
// false when it had to stop early.
bool ScenarioStartup();
bool ScenarioPlay();
bool ScenarioClockDuringAbout();
bool ScenarioLayout();
bool ScenarioPixels();
bool ScenarioShuffleRestarts();
bool ScenarioCaptureScreen();
bool ScenarioOpenImage();
bool ScenarioAbout();
bool ScenarioExit();
bool ScenarioTour();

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
