#include "pictures/screen_capture.h"

#include "platform/windows_services.h"
#include "puzzle/game_texts.h"

// Reads from the screen while window updates are locked.
static const DWORD SCREEN_DC_FLAGS = DCX_CACHE | DCX_LOCKWINDOWUPDATE;

HBITMAP CaptureScreen(HWND owner)
{
    HWND desktop = GetDesktopWindow();
    if (!LockWindowUpdate(desktop)) {
        return NULL;
    }
    HDC screenContext = GetDCEx(desktop, NULL, SCREEN_DC_FLAGS);
    HDC memoryContext = screenContext != NULL ? CreateCompatibleDC(screenContext) : NULL;
    if (memoryContext == NULL) {
        // Without both contexts there is nothing to copy with: give back what was taken, and
        // unlock before the message, which must be able to draw itself.
        if (screenContext != NULL) {
            ReleaseDC(desktop, screenContext);
        }
        LockWindowUpdate(NULL);
        ShowProgramMessage(owner, CAPTURE_FAILED_TEXT, MB_ICONWARNING);
        return NULL;
    }
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    HBITMAP capture = CreateCompatibleBitmap(screenContext, width, height);
    HGDIOBJ previous = SelectObject(memoryContext, capture);
    BitBlt(memoryContext, 0, 0, width, height, screenContext, 0, 0, SRCCOPY);
    HBITMAP result = static_cast<HBITMAP>(SelectObject(memoryContext, previous));
    ReleaseDC(desktop, screenContext);
    DeleteDC(memoryContext);
    LockWindowUpdate(NULL);
    return result;
}
