#include "platform/windows_services.h"

#include "app/program_name.h"

void SetWaitCursor()
{
    SetCursor(LoadCursorA(NULL, IDC_WAIT));
}

void SetArrowCursor()
{
    SetCursor(LoadCursorA(NULL, IDC_ARROW));
}

void ShowProgramMessage(HWND owner, const char* text, UINT iconType)
{
    MessageBoxA(owner, text, PROGRAM_NAME, iconType);
}
