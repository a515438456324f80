/*
 * Works the game from a separate process and judges it by what Windows and the screen show.
 * StartGame fills the file-wide process and window handles, the board, menu and dialog functions
 * work through them, and StopGame clears them. Most actions send input or post a message and then
 * poll through WaitFor, since the game answers in its own time. What is seen goes into BoardView
 * and Shot snapshots, which separate checks then compare. Problems go to Fail, which records them
 * and hands false back up the calls. RunScenarioNamed frames a run: settings, one scenario, a
 * screenshot after a failure, then the stop.
 */
#include "blackbox.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

static std::string gamePath;
static std::string fixtureFolder;
// A NULL hProcess is read as no game started, by both GameRunning and WaitForGameExit.
static PROCESS_INFORMATION gameProcess;
static HWND gameWindow;
// Indexed by tile id, so entry 0 stays unused. Entries are NULL until FindTiles fills them.
static HWND tileWindows[26];

// ---- Run settings ---------------------------------------------------------------------------

void SetGamePath(const char* path) { gamePath = DriverWindowsPath(path); }

// The pointer leads into the stored string, so a later SetGamePath may leave it dangling.
const char* GamePath() { return gamePath.c_str(); }

void SetFixtureFolder(const char* folder) { fixtureFolder = DriverWindowsPath(folder); }

// Adds the backslash only where the folder lacks one. With no folder set, the name comes back
// alone and is then relative to the current directory.
std::string FixturePath(const char* name) {
  std::string path = fixtureFolder;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}

// ---- Reports --------------------------------------------------------------------------------

bool Fail(const char* format, ...) {
  // Longer reports are cut to 2047 characters. The finished text goes on through "%s", so a
  // percent sign in something read from the game is not taken for a format again.
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return DriverCheck(false, "%s", text);
}

// A picture that cannot be saved is only logged. It does not go through Fail, so it does not turn
// a good run into a bad one.
void SaveScreenshot(const char* fileName, const RECT* area) {
  if (!DriverSaveScreen(fileName, area)) DriverLog("note: could not save the screenshot %s", fileName);
}

// ---- Time and waiting -----------------------------------------------------------------------

double NowSeconds() {
  // The counter's frequency is fixed while the system runs, so it is asked for once and kept. Only
  // differences between two results mean anything, as the counter starts at no agreed time.
  static LARGE_INTEGER frequency;
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Waits without going deaf: messages for the driver's own windows, such as the picture window, are
// still handled. With 0 milliseconds it empties the queue once and returns.
void PumpMessages(DWORD milliseconds) {
  double end = NowSeconds() + milliseconds / 1000.0;
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    double left = end - NowSeconds();
    if (left <= 0) return;
    // Sleeps until a message arrives or the time is up. The added millisecond rounds up: with 0.4
    // ms left the cast gives 0, and the loop would spin instead of sleeping.
    MsgWaitForMultipleObjects(0, NULL, FALSE, static_cast<DWORD>(left * 1000.0) + 1, QS_ALLINPUT);
  }
}

// ---- The game process -----------------------------------------------------------------------

static BOOL CALLBACK CollectTile(HWND child, LPARAM) {
  char className[64] = "";
  GetClassNameA(child, className, sizeof className);
  int id = GetDlgCtrlID(child);
  // Class and id must both fit, because EnumChildWindows also reports children of children, which
  // may use the same small ids. The range check also keeps the write inside the array.
  if (strcmp(className, "Pelmora_Child") == 0 && id >= 1 && id <= 25) tileWindows[id] = child;
  return TRUE;
}

// Serves as a WaitFor condition while the game is still creating its windows. The array is cleared
// on each try, so a handle found earlier cannot stand in for a tile that has since gone.
static bool FindTiles() {
  ZeroMemory(tileWindows, sizeof tileWindows);
  EnumChildWindows(gameWindow, CollectTile, 0);
  for (int id = 1; id <= 25; ++id) {
    if (tileWindows[id] == NULL) return false;
  }
  return true;
}

// Ends any earlier game first, so the handles describe one process only. After a failure the new
// process may still be running; it stays until the next StopGame, which RunScenarioNamed calls at
// the end of a scenario.
bool StartGame() {
  StopGame();
  if (!DriverStartProgram(GamePath(), NULL, &gameProcess)) {
    return Fail("the game %s starts; CreateProcess failed with error %lu", GamePath(),
                GetLastError());
  }
  gameWindow = DriverWaitForWindow(gameProcess.dwProcessId, "Tarvel Shuffle", "Tarvel Shuffle",
                                   30000);
  if (gameWindow == NULL) {
    return Fail("a visible window of class and caption \"Tarvel Shuffle\" within 30 s; none came");
  }
  // The main window can be visible before all its children exist, so the tiles get a wait of their
  // own.
  if (!WaitFor(FindTiles, 5000)) {
    return Fail("25 child windows of class \"Pelmora_Child\" with ids 1 to 25; some are missing");
  }
  return true;
}

HWND GameWindow() { return gameWindow; }

// A process handle becomes signalled when the process ends. A wait of 0 ms therefore only asks,
// and WAIT_TIMEOUT means still running.
static bool GameRunning() {
  return gameProcess.hProcess != NULL && WaitForSingleObject(gameProcess.hProcess, 0) == WAIT_TIMEOUT;
}

// Gives false when no game was started, when it outlives the timeout or when the code cannot be
// read. In the first two cases exitCode is left as it was. The open process handle keeps the code
// readable after the end.
bool WaitForGameExit(DWORD timeoutMs, DWORD* exitCode) {
  if (gameProcess.hProcess == NULL) return false;
  // Handles the driver's own messages while it waits, as WaitFor does.
  bool ended = WaitFor([] { return !GameRunning(); }, timeoutMs);
  return ended && GetExitCodeProcess(gameProcess.hProcess, exitCode) != 0;
}

// Also runs before the first start, when gameProcess is still all zero. The window handles are
// cleared because Windows may give an old handle value to a new window, and FindGameDialog relies
// on NULL to mean no game.
void StopGame() {
  DriverStopProgram(&gameProcess);
  gameWindow = NULL;
  ZeroMemory(tileWindows, sizeof tileWindows);
}

// ---- The board ------------------------------------------------------------------------------

RECT SlotRect(int clientWidth, int clientHeight, int slot) {
  // A tile takes a fifth of the client less a tenth of that fifth, and each division rounds down
  // on its own: a width of 503 gives 100 - 10 = 90. ReadBoard compares rectangles for exact
  // equality, so another order of the divisions would stop tiles from matching.
  int w = clientWidth / 5 - (clientWidth / 5) / 10;
  int h = clientHeight / 5 - (clientHeight / 5) / 10;
  // Slots are numbered down the columns. Slot 7 has column 6 / 5 = 1 and row 6 % 5 = 1, so in a
  // 500 x 500 client both its left and its top are 90 + 90 / 4 = 112.
  int column = (slot - 1) / 5;
  int row = (slot - 1) % 5;
  RECT rect;
  rect.left = column * w + w / 4;
  rect.top = row * h + h / 4;
  rect.right = rect.left + w;
  rect.bottom = rect.top + h;
  return rect;
}

// Fills the snapshot one window at a time, so the game may move tiles between two reads. On false
// the board is only partly filled, with the rest zero.
bool ReadBoard(BoardView* board) {
  ZeroMemory(board, sizeof *board);
  RECT client;
  if (!GetClientRect(gameWindow, &client)) return false;
  board->clientWidth = client.right;
  board->clientHeight = client.bottom;
  // The origin was zeroed above, so this turns client point (0,0) into its place on the screen.
  ClientToScreen(gameWindow, &board->clientOrigin);
  for (int id = 1; id <= 25; ++id) {
    RECT rect;
    if (!GetWindowRect(tileWindows[id], &rect)) return false;
    board->screenRect[id] = rect;
    // SlotRect works in client coordinates, so the tile's screen rectangle is moved into them
    // before the comparison.
    OffsetRect(&rect, -board->clientOrigin.x, -board->clientOrigin.y);
    board->rect[id] = rect;
    // IsWindowVisible also asks the parents: with the main window hidden, every tile counts as
    // hidden.
    board->visible[id] = IsWindowVisible(tileWindows[id]) != 0;
    board->enabled[id] = IsWindowEnabled(tileWindows[id]) != 0;
    for (int slot = 1; slot <= 25; ++slot) {
      RECT slotRect = SlotRect(board->clientWidth, board->clientHeight, slot);
      // A tile that matches no slot exactly, for instance one seen in the middle of a move, keeps
      // slot 0 from the clearing above. In a client so small that slots coincide, the lowest slot
      // wins.
      if (EqualRect(&rect, &slotRect) == 0) continue;
      board->slot[id] = slot;
      break;
    }
  }
  return true;
}

