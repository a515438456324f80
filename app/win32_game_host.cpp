/*
 * Carries out the game's requested effects as Win32 calls, converting its neutral window and
 * picture references to handles on the way in. Most methods are single forwards; those with the
 * same name as a picture function call the global one through "::", since the plain name would
 * call the method itself. Tile windows have more to them: their id is stored at creation and read
 * back later, and they are moved only when their rectangle differs. Everything runs on the calling
 * thread, so a pause, a dialog or a file load returns only when it is finished.
 */
#include "app/win32_game_host.h"

#include <cstdlib>

#include "pictures/picture_file.h"
#include "pictures/picture_store.h"
#include "pictures/screen_capture.h"
#include "platform/windows_services.h"
#include "puzzle/command_flow.h"
#include "resources/about_dialog.h"
#include "tiles/tile_window.h"

static HBITMAP AsBitmap(PictureRef picture)
{
    return static_cast<HBITMAP>(picture);
}

// Returns the id that CreateTileWindow gave the child window through its menu argument.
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
    // The right and bottom edges are exclusive, as in any RECT: 0 to 10 covers pixels 0 through 9.
    RECT area = {left, top, right, bottom};
    InvalidateRect(AsWindow(window), &area, erase ? TRUE : FALSE);
}

void Win32GameHost::StartTimer(WindowRef window, int timerId, unsigned intervalMs)
{
    // With no callback the ticks arrive as WM_TIMER messages, which the main window passes to
    // RunTimerTick. Starting an id already running on the same window replaces that timer instead
    // of adding a second one.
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
    // Blocks the thread that also runs the message loop, so no posted message is dispatched until
    // the time is over.
    Sleep(milliseconds);
}

void Win32GameHost::ShowWarningMessage(WindowRef owner, const char* text)
{
    ShowProgramMessage(AsWindow(owner), text, MB_ICONWARNING);
}

int Win32GameHost::DrawRandom()
{
    return std::rand();
}

WindowRef Win32GameHost::CreateTileWindow(WindowRef mainWindow, int tileId)
{
    HWND parent = AsWindow(mainWindow);
    // For a child window the menu argument holds its control id. The tile starts with no size, so
    // nothing of it shows until MoveTileWindow gives it a rectangle.
    return CreateWindowExA(0, TILE_CLASS_NAME, NULL, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(tileId)), InstanceOfWindow(parent), NULL);
}

// Where the tile's window stands now, in the main window's client coordinates: read from the
// window itself, so a tile moved by anyone else is still put back.
static bool StandsOn(HWND tile, int x, int y, int width, int height)
{
    RECT standing;
    GetWindowRect(tile, &standing);
    // Maps the rectangle as two corner points. With the parent's client origin at screen (100,
    // 80), a tile at (150, 120)-(250, 200) becomes (50, 40)-(150, 120), which is 100 wide and 80
    // high.
    MapWindowPoints(HWND_DESKTOP, GetParent(tile), reinterpret_cast<POINT*>(&standing), 2);
    return standing.left == x && standing.top == y && standing.right - standing.left == width &&
           standing.bottom - standing.top == height;
}

bool Win32GameHost::MoveTileWindow(WindowRef tile, int x, int y, int width, int height)
{
    if (StandsOn(AsWindow(tile), x, y, width, height)) {
        return false;
    }
    MoveWindow(AsWindow(tile), x, y, width, height, TRUE);
    return true;
}

bool Win32GameHost::ChooseFileToOpen(WindowRef)
{
    // openFileParams names the main window as the dialog's owner since its creation.
    return ::ChooseFileToOpen();
}

void Win32GameHost::LoadChosenFile(WindowRef owner, int loadNumber)
{
    HBITMAP loaded = NULL;
    // A failed load is reported as a null picture, so FinishOpenImage is called exactly once
    // either way, with the caller's load number unchanged.
    PictureRef picture = LoadPictureFile(fileNameBuffer, &loaded) ? loaded : nullptr;
    FinishOpenImage(owner, loadNumber, picture);
}

void Win32GameHost::SetAsideCurrentPicture()
{
    ::SetAsideCurrentPicture();
}

void Win32GameHost::RestoreFallbackPicture()
{
    ::RestoreFallbackPicture();
}

void Win32GameHost::SetCurrentPicture(PictureRef picture)
{
    ::SetCurrentPicture(AsBitmap(picture));
}

// The decoded picture's own bitmap goes with the decoded picture, at the next load or the end.
void Win32GameHost::ReleasePicture(PictureRef picture)
{
    if (picture != nullptr && !PictureBelongsToDecodedPicture(AsBitmap(picture))) {
        DeleteObject(AsBitmap(picture));
    }
}

void Win32GameHost::ReleaseHeldPictures()
{
    ::ReleaseHeldPictures();
}

PictureRef Win32GameHost::CaptureScreen(WindowRef owner)
{
    return ::CaptureScreen(AsWindow(owner));
}

void Win32GameHost::ShowAbout(WindowRef owner)
{
    HWND window = AsWindow(owner);
    DialogBoxParamA(InstanceOfWindow(window), "IDD_ABOUT", window, AboutDlgProc, 0);
}

void Win32GameHost::VisitWebSite()
{
    VisitMakerWebSite();
}

void Win32GameHost::ExitProgram()
{
    // Only queues the quit message: the call returns at once, and the message loop ends later with
    // exit code 0.
    PostQuitMessage(0);
}
