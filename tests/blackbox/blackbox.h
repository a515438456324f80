// The black-box driver's toolbox: it starts the real game as another process and works it only
// from outside, as a player or an accessibility tool would (windows, real input, menus, dialogs,
// screen pixels). Builds on the harness's driver_support; every failure is a return value.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "driver_support.h"

// ---- Run settings, from the command line -------------------------------------------------

void SetGamePath(const char* path);
const char* GamePath();
void SetFixtureFolder(const char* folder);
// A fixture file's Windows path.
std::string FixturePath(const char* name);

// ---- Reports --------------------------------------------------------------------------------

// A failed expectation: prints what was expected and what was seen, counts it, returns false.
bool Fail(const char* format, ...);
// Saves the screen into the artifacts folder under the name, for a failure or the README.
void SaveScreenshot(const char* fileName, const RECT* area);

// ---- Time and waiting -----------------------------------------------------------------------

double NowSeconds();
// Handles the driver's own window messages for a while (its windows must keep painting).
void PumpMessages(DWORD milliseconds);
// Polls the condition every 10 ms, handling messages meanwhile, until it holds or the time runs
// out; returns whether it held.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
  double end = NowSeconds() + timeoutMs / 1000.0;
  for (;;) {
    if (condition()) return true;
    if (NowSeconds() >= end) return false;
    PumpMessages(10);
  }
}

// ---- The game process -----------------------------------------------------------------------

// Starts the game and waits for its main window (class and caption "Tarvel Shuffle") to be
// visible and its 25 tile windows to exist. False, with the reason reported, otherwise.
bool StartGame();
HWND GameWindow();
// Waits for the game to end; true with its exit code when it did.
bool WaitForGameExit(DWORD timeoutMs, DWORD* exitCode);
// Ends a game that is still running (after a failure) and forgets it.
void StopGame();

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

// ---- Input ----------------------------------------------------------------------------------

void ClickAt(int x, int y);
// A real click on the middle of the tile window.
void ClickTile(const BoardView& board, int tileId);
void PressKey(WORD virtualKey);
// A real click on the close box of the window's caption (Wine draws the caption itself here).
void ClickCloseBox(HWND window);
// Makes the window the foreground window, so that keys go to it.
bool BringToFront(HWND window);

// ---- Menus ----------------------------------------------------------------------------------

enum MenuWay { MENU_BY_KEYBOARD, MENU_BY_MOUSE };
// Chooses the item (counting the separator as an item) of the menu bar's pop-up as a player
// does: by keyboard (F10, arrows, Enter) or by clicking the bar and then the item.
bool ChooseMenuItem(int popupIndex, int itemIndex, MenuWay way);
// Chooses a command as an accessibility tool would: WM_COMMAND with the item's id.
void PostMenuCommand(int commandId);
// The menu bar's strip on the screen, above the client area.
RECT MenuBarRect();

// ---- Dialogs and message boxes -------------------------------------------------------------

// A visible #32770 window owned by the game's main window, or NULL.
HWND FindGameDialog();
HWND WaitForGameDialog(DWORD timeoutMs);
bool WaitForNoGameDialog(DWORD timeoutMs);
std::string WindowText(HWND window);
enum DialogClosing { CLOSE_BY_CLICK, CLOSE_BY_CLOSE_BOX, CLOSE_BY_POSTED_COMMAND };
// Closes a dialog of the game (a real click on the button with this id, a real click on the close
// box, or the button's command posted) and waits until it has gone from the screen, not only from
// the window list, and its owner takes input again: a click sent sooner may land on it.
bool CloseDialog(HWND dialog, DialogClosing how, int buttonId);
// The text of a message box: its static control 0xFFFF.
std::string MessageBoxText(HWND box);
// A child control by id (the dialog's direct child or deeper).
HWND FindControl(HWND dialog, int controlId);
// Reads what a message box says and closes it with a real click on its OK button. False, with
// the difference reported, when its title, text, icon ("warning", "error", "information",
// "question": which system icon its pixels show) or buttons are not the expected ones.
bool ExpectMessageBox(const char* expectedText, const char* expectedIcon, DWORD timeoutMs);

// ---- Screen pixels --------------------------------------------------------------------------

struct Shot {
  RECT area;  // screen rectangle the pixels came from
  int width;
  int height;
  std::vector<COLORREF> pixels;  // top-down rows
};