// True only when the 25 tiles fill 25 different slots. It is false while an exchange is half done,
// when two tiles claim one slot or a tile stands between slots.
bool BoardConsistent(const BoardView& board) {
  bool taken[26] = {};
  for (int id = 1; id <= 25; ++id) {
    int slot = board.slot[id];
    if (slot == 0 || taken[slot]) return false;
    taken[slot] = true;
  }
  return true;
}

// Stronger than BoardConsistent: when each tile is in the slot of its own number, no slot can be
// empty or shared.
bool BoardInOwnSlots(const BoardView& board) {
  for (int id = 1; id <= 25; ++id) {
    if (board.slot[id] != id) return false;
  }
  return true;
}

bool AllTilesDisabled(const BoardView& board) {
  for (int id = 1; id <= 25; ++id) {
    if (board.enabled[id]) return false;
  }
  return true;
}

// Play shows as tile 25 hidden, which makes its slot the gap, and the other 24 tiles both visible
// and enabled. Whether tile 25 is enabled is not looked at.
bool BoardPlaying(const BoardView& board) {
  if (board.visible[25]) return false;
  for (int id = 1; id <= 24; ++id) {
    if (!board.visible[id] || !board.enabled[id]) return false;
  }
  return true;
}

std::string DescribeBoard(const BoardView& board) {
  std::string text = "client " + std::to_string(board.clientWidth) + "x" +
                     std::to_string(board.clientHeight) + "; tile:slot";
  for (int id = 1; id <= 25; ++id) {
    const RECT& r = board.rect[id];
    text += " " + std::to_string(id) + ":";
    // Tile 25 hidden in slot 4 reads " 25:4h". A tile in no slot shows its client position and
    // size instead, so a report tells how far off it stands.
    if (board.slot[id] != 0) {
      text += std::to_string(board.slot[id]);
    } else {
      char where[80];
      snprintf(where, sizeof where, "(%ld,%ld %ldx%ld)", r.left, r.top, r.right - r.left,
               r.bottom - r.top);
      text += where;
    }
    if (!board.visible[id]) text += "h";
    if (!board.enabled[id]) text += "d";
  }
  return text + " (h hidden, d disabled)";
}

// Tiles can exist before they are given a size. This waits until each one is wider than nothing;
// it does not ask whether they stand in slots, so that stays for the caller to check.
bool WaitForFirstLayout(DWORD timeoutMs, BoardView* board) {
  return WaitFor(
      [board] {
        if (!ReadBoard(board)) return false;
        for (int id = 1; id <= 25; ++id) {
          if (board->rect[id].right <= board->rect[id].left) return false;
        }
        return true;
      },
      timeoutMs);
}

bool WaitForPlay(DWORD timeoutMs, double* seenAt) {
  // Play has begun once the tiles take clicks; the board counts as settled once the last
  // exchange has reached the screen and nothing has moved for a while.
  BoardView board = {}, last = {};
  // firstSeen is when the present unbroken stretch of play was first noticed, and steadySince when
  // the board last changed. Suppose play is seen at 10.00 s and the last movement at 10.05 s: the
  // wait ends at about 10.20 s, but seenAt receives 10.00, so settling does not shorten a measured
  // playing time.
  double firstSeen = 0, steadySince = 0;
  bool playing = WaitFor(
      [&] {
        if (!ReadBoard(&board) || !BoardPlaying(board)) {
          // A failed read or a board not in play ends the stretch, so the next sighting sets a new
          // start.
          firstSeen = 0;
          return false;
        }
        double now = NowSeconds();
        if (firstSeen == 0) firstSeen = now;
        // The zeroed last differs from the first real board, which starts the steady time.
        // Comparing bytes is sound here because a RECT is four LONGs with no padding, and the
        // unused entry 0 is zero in both.
        if (!BoardConsistent(board) || memcmp(board.screenRect, last.screenRect, sizeof board.screenRect) != 0) {
          steadySince = now;
        }
        last = board;
        return now - steadySince >= 0.15;
      },
      timeoutMs);
  if (playing && seenAt != NULL) *seenAt = firstSeen;
  return playing;
}

// The caller's board receives each read, so even after a timeout it holds the last try.
// SolveByClicking uses that in its report.
bool WaitForTileInSlot(int tileId, int slot, DWORD timeoutMs, BoardView* board) {
  return WaitFor(
      [=] { return ReadBoard(board) && BoardConsistent(*board) && board->slot[tileId] == slot; },
      timeoutMs);
}

// ---- Input ----------------------------------------------------------------------------------

void ClickAt(int x, int y) {
  SetCursorPos(x, y);
  // Every event carries the position: a late pointer motion from an earlier move could otherwise
  // put the press back where the previous click was.
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The three events, a move, a press and a release, go out in one SendInput call, so no other
  // input can slip in between them.
  INPUT input[3] = {};
  const DWORD buttons[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
  for (int i = 0; i < 3; ++i) {
    input[i].type = INPUT_MOUSE;
    // Absolute positions run from 0 to 65535 over the primary screen, whatever its size. On a
    // screen 1920 wide, x 960 becomes 960 * 65535 / 1919 = 32785 rounded, and x 1919 becomes
    // exactly 65535. Dividing by the full width would fall short of the right edge.
    input[i].mi.dx = MulDiv(x, 65535, sw - 1);
    input[i].mi.dy = MulDiv(y, 65535, sh - 1);
    input[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons[i];
  }
  SendInput(3, input, sizeof(INPUT));
}

// Aims at the middle of where the tile stood when the board was read, so the snapshot must be
// fresh. It looks at neither visibility nor the enabled state.
void ClickTile(const BoardView& board, int tileId) {
  const RECT& r = board.screenRect[tileId];
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The key goes to whichever window has the keyboard focus, so the right one must be in front
// first. The pause afterwards gives the receiver time to act before a following key.
void PressKey(WORD virtualKey) {
  INPUT input[2] = {};
  input[0].type = INPUT_KEYBOARD;
  input[0].ki.wVk = virtualKey;
  input[1].type = INPUT_KEYBOARD;
  input[1].ki.wVk = virtualKey;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  PumpMessages(60);
}

void ClickCloseBox(HWND window) {
  RECT outer, frame = {0, 0, 0, 0};
  GetWindowRect(window, &outer);
  // An empty rectangle grows into the bare frame: left and top come back negative, right and
  // bottom positive.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~WS_VSCROLL & ~WS_HSCROLL, FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  // The close box is the caption's rightmost button, about as wide as the caption is high.
  int border = frame.bottom;
  // With a frame top of -31 and bottom of 8, the caption is 31 - 8 = 23 high. The click then lands
  // 12 pixels inside the right border and 11 below the top one, within the close box.
  int caption = -frame.top - border;
  ClickAt(outer.right - frame.right - caption / 2 - 1, outer.top + border + caption / 2);
}

// Windows may refuse or delay a change of foreground window, so the request's own result is not
// relied on. What counts is which window is in front within 3 seconds.
bool BringToFront(HWND window) {
  SetForegroundWindow(window);
  return WaitFor([window] { return GetForegroundWindow() == window; }, 3000);
}

// ---- Menus ----------------------------------------------------------------------------------

// A visible top-level window of this class that belongs to the game (pop-up menus and lists).
static HWND FindVisibleGameWindow(const char* className) {
  // Passing the previous hit back to FindWindowExA continues the search behind it. Other programs
  // have windows of these system classes too, hence the test of the process id.
  HWND window = NULL;
  while ((window = FindWindowExA(NULL, window, className, NULL)) != NULL) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == gameProcess.dwProcessId && IsWindowVisible(window)) return window;
  }
  return NULL;
}

// "#32768" is the class Windows gives to pop-up menus. NULL means that none of the game's menus is
// open.
static HWND FindGamePopupMenu() { return FindVisibleGameWindow("#32768"); }

// Works out the strip between the caption and the client area. The frame is computed without a
// menu, so for a window top of 100 and a frame top of -31 the bar starts at 131, and it ends where
// the client begins. The style is fixed here, so the result holds for a window with a normal
// overlapped frame.
RECT MenuBarRect() {
  RECT window, frame = {0, 0, 0, 0};
  GetWindowRect(gameWindow, &window);
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  POINT origin = {0, 0};
  ClientToScreen(gameWindow, &origin);
  RECT bar = {origin.x, window.top - frame.top, window.right + frame.left, origin.y};
  return bar;
}

// The most frequent colour of a shot: the background that ink stands out from.
static COLORREF BackgroundOf(const Shot& shot) {
  // Sorting a copy brings equal colours together, so one pass can count them. On a tie the smaller
  // colour value wins, and an empty shot gives black.
  std::vector<COLORREF> sorted = shot.pixels;
  std::sort(sorted.begin(), sorted.end());
  COLORREF best = 0;
  size_t bestCount = 0;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > bestCount) {
      bestCount = j - i;
      best = sorted[i];
    }
    i = j;
  }
  return best;
}

