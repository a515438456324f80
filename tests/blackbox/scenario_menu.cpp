// The menu commands: Shuffle Pieces in every phase, Open Image through the real dialog, Exit and
// closing the window.
#include <stdio.h>

#include "scenarios.h"

// A new game starts: back to the whole picture, which stays about 1.5 s, then play.
static bool ExpectRestart(const char* phase, double commandAt)
{
    BoardView board;
    if (!WaitForNewGame(ANSWER_MS, &board)) return Fail("Shuffle Pieces %s starts a new game", phase);
    double playAt = 0;
    if (!WaitForPlay(20000, &playAt)) return Fail("play begins again after Shuffle Pieces %s", phase);
    if (playAt - commandAt < 1.3) {
        return Fail(
            "after Shuffle Pieces %s the shuffle starts from its first tick, pause included (play at least 1.3 s "
            "later); play came after %.2f s",
            phase, playAt - commandAt);
    }
    DriverLog("ok: Shuffle Pieces %s: a new game, play %.2f s after the command", phase, playAt - commandAt);
    return true;
}

bool ScenarioShuffleRestarts()
{
    if (!StartGame()) return false;
    bool good = true;
    // While the exchanges run: the command takes the board back to the whole picture at once.
    // The exchanges last about half a second: when play had begun before the driver saw them (a
    // loaded machine), a new shuffle is the next try.
    BoardView board;
    if (!WaitForFirstLayout(ANSWER_MS, &board)) return Fail("a first layout");
    const int ATTEMPTS = 5;
    for (int attempt = 1;; ++attempt) {
        if (!WaitFor([&board] { return ReadBoard(&board) && BoardConsistent(board) && !BoardInOwnSlots(board); },
                     ANSWER_MS)) {
            return Fail("the shuffle shows its exchanges; seen %s", DescribeBoard(board).c_str());
        }
        if (!BoardPlaying(board)) break;
        if (attempt == ATTEMPTS)
            return Fail("to catch the shuffle still running, in %d tries; play had begun", attempt);
        DriverLog("note: play had begun before the exchanges were seen (try %d of %d); a new shuffle", attempt,
                  ATTEMPTS);
        PostMenuCommand(IDM_SHUFFLE);
        if (!WaitForNewGame(ANSWER_MS, &board)) return false;
    }
    double shuffling = NowSeconds();
    PostMenuCommand(IDM_SHUFFLE);
    good = ExpectRestart("during the shuffle", shuffling) && good;
    // During play, chosen from the menu with the mouse.
    double commandAt = NowSeconds();
    if (!ChooseMenuItem(0, 2, MENU_BY_MOUSE)) return false;
    good = ExpectRestart("during play (chosen with the mouse)", commandAt) && good;
    // After the board is solved, chosen from the menu with the keyboard.
    double lastClick = 0;
    int moves = 0;
    if (!SolveByClicking(&lastClick, &moves)) return false;
    HWND box = WaitForGameDialog(ANSWER_MS);
    if (box == NULL) return Fail("the solved message after solving");
    if (!ExpectMessageBox(MessageBoxText(box).c_str(), "warning", 1000)) good = false;
    commandAt = NowSeconds();
    if (!ChooseMenuItem(0, 2, MENU_BY_KEYBOARD)) return false;
    return ExpectRestart("after the board was solved (chosen with the keyboard)", commandAt) && good;
}

// ---- Open Image -----------------------------------------------------------------------------

struct OpenCase {
    const char* what;
    const char* typed;           // a fixture's full path is entered, or with keyed its bare name
    bool keyed;                  // typed with real keys, as a bare name in the dialog's folder
    int fileType;                // the file type to choose first, -1 to keep the one shown
    const char* rememberedType;  // the file type the dialog has to show on opening, or NULL
    const char* pictureFile;     // the BMP that shows what must load; NULL when the load must fail
    int tolerance;               // JPEG is lossy
};

// In order: each case starts where the one before left the game and the dialog.
static const OpenCase openCases[] = {
    {"a Windows bitmap", "pieces.bmp", false, -1, NULL, "pieces.bmp", 8},
    {"a GIF, chosen under \"GIF Files (*.gif)\"", "reversed.gif", false, 2, NULL, "reversed.bmp", 8},
    // Opened again, the dialog starts with the last file type and in the last folder, where a
    // bare name finds the file.
    {"a JPEG typed by its bare name in the folder of the last choice", "pieces.jpg", true, -1, "GIF Files (*.gif)",
     "pieces.bmp", 40},
    {"a JPEG whose name ends in .bmp", "jpeg-named.bmp", false, -1, NULL, "reversed.bmp", 40},
    // Under "All Files" only the default extension can be added. Wine's dialog adds it only when
    // such a file exists (Windows adds it to any name without one): typed.bmp is there.
    {"a name typed without an extension, which gets \".bmp\"", "typed", true, 5, NULL, "pieces.bmp", 8},
    {"a name that does not exist, over a picture from a file", "missing.bmp", false, -1, NULL, NULL, 0},
    {"a text file chosen under \"All Files (*.*)\"", "notes.txt", false, -1, "All Files (*.*)", NULL, 0},
};

