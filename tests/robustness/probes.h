// What the robustness driver measures on the running game from outside, beyond the black-box
// toolbox: its memory, whether it answers, its windows and GDI objects, a window-update lock
// taken inside it, snapshots of what its tiles show, and the result lines for the report.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "testkit/testkit.h"

// ---- The game process -----------------------------------------------------------------------

// Starts the game as StartGame does and opens a handle on it for the probes below. With
// gdiTrace the game runs with Wine's GDI trace on, which logs the live GDI object count.
bool StartProbedGame(bool gdiTrace);
// Ends the game if it still runs (after a crash, a hang or a failed check) and forgets it.
void StopProbedGame();
DWORD ProbedGameProcessId();

struct MemorySample {
    double workingSetMb;      // resident memory
    double peakWorkingSetMb;  // the most resident memory since the process began
    double privateMb;         // committed private memory
    double peakPrivateMb;
};
bool SampleGameMemory(MemorySample* sample);

// True when the game's thread handles a sent message within the time: it is pumping messages,
// in its own loop or in a modal one.
bool GameAnswers(DWORD timeoutMs);

// The game's live GDI objects as Wine's trace logged them (see StartProbedGame), read from the
// harness's log of Wine's output: the count that Wine logs with each allocation and release,
// and the objects of each type, counted from those lines since the game started.
struct GdiCounts {
    int total;  // -1 when nothing was logged
    std::map<std::string, int> byType;
};
GdiCounts GameGdiObjects();

// Runs LockWindowUpdate(window) on a thread of the game's own process and returns its result.
// Wine keeps the window-update lock per process, so only a lock taken inside the game stands in
// for another program holding it, as it would on Windows. A NULL window releases the lock.
bool LockWindowUpdateInGame(HWND window, BOOL* result);

// The process of the game ended, or none was started; its exit code goes to exitCode.
bool GameEnded(DWORD* exitCode);
// The game's main window is gone, with or without its process (a dead GUI thread).
bool GameWindowGone();

// ---- Tile pixels ----------------------------------------------------------------------------

struct TileSnapshot {
    BoardView board;
    std::vector<std::vector<COLORREF>> pixels;  // by tile id, the inner pixels inside the frame
};
// Reads a steady board and what each visible tile shows inside its frame, once two reads agree.
bool SnapTiles(TileSnapshot* snapshot, DWORD timeoutMs);
// The tiles are where they were and show the same pixels; why not otherwise.
bool SameTiles(const TileSnapshot& before, const TileSnapshot& after, std::string* why);
// Every visible tile shows nothing inside its frame but the tile's own black background, as it
// does when there is no picture.
bool TilesShowNoPicture(const TileSnapshot& snapshot, std::string* why);

// Waits until every visible tile shows its own piece of the picture (the driver's copy of what
// the game opened or captured), within 8 levels a channel; why not otherwise.
bool WaitForTilesShowing(const Picture& picture, DWORD timeoutMs, std::string* why);

// A new game has just begun: every piece in its own slot, the last one shown, no tile enabled.
bool BoardIsNewGame(const BoardView& board);

// ---- Moves ----------------------------------------------------------------------------------

// A real click on a random tile in play, which must move it into the gap within the time.
bool ClickMovesTile(DWORD timeoutMs, std::string* why);

// ---- Report lines ---------------------------------------------------------------------------

// Appends one line of tab-separated fields to robustness-results.tsv in the artifacts folder,
// which scripts/robustness.sh turns into the report.
void WriteResultLine(const std::vector<std::string>& fields);
std::string Format(const char* format, ...);
