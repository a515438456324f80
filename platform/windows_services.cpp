/*
 * Wraps small Win32 services: sets the system's cursors, finds a window's module and shows message
 * boxes, which return only once closed.
 */
#include "platform/windows_services.h"

#include "platform/program_name.h"

void SetWaitCursor()
{
    SetCursor(LoadCursorA(NULL, IDC_WAIT));
}

void SetArrowCursor()
{
    SetCursor(LoadCursorA(NULL, IDC_ARROW));
}

HINSTANCE InstanceOfWindow(HWND window)
{
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
}

void ShowProgramMessage(HWND owner, const char* text, UINT iconType)
{
    MessageBoxA(owner, text, PROGRAM_NAME, iconType);
}
