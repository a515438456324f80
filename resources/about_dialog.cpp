/*
 * Runs the About box: its procedure lets every command end the dialog, first opening the web site
 * when the web site button sent it.
 */
#include "resources/about_dialog.h"

#include <shellapi.h>

#include "resources/maker_info.h"
#include "resources/resource_ids.h"

void VisitMakerWebSite()
{
    ShellExecuteA(NULL, "open", MAKER_WEB_ADDRESS, NULL, NULL, SW_SHOWNORMAL);
}

// Every command closes the box, the caption's close button (IDCANCEL) included.
static INT_PTR OnAboutCommand(HWND dialog, int commandId)
{
    if (commandId == IDC_VISIT_WEBSITE) {
        VisitMakerWebSite();
    }
    EndDialog(dialog, 0);
    return TRUE;
}

static INT_PTR OnAboutDestroy(HWND dialog)
{
    EndDialog(dialog, 0);
    return TRUE;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_COMMAND:
        return OnAboutCommand(dialog, LOWORD(wParam));
    case WM_DESTROY:
        return OnAboutDestroy(dialog);
    default:
        // FALSE leaves the message to the dialog manager's default handling.
        return FALSE;
    }
}
