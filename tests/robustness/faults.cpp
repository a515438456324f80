// Faults provoked from outside: a screen capture that gives no picture, and the window closed
// while the game is busy or a modal window is open.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "corpus.h"
#include "probes.h"
#include "robustness.h"

// Waits for a new game and then for play, and fails if any dialog shows up meanwhile.
static bool ExpectNewGameWithoutMessage(const char* after) {
  BoardView board;
  HWND box = NULL;
  bool reset = WaitFor([&] { return (box = FindGameDialog()) != NULL || (ReadBoard(&board) && BoardIsNewGame(board)); }, 5000);
  if (box != NULL) return Fail("no message after %s; \"%s\" came", after, MessageBoxText(box).c_str());
  if (!reset) return Fail("a new game after %s; seen %s", after, DescribeBoard(board).c_str());
  bool playing = WaitFor([&] { return (box = FindGameDialog()) != NULL || (ReadBoard(&board) && BoardPlaying(board)); }, 20000);
  if (box != NULL) return Fail("no message during the shuffle after %s; \"%s\" came", after, MessageBoxText(box).c_str());
  return playing || Fail("play after %s", after);
}

static bool ExpectNoPicture(const char* when) {
  TileSnapshot tiles;
  std::string why;
  if (!SnapTiles(&tiles, 3000)) return Fail("a steady board %s", when);
  if (!TilesShowNoPicture(tiles, &why)) return Fail("the tiles show only their frames %s; %s", when, why.c_str());
  DriverLog("ok: the tiles show only their frames %s", when);
  return true;
}

static bool ExpectPicture(const Picture& picture, const char* what) {
  std::string why;
  bool shows = WaitForTilesShowing(picture, 3000, &why);
  if (!shows) return Fail("the tiles show %s; %s", what, why.c_str());
  DriverLog("ok: the tiles show %s", what);
  return true;
}

static bool OpenFile(const std::string& path) {
  PostMenuCommand(IDM_OPEN_IMAGE);
  HWND dialog = WaitForOpenDialog(10000);
  return dialog != NULL && EnterFileName(dialog, path, false) && ConfirmOpenDialog(dialog);
}

// Opens a file that cannot load: the failure message, then the board as it was.
static bool ExpectFailedOpen(const std::string& path, const char* when) {
  TileSnapshot before;
  if (!SnapTiles(&before, 3000)) return Fail("a steady board before Open Image %s", when);
  if (!OpenFile(path) || !ExpectMessageBox(FAILURE_TEXT, "warning", 5000) || !WaitForNoGameDialog(3000)) {
    return Fail("Open Image of a file that cannot load %s shows \"%s\"", when, FAILURE_TEXT);
  }
  BoardView after;
  ReadBoard(&after);
  for (int id = 1; id <= 25; ++id) {
    if (after.slot[id] != before.board.slot[id] || after.visible[id] != before.board.visible[id]) {
      return Fail("the board stays as it was after the failed Open Image %s; before %s, after %s", when,
                  DescribeBoard(before.board).c_str(), DescribeBoard(after).c_str());
    }
  }
  return true;
}

static int OpenedAddressCount() {
  const char* path = getenv("TARVEL_OPENED_URLS_WIN");
  FILE* file = path != NULL ? fopen(path, "r") : NULL;
  if (file == NULL) return -1;
  int lines = 0;
  char line[1024];
  while (fgets(line, sizeof line, file) != NULL) ++lines;
  fclose(file);
  return lines;
}

static bool LockInGame(HWND window, const char* what) {
  BOOL result = FALSE;
  if (!LockWindowUpdateInGame(window, &result)) return false;
  if (!result) return Fail("%s inside the game's process succeeds", what);
  DriverLog("ok: %s inside the game's process", what);
  return true;
}

static void Record(const char* fault, bool good, const std::string& detail) {
  WriteResultLine({"fault", fault, BITNESS, good ? "ok" : "FAILED", detail});
}

