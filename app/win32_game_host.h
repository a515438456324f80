#pragma once
// The game logic's and the command flow's effects carried out with the Win32 calls that make them:
// a WindowRef is an HWND, a PictureRef an HBITMAP held by pictures/picture_store.h's rules.
#include "puzzle/game_host.h"

class Win32GameHost : public GameHost {
public:
    int WindowControlId(WindowRef window) override;
    void SetWindowEnabled(WindowRef window, bool enabled) override;
    void SetWindowVisible(WindowRef window, bool visible) override;
    void RequestRedraw(WindowRef window, bool erase) override;
    void RequestRedrawArea(WindowRef window, int left, int top, int right, int bottom, bool erase) override;
    void StartTimer(WindowRef window, int timerId, unsigned intervalMs) override;
    void StopTimer(WindowRef window, int timerId) override;
    void SetCursorShape(CursorShape shape) override;
    void Pause(unsigned milliseconds) override;
    void ShowWarningMessage(WindowRef owner, const char* text) override;
    int DrawRandom() override;
    WindowRef CreateTileWindow(WindowRef mainWindow, int tileId) override;
    // A tile that already stands exactly on the rectangle is left alone: its move would change
    // nothing.
    bool MoveTileWindow(WindowRef tile, int x, int y, int width, int height) override;
    bool ChooseFileToOpen(WindowRef owner) override;
    // Loads while the caller waits and reports before it returns.
    void LoadChosenFile(WindowRef owner, int loadNumber) override;
    void SetAsideCurrentPicture() override;
    void RestoreFallbackPicture() override;
    void SetCurrentPicture(PictureRef picture) override;
    void ReleasePicture(PictureRef picture) override;
    void ReleaseHeldPictures() override;
    PictureRef CaptureScreen(WindowRef owner) override;
    void ShowAbout(WindowRef owner) override;
    void VisitWebSite() override;
    void ExitProgram() override;
};
