#pragma once
// The game logic's and the command flow's effects carried out with GTK: a WindowRef is a
// GtkWidget*, the main window's ref is the board area (the client area below the menu bar), a
// tile's ref is its tile widget; a PictureRef is a cairo_surface_t*.
#include "gtk/tile_widgets.h"
#include "puzzle/game_host.h"

// A 0 ms Windows timer ticks no faster than USER_TIMER_MINIMUM, 10 ms: the shuffle keeps that pace.
const unsigned SHORTEST_TIMER_INTERVAL_MS = 10;

class GtkGameHost : public GameHost {
public:
    // Each tile it makes hands a press to onTileClick.
    explicit GtkGameHost(TileClickHandler onTileClick) : onTileClick(onTileClick) {}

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
    // Stops every timer first: after the main window is gone nothing may tick into it.
    void ExitProgram() override;

private:
    TileClickHandler onTileClick;
};

// Sets the cursor that the host last chose on the main window, once it has a GDK window.
void ApplyCursor();

// Stops every timer.
void StopAllTimers();

// Puts every tile on its slot for the board area's size, before GTK's next frame: after each move
// or exchange (a redraw request of the game logic's for slot areas) and each change of the area's
// size.
void LayOutBoard();
