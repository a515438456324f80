// Steps that the benchmark drivers share, on top of the black-box driver library.
#pragma once

#include <windows.h>

#include <string>

#include "testkit/testkit.h"

// The screen position of the middle of the slot.
POINT SlotCentre(const BoardView& board, int slot);

// After a command that starts a new game: waits to see the shuffle (its first pause alone lasts
// 1.5 s), then play.
bool WaitForNewGame();

// Closes the game's message box with OK, checking that its text begins as expected.
bool CloseMessageBox(const char* expectedStart);

// Opens the picture through the game's open-file dialog; true once a new game is in play.
bool OpenPictureAndPlay(const std::string& path);
