#pragma once
// The game logic's effects carried out with GTK: a WindowRef is a GtkWidget*, the main window's
// ref is the board area (the client area below the menu bar), a tile's ref is its tile widget.
#include "puzzle/game_host.h"

// A 0 ms Windows timer ticks no faster than USER_TIMER_MINIMUM, 10 ms: the shuffle keeps that pace.
const unsigned SHORTEST_TIMER_INTERVAL_MS = 10;

class GtkGameHost : public GameHost {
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

// Stops every timer; after the main window is gone nothing may tick into it.
void StopAllTimers();
