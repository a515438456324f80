// The board as the screen shows it: where each tile window stands, and waits on it.
#pragma once

#include <windows.h>

#include <string>

#include "testkit/screen.h"

// ---- The board as the screen shows it ------------------------------------------------------

struct BoardView {
    int clientWidth;
    int clientHeight;
    POINT clientOrigin;  // the client area's top-left corner on the screen
    RECT rect[26];       // each tile window's rectangle in client coordinates, by tile id
    RECT screenRect[26];
    bool visible[26];
    bool enabled[26];
    int slot[26];  // the slot whose rectangle the tile window fills exactly, 0 when none
};

// The slot rectangle s (1 to 25) for a client area of W x H: the board's own rule, recomputed.
RECT SlotRect(int clientWidth, int clientHeight, int slot);
bool ReadBoard(BoardView* board);
// Every tile fills a slot and no two tiles fill the same one.
bool BoardConsistent(const BoardView& board);
bool BoardInOwnSlots(const BoardView& board);
bool AllTilesDisabled(const BoardView& board);
// Play: tile 25 hidden, the tiles enabled.
bool BoardPlaying(const BoardView& board);
std::string DescribeBoard(const BoardView& board);

// Waits for the first layout: every tile in its own slot with a real size.
bool WaitForFirstLayout(DWORD timeoutMs, BoardView* board);
// Waits for play to begin and the board to settle, every tile in a slot; the time play was first
// seen goes to seenAt when not NULL.
bool WaitForPlay(DWORD timeoutMs, double* seenAt);
// Waits for a consistent board in which the tile fills the slot.
bool WaitForTileInSlot(int tileId, int slot, DWORD timeoutMs, BoardView* board);

// Reads the board, the whole screen and the board again until both reads agree, so that the
// pixels belong to the positions read.
bool GrabBoardAndScreen(BoardView* board, Shot* shot, DWORD timeoutMs);
// Solves the board in play by real clicks (a tile placed on the gap each time) and returns once
// the move that solves it has been made; the time of that last click goes to lastClickAt.
bool SolveByClicking(double* lastClickAt, int* moveCount);