static bool RunOpenCase(const OpenCase& c, const Picture& before)
{
    BoardView was;
    ReadBoard(&was);
    bool wasPlaying = BoardPlaying(was);
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(ANSWER_MS);
    if (dialog == NULL) return false;
    bool good = true;
    if (c.rememberedType != NULL) {
        std::string shown;
        SelectedFileType(dialog, &shown);
        if (shown != c.rememberedType) {
            good = Fail("the dialog opened again shows the file type chosen last, \"%s\"; it shows \"%s\"",
                        c.rememberedType, shown.c_str());
        }
    }
    if (c.fileType >= 0 && !ChooseFileType(dialog, c.fileType)) return false;
    std::string name = c.keyed ? c.typed : FixturePath(c.typed);
    if (!EnterFileName(dialog, name, c.keyed) || !ConfirmOpenDialog(dialog)) return false;
    if (c.pictureFile != NULL) {
        Picture expected;
        if (!ReadBmpFile(FixturePath(c.pictureFile), &expected))
            return Fail("the fixture %s can be read", c.pictureFile);
        BoardView board;
        if (!WaitForNewGame(ANSWER_MS, &board)) {
            HWND box = FindGameDialog();
            if (box != NULL) {
                Fail("%s loads; the game said \"%s\"", c.what, MessageBoxText(box).c_str());
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                WaitForNoGameDialog(ANSWER_MS);
            }
            return Fail("%s loads and starts a new game", c.what);
        }
        good = ExpectTilesShow(expected, c.tolerance, c.what, ANSWER_MS) && good;
        return WaitForPlay(20000, NULL) && good;
    }
    good = ExpectMessageBox("File did not load properly.", "warning", 8000) && good;
    // The game goes on where it was, with the picture from before the command.
    if (wasPlaying) {
        BoardView now;
        ReadBoard(&now);
        for (int id = 1; id <= 25; ++id) {
            if (now.slot[id] != was.slot[id]) {
                good = Fail("after %s the board stays as it was; %s before, %s after", c.what,
                            DescribeBoard(was).c_str(), DescribeBoard(now).c_str());
                break;
            }
        }
        if (!BoardPlaying(now))
            good = Fail("after %s the game is still in play; seen %s", c.what, DescribeBoard(now).c_str());
    }
    return ExpectTilesShow(before, 40, "the picture from before the failed load", ANSWER_MS) && good;
}

// After a failed case nothing of it may stay open for the next one.
static void CloseLeftDialogs()
{
    for (int i = 0; i < 3; ++i) {
        HWND left = FindGameDialog();
        if (left == NULL) return;
        DriverLog("closing the dialog \"%s\" left open", WindowText(left).c_str());
        PostMessageA(left, WM_COMMAND, IDCANCEL, 0);
        WaitFor([left] { return !IsWindow(left) || !IsWindowVisible(left); }, ANSWER_MS);
    }
}

bool ScenarioOpenImage()
{
    // The first picture is a capture of a known screen, so that its return can be seen.
    Picture grid = MakePieceGrid(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    HWND known = ShowPictureFullScreen(grid);
    if (known == NULL) return false;
    if (!StartGame()) return false;
    ClosePictureWindow(known);
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    bool good = true;

    // A cancelled dialog changes nothing.
    BoardView before;
    ReadBoard(&before);
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(ANSWER_MS);
    if (dialog == NULL || !CancelOpenDialog(dialog)) return false;
    good = ExpectBoardUnchanged(before, 300, "a cancelled open-file dialog") && good;
    good = ExpectTilesShow(grid, 8, "the first picture after a cancelled dialog", ANSWER_MS) && good;

    OpenCase overCapture = {
        "a name that does not exist, over the first capture", "missing.bmp", false, -1, NULL, NULL, 0};
    DriverLog("case: %s", overCapture.what);
    if (!RunOpenCase(overCapture, grid)) {
        good = false;
        CloseLeftDialogs();
    }

    Picture current = grid;
    for (const OpenCase& c : openCases) {
        DriverLog("case: %s", c.what);
        if (!RunOpenCase(c, current)) {
            good = false;
            CloseLeftDialogs();
            continue;
        }
        if (c.pictureFile != NULL) ReadBmpFile(FixturePath(c.pictureFile), &current);
    }
    return good;
}

// ---- Exit and closing -----------------------------------------------------------------------

enum EndWay { END_BY_MENU_KEYS, END_BY_EXIT_COMMAND, END_BY_CLOSE_BOX, END_BY_ALT_F4 };

bool ScenarioExit()
{
    static const struct {
        const char* what;
        EndWay way;
        bool duringShuffle;
    } cases[] = {
        {"Exit chosen from the menu with the keyboard, in play", END_BY_MENU_KEYS, false},
        {"the Exit command during the shuffle", END_BY_EXIT_COMMAND, true},
        {"a click on the close box, in play", END_BY_CLOSE_BOX, false},
        {"Alt+F4 during the shuffle", END_BY_ALT_F4, true},
    };
    bool good = true;
    for (const auto& c : cases) {
        if (!StartGame()) return false;
        BoardView board;
        if (c.duringShuffle) {
            if (!WaitForFirstLayout(ANSWER_MS, &board)) return Fail("a first layout");
        } else if (!WaitForPlay(20000, NULL)) {
            return Fail("play begins");
        }
        switch (c.way) {
        case END_BY_MENU_KEYS:
            if (!ChooseMenuItem(0, 4, MENU_BY_KEYBOARD)) good = false;
            break;
        case END_BY_EXIT_COMMAND:
            PostMenuCommand(IDM_EXIT);
            break;
        case END_BY_CLOSE_BOX:
            ClickCloseBox(GameWindow());
            break;
        case END_BY_ALT_F4: {
            BringToFront(GameWindow());
            PressChord({VK_MENU, VK_F4});
            break;
        }
        }
        DWORD code = 99;
        if (!WaitForGameExit(10000, &code)) {
            good = Fail("%s ends the game within 10 s; it is still running", c.what);
        } else if (code != 0) {
            good = Fail("%s ends the game with exit code 0; exit code %lu", c.what, code);
        } else {
            DriverLog("ok: %s ends the game with exit code 0", c.what);
        }
        StopGame();
    }
    return good;
}
