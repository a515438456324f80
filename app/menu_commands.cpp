#include "app/menu_commands.h"

#include "pictures/picture_file.h"
#include "pictures/picture_store.h"
#include "pictures/screen_capture.h"
#include "platform/windows_services.h"
#include "puzzle/board.h"
#include "resources/about_dialog.h"
#include "resources/resource_ids.h"

// The hidden piece takes part in the shuffle, so a new game shows it first.
static void StartNewGame(HWND window)
{
    ShowWindow(AsWindow(HiddenCell().window), SW_SHOWNORMAL);
    ResetBoard(window);
}

static void AboutCommand(HWND window)
{
    DialogBoxParamA(InstanceOfWindow(window), "IDD_ABOUT", window, AboutDlgProc, 0);
}

static void OpenImageCommand(HWND window)
{
    if (!ChooseFileToOpen()) {
        return;
    }
    SetAsideCurrentPicture();
    SetWaitCursor();
    HBITMAP loaded = NULL;
    if (LoadPictureFile(fileNameBuffer, &loaded)) {
        SetCurrentPicture(loaded);
        SetWaitCursor();
        StartNewGame(window);
    } else {
        ShowProgramMessage(window, "File did not load properly.", MB_ICONWARNING);
        RestoreFallbackPicture();
    }
    InvalidateRect(window, NULL, FALSE);
}

static void ShuffleCommand(HWND window)
{
    SetWaitCursor();
    StartNewGame(window);
}

static void ExitCommand(HWND)
{
    ReleaseHeldPictures();
    PostQuitMessage(0);
}

static void CaptureScreenCommand(HWND window)
{
    // The old picture stays on the tiles until the capture, which shows them, has been taken.
    HBITMAP capture = CaptureScreen(window);
    SetCurrentPicture(capture);
    SetWaitCursor();
    StartNewGame(window);
}

static void VisitWebsiteCommand(HWND)
{
    VisitMakerWebSite();
}

// Indexed by command id minus IDM_ABOUT.
static void (*const MENU_COMMANDS[])(HWND) = {
    AboutCommand,          // IDM_ABOUT
    OpenImageCommand,      // IDM_OPEN_IMAGE
    ShuffleCommand,        // IDM_SHUFFLE
    ExitCommand,           // IDM_EXIT
    CaptureScreenCommand,  // IDM_CAPTURE_SCREEN
    VisitWebsiteCommand,   // IDM_VISIT_WEBSITE
};
const unsigned MENU_COMMAND_COUNT = sizeof(MENU_COMMANDS) / sizeof(MENU_COMMANDS[0]);

static_assert(IDM_VISIT_WEBSITE - IDM_ABOUT + 1 == MENU_COMMAND_COUNT, "one entry per menu command id");

bool RunMenuCommand(HWND window, int commandId)
{
    unsigned index = static_cast<unsigned>(commandId - IDM_ABOUT);
    if (index >= MENU_COMMAND_COUNT) {
        return false;
    }
    MENU_COMMANDS[index](window);
    return true;
}