// Runs of neighbouring lines (columns or rows) that hold ink, split at gaps wider than maxGap.
static std::vector<std::pair<int, int>> InkRuns(const std::vector<bool>& ink, int maxGap) {
  std::vector<std::pair<int, int>> runs;
  // Starts beyond the limit, so the first ink opens a run. Both ends of a run are inclusive: ink
  // at 2, 3, 6 and 15 with maxGap 5 gives {2,6} and {15,15}, since two blank lines are bridged and
  // eight are not.
  int gap = maxGap + 1;
  for (int i = 0; i < static_cast<int>(ink.size()); ++i) {
    if (!ink[i]) {
      ++gap;
      continue;
    }
    if (gap > maxGap || runs.empty()) {
      runs.push_back({i, i});
    } else {
      runs.back().second = i;
    }
    gap = 0;
  }
  return runs;
}

// Finds the entry as a player does, by its place among the words on the bar, so the bar must be
// uncovered and the window in front.
static bool ClickMenuBarItem(int popupIndex) {
  Shot bar;
  if (!GrabScreen(MenuBarRect(), &bar)) return Fail("the menu bar can be read from the screen");
  COLORREF background = BackgroundOf(bar);
  std::vector<bool> ink(bar.width, false);
  for (int y = 0; y < bar.height; ++y) {
    for (int x = 0; x < bar.width; ++x) {
      // A column counts as ink as soon as one pixel stands out clearly. The high limit keeps faint
      // edge smoothing from filling the gaps between words.
      if (ColourDistance(bar.pixels[y * bar.width + x], background) > 80) ink[x] = true;
    }
  }
  // Up to 5 blank columns count as spacing between letters; a wider gap begins the next word.
  std::vector<std::pair<int, int>> words = InkRuns(ink, 5);
  if (static_cast<int>(words.size()) <= popupIndex) {
    return Fail("the menu bar shows at least %d words; %d seen", popupIndex + 1,
                static_cast<int>(words.size()));
  }
  ClickAt(bar.area.left + (words[popupIndex].first + words[popupIndex].second) / 2,
          (bar.area.top + bar.area.bottom) / 2);
  return true;
}

static bool ClickPopupItem(HWND popup, int itemIndex, int entryCount) {
  RECT area;
  GetWindowRect(popup, &area);
  // Leaves out the pop-up's own border. Its side lines would put ink into every row and melt all
  // entries into one band.
  InflateRect(&area, -4, -2);
  Shot shot;
  std::vector<std::pair<int, int>> bands;
  // The pop-up may still be drawing: take its rows of ink once two reads agree.
  std::vector<std::pair<int, int>> last;
  bool settled = WaitFor(
      [&] {
        if (!GrabScreen(area, &shot)) return false;
        COLORREF background = BackgroundOf(shot);
        std::vector<bool> ink(shot.height, false);
        for (int y = 0; y < shot.height; ++y) {
          for (int x = 0; x < shot.width; ++x) {
            if (ColourDistance(shot.pixels[y * shot.width + x], background) > 60) ink[y] = true;
          }
        }
        // One blank row, as between the dot and stem of an i, does not split an entry; two or more
        // do. Separators form bands too, so itemIndex must count them.
        bands = InkRuns(ink, 1);
        // Drawn once every entry shows, the separator included, and two reads agree.
        bool same = static_cast<int>(bands.size()) == entryCount && bands == last;
        last = bands;
        return same;
      },
      3000);
  if (!settled) {
    return Fail("the open pop-up menu shows its %d entries; %d rows of ink seen", entryCount,
                static_cast<int>(bands.size()));
  }
  int y = area.top + (bands[itemIndex].first + bands[itemIndex].second) / 2;
  // Over the item first, then the click, as a hand on the mouse does it.
  SetCursorPos((area.left + area.right) / 2, y);
  // Gives the menu time to follow the pointer to the entry before the press arrives.
  PumpMessages(100);
  ClickAt((area.left + area.right) / 2, y);
  return true;
}

// Opens the pop-up by mouse or keys, learns its layout from the resources, picks the entry and
// waits for the menu to close. itemIndex counts from 0 with separators included. What the command
// itself does is left for the caller to wait for.
bool ChooseMenuItem(int popupIndex, int itemIndex, MenuWay way) {
  if (!BringToFront(gameWindow)) return Fail("the game's window comes to the front");
  if (way == MENU_BY_MOUSE) {
    if (!ClickMenuBarItem(popupIndex)) return false;
  } else {
    // F10 puts the keyboard on the first entry of the menu bar, each Right moves one entry on, and
    // Down opens the pop-up with its first item selected.
    PressKey(VK_F10);
    for (int i = 0; i < popupIndex; ++i) PressKey(VK_RIGHT);
    PressKey(VK_DOWN);
  }
  HWND popup = NULL;
  if (!WaitFor([&popup] { return (popup = FindGamePopupMenu()) != NULL; }, 3000)) {
    return Fail("a pop-up menu opens from the menu bar; none is visible");
  }
  // What the player knows of the menu: how many entries the pop-up has and where the keys skip
  // a separator. The resource menu tells.
  HMODULE resources = LoadGameResources();
  // This is a separate copy of the menu made from the program file, so destroying it later does
  // not touch the menu on the screen.
  HMENU menu = resources != NULL ? LoadMenuA(resources, "IDR_MENU") : NULL;
  HMENU items = menu != NULL ? GetSubMenu(menu, popupIndex) : NULL;
  int entries = items != NULL ? GetMenuItemCount(items) : 0;
  int downs = 0;
  for (int i = 0; i < itemIndex && items != NULL; ++i) {
    // The Down key skips separators. For entries A, B, separator, C and itemIndex 3, only A and B
    // are counted: two presses lead from A, already selected, to C.
    if ((GetMenuState(items, i, MF_BYPOSITION) & MF_SEPARATOR) == 0) ++downs;
  }
  if (menu != NULL) DestroyMenu(menu);
  if (resources != NULL) FreeLibrary(resources);
  if (way == MENU_BY_MOUSE) {
    if (!ClickPopupItem(popup, itemIndex, entries)) return false;
  } else {
    for (int i = 0; i < downs; ++i) PressKey(VK_DOWN);
    PressKey(VK_RETURN);
  }
  if (!WaitFor([] { return FindGamePopupMenu() == NULL; }, 3000)) {
    return Fail("the pop-up menu closes once an item is chosen; it stays open");
  }
  return true;
}

