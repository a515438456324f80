#pragma once
// Win32 services that several parts of the program call in the same way.
#include <windows.h>

#include "puzzle/game_host.h"

// The logic hands windows around as opaque references; these are the one place they turn back.
inline HWND AsWindow(WindowRef window)
{
    return static_cast<HWND>(window);
}

// The system's hourglass, for a long step; the arrow comes back when it is over.
void SetWaitCursor();
void SetArrowCursor();

// The module that created the window, where its resources are found.
HINSTANCE InstanceOfWindow(HWND window);

// A modal box with one OK button and the program's name as its title; iconType is
// MB_ICONWARNING or MB_ICONERROR.
void ShowProgramMessage(HWND owner, const char* text, UINT iconType);
