#pragma once
// Everything the game logic does to windows, timers, the cursor and the player passes through
// GameHost. The program implements it with Win32 calls; the unit tests record the calls in order.
// No header of the window system is included here.

typedef void* WindowRef;  // an opaque window handle

enum class CursorShape { Wait, Arrow };

class GameHost {
public:
    virtual ~GameHost() {}

    // The control id the window was created with (a tile window's id is its tile id).
    virtual int WindowControlId(WindowRef window) = 0;
    virtual void SetWindowEnabled(WindowRef window, bool enabled) = 0;
    virtual void SetWindowVisible(WindowRef window, bool visible) = 0;
    // Marks the whole client area as needing paint.
    virtual void RequestRedraw(WindowRef window, bool erase) = 0;
    // Marks one rectangle of the client area as needing paint.
    virtual void RequestRedrawArea(WindowRef window, int left, int top, int right, int bottom, bool erase) = 0;
    // Starts the timer, or restarts it with these settings when it already runs.
    virtual void StartTimer(WindowRef window, int timerId, unsigned intervalMs) = 0;
    virtual void StopTimer(WindowRef window, int timerId) = 0;
    virtual void SetCursorShape(CursorShape shape) = 0;
    // Blocks the thread.
    virtual void Pause(unsigned milliseconds) = 0;
    // A modal message box with the program's name as title, the warning icon and one OK button.
    virtual void ShowWarningMessage(WindowRef owner, const char* text) = 0;
    // One draw of the pseudo-random generator, 0 or more.
    virtual int DrawRandom() = 0;
};

// The host that the game logic uses from now on; nullptr takes it away.
void UseGameHost(GameHost* host);
// The host last set. With none set, it says so on stderr and aborts the program.
GameHost& Host();