// Goes round the menu on the screen: a WM_COMMAND with a zero high word and no control handle
// looks like a menu choice. It is posted, so the call returns before the game has acted, and the
// window need not be in front.
void PostMenuCommand(int commandId) {
  PostMessageA(gameWindow, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}

// ---- Dialogs and message boxes -------------------------------------------------------------

static BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM found) {
  char className[32] = "";
  GetClassNameA(window, className, sizeof className);
  // "#32770" is the class of standard dialogs and message boxes alike. The owner test leaves out
  // those of other programs and any that the game's main window does not own.
  if (strcmp(className, "#32770") == 0 && IsWindowVisible(window) &&
      GetWindow(window, GW_OWNER) == gameWindow) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindGameDialog() {
  HWND found = NULL;
  // Without a game there must be no search: the NULL gameWindow would equal the owner of every
  // dialog that has none, and a stranger's dialog would be returned.
  if (gameWindow != NULL) EnumWindows(FindOwnedDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND WaitForGameDialog(DWORD timeoutMs) {
  HWND dialog = NULL;
  WaitFor([&dialog] { return (dialog = FindGameDialog()) != NULL; }, timeoutMs);
  return dialog;
}

bool WaitForNoGameDialog(DWORD timeoutMs) {
  // The owner takes input again only once it is enabled.
  return WaitFor([] { return FindGameDialog() == NULL && IsWindowEnabled(gameWindow); }, timeoutMs);
}

// Gives at most 1023 characters. A NULL window gives an empty text, so a FindControl result can be
// passed in unchecked.
std::string WindowText(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  if (text[0] == '\0' && window != NULL) {
    // Across processes GetWindowText reads only captions; an edit box answers WM_GETTEXT.
    DWORD_PTR length = 0;
    // The time limit keeps a hung game from hanging the driver as well.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 3000,
                        &length);
    text[sizeof text - 1] = '\0';
  }
  return text;
}

// Enough of the area looks different from the dialog that stood there.
static bool AreaChanged(const Shot& before) {
  Shot now;
  if (!GrabScreen(before.area, &now)) return false;
  size_t changed = 0;
  for (size_t i = 0; i < now.pixels.size(); ++i) changed += ColourDistance(now.pixels[i], before.pixels[i]) > 24;
  // A quarter of the pixels must differ: 5000 of 20000 for an area of 200 x 100. A smaller change,
  // such as a blinking caret, does not count as the dialog having gone.
  return changed * 4 >= now.pixels.size();
}

// Remembers how the dialog looks, closes it in the chosen way, then waits until it is gone both as
// a window and from the screen. Tests that read pixels next would otherwise see its remains.
bool CloseDialog(HWND dialog, DialogClosing how, int buttonId) {
  RECT area;
  GetWindowRect(dialog, &area);
  // The look to wait away: the dialog drawn (more than one colour) and steady.
  Shot look, previous;
  WaitFor(
      [&] {
        // Keeps the last round's shot for comparison. In the first round it is empty, so at least
        // two reads are needed.
        previous = look;
        if (!GrabScreen(area, &look)) return false;
        COLORREF background = BackgroundOf(look);
        size_t ink = 0;
        for (COLORREF c : look.pixels) ink += ColourDistance(c, background) > 24;
        // At least one pixel in a hundred must stand out from the background, so a dialog that is
        // still blank does not pass for drawn. If it never settles, the last look is used after 3
        // seconds.
        return ink * 100 >= look.pixels.size() && previous.pixels == look.pixels;
      },
      3000);
  HWND button = FindControl(dialog, buttonId);
  RECT r = {0, 0, 0, 0};
  // Only the click needs this rectangle. The close box is found from the window's frame, and the
  // posted command uses the id alone.
  if (button != NULL) GetWindowRect(button, &r);
  switch (how) {
    case CLOSE_BY_CLICK:
      ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      break;
    case CLOSE_BY_CLOSE_BOX:
      ClickCloseBox(dialog);
      break;
    case CLOSE_BY_POSTED_COMMAND:
      PostMessageA(dialog, WM_COMMAND, buttonId, 0);
      break;
  }
  // IsWindowVisible is false for a destroyed window too. The pixels are checked last, because the
  // windows underneath repaint only after the dialog has been hidden.
  bool gone = WaitFor([&] { return !IsWindowVisible(dialog) && IsWindowEnabled(gameWindow) && AreaChanged(look); }, 5000);
  if (!gone) {
    SaveScreenshot("dialog-not-gone.bmp", &area);
    return Fail("the dialog closes and leaves the screen; %s (saved dialog-not-gone.bmp)",
                IsWindowVisible(dialog) ? "it stays visible" : "its place still looks the same");
  }
  return true;
}

// Carries the wanted id into the enumeration and the window found back out, through the callback's
// single parameter.
struct ControlSearch {
  int id;
  HWND found;
};

static BOOL CALLBACK FindControlById(HWND child, LPARAM parameter) {
  ControlSearch* search = reinterpret_cast<ControlSearch*>(parameter);
  if (GetDlgCtrlID(child) == search->id) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

HWND FindControl(HWND dialog, int controlId) {
  // A direct child first: controls deeper inside (a list view, a toolbar) may reuse small ids.
  HWND direct = GetDlgItem(dialog, controlId);
  if (direct != NULL) return direct;
  ControlSearch search = {controlId, NULL};
  // Unlike GetDlgItem, this goes through children at any depth. The first match ends the search,
  // and found stays NULL if there is none.
  EnumChildWindows(dialog, FindControlById, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Windows gives the text of a message box the control id 0xFFFF.
std::string MessageBoxText(HWND box) { return WindowText(FindControl(box, 0xFFFF)); }

struct ChildList {
  std::vector<HWND> windows;
};

static BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
  reinterpret_cast<ChildList*>(parameter)->windows.push_back(child);
  return TRUE;
}

// Looks at every depth and leaves out hidden windows. Case is ignored because window class names
// do not depend on it.
static std::vector<HWND> ChildrenOfClass(HWND parent, const char* wantedClass) {
  ChildList all;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> result;
  for (HWND child : all.windows) {
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    if (_stricmp(className, wantedClass) == 0 && IsWindowVisible(child)) result.push_back(child);
  }
  return result;
}

// The system icon that the icon control of a message box shows, judged by its pixels.
static const char* MessageBoxIconName(HWND box) {
  HWND iconControl = NULL;
  for (HWND child : ChildrenOfClass(box, "Static")) {
    // The mask separates the kind of static control from its other style bits. The text of the box
    // is a Static as well, so the class alone does not single out the icon.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) iconControl = child;
  }
  if (iconControl == NULL) return "no icon control";
  RECT area;
  GetWindowRect(iconControl, &area);
  Shot shot;
  RECT around = area;
  InflateRect(&around, 3, 3);
  if (!GrabScreen(around, &shot)) return "unreadable";
  // The area was widened by 3 pixels, so its corner lies outside the icon control and shows the
  // plain colour of the box.
  COLORREF background = ShotPixel(shot, around.left, around.top);
  static const struct {
    LPCSTR id;
    const char* name;
  } icons[] = {{IDI_WARNING, "warning"},
               {IDI_ERROR, "error"},
               {IDI_INFORMATION, "information"},
               {IDI_QUESTION, "question"}};
  const char* best = "none";
  double bestMismatch = 1e9;
  for (const auto& icon : icons) {
    double mismatch = IconMismatch(shot, area, LoadIconA(NULL, icon.id), background);
    if (mismatch < bestMismatch) {
      bestMismatch = mismatch;
      best = icon.name;
    }
  }
  // The best of the four still has to come close, with an average difference under 12 per channel.
  // With scores of 3, 40, 38 and 45 the answer is "warning"; if the lowest were 30, no name would
  // be given.
  return bestMismatch < 12.0 ? best : "an icon unlike the system's";
}

// Checks title, text, icon and button one after another without stopping, so one run reports every
// difference. The box is closed even when a check failed, since it would block the game's window
// for the following steps.
bool ExpectMessageBox(const char* expectedText, const char* expectedIcon, DWORD timeoutMs) {
  HWND box = WaitForGameDialog(timeoutMs);
  if (box == NULL) {
    return Fail("a message box \"%s\" owned by the game within %lu ms; none came", expectedText,
                timeoutMs);
  }
  // The box is modal and already shown; give its controls a moment to paint.
  WaitFor([box] { return FindControl(box, 0xFFFF) != NULL; }, 2000);
  PumpMessages(300);
  bool good = true;
  std::string title = WindowText(box);
  std::string text = MessageBoxText(box);
  if (title != "Tarvel Shuffle") good = Fail("message box title \"Tarvel Shuffle\"; seen \"%s\"", title.c_str());
  if (text != expectedText) good = Fail("message box text \"%s\"; seen \"%s\"", expectedText, text.c_str());
  const char* icon = MessageBoxIconName(box);
  if (strcmp(icon, expectedIcon) != 0) good = Fail("the %s icon in the message box; seen %s", expectedIcon, icon);
  std::vector<HWND> buttons = ChildrenOfClass(box, "Button");
  // The count is tested first, so buttons[0] is read only when there is exactly one button.
  if (buttons.size() != 1 || WindowText(buttons[0]) != "OK") {
    good = Fail("one button \"OK\" in the message box; seen %d button(s), the first \"%s\"",
                static_cast<int>(buttons.size()),
                buttons.empty() ? "" : WindowText(buttons[0]).c_str());
  }
  if (buttons.empty() || !CloseDialog(box, CLOSE_BY_CLICK, GetDlgCtrlID(buttons[0]))) {
    // A last attempt to get rid of the box, so that later steps do not meet it. The step counts as
    // failed all the same.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return Fail("the message box closes when its OK button is clicked; it stayed");
  }
  if (good) DriverLog("ok: message box \"%s\", titled \"Tarvel Shuffle\", %s icon, OK button", text.c_str(), icon);
  return good;
}

// ---- Screen pixels --------------------------------------------------------------------------

bool GrabScreen(const RECT& area, Shot* shot) { return GrabWindow(NULL, area, shot); }

// With a NULL window the area is in screen coordinates, otherwise in that window's client
// coordinates. The shot's area and size are set even on false, but the pixels are then not to be
// used. An empty area is refused before any drawing object is made.
bool GrabWindow(HWND window, const RECT& area, Shot* shot) {
  shot->area = area;
  shot->width = area.right - area.left;
  shot->height = area.bottom - area.top;
  shot->pixels.clear();
  if (shot->width <= 0 || shot->height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shot->width;
  info.bmiHeader.biHeight = -shot->height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = NULL;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  bool copied = false;
  if (memory != NULL && bitmap != NULL) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, shot->width, shot->height, screen, area.left, area.top,
                    SRCCOPY) != 0;
    // GDI may hold drawing calls back in a batch. The flush makes sure the copy has reached the
    // bitmap before its memory is read directly.
    GdiFlush();
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back in first.
    SelectObject(memory, old);
    const DWORD* source = static_cast<const DWORD*>(bits);
    size_t count = static_cast<size_t>(shot->width) * static_cast<size_t>(shot->height);
    shot->pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
      DWORD p = source[i];
      // The bitmap keeps red in the high byte and blue in the low one, a COLORREF the reverse:
      // 0x00E08020 is red E0, green 80, blue 20 and becomes 0x002080E0.
      shot->pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
  }
  if (bitmap != NULL) DeleteObject(bitmap);
  if (memory != NULL) DeleteDC(memory);
  ReleaseDC(window, screen);
  return copied;
}

// Covers the primary screen only. It starts at (0,0), so screen coordinates and positions in the
// shot are the same.
bool GrabWholeScreen(Shot* shot) {
  RECT all = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return GrabScreen(all, shot);
}

// Takes screen coordinates, whatever area was grabbed. A place outside the shot gives black rather
// than an error, so the shot must cover all that is to be judged.
COLORREF ShotPixel(const Shot& shot, int x, int y) {
  x -= shot.area.left;
  y -= shot.area.top;
  if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return RGB(0, 0, 0);
  return shot.pixels[static_cast<size_t>(y) * shot.width + x];
}

// The largest difference in one channel, from 0 to 255: #208020 against #2080E0 gives 0xC0 = 192.
// A tolerance therefore limits each channel by itself.
int ColourDistance(COLORREF a, COLORREF b) {
  int dr = abs(GetRValue(a) - GetRValue(b));
  int dg = abs(GetGValue(a) - GetGValue(b));
  int db = abs(GetBValue(a) - GetBValue(b));
  return std::max(dr, std::max(dg, db));
}

std::string ColourText(COLORREF colour) {
  char text[16];
  snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour),
           GetBValue(colour));
  return text;
}

// ---- Pictures -------------------------------------------------------------------------------

COLORREF PicturePixel(const Picture& picture, int x, int y) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return RGB(0, 0, 0);
  return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

// Piece k gets the colour whose three channels are the base-3 digits of k over the levels
// 0x20, 0x80 and 0xE0: 25 colours at least 0x60 apart in some channel, none near black.
static int Level(int digit) { return digit == 0 ? 0x20 : digit == 1 ? 0x80 : 0xE0; }

COLORREF PieceColour(int tileId) {
  // Piece 14 is 1, 1, 2 in base 3 and becomes #8080E0; piece 25 is 2, 2, 1 and becomes #E0E080.
  return RGB(Level(tileId / 9), Level(tileId / 3 % 3), Level(tileId % 3));
}

// 26 is 2, 2, 2 in base 3, a light grey that none of the pieces 1 to 25 can have.
COLORREF MarginColour() { return PieceColour(26); }

HBITMAP MakeColourCells(int width, int height, int shade) {
  HDC screen = GetDC(NULL);
  // Made from the screen's context, since a fresh memory context holds a one-colour bitmap and
  // would give a monochrome one. The caller owns the result and must delete it.
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HDC context = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(context, picture);
  for (int c = 0; c < 16; ++c) {
    for (int r = 0; r < 9; ++r) {
      // Multiplying before dividing makes neighbouring cells share their edges and the last one
      // reach the border: at width 100 the cells run 0 to 6, 6 to 12 and finally 93 to 100.
      RECT cell = {c * width / 16, r * height / 9, (c + 1) * width / 16, (r + 1) * height / 9};
      // Red reaches 240 and green 224. Blue reaches 230 before shade is added, so a shade above 25
      // would wrap round in the last cells.
      HBRUSH brush = CreateSolidBrush(RGB(c * 16, r * 28, (c + r) * 10 + shade));
      FillRect(context, &cell, brush);
      DeleteObject(brush);
    }
  }
  SelectObject(context, previous);
  DeleteDC(context);
  ReleaseDC(NULL, screen);
  return picture;
}

Picture MakePieceGrid(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  int pw = width / 5;
  int ph = height / 5;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // What is left over from the division by 5 becomes margin: at width 503 a piece is 100 wide
      // and columns 500 to 502 lie outside. For a picture under 5 pixels this is false throughout,
      // which also keeps the divisions below from dividing by zero.
      bool inPiece = x < 5 * pw && y < 5 * ph;
      picture.pixels[static_cast<size_t>(y) * width + x] =
          inPiece ? PieceColour(x / pw * 5 + y / ph + 1) : MarginColour();
    }
  }
  return picture;
}

