/*
 * Test double for the game's host interface: each request the game makes becomes a line of text in
 * `calls`, so a test can compare the whole sequence in order. Windows and pictures are only
 * addresses inside static arrays, which the naming helpers turn back into readable words. Answers
 * the game needs, such as random draws, the chosen file or the captured picture, come from fields
 * that the test sets beforehand. The free functions at the end put the shared global board into a
 * known state, rearrange it, and build or filter expected call lists.
 */
#include "recording_host.h"

#include <gtest/gtest.h>

#include "puzzle/board.h"
#include "puzzle/command_flow.h"
#include "puzzle/game.h"
#include "puzzle/geometry.h"

// Only the addresses matter, never the contents. Element 0 stands for the main window and elements
// 1 to 25 for the tiles, so a tile id doubles as its index.
static char fakeWindows[26];

WindowRef MainWindow()
{
    return &fakeWindows[0];
}

WindowRef TileWindow(int tileId)
{
    return &fakeWindows[tileId];
}

static char fakePictures[2];

PictureRef FilePicture()
{
    return &fakePictures[0];
}

PictureRef CapturePicture()
{
    return &fakePictures[1];
}

static std::string PictureName(PictureRef picture)
{
    if (picture == FilePicture()) {
        return "file";
    }
    if (picture == CapturePicture()) {
        return "capture";
    }
    // A null picture is a legitimate value to log, so it gets its own word, distinct from a
    // pointer that matches neither fake.
    return picture == nullptr ? "none" : "unknown";
}

static std::string NameOf(WindowRef window)
{
    if (window == MainWindow()) {
        return "main";
    }
    // Recovers the id by comparing addresses, starting at 1 because index 0 is the main window.
    for (int tileId = 1; tileId <= TILE_COUNT; ++tileId) {
        if (window == TileWindow(tileId)) {
            return "tile" + std::to_string(tileId);
        }
    }
    return window == nullptr ? "null" : "unknown";
}

int RecordingHost::WindowControlId(WindowRef window)
{
    calls.push_back("ControlId " + NameOf(window));
    // Uses find rather than operator[], so asking about an unregistered window yields 0 without
    // adding an entry to the map. The main window is also registered as 0, so the result alone
    // can't tell the two apart.
    auto found = controlIds.find(window);
    return found == controlIds.end() ? 0 : found->second;
}

void RecordingHost::SetWindowEnabled(WindowRef window, bool enabled)
{
    calls.push_back((enabled ? "Enable " : "Disable ") + NameOf(window));
}

void RecordingHost::SetWindowVisible(WindowRef window, bool visible)
{
    calls.push_back((visible ? "Show " : "Hide ") + NameOf(window));
}

void RecordingHost::RequestRedraw(WindowRef window, bool erase)
{
    calls.push_back("Redraw " + NameOf(window) + (erase ? " erase" : " keep"));
}

void RecordingHost::RequestRedrawArea(WindowRef window, int left, int top, int right, int bottom, bool erase)
{
    calls.push_back("RedrawArea " + NameOf(window) + " " + std::to_string(left) + "," + std::to_string(top) + "-" +
                    std::to_string(right) + "," + std::to_string(bottom) + (erase ? " erase" : " keep"));
}

void RecordingHost::StartTimer(WindowRef window, int timerId, unsigned intervalMs)
{
    calls.push_back("StartTimer " + NameOf(window) + " " + std::to_string(timerId) + " " + std::to_string(intervalMs) +
                    "ms");
}

void RecordingHost::StopTimer(WindowRef window, int timerId)
{
    calls.push_back("StopTimer " + NameOf(window) + " " + std::to_string(timerId));
}

void RecordingHost::SetCursorShape(CursorShape shape)
{
    calls.push_back(shape == CursorShape::Arrow ? "Cursor Arrow" : "Cursor Wait");
}

void RecordingHost::Pause(unsigned milliseconds)
{
    calls.push_back("Pause " + std::to_string(milliseconds));
}

void RecordingHost::ShowWarningMessage(WindowRef owner, const char* text)
{
    calls.push_back("Message " + NameOf(owner) + " " + text);
}

int RecordingHost::DrawRandom()
{
    // Running out of scripted draws marks the test as failed but doesn't stop it. The 0 returned
    // lets the game code carry on, and the log shows where the extra draw happened.
    if (draws.empty()) {
        ADD_FAILURE() << "more random draws than scripted";
        calls.push_back("DrawRandom none");
        return 0;
    }
    int draw = draws.front();
    draws.pop_front();
    calls.push_back("DrawRandom " + std::to_string(draw));
    return draw;
}

WindowRef RecordingHost::CreateTileWindow(WindowRef mainWindow, int tileId)
{
    calls.push_back("CreateTile " + NameOf(mainWindow) + " " + std::to_string(tileId));
    // Registers the id so that a later WindowControlId on this window finds it.
    controlIds[TileWindow(tileId)] = tileId;
    return TileWindow(tileId);
}

