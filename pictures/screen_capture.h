#pragma once
// A copy of the primary screen as the game's picture.
#include <windows.h>

// Returns a new bitmap of the whole primary screen, owned by the caller, or none. The owner
// window owns the failure message.
HBITMAP CaptureScreen(HWND owner);