// Reads uncompressed pictures of 24 or 32 bits only and stores them top row first. The caller's
// picture is not touched until the headers and the size have passed.
bool ReadBmpFile(const std::string& path, Picture* picture) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == NULL) return false;
  std::vector<unsigned char> data;
  unsigned char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + got);
  fclose(file);
  if (data.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || data[0] != 'B' ||
      data[1] != 'M') {
    return false;
  }
  BITMAPFILEHEADER header;
  BITMAPINFOHEADER info;
  memcpy(&header, data.data(), sizeof header);
  // Copied rather than read in place, because the 14-byte file header leaves this one at an
  // address not aligned for its fields.
  memcpy(&info, data.data() + sizeof header, sizeof info);
  if ((info.biBitCount != 24 && info.biBitCount != 32) || info.biCompression != BI_RGB) return false;
  int width = info.biWidth;
  int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  // Rows in the file are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and
  // fill 16.
  size_t stride = (static_cast<size_t>(width) * info.biBitCount / 8 + 3) & ~static_cast<size_t>(3);
  if (header.bfOffBits + stride * height > data.size()) return false;
  picture->width = width;
  picture->height = height;
  picture->pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // A positive height means that the bottom row comes first, so of 10 rows the top one is file
    // row 9. A negative height marks rows stored from the top down.
    int fileRow = info.biHeight < 0 ? y : height - 1 - y;
    const unsigned char* row = data.data() + header.bfOffBits + stride * fileRow;
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + x * (info.biBitCount / 8);
      picture->pixels[static_cast<size_t>(y) * width + x] = RGB(p[2], p[1], p[0]);
    }
  }
  return true;
}

