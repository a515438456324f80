#pragma once
// A GameHost for the tests: logs every call in order as readable text, answers control ids from
// a map and random draws from a script, and the flows' questions (a file chosen, a load's
// outcome, a capture, a tile's move) as each case sets it up.

#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "puzzle/game_host.h"

class RecordingHost : public GameHost {
public:
    std::vector<std::string> calls;
    std::map<WindowRef, int> controlIds;
    std::deque<int> draws;

    // The answer of MoveTileWindow: whether the tile had to move.
    bool tilesMove = true;
    // The answer of ChooseFileToOpen.
    bool fileChosen = true;
    // LoadChosenFile reports at once with loadedPicture, as the Win32 host does; when deferred it
    // only keeps the load number in pendingLoads, for the case to finish later.
    bool deferLoads = false;
    PictureRef loadedPicture = nullptr;
    std::vector<int> pendingLoads;
    // What CaptureScreen gives.
    PictureRef capturedPicture = nullptr;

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

// Fake handles: the main window, and the tile window of each tile id 1 to 25.
WindowRef MainWindow();
WindowRef TileWindow(int tileId);
// Fake pictures: a loaded file's, a capture's, each logged by that name.
PictureRef FilePicture();
PictureRef CapturePicture();

// The board as the main window's creation leaves it, laid out for a 501 x 330 client area, with
// this host installed and the game counters at zero.
void StartFreshBoard(RecordingHost& host);

// Exchanges the slots of two tiles directly, to set up an arrangement.
void ExchangeSlots(int tileA, int tileB);
int SlotOfTile(int tileId);

// The log without the two queries (control ids and random draws).
std::vector<std::string> Effects(const std::vector<std::string>& calls);

// The redraw request for a slot at 501 x 330: cells 90 x 60 from (22, 15).
std::string SlotRedraw(int slot);
// One entry per tile, tile 1 to 25: "<action> tile<k>".
std::vector<std::string> EachTile(const std::string& action);
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts);
