#pragma once
// For the programs that run the game's windows in-process (the layout test, the repaint
// benchmark; they link tarvel_game): the Win32 game host with a switch that makes every paint
// move every tile, to compare the paint with and without the skip of tiles that stand placed.
#include <windows.h>

#include "app/win32_game_host.h"

class SkipSwitchHost : public Win32GameHost {
public:
    // True: the program's own behaviour, a tile that stands on its slot is not moved.
    bool skipMovesOfPlacedTiles = true;

    bool MoveTileWindow(WindowRef tile, int x, int y, int width, int height) override
    {
        if (skipMovesOfPlacedTiles) {
            return Win32GameHost::MoveTileWindow(tile, x, y, width, height);
        }
        MoveWindow(static_cast<HWND>(tile), x, y, width, height, TRUE);
        return true;
    }
};
