/*
 * Implements the part of GameHost that needs plain window, timer, cursor and message calls. Tile
 * creation and movement, files, pictures, the About box, the web site and program exit stay pure
 * virtual, so only a derived class that supplies them can be instantiated.
 */
#pragma once
// The game logic's effects carried out with the Win32 calls that make them.
#include "puzzle/game_host.h"

class Win32GameHost : public GameHost {
public:
    int WindowControlId(WindowRef window) override;
    void SetWindowEnabled(WindowRef window, bool enabled) override;
    void SetWindowVisible(WindowRef window, bool visible) override;
    void RequestRedraw(WindowRef window, bool erase) override;
    void RequestRedrawArea(WindowRef window, int left, int top, int right, int bottom, bool erase) override;
    void StartTimer(WindowRef window, int timerId, unsigned intervalMs) override;
    void StopTimer(WindowRef window, int timerId) override;
    void SetCursorShape(CursorShape shape) override;
    void Pause(unsigned milliseconds) override;
    void ShowWarningMessage(WindowRef owner, const char* text) override;
    int DrawRandom() override;
};