bool RecordingHost::MoveTileWindow(WindowRef tile, int x, int y, int width, int height)
{
    calls.push_back("MoveTile " + NameOf(tile) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(width) + "x" + std::to_string(height));
    return tilesMove;
}

bool RecordingHost::ChooseFileToOpen(WindowRef owner)
{
    calls.push_back("ChooseFile " + NameOf(owner));
    return fileChosen;
}

void RecordingHost::LoadChosenFile(WindowRef owner, int loadNumber)
{
    calls.push_back("LoadFile " + NameOf(owner));
    // With deferral on, only the load number is kept, and the test can complete loads later in
    // whatever order it wants. Otherwise the load finishes inside this call, so anything
    // FinishOpenImage records lands after the "LoadFile" entry.
    if (deferLoads) {
        pendingLoads.push_back(loadNumber);
        return;
    }
    FinishOpenImage(owner, loadNumber, loadedPicture);
}

void RecordingHost::SetAsideCurrentPicture()
{
    calls.push_back("SetAside");
}

void RecordingHost::RestoreFallbackPicture()
{
    calls.push_back("Restore");
}

void RecordingHost::SetCurrentPicture(PictureRef picture)
{
    calls.push_back("SetPicture " + PictureName(picture));
}

void RecordingHost::ReleasePicture(PictureRef picture)
{
    calls.push_back("ReleasePicture " + PictureName(picture));
}

void RecordingHost::ReleaseHeldPictures()
{
    calls.push_back("ReleaseHeld");
}

PictureRef RecordingHost::CaptureScreen(WindowRef owner)
{
    calls.push_back("Capture " + NameOf(owner));
    return capturedPicture;
}

void RecordingHost::ShowAbout(WindowRef owner)
{
    calls.push_back("About " + NameOf(owner));
}

void RecordingHost::VisitWebSite()
{
    calls.push_back("VisitWebSite");
}

void RecordingHost::ExitProgram()
{
    calls.push_back("Exit");
}

// Resets the global board, shuffle step and elapsed time, which would otherwise carry over from
// one test to the next. The host's log and scripted draws are left as they are.
void StartFreshBoard(RecordingHost& host)
{
    UseGameHost(&host);
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            int tileId = TileIdOf(column, row);
            board[column][row].window = TileWindow(tileId);
            // Slot equal to tile id is the solved arrangement, with each tile at home.
            board[column][row].slot = tileId;
            host.controlIds[TileWindow(tileId)] = tileId;
        }
    }
    host.controlIds[MainWindow()] = 0;
    shuffleStep = 0;
    elapsedSeconds = 0;
    ComputeSlotRects(501, 330);
}

static Cell& CellOfTile(int tileId)
{
    // Ids start at 1 and run down a column before moving to the next. With five rows, tile 7 gives
    // 6 / 5 = 1 and 6 % 5 = 1, so board[1][1].
    return board[(tileId - 1) / BOARD_ROWS][(tileId - 1) % BOARD_ROWS];
}

// Swaps only the slot numbers; cells keep their windows and nothing is logged. Passing the same
// tile twice changes nothing.
void ExchangeSlots(int tileA, int tileB)
{
    int saved = CellOfTile(tileA).slot;
    CellOfTile(tileA).slot = CellOfTile(tileB).slot;
    CellOfTile(tileB).slot = saved;
}

int SlotOfTile(int tileId)
{
    return CellOfTile(tileId).slot;
}

std::vector<std::string> Effects(const std::vector<std::string>& calls)
{
    std::vector<std::string> effects;
    for (const std::string& call : calls) {
        // rfind with position 0 can match only at the start, making it a prefix test. Queries and
        // random draws are dropped, and the remaining entries keep their order.
        if (call.rfind("ControlId ", 0) != 0 && call.rfind("DrawRandom ", 0) != 0) {
            effects.push_back(call);
        }
    }
    return effects;
}

// Builds the expected entry from literal numbers instead of the game's geometry code, so a mistake
// there can't hide in both places. Slot 7 is column 1, row 1, giving "RedrawArea main
// 112,75-202,135 keep".
std::string SlotRedraw(int slot)
{
    int column = (slot - 1) / 5;
    int row = (slot - 1) % 5;
    int left = 22 + 90 * column;
    int top = 15 + 60 * row;
    return "RedrawArea main " + std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(left + 90) +
           "," + std::to_string(top + 60) + " keep";
}

// Expects tiles in ascending id order, so it matches only a log in which the game visited them
// that way.
std::vector<std::string> EachTile(const std::string& action)
{
    std::vector<std::string> entries;
    for (int tileId = 1; tileId <= 25; ++tileId) {
        entries.push_back(action + " tile" + std::to_string(tileId));
    }
    return entries;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
