#pragma once
// Everything the game logic and the command flow do to windows, timers, the cursor, pictures and
// the player passes through GameHost. Each edition implements it with its window system's calls;
// the unit tests record the calls in order. No header of a window system is included here.

typedef void* WindowRef;   // an opaque window handle
typedef void* PictureRef;  // an opaque picture, owned by whoever holds it; none is nullptr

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

    // A new tile window of the main window, shown, with this tile id as its control id, at (0, 0)
    // with no size.
    virtual WindowRef CreateTileWindow(WindowRef mainWindow, int tileId) = 0;
    // Puts the tile window on this rectangle of its parent; false when it stood there already.
    virtual bool MoveTileWindow(WindowRef tile, int x, int y, int width, int height) = 0;

    // The modal open-file dialog; true when the player chose a file, which the host keeps for
    // LoadChosenFile.
    virtual bool ChooseFileToOpen(WindowRef owner) = 0;
    // Loads the chosen file. The host reports the outcome with FinishOpenImage (command_flow.h)
    // and this load number: the Win32 host before it returns, another host possibly later, from
    // its main loop.
    virtual void LoadChosenFile(WindowRef owner, int loadNumber) = 0;
    // When there is a current picture, a copy of it becomes the fallback and the current picture
    // is cleared; with none, the fallback stays as it was.
    virtual void SetAsideCurrentPicture() = 0;
    // A copy of the fallback, or none, becomes the current picture.
    virtual void RestoreFallbackPicture() = 0;
    // The picture, or none, becomes current and the host owns it; the one before is let go.
    virtual void SetCurrentPicture(PictureRef picture) = 0;
    // Lets go of a picture that nothing took.
    virtual void ReleasePicture(PictureRef picture) = 0;
    // Lets go of the current picture, the fallback and the decoded picture.
    virtual void ReleaseHeldPictures() = 0;
    // A new picture of the whole screen, or none; a failure that the player must hear of has been
    // shown ("Unable to load screen shot.") when this returns.
    virtual PictureRef CaptureScreen(WindowRef owner) = 0;

    // The modal About box; every way of closing it comes back here.
    virtual void ShowAbout(WindowRef owner) = 0;
    // Opens the maker's web site in the player's browser; a failure goes unseen.
    virtual void VisitWebSite() = 0;
    // Ends the main loop, with exit code 0.
    virtual void ExitProgram() = 0;
};

// The host that the game logic uses from now on; nullptr takes it away.
void UseGameHost(GameHost* host);
// The host last set. With none set, it says so on stderr and aborts the program.
GameHost& Host();