// Only borrowed: painting can happen at any time while the window is open, so the caller's Picture
// must live until ClosePictureWindow.
static const Picture* shownPicture;

static void PaintShownPicture(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  // With no picture the paint is still begun and ended. Otherwise the window would stay marked as
  // needing paint and WM_PAINT would keep coming.
  if (shownPicture != NULL) {
    std::vector<DWORD> bits(shownPicture->pixels.size());
    for (size_t i = 0; i < bits.size(); ++i) {
      COLORREF c = shownPicture->pixels[i];
      bits[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shownPicture->width;
    info.bmiHeader.biHeight = -shownPicture->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, shownPicture->width, shownPicture->height, 0, 0, 0,
                      shownPicture->height, bits.data(), &info, DIB_RGB_COLORS);
  }
  EndPaint(window, &paint);
}

static LRESULT CALLBACK PictureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintShownPicture(window);
      return 0;
    case WM_ERASEBKGND:
      // Claims that the background is erased, which spares a flash before the picture covers the
      // whole window.
      return 1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The window lies at (0,0) in the picture's own size, so a picture pixel and its screen pixel have
// the same coordinates. Returns only once the picture can be read back from the screen, or NULL
// after reporting why not.
HWND ShowPictureFullScreen(const Picture& picture) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PictureWndProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.lpszClassName = "BlackboxPicture";
    registered = RegisterClassA(&windowClass) != 0;
  }
  // Set before the window exists, because it may be asked to paint as soon as it is created.
  shownPicture = &picture;
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "BlackboxPicture", "Blackbox picture",
                                WS_POPUP | WS_VISIBLE, 0, 0, picture.width, picture.height, NULL,
                                NULL, GetModuleHandleA(NULL), NULL);
  if (window == NULL) {
    Fail("the driver's own picture window opens; CreateWindowEx failed");
    return NULL;
  }
  UpdateWindow(window);
  // Shown when a spread of its pixels reads back from the screen as drawn.
  bool shown = WaitFor(
      [&picture] {
        Shot shot;
        if (!GrabWholeScreen(&shot)) return false;
        // Nine points on the rising diagonal, from 10% across and 90% down to 90% across and 10%
        // down. A window that still covers part of the picture is likely to hit one of them.
        for (int i = 1; i < 10; ++i) {
          int x = picture.width * i / 10;
          int y = picture.height * (10 - i) / 10;
          if (ColourDistance(ShotPixel(shot, x, y), PicturePixel(picture, x, y)) > 8) return false;
        }
        return true;
      },
      10000);
  if (!shown) {
    Fail("the driver's full-screen picture shows on the screen within 10 s; it does not");
    DestroyWindow(window);
    return NULL;
  }
  return window;
}

// Accepts the NULL of a failed ShowPictureFullScreen. The window goes before the pointer is
// cleared, and the short wait lets what was underneath repaint.
void ClosePictureWindow(HWND window) {
  if (window != NULL) DestroyWindow(window);
  shownPicture = NULL;
  PumpMessages(50);
}

// ---- What a tile shows ----------------------------------------------------------------------

bool TileShowsPiece(const Shot& shot, const RECT& screenRect, int tileId, const Picture& picture,
                    int tolerance, std::string* why) {
  int w = screenRect.right - screenRect.left;
  int h = screenRect.bottom - screenRect.top;
  int pw = picture.width / 5;
  int ph = picture.height / 5;
  // Pieces are numbered down the columns like the slots. Tile 7 of a 500 x 500 picture starts at
  // (100,100).
  int x0 = (tileId - 1) / 5 * pw;
  int y0 = (tileId - 1) % 5 * ph;
  if (w < 12 || h < 12 || pw == 0 || ph == 0) {
    *why = "tile or piece too small to judge";
    return false;
  }
  // Nearest-neighbour stretching may pick a neighbouring picture pixel: allow as many as one
  // tile pixel spans, plus one.
  int slackX = 1 + pw / w, slackY = 1 + ph / h;
  int samples = 0, misses = 0;
  char first[200] = "";
  // Starts inside the one-pixel frame and takes every second pixel both ways, about a quarter of
  // the tile.
  for (int y = 1; y < h - 1; y += 2) {
    for (int x = 1; x < w - 1; x += 2) {
      // The rounded outline crosses the corners; leave them to TileHasFrameAndOutline.
      bool corner = (x < 5 || x >= w - 5) && (y < 5 || y >= h - 5);
      if (corner) continue;
      ++samples;
      COLORREF seen = ShotPixel(shot, screenRect.left + x, screenRect.top + y);
      // Maps the tile pixel to the picture by proportion: pixel 21 of a tile 90 wide lies 21 * 100
      // / 90 = 23 pixels into a piece 100 wide.
      int sx = x0 + x * pw / w;
      int sy = y0 + y * ph / h;
      bool matched = false;
      for (int dy = -slackY; dy <= slackY && !matched; ++dy) {
        for (int dx = -slackX; dx <= slackX && !matched; ++dx) {
          // The search is held inside the piece, so a pixel that belongs to the neighbouring piece
          // is not accepted near an edge.
          int px = std::min(std::max(sx + dx, x0), x0 + pw - 1);
          int py = std::min(std::max(sy + dy, y0), y0 + ph - 1);
          matched = ColourDistance(seen, PicturePixel(picture, px, py)) <= tolerance;
        }
      }
      if (matched) continue;
      // All misses are counted, but only the first is described. A single miss is enough to fail
      // the tile, so the tolerance has to cover normal drawing differences.
      if (misses++ == 0) {
        snprintf(first, sizeof first, "at (%d,%d) of the tile expected %s (picture %d,%d), seen %s",
                 x, y, ColourText(PicturePixel(picture, sx, sy)).c_str(), sx, sy,
                 ColourText(seen).c_str());
      }
    }
  }
  if (misses == 0) return true;
  char text[400];
  snprintf(text, sizeof text, "%d of %d sampled pixels differ; first %s", misses, samples, first);
  *why = text;
  return false;
}

bool TileHasFrameAndOutline(const Shot& shot, const RECT& screenRect, std::string* why) {
  int w = screenRect.right - screenRect.left;
  int h = screenRect.bottom - screenRect.top;
  // Takes positions within the tile and allows a difference of 8 per channel from pure black.
  auto black = [&](int x, int y) {
    return ColourDistance(ShotPixel(shot, screenRect.left + x, screenRect.top + y), RGB(0, 0, 0)) <= 8;
  };
  for (int x = 0; x < w; ++x) {
    if (!black(x, 0) || !black(x, h - 1)) {
      *why = "the frame's top or bottom edge is not black at x " + std::to_string(x);
      return false;
    }
  }
  for (int y = 0; y < h; ++y) {
    if (!black(0, y) || !black(w - 1, y)) {
      *why = "the frame's left or right edge is not black at y " + std::to_string(y);
      return false;
    }
  }
  // Inside each corner the 8 x 8 rounded outline leaves black pixels off the straight frame.
  const int cornerX[4] = {1, w - 4, 1, w - 4};
  const int cornerY[4] = {1, 1, h - 4, h - 4};
  for (int corner = 0; corner < 4; ++corner) {
    bool arc = false;
    for (int dy = 0; dy < 3; ++dy) {
      for (int dx = 0; dx < 3; ++dx) arc = arc || black(cornerX[corner] + dx, cornerY[corner] + dy);
    }
    if (!arc) {
      *why = "no rounded outline inside corner " + std::to_string(corner + 1) +
             " (top-left, top-right, bottom-left, bottom-right)";
      return false;
    }
  }
  return true;
}