bool GrabScreen(const RECT& area, Shot* shot);
// The same from a window's own device context, the area in its client coordinates: what the
// window has drawn, before Wine copies it to the screen.
bool GrabWindow(HWND window, const RECT& area, Shot* shot);
bool GrabWholeScreen(Shot* shot);
// The pixel at screen position (x, y); black outside the shot.
COLORREF ShotPixel(const Shot& shot, int x, int y);
int ColourDistance(COLORREF a, COLORREF b);  // the largest difference of one channel
std::string ColourText(COLORREF colour);

// ---- Pictures -------------------------------------------------------------------------------

struct Picture {
  int width;
  int height;
  std::vector<COLORREF> pixels;  // top-down rows
};

COLORREF PicturePixel(const Picture& picture, int x, int y);
// The colour of piece k (1 to 25) in the fixture pictures: make-fixtures.sh uses the same rule.
COLORREF PieceColour(int tileId);
// A light grey that no piece has: fills the parts of a picture that belong to no piece.
COLORREF MarginColour();
// A picture the size of the screen cut into the game's 25 pieces of PieceColour.
Picture MakePieceGrid(int width, int height);
// A bitmap in the screen's format, as a capture gives, filled with 16 x 9 cells of colours (blue
// raised by shade), so that every piece of a board differs; the caller deletes it.
HBITMAP MakeColourCells(int width, int height, int shade);
bool ReadBmpFile(const std::string& path, Picture* picture);

// Shows the picture in a full-screen window of the driver's own, under every later window, and
// waits until the screen shows it. The screen under Wine holds only Wine's windows, so this is
// how a known picture gets onto the screen that the game captures.
HWND ShowPictureFullScreen(const Picture& picture);
void ClosePictureWindow(HWND window);

// ---- What a tile shows ----------------------------------------------------------------------

// Checks that the tile, seen on the shot at screenRect, shows piece tileId of the picture
// stretched over its whole area: every sampled inner pixel matches the picture pixel that the
// stretch maps there (one picture pixel of slack either way, and the colour tolerance).
bool TileShowsPiece(const Shot& shot, const RECT& screenRect, int tileId, const Picture& picture,
                    int tolerance, std::string* why);
// Checks the black one-pixel frame along the tile's edges and the rounded outline at its corners.
bool TileHasFrameAndOutline(const Shot& shot, const RECT& screenRect, std::string* why);
// Finds where the icon stands in the area of the shot (a control that may clip it) and how well
// it matches: the mean channel difference at the best position, drawn over the background colour.
double IconMismatch(const Shot& shot, const RECT& area, HICON icon, COLORREF background);

// ---- The program file's resources, loaded as data -----------------------------------------

HMODULE LoadGameResources();

// ---- Composite steps ------------------------------------------------------------------------

// Reads the board, the whole screen and the board again until both reads agree, so that the
// pixels belong to the positions read.
bool GrabBoardAndScreen(BoardView* board, Shot* shot, DWORD timeoutMs);
// Types the text with real key presses into the focused control of the foreground window.
void TypeText(const char* text);
// Solves the board in play by real clicks (a tile placed on the gap each time) and returns once
// the move that solves it has been made; the time of that last click goes to lastClickAt.
bool SolveByClicking(double* lastClickAt, int* moveCount);

// ---- The open-file dialog -------------------------------------------------------------------

// Waits for the game's open-file dialog (the one with the file name box 0x47C).
HWND WaitForOpenDialog(DWORD timeoutMs);
// The file types list 0x470: its selected index and that entry's text.
int SelectedFileType(HWND dialog, std::string* text);
// Chooses a file type as a player does: clicks the list open, then keys to the entry, Enter.
bool ChooseFileType(HWND dialog, int index);
// Puts the name into the file name box: with real key presses, or with WM_SETTEXT as an
// accessibility tool does (for long paths).
bool EnterFileName(HWND dialog, const std::string& name, bool withKeys);
// Confirms with the button 1 ("Open") or cancels with the button 2, and waits for it to close.
bool ConfirmOpenDialog(HWND dialog);
bool CancelOpenDialog(HWND dialog);

// One scenario of a driver program: its name on the command line and what plays it.
struct ScenarioEntry {
  const char* name;
  bool (*run)();
};

// The main of a driver program: `program <scenario> <game.exe> <fixture folder>` plays the named
// scenario, saves the screen when anything failed, stops the game and gives the exit code.
int RunScenarioNamed(const char* program, const ScenarioEntry* scenarios, size_t count, int argc, char** argv);
