/*
 * Carries out the game logic's window, timer, cursor and message requests by passing each one on
 * to Win32. Windows arrive as opaque references and are turned back into handles by AsWindow just
 * before the call. The object keeps no state of its own.
 */
#include "platform/win32_game_host.h"

#include <cstdlib>

#include "platform/windows_services.h"

int Win32GameHost::WindowControlId(WindowRef window)
{
    return static_cast<int>(GetWindowLongPtrA(AsWindow(window), GWLP_ID));
}

void Win32GameHost::SetWindowEnabled(WindowRef window, bool enabled)
{
    EnableWindow(AsWindow(window), enabled ? TRUE : FALSE);
}

void Win32GameHost::SetWindowVisible(WindowRef window, bool visible)
{
    ShowWindow(AsWindow(window), visible ? SW_SHOWNORMAL : SW_HIDE);
}

void Win32GameHost::RequestRedraw(WindowRef window, bool erase)
{
    InvalidateRect(AsWindow(window), NULL, erase ? TRUE : FALSE);
}

void Win32GameHost::RequestRedrawArea(WindowRef window, int left, int top, int right, int bottom, bool erase)
{
    RECT area = {left, top, right, bottom};
    InvalidateRect(AsWindow(window), &area, erase ? TRUE : FALSE);
}

void Win32GameHost::StartTimer(WindowRef window, int timerId, unsigned intervalMs)
{
    // With no callback given, each tick reaches the window as a WM_TIMER message, so ticks come
    // only while the thread handles messages.
    SetTimer(AsWindow(window), static_cast<UINT_PTR>(timerId), intervalMs, NULL);
}

void Win32GameHost::StopTimer(WindowRef window, int timerId)
{
    KillTimer(AsWindow(window), static_cast<UINT_PTR>(timerId));
}

void Win32GameHost::SetCursorShape(CursorShape shape)
{
    if (shape == CursorShape::Wait) {
        SetWaitCursor();
    } else {
        SetArrowCursor();
    }
}

void Win32GameHost::Pause(unsigned milliseconds)
{
    Sleep(milliseconds);
}

void Win32GameHost::ShowWarningMessage(WindowRef owner, const char* text)
{
    ShowProgramMessage(AsWindow(owner), text, MB_ICONWARNING);
}

int Win32GameHost::DrawRandom()
{
    // From 0 to RAND_MAX, never negative, so the board can use the remainder as an index.
    return std::rand();
}