double IconMismatch(const Shot& shot, const RECT& area, HICON icon, COLORREF background) {
  // The icon is drawn at the system's standard icon size, which is also the size it is compared
  // at.
  const int size = GetSystemMetrics(SM_CXICON);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(NULL);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = NULL;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  ReleaseDC(NULL, screen);
  if (bitmap == NULL || memory == NULL || icon == NULL) {
    if (bitmap != NULL) DeleteObject(bitmap);
    if (memory != NULL) DeleteDC(memory);
    // Larger than any real score, so an icon that could not be drawn does not become the best
    // match.
    return 1e9;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all = {0, 0, size, size};
  // The icon is drawn over the colour of the real background, so that its transparent parts
  // compare equal.
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  DrawIconEx(memory, 0, 0, icon, size, size, 0, NULL, DI_NORMAL);
  GdiFlush();
  std::vector<COLORREF> drawn(static_cast<size_t>(size) * size);
  const DWORD* source = static_cast<const DWORD*>(bits);
  for (size_t i = 0; i < drawn.size(); ++i) {
    DWORD p = source[i];
    drawn[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  // The icon may stand centred in a control smaller than itself, clipped by it: compare where
  // it overlaps the area, at every place that keeps most of it inside.
  double best = 1e9;
  // Tries each place up to 4 pixels off. With an icon and control of 32 x 32, that is 9 positions
  // each way, 81 in all. A control more than 8 pixels smaller than the icon allows none, and the
  // result stays 1e9.
  for (int top = area.top - 4; top + size <= area.bottom + 4; ++top) {
    for (int left = area.left - 4; left + size <= area.right + 4; ++left) {
      double total = 0;
      int compared = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          if (left + x < area.left || left + x >= area.right || top + y < area.top || top + y >= area.bottom) continue;
          COLORREF a = ShotPixel(shot, left + x, top + y);
          COLORREF b = drawn[static_cast<size_t>(y) * size + x];
          total += abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) +
                   abs(GetBValue(a) - GetBValue(b));
          ++compared;
        }
      }
      // At least 80% of the icon must overlap, 820 of 1024 pixels at size 32, or a good match of a
      // small corner could win. The score is the average difference per channel.
      if (compared * 10 >= size * size * 8) best = std::min(best, total / (3.0 * compared));
    }
  }
  return best;
}

// ---- Resources ------------------------------------------------------------------------------

HMODULE LoadGameResources() {
  // Loaded as data only: none of the program's code runs, and no running game is needed. The
  // caller releases it with FreeLibrary.
  return LoadLibraryExA(GamePath(), NULL, LOAD_LIBRARY_AS_DATAFILE);
}

// ---- Composite steps ------------------------------------------------------------------------

static bool SameBoard(const BoardView& a, const BoardView& b) {
  for (int id = 1; id <= 25; ++id) {
    // Compares places and visibility, which decide what the screen shows. The enabled state may
    // differ.
    if (!EqualRect(&a.screenRect[id], &b.screenRect[id]) || a.visible[id] != b.visible[id]) return false;
  }
  return a.clientWidth == b.clientWidth && a.clientHeight == b.clientHeight;
}

bool GrabBoardAndScreen(BoardView* board, Shot* shot, DWORD timeoutMs) {
  return WaitFor(
      [=] {
        BoardView after;
        // The board is read before and after the screen is grabbed, and all is tried again if it
        // differs. So the pixels belong to the rectangles returned with them, even while tiles are
        // moving.
        return ReadBoard(board) && BoardConsistent(*board) && GrabWholeScreen(shot) &&
               ReadBoard(&after) && SameBoard(*board, after);
      },
      timeoutMs);
}

void TypeText(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    SHORT key = VkKeyScanA(*c);
    // The keyboard layout has no key for this character, so it is left out. EnterFileName notices,
    // as it reads the text back.
    if (key == -1) continue;
    // The high byte holds the shift state and the low byte the key: 0x141 means Shift with key
    // 0x41, a capital A. It makes four events, an unshifted character two.
    bool shift = (key & 0x100) != 0;
    INPUT input[4] = {};
    int n = 0;
    if (shift) {
      input[n].type = INPUT_KEYBOARD;
      input[n++].ki.wVk = VK_SHIFT;
    }
    input[n].type = INPUT_KEYBOARD;
    input[n++].ki.wVk = LOBYTE(key);
    input[n].type = INPUT_KEYBOARD;
    input[n].ki.wVk = LOBYTE(key);
    input[n++].ki.dwFlags = KEYEVENTF_KEYUP;
    if (shift) {
      input[n].type = INPUT_KEYBOARD;
      input[n].ki.wVk = VK_SHIFT;
      input[n++].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(n, input, sizeof(INPUT));
    PumpMessages(15);
  }
}

bool SolveByClicking(double* lastClickAt, int* moveCount) {
  BoardView board;
  *moveCount = 0;
  // A generous limit. Bringing each of 24 tiles home takes 24 clicks, plus one whenever the gap is
  // home too early; the worst case, twelve swapped pairs, needs 36.
  for (int move = 0; move < 80; ++move) {
    if (!WaitFor([&board] { return ReadBoard(&board) && BoardConsistent(board); }, 3000)) {
      return Fail("a board in which every tile fills a slot; seen %s", DescribeBoard(board).c_str());
    }
    if (!BoardPlaying(board)) return Fail("the board in play while it is solved; seen %s", DescribeBoard(board).c_str());
    if (FindGameDialog() != NULL) {
      return Fail("no dialog before the board is solved; \"%s\" appeared after %d moves",
                  MessageBoxText(FindGameDialog()).c_str(), *moveCount);
    }
    // Tile 25 is hidden during play, so its slot is the gap. With the gap in slot 7, tile 7 is
    // clicked: it lands home for good, and the gap moves to where tile 7 was.
    int gap = board.slot[25];
    // The tile that belongs in the gap goes there; with the gap home, any misplaced tile does.
    int tile = gap;
    if (gap == 25) {
      // Stands only if every tile is already home. Tile 1 is then moved out, and the next round
      // brings it back, so a solved start takes two clicks.
      tile = 1;
      for (int id = 1; id <= 24; ++id) {
        if (board.slot[id] != id) {
          tile = id;
          break;
        }
      }
    }
    // Must be noted before the click, because the wait below overwrites the board.
    int from = board.slot[tile];
    *lastClickAt = NowSeconds();
    ClickTile(board, tile);
    ++*moveCount;
    // Both halves of the exchange are checked: the tile in the old gap and the gap in the tile's
    // old slot.
    if (!WaitForTileInSlot(tile, gap, 3000, &board) || board.slot[25] != from) {
      return Fail("a click on tile %d puts it into the gap, slot %d, and the gap into slot %d; seen %s",
                  tile, gap, from, DescribeBoard(board).c_str());
    }
    if (BoardInOwnSlots(board)) return true;
  }
  return Fail("the board solved within 80 moves; seen %s", DescribeBoard(board).c_str());
}

// ---- The open-file dialog -------------------------------------------------------------------