bool RunCaptureFault(const std::string& baseFolder) {
  const std::string goodPath = BasePicturePath(baseFolder);
  const std::string badPath = goodPath + ".missing.bmp";
  Picture pieces;
  if (!ReadBmpFile(goodPath, &pieces)) return Fail("the base picture can be read by the driver");
  Picture grid = MakePieceGrid(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  HWND known = ShowPictureFullScreen(grid);
  if (known == NULL || !StartProbedGame(false)) return false;
  ClosePictureWindow(known);
  if (!WaitForPlay(20000, NULL)) return Fail("play begins");
  bool good = ExpectPicture(grid, "the screen captured at the start");
  double start = NowSeconds();

  // A lock held by the driver's own process: on Windows the game's capture would give nothing;
  // Wine keeps the lock per process, so the game still captures.
  BOOL driverLock = LockWindowUpdate(GetDesktopWindow());
  PostMenuCommand(IDM_CAPTURE_SCREEN);
  bool captured = ExpectNewGameWithoutMessage("Capture Screen with the driver holding the lock");
  TileSnapshot tiles;
  std::string why;
  bool pictureDespiteLock = captured && SnapTiles(&tiles, 3000) && !TilesShowNoPicture(tiles, &why);
  if (driverLock) LockWindowUpdate(NULL);
  DriverLog("note: with the window-update lock held by the driver's process (taken: %s), the game's capture %s",
            driverLock ? "yes" : "no", pictureDespiteLock ? "still gave a picture: the lock is per process" : "gave none");
  WriteResultLine({"observation", "lock held by another process", BITNESS, driverLock ? "taken" : "not taken",
                   pictureDespiteLock ? "the game still captured a picture" : "the game's capture gave no picture"});

  // The lock taken inside the game: its capture must give no picture and no message.
  if (!LockInGame(GameWindow(), "LockWindowUpdate of the game's main window")) return false;
  PostMenuCommand(IDM_CAPTURE_SCREEN);
  good = ExpectNewGameWithoutMessage("Capture Screen with the lock held") && good;
  good = ExpectNoPicture("after a capture that gave no picture") && good;
  for (int i = 0; i < 3; ++i) {
    if (!ClickMovesTile(3000, &why)) good = Fail("with no picture a click still moves a tile; %s", why.c_str());
  }
  double lastClick = 0;
  int moves = 0;
  if (SolveByClicking(&lastClick, &moves)) {
    HWND box = WaitForGameDialog(5000);
    std::string text = box != NULL ? MessageBoxText(box) : "";
    good = (strncmp(text.c_str(), "You solved the puzzle in ", 25) == 0 || Fail("the solved message; seen \"%s\"", text.c_str())) && good;
    good = ExpectMessageBox(text.c_str(), "warning", 1000) && good;
  } else {
    good = Fail("the board with no picture can be solved by clicks") && false;
  }
  PostMenuCommand(IDM_SHUFFLE);
  good = ExpectNewGameWithoutMessage("Shuffle Pieces with no picture") && good;
  good = ExpectNoPicture("after Shuffle Pieces with no picture") && good;

  BoardView before;
  ReadBoard(&before);
  PostMenuCommand(IDM_ABOUT);
  HWND about = WaitForGameDialog(5000);
  if (about == NULL) {
    good = Fail("the About box opens with no picture");
  } else {
    PostMessageA(FindControl(about, IDOK), BM_CLICK, 0, 0);
    good = (WaitForNoGameDialog(5000) || Fail("the About box closes on OK")) && good;
  }
  int addresses = OpenedAddressCount();
  PostMenuCommand(IDM_VISIT_WEBSITE);
  good = (WaitFor([addresses] { return OpenedAddressCount() == addresses + 1; }, 15000) ||
          Fail("Visit Tarvel Website with no picture hands an address to the desktop")) && good;

  // No picture and never a file: a failed load brings back none.
  good = ExpectFailedOpen(badPath, "with no picture and no file opened before") && good;
  good = ExpectNoPicture("after a failed load with no fallback") && good;
  good = (OpenFile(goodPath) && ExpectNewGameWithoutMessage("Open Image of a good picture")) && good;
  good = ExpectPicture(pieces, "the picture opened") && good;
  good = ExpectFailedOpen(badPath, "over the picture opened") && good;
  good = ExpectPicture(pieces, "the picture opened, back after the failed load") && good;
  PostMenuCommand(IDM_CAPTURE_SCREEN);
  good = ExpectNewGameWithoutMessage("Capture Screen with the lock still held") && good;
  good = ExpectNoPicture("after the second capture that gave no picture") && good;
  // No current picture, but a fallback copy from the earlier Open Image: it comes back.
  good = ExpectFailedOpen(badPath, "with no picture after a file was opened") && good;
  good = ExpectPicture(pieces, "the fallback from the earlier Open Image") && good;

  // The lock given back, captures give pictures again.
  if (!LockInGame(NULL, "releasing the window-update lock")) return false;
  PostMenuCommand(IDM_CAPTURE_SCREEN);
  good = ExpectNewGameWithoutMessage("Capture Screen with the lock released") && good;
  good = (SnapTiles(&tiles, 3000) && !TilesShowNoPicture(tiles, &why)) ||
         Fail("with the lock released the capture shows a picture again");
  PostMenuCommand(IDM_EXIT);
  DWORD code = 99;
  bool exited = WaitForGameExit(10000, &code) && code == 0;
  good = (exited || Fail("Exit ends the game with exit code 0 (code %lu)", code)) && good;
  Record("screen capture gives no picture", good,
         Format("every command used with no picture; %.0f s", NowSeconds() - start));
  return good;
}

// ---- Closing the window -----------------------------------------------------------------------

enum CloseWay { CLOSE_BY_BOX_CLICK, CLOSE_BY_MESSAGE };

struct CloseCase {
  const char* what;
  CloseWay way;
  // Brings the game into the state in which it is closed; false when it could not.
  bool (*prepare)(const std::string& baseFolder);
  bool busy;  // the game's thread is blocked at the moment of closing
};

// The game blocks its thread for 1.5 s at the first shuffle tick: the close comes inside it.
// A stall of 400 ms is taken for the pause: a busy machine can hold the game up for 100 ms
// anywhere, and the pause still has over a second to run.
static bool InShufflePause(const std::string&) {
  BoardView board;
  if (!WaitForFirstLayout(5000, &board)) return Fail("a first layout");
  return WaitFor([] { return !GameAnswers(400); }, 3000) || Fail("the game blocks in the shuffle's pause");
}

static bool LoadingLarge(const std::string& baseFolder, const char* name) {
  if (!WaitForPlay(20000, NULL)) return Fail("play begins");
  PostMenuCommand(IDM_OPEN_IMAGE);
  HWND dialog = WaitForOpenDialog(10000);
  std::string path = baseFolder + "\\" + name;
  if (dialog == NULL || !EnterFileName(dialog, path, false)) return false;
  PostMessageA(FindControl(dialog, IDOK), BM_CLICK, 0, 0);
  return WaitFor([dialog] { return !IsWindowVisible(dialog) && !GameAnswers(100); }, 5000) ||
         Fail("the game is busy loading %s", name);
}

static bool LoadingLargeBmp(const std::string& baseFolder) { return LoadingLarge(baseFolder, "large.bmp"); }
static bool LoadingLargeJpeg(const std::string& baseFolder) { return LoadingLarge(baseFolder, "large.jpg"); }

static bool AboutOpen(const std::string&) {
  if (!WaitForPlay(20000, NULL)) return Fail("play begins");
  PostMenuCommand(IDM_ABOUT);
  return WaitForGameDialog(5000) != NULL || Fail("the About box opens");
}

static bool FailureMessageOpen(const std::string& baseFolder) {
  if (!WaitForPlay(20000, NULL)) return Fail("play begins");
  PostMenuCommand(IDM_OPEN_IMAGE);
  HWND dialog = WaitForOpenDialog(10000);
  if (dialog == NULL || !EnterFileName(dialog, baseFolder + "\\missing.bmp", false) || !ConfirmOpenDialog(dialog)) {
    return false;
  }
  HWND box = WaitForGameDialog(5000);
  return (box != NULL && WaitFor([box] { return MessageBoxText(box) == FAILURE_TEXT; }, 2000)) ||
         Fail("the failure message shows");
}

static bool OpenDialogOpen(const std::string&) {
  if (!WaitForPlay(20000, NULL)) return Fail("play begins");
  PostMenuCommand(IDM_OPEN_IMAGE);
  return WaitForOpenDialog(10000) != NULL;
}

static bool SolvedMessageOpen(const std::string&) {
  double lastClick = 0;
  int moves = 0;
  if (!WaitForPlay(20000, NULL) || !SolveByClicking(&lastClick, &moves)) return Fail("the board solved by clicks");
  return WaitForGameDialog(5000) != NULL || Fail("the solved message shows");
}

static const CloseCase CLOSE_CASES[] = {
    {"a click on the close box in the shuffle's pause", CLOSE_BY_BOX_CLICK, InShufflePause, true},
    {"WM_CLOSE in the shuffle's pause", CLOSE_BY_MESSAGE, InShufflePause, true},
    {"a click on the close box while a 69 MB bitmap loads", CLOSE_BY_BOX_CLICK, LoadingLargeBmp, true},
    {"WM_CLOSE while a 6000 x 4000 JPEG loads", CLOSE_BY_MESSAGE, LoadingLargeJpeg, true},
    {"WM_CLOSE with the About box open", CLOSE_BY_MESSAGE, AboutOpen, false},
    {"WM_CLOSE with the failure message open", CLOSE_BY_MESSAGE, FailureMessageOpen, false},
    {"WM_CLOSE with the open-file dialog open", CLOSE_BY_MESSAGE, OpenDialogOpen, false},
    {"WM_CLOSE with the solved message open", CLOSE_BY_MESSAGE, SolvedMessageOpen, false},
};

bool RunCloseFaults(const std::string& baseFolder, const std::string&) {
  bool all = true;
  for (const CloseCase& c : CLOSE_CASES) {
    if (!StartProbedGame(false)) return false;
    bool prepared = c.prepare(baseFolder);
    // The state must still hold when the close is sent.
    bool busy = !GameAnswers(50);
    double closedAt = NowSeconds();
    if (c.way == CLOSE_BY_BOX_CLICK) {
      ClickCloseBox(GameWindow());
    } else {
      PostMessageA(GameWindow(), WM_CLOSE, 0, 0);
    }
    DWORD code = 99;
    bool ended = WaitForGameExit(20000, &code);
    double seconds = NowSeconds() - closedAt;
    bool good = prepared && ended && code == 0 && busy == c.busy;
    std::string detail;
    if (!prepared) {
      detail = "the state could not be reached";
    } else if (busy != c.busy) {
      detail = c.busy ? "the game was no longer busy when it was closed" : "the game was busy when it was closed";
    } else if (!ended) {
      detail = "still running 20 s after the close";
    } else {
      detail = Format("exit code %lu, %.1f s after the close", code, seconds);
    }
    DriverCheck(good, "%s ends the game with exit code 0: %s", c.what, detail.c_str());
    WriteResultLine({"close", c.what, BITNESS, good ? "ok" : "FAILED", detail});
    all = all && good;
    StopProbedGame();
  }
  return all;
}