HWND WaitForOpenDialog(DWORD timeoutMs) {
  HWND dialog = NULL;
  WaitFor(
      [&dialog] {
        dialog = FindGameDialog();
        // The dialog's window can be there before its contents. Waiting for the file name box
        // 0x47C and the types list 0x470 also tells it from a plain message box.
        return dialog != NULL && FindControl(dialog, 0x47C) != NULL && FindControl(dialog, 0x470) != NULL;
      },
      timeoutMs);
  if (dialog == NULL || FindControl(dialog, 0x47C) == NULL) {
    Fail("the open-file dialog (a #32770 owned by the game with a file name box) within %lu ms; %s",
         timeoutMs, dialog == NULL ? "no dialog came" : "another dialog came");
    return NULL;
  }
  PumpMessages(200);
  return dialog;
}

// Returns the index of the chosen type, or -1 with an empty text when nothing is selected.
int SelectedFileType(HWND dialog, std::string* text) {
  HWND types = FindControl(dialog, 0x470);
  DWORD_PTR index = static_cast<DWORD_PTR>(CB_ERR);
  SendMessageTimeoutW(types, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 3000, &index);
  text->clear();
  if (static_cast<int>(index) < 0) return -1;
  // The 8-bit form of this message gives one character across processes; the wide one works.
  wchar_t wide[256] = L"";
  DWORD_PTR length = 0;
  SendMessageTimeoutW(types, CB_GETLBTEXTLEN, index, 0, SMTO_ABORTIFHUNG, 3000, &length);
  // Leaves room for the ending zero in the 256 characters. A longer entry is not fetched, and its
  // text comes back empty.
  if (length < 255) {
    SendMessageTimeoutW(types, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide),
                        SMTO_ABORTIFHUNG, 3000, &length);
  }
  char narrow[256] = "";
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, NULL, NULL);
  *text = narrow;
  return static_cast<int>(index);
}

// "ComboLBox" is the class of a combo box's dropped list. That list is a top-level window of its
// own, so a search inside the dialog would miss it.
static HWND FindGameDropDownList() { return FindVisibleGameWindow("ComboLBox"); }

bool ChooseFileType(HWND dialog, int index) {
  HWND types = FindControl(dialog, 0x470);
  RECT box;
  GetWindowRect(types, &box);
  BringToFront(dialog);
  // 8 pixels in from the right edge lies the arrow that opens the list.
  ClickAt(box.right - 8, (box.top + box.bottom) / 2);
  HWND list = NULL;
  if (!WaitFor([&list] { return (list = FindGameDropDownList()) != NULL; }, 3000)) {
    return Fail("the file types list drops down when clicked; it does not");
  }
  DWORD_PTR itemHeight = 0, top = 0;
  SendMessageTimeoutA(list, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, 3000, &itemHeight);
  SendMessageTimeoutA(list, LB_GETTOPINDEX, 0, 0, SMTO_ABORTIFHUNG, 3000, &top);
  // The middle of the entry, counted from the first one in view: with index 2, top 0 and a height
  // of 16, y is 40. The entry has to be in view already, as the list is not scrolled.
  POINT inside = {4, static_cast<int>((index - static_cast<int>(top)) * static_cast<int>(itemHeight) +
                                      static_cast<int>(itemHeight) / 2)};
  ClientToScreen(list, &inside);
  SetCursorPos(inside.x, inside.y);
  PumpMessages(100);
  ClickAt(inside.x, inside.y);
  std::string text;
  // The list must be closed and the selection must have arrived; either alone could be seen too
  // early.
  if (!WaitFor([&] { return FindGameDropDownList() == NULL && SelectedFileType(dialog, &text) == index; }, 3000)) {
    return Fail("file type %d chosen in the types list; selection %d (\"%s\") seen", index,
                SelectedFileType(dialog, &text), text.c_str());
  }
  return true;
}

static HWND FileNameBox(HWND dialog) {
  HWND combo = FindControl(dialog, 0x47C);
  ChildList inside;
  // The edit box may sit deeper than directly inside the combo, so children at every depth are
  // collected.
  EnumChildWindows(combo, CollectChild, reinterpret_cast<LPARAM>(&inside));
  for (HWND child : inside.windows) {
    char className[32] = "";
    GetClassNameA(child, className, sizeof className);
    if (_stricmp(className, "Edit") == 0) return child;
  }
  return NULL;
}

// Enters the name by real keys or by a message to the edit box. Either way the box must then hold
// exactly that name, so a lost key or a failed message is reported here and not later as a missing
// file.
bool EnterFileName(HWND dialog, const std::string& name, bool withKeys) {
  HWND edit = FileNameBox(dialog);
  if (edit == NULL) return Fail("an Edit inside the file name box 0x47C of the open-file dialog; none");
  if (withKeys) {
    RECT box;
    GetWindowRect(edit, &box);
    BringToFront(dialog);
    ClickAt((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    PumpMessages(100);
    // What the box holds already (the last name, when opened again) is selected and typed over.
    PressKey(VK_END);
    // Shift down, Home down and up, Shift up: from the end of the line this selects everything,
    // and the first character typed replaces it.
    INPUT select[4] = {};
    for (INPUT& key : select) key.type = INPUT_KEYBOARD;
    select[0].ki.wVk = VK_SHIFT;
    select[1].ki.wVk = VK_HOME;
    select[2].ki.wVk = VK_HOME;
    select[2].ki.dwFlags = KEYEVENTF_KEYUP;
    select[3].ki.wVk = VK_SHIFT;
    select[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, select, sizeof(INPUT));
    PumpMessages(60);
    TypeText(name.c_str());
  } else {
    SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()),
                        SMTO_ABORTIFHUNG, 3000, NULL);
  }
  if (!WaitFor([&] { return WindowText(edit) == name; }, 3000)) {
    return Fail("the file name box holds \"%s\"; it holds \"%s\"", name.c_str(), WindowText(edit).c_str());
  }
  return true;
}

static bool PressDialogButton(HWND dialog, int id, const char* what) {
  HWND button = FindControl(dialog, id);
  if (button == NULL) return Fail("the open-file dialog has its %s button (id %d); not found", what, id);
  // Posted, not sent: a click that opens another box would otherwise hold the driver here until
  // that box was closed.
  PostMessageA(button, BM_CLICK, 0, 0);
  // The dialog may be destroyed or only hidden, and either counts as closed.
  if (!WaitFor([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 5000)) {
    return Fail("the open-file dialog closes on its %s button; it stays open", what);
  }
  return true;
}

bool ConfirmOpenDialog(HWND dialog) { return PressDialogButton(dialog, IDOK, "Open"); }

bool CancelOpenDialog(HWND dialog) { return PressDialogButton(dialog, IDCANCEL, "Cancel"); }

// Returns 2 for wrong arguments or an unknown scenario, before any game is started. Otherwise the
// exit code comes from the driver's record of failures.
int RunScenarioNamed(const char* program, const ScenarioEntry* scenarios, size_t count, int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s <scenario> <game.exe> <fixture folder>\nscenarios:", program);
    for (size_t i = 0; i < count; ++i) fprintf(stderr, " %s", scenarios[i].name);
    fprintf(stderr, "\n");
    return 2;
  }
  SetGamePath(argv[2]);
  SetFixtureFolder(argv[3]);
  for (size_t i = 0; i < count; ++i) {
    const ScenarioEntry& s = scenarios[i];
    if (strcmp(s.name, argv[1]) != 0) continue;
    DriverLog("scenario %s against %s", s.name, GamePath());
    // A scenario may return false without having said why. A failure is then recorded here, so the
    // run cannot end as a success.
    if (!s.run() && DriverFailureCount() == 0) Fail("scenario %s to run to its end; it stopped without a reason", s.name);
    // Counts recorded failures, not the scenario's result, so a scenario that went on after a
    // problem gets its screenshot too. It is taken before StopGame, while the game is still on the
    // screen.
    if (DriverFailureCount() > 0) {
      std::string shot = std::string(s.name) + "-failure.bmp";
      SaveScreenshot(shot.c_str(), NULL);
      DriverLog("the screen at the end is in %s", DriverArtifactPath(shot.c_str()).c_str());
    }
    StopGame();
    return DriverExitCode();
  }
  fprintf(stderr, "no scenario named %s\n", argv[1]);
  return 2;
}
