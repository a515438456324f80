// Faults provoked from outside: a screen capture that gives no picture, and the window closed
// while the game is busy or a modal window is open.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "corpus.h"
#include "probes.h"
#include "robustness.h"
#include "steps.h"

// Waits for a new game and then for play, and fails if any dialog shows up meanwhile.
static bool ExpectNewGameWithoutMessage(const char* after)
{
    // Two waits share one box variable: up to 5 s for the board of a new game, then up to 20 s for
    // play. Each wait also ends as soon as a game dialog is found, so an unwanted message fails
    // the step at once and not after the full time.
    BoardView board;
    HWND box = NULL;
    bool reset =
        WaitFor([&] { return (box = FindGameDialog()) != NULL || (ReadBoard(&board) && BoardIsNewGame(board)); }, 5000);
    // The box is tested before reset because a dialog also ends the wait with true; reset on its
    // own does not prove that a new game came.
    if (box != NULL) return Fail("no message after %s; \"%s\" came", after, MessageBoxText(box).c_str());
    if (!reset) return Fail("a new game after %s; seen %s", after, DescribeBoard(board).c_str());
    // The same watch goes on until play begins, so a message that comes up only during the shuffle
    // is caught as well.
    bool playing =
        WaitFor([&] { return (box = FindGameDialog()) != NULL || (ReadBoard(&board) && BoardPlaying(board)); }, 20000);
    if (box != NULL)
        return Fail("no message during the shuffle after %s; \"%s\" came", after, MessageBoxText(box).c_str());
    return playing || Fail("play after %s", after);
}

// Judges one steady snapshot, once: a picture still in the tiles at that moment fails the step.
// ExpectPicture differs in that it gives the tiles up to 3 s to show what is expected.
static bool ExpectNoPicture(const char* when)
{
    TileSnapshot tiles;
    std::string why;
    if (!SnapTiles(&tiles, 3000)) return Fail("a steady board %s", when);
    if (!TilesShowNoPicture(tiles, &why)) return Fail("the tiles show only their frames %s; %s", when, why.c_str());
    DriverLog("ok: the tiles show only their frames %s", when);
    return true;
}

// The picture is compared with the driver's own copy, so it has to be filled by an earlier step:
// pieces by the first step, grid by StartOnShownGrid.
static bool ExpectPicture(const Picture& picture, const char* what)
{
    std::string why;
    bool shows = WaitForTilesShowing(picture, 3000, &why);
    if (!shows) return Fail("the tiles show %s; %s", what, why.c_str());
    DriverLog("ok: the tiles show %s", what);
    return true;
}

// Takes Open Image as far as the confirmed dialog. True says nothing about whether the file
// loaded; callers find that out from the failure message or the new game. The first part that
// fails ends the chain, and no dialog within 10 s gives false.
static bool OpenFile(const std::string& path)
{
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(10000);
    return dialog != NULL && EnterFileName(dialog, path, false) && ConfirmOpenDialog(dialog);
}

// Opens a file that cannot load: the failure message, then the board as it was.
static bool ExpectFailedOpen(const std::string& path, const char* when)
{
    // The snapshot has to be taken before the command is posted, since it is the state that the
    // board is compared with afterwards.
    TileSnapshot before;
    if (!SnapTiles(&before, 3000)) return Fail("a steady board before Open Image %s", when);
    // The order matters: the dialog is confirmed, the failure message is seen within 5 s, and no
    // game dialog is left within 3 s. Only then is the board read for the comparison.
    if (!OpenFile(path) || !ExpectMessageBox(FAILURE_TEXT, "warning", 5000) || !WaitForNoGameDialog(3000)) {
        return Fail("Open Image of a file that cannot load %s shows \"%s\"", when, FAILURE_TEXT);
    }
    BoardView after;
    ReadBoard(&after);
    // Entries 1 to 25 are compared one by one, both slot and visible. If slot[7] was 12 before and
    // is 13 now, the step fails and both boards are described. The picture on the tiles is not
    // compared here; the steps that follow a failed load do that.
    for (int id = 1; id <= 25; ++id) {
        if (after.slot[id] != before.board.slot[id] || after.visible[id] != before.board.visible[id]) {
            return Fail("the board stays as it was after the failed Open Image %s; before %s, after %s", when,
                        DescribeBoard(before.board).c_str(), DescribeBoard(after).c_str());
        }
    }
    return true;
}

// Counts the lines of the file named by the environment variable. The result is -1 when the
// variable is not set or the file cannot be opened, which keeps that case apart from an empty
// file, whose count is 0.
static int OpenedAddressCount()
{
    const char* path = getenv("TARVEL_OPENED_URLS_WIN");
    FILE* file = path != NULL ? fopen(path, "r") : NULL;
    if (file == NULL) return -1;
    int lines = 0;
    // One fgets call stands for one line only while the line and its newline fit in 1023
    // characters; a longer one would be counted more than once.
    char line[1024];
    while (fgets(line, sizeof line, file) != NULL) ++lines;
    fclose(file);
    return lines;
}

// A window takes the lock and NULL releases it, as with LockWindowUpdate itself. There are two
// separate failures: the helper returns false, or it returns true and the call made in the game
// gave FALSE in result.
static bool LockInGame(HWND window, const char* what)
{
    BOOL result = FALSE;
    if (!LockWindowUpdateInGame(window, &result)) return false;
    if (!result) return Fail("%s inside the game's process succeeds", what);
    DriverLog("ok: %s inside the game's process", what);
    return true;
}

// ---- No picture from the screen capture ------------------------------------------------------

static std::string goodPath;  // the base picture, opened as a good file
static std::string badPath;   // a file that does not exist
static Picture pieces;        // the driver's copy of the base picture
static Picture grid;          // the piece grid shown on the screen for the first capture

// The grid must be on the screen before the game starts and stay there until StartProbedGame
// returns, because the game's first picture is a capture of the screen. With the grid covering it,
// the driver knows what the tiles have to show.
static bool StartOnShownGrid()
{
    grid = MakePieceGrid(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    HWND known = ShowPictureFullScreen(grid);
    if (known == NULL || !StartProbedGame(false)) return false;
    ClosePictureWindow(known);
    return WaitForPlay(20000, NULL) || Fail("play begins");
}

// A lock held by the driver's own process: on Windows the game's capture would give nothing;
// Wine keeps the lock per process, so the game still captures. What it did is an observation.
static bool CaptureWithDriverLock()
{
    // Only one window can be locked at a time, so this lock has to be gone again before the later
    // step that locks the game's main window from inside the game.
    BOOL driverLock = LockWindowUpdate(GetDesktopWindow());
    PostMenuCommand(IDM_CAPTURE_SCREEN);
    // Only this check decides whether the step passes. Whether the capture gave a picture goes to
    // the log and the result line and fails nothing.
    bool captured = ExpectNewGameWithoutMessage("Capture Screen with the driver holding the lock");
    TileSnapshot tiles;
    std::string why;
    // The tiles are read while the driver still holds the lock. The value is also false when no
    // new game came or no steady snapshot could be had.
    bool pictureDespiteLock = captured && SnapTiles(&tiles, 3000) && !TilesShowNoPicture(tiles, &why);
    // Released only if it was taken here: passing NULL without holding the lock would ask to end a
    // lock that is not the driver's.
    if (driverLock) LockWindowUpdate(NULL);
    DriverLog("note: with the window-update lock held by the driver's process (taken: %s), the game's capture %s",
              driverLock ? "yes" : "no",
              pictureDespiteLock ? "still gave a picture: the lock is per process" : "gave none");
    WriteResultLine({"observation", "lock held by another process", BITNESS, driverLock ? "taken" : "not taken",
                     pictureDespiteLock ? "the game still captured a picture" : "the game's capture gave no picture"});
    return captured;
}

// A failed click does not end the loop. Each one is tried and reported, and one failure is enough
// to make the result false.
static bool ClicksMoveTiles(int clicks)
{
    bool all = true;
    for (int i = 0; i < clicks; ++i) {
        std::string why;
        if (!ClickMovesTile(3000, &why)) all = Fail("with no picture a click still moves a tile; %s", why.c_str());
    }
    return all;
}

// The end of the solved text varies, so only its first 25 characters, up to and including the
// space after "in", are compared. The whole text just read is then handed to ExpectMessageBox,
// which leaves the kind of box as the real question there. With no box the text is empty and the
// comparison fails.
static bool SolvedWithMessage()
{
    double lastClick = 0;
    int moves = 0;
    if (!SolveByClicking(&lastClick, &moves)) return Fail("the board with no picture can be solved by clicks");
    HWND box = WaitForGameDialog(5000);
    std::string text = box != NULL ? MessageBoxText(box) : "";
    if (strncmp(text.c_str(), "You solved the puzzle in ", 25) != 0)
        return Fail("the solved message; seen \"%s\"", text.c_str());
    return ExpectMessageBox(text.c_str(), "warning", 1000);
}

static bool AboutOpensAndCloses()
{
    PostMenuCommand(IDM_ABOUT);
    HWND about = WaitForGameDialog(5000);
    if (about == NULL) return Fail("the About box opens with no picture");
    // The click is posted, so the driver does not wait inside the call while the game handles it;
    // the wait for the dialog to go has its own limit of 5 s.
    PostMessageA(FindControl(about, IDOK), BM_CLICK, 0, 0);
    return WaitForNoGameDialog(5000) || Fail("the About box closes on OK");
}

// The count is taken before the command and must then rise by exactly one within 15 s: with 2
// lines before, 3 are expected. If the file cannot be read at all, both counts are -1, which does
// not equal the 0 looked for, and the step fails.
static bool WebsiteHandedToDesktop()
{
    int addresses = OpenedAddressCount();
    PostMenuCommand(IDM_VISIT_WEBSITE);
    return WaitFor([addresses] { return OpenedAddressCount() == addresses + 1; }, 15000) ||
           Fail("Visit Tarvel Website with no picture hands an address to the desktop");
}

// Asks only for some picture, not for a certain one, because what is on the screen by now is not
// known to the driver.
static bool CaptureGivesPictureAgain()
{
    TileSnapshot tiles;
    std::string why;
    return (SnapTiles(&tiles, 3000) && !TilesShowNoPicture(tiles, &why)) ||
           Fail("with the lock released the capture shows a picture again");
}

static bool ExitWithCodeZero()
{
    PostMenuCommand(IDM_EXIT);
    // Starts at a value other than 0, so a wait that leaves it untouched cannot look like a clean
    // exit.
    DWORD code = 99;
    return (WaitForGameExit(10000, &code) && code == 0) || Fail("Exit ends the game with exit code 0 (code %lu)", code);
}

// The steps share one game and depend on their order. The lock taken inside the game lasts until
// the step that releases it, so both captures between give no picture. The failed load without a
// fallback must come before the first good Open Image, because from then on there is a fallback.
// The second empty capture then separates "no current picture" from "no fallback": the next failed
// load must bring the opened picture back.
static const Step CAPTURE_FAULT_STEPS[] = {
    {"the driver reads the base picture", STEP_NEEDED,
     [] { return ReadBmpFile(goodPath, &pieces) || Fail("the base picture can be read by the driver"); }},
    {"the game starts over a screen showing the piece grid and play begins", STEP_NEEDED, StartOnShownGrid},
    {"the tiles show the screen captured at the start", STEP_CHECK,
     [] { return ExpectPicture(grid, "the screen captured at the start"); }},
    {"Capture Screen with the lock held by the driver's process: a new game, no message", STEP_CHECK,
     CaptureWithDriverLock},
    {"LockWindowUpdate of the game's main window inside the game's process succeeds", STEP_NEEDED,
     [] { return LockInGame(GameWindow(), "LockWindowUpdate of the game's main window"); }},
    {"Capture Screen with the lock held in the game: a new game, no message", STEP_CHECK,
     [] {
         PostMenuCommand(IDM_CAPTURE_SCREEN);
         return ExpectNewGameWithoutMessage("Capture Screen with the lock held");
     }},
    {"the tiles show only their frames after a capture that gave no picture", STEP_CHECK,
     [] { return ExpectNoPicture("after a capture that gave no picture"); }},
    {"with no picture each of 3 clicks moves a tile", STEP_CHECK, [] { return ClicksMoveTiles(3); }},
    {"with no picture the board can be solved by clicks and the solved message shows", STEP_CHECK, SolvedWithMessage},
    {"Shuffle Pieces with no picture: a new game, no message", STEP_CHECK,
     [] {
         PostMenuCommand(IDM_SHUFFLE);
         return ExpectNewGameWithoutMessage("Shuffle Pieces with no picture");
     }},
    {"the tiles show only their frames after Shuffle Pieces with no picture", STEP_CHECK,
     [] { return ExpectNoPicture("after Shuffle Pieces with no picture"); }},
    {"the About box opens with no picture and closes on OK", STEP_CHECK, AboutOpensAndCloses},
    {"Visit Tarvel Website with no picture hands an address to the desktop", STEP_CHECK, WebsiteHandedToDesktop},
    {"a failed load with no picture and no file opened before: the failure message, the board as it was", STEP_CHECK,
     [] { return ExpectFailedOpen(badPath, "with no picture and no file opened before"); }},
    {"the tiles show only their frames after a failed load with no fallback", STEP_CHECK,
     [] { return ExpectNoPicture("after a failed load with no fallback"); }},
    {"Open Image of a good picture: a new game, no message", STEP_CHECK,
     [] { return OpenFile(goodPath) && ExpectNewGameWithoutMessage("Open Image of a good picture"); }},
    {"the tiles show the picture opened", STEP_CHECK, [] { return ExpectPicture(pieces, "the picture opened"); }},
    {"a failed load over the picture opened: the failure message, the board as it was", STEP_CHECK,
     [] { return ExpectFailedOpen(badPath, "over the picture opened"); }},
    {"the tiles show the picture opened, back after the failed load", STEP_CHECK,
     [] { return ExpectPicture(pieces, "the picture opened, back after the failed load"); }},
    {"Capture Screen with the lock still held: a new game, no message", STEP_CHECK,
     [] {
         PostMenuCommand(IDM_CAPTURE_SCREEN);
         return ExpectNewGameWithoutMessage("Capture Screen with the lock still held");
     }},
    {"the tiles show only their frames after the second capture that gave no picture", STEP_CHECK,
     [] { return ExpectNoPicture("after the second capture that gave no picture"); }},
    // No current picture, but a fallback copy from the earlier Open Image: it comes back.
    {"a failed load with no picture after a file was opened: the failure message, the board as it was", STEP_CHECK,
     [] { return ExpectFailedOpen(badPath, "with no picture after a file was opened"); }},
    {"the tiles show the fallback from the earlier Open Image", STEP_CHECK,
     [] { return ExpectPicture(pieces, "the fallback from the earlier Open Image"); }},
    {"releasing the window-update lock inside the game's process succeeds", STEP_NEEDED,
     [] { return LockInGame(NULL, "releasing the window-update lock"); }},
    {"Capture Screen with the lock released: a new game, no message", STEP_CHECK,
     [] {
         PostMenuCommand(IDM_CAPTURE_SCREEN);
         return ExpectNewGameWithoutMessage("Capture Screen with the lock released");
     }},
    {"with the lock released the capture shows a picture again", STEP_CHECK, CaptureGivesPictureAgain},
    {"Exit ends the game with exit code 0", STEP_CHECK, ExitWithCodeZero},
};

// Steps that were not run count against the summary too: a run with no failed step but some left
// out is described by DescribeFailedSteps and not as a full success.
static std::vector<std::string> CaptureFaultDetail(const StepsOutcome& outcome)
{
    std::string what = outcome.failed == 0 && outcome.notRun == 0 ? "every command used with no picture"
                                                                  : DescribeFailedSteps(outcome);
    return {Format("%s; %.0f s", what.c_str(), outcome.seconds)};
}

// The steps take no arguments, so both paths go into file-level variables, which must be set
// before RunSteps. Nothing here creates the bad path: "a.bmp" would become "a.bmp.missing.bmp",
// and the failed loads rely on no such file being there.
bool RunCaptureFault(const std::string& baseFolder)
{
    goodPath = BasePicturePath(baseFolder);
    badPath = goodPath + ".missing.bmp";
    return RunSteps(CAPTURE_FAULT_STEPS, {"fault", "screen capture gives no picture", BITNESS}, CaptureFaultDetail);
}

// ---- Closing the window -----------------------------------------------------------------------

enum CloseWay { CLOSE_BY_BOX_CLICK, CLOSE_BY_MESSAGE };

struct CloseCase {
    // Names the case in the log and also in its result line.
    const char* what;
    CloseWay way;
    // Brings the game into the state in which it is closed; false when it could not.
    bool (*prepare)(const std::string& baseFolder);
    bool busy;  // the game's thread is blocked at the moment of closing
};

// The game blocks its thread for 1.5 s at the first shuffle tick: the close comes inside it.
// A stall of 400 ms is taken for the pause: a busy machine can hold the game up for 100 ms
// anywhere, and the pause still has over a second to run.
static bool InShufflePause(const std::string&)
{
    BoardView board;
    // Waiting for the first layout keeps a stall while the game is still starting from being taken
    // for the shuffle's pause.
    if (!WaitForFirstLayout(5000, &board)) return Fail("a first layout");
    return WaitFor([] { return !GameAnswers(400); }, 3000) || Fail("the game blocks in the shuffle's pause");
}

// Returns while the load is still running, so that the close falls inside it. The file must
// therefore be large enough to keep the game busy until a poll notices; a load that is over sooner
// makes the wait run out after 5 s.
static bool LoadingLarge(const std::string& baseFolder, const char* name)
{
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(10000);
    std::string path = baseFolder + "\\" + name;
    if (dialog == NULL || !EnterFileName(dialog, path, false)) return false;
    // A posted click returns at once, which lets the driver go on to watch for the busy game.
    PostMessageA(FindControl(dialog, IDOK), BM_CLICK, 0, 0);
    // Both conditions are needed: the dialog gone shows that the name was accepted, and no answer
    // within 100 ms shows that the thread is at work. A window already destroyed counts as not
    // visible.
    return WaitFor([dialog] { return !IsWindowVisible(dialog) && !GameAnswers(100); }, 5000) ||
           Fail("the game is busy loading %s", name);
}

static bool LoadingLargeBmp(const std::string& baseFolder)
{
    return LoadingLarge(baseFolder, "large.bmp");
}
static bool LoadingLargeJpeg(const std::string& baseFolder)
{
    return LoadingLarge(baseFolder, "large.jpg");
}

// A modal window is really open and the game's thread idle in its modal loop: it is visible and
// the game answers. On a loaded machine the game can still be setting the window up well after
// it first shows.
static bool IdleInModalLoop(HWND window, const char* what)
{
    return WaitFor([window] { return IsWindowVisible(window) && GameAnswers(200); }, 10000) ||
           Fail("the game idle in the modal loop of %s", what);
}

static bool AboutOpen(const std::string&)
{
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    PostMenuCommand(IDM_ABOUT);
    HWND about = WaitForGameDialog(5000);
    if (about == NULL) return Fail("the About box opens");
    return IdleInModalLoop(about, "the About box");
}

// Runs a failed load up to its message and leaves the message open, since that is the state to be
// closed in. The name must belong to no file in the base folder.
static bool FailureMessageOpen(const std::string& baseFolder)
{
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(10000);
    if (dialog == NULL || !EnterFileName(dialog, baseFolder + "\\missing.bmp", false) || !ConfirmOpenDialog(dialog)) {
        return false;
    }
    HWND box = WaitForGameDialog(5000);
    // The text is polled for up to 2 s, so the box may show before its text can be read; a dialog
    // with some other text fails the case.
    if (box == NULL || !WaitFor([box] { return MessageBoxText(box) == FAILURE_TEXT; }, 2000)) {
        return Fail("the failure message shows");
    }
    return IdleInModalLoop(box, "the failure message");
}

// No file name is typed: the dialog stays open and untouched until the close is sent.
static bool OpenDialogOpen(const std::string&)
{
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(10000);
    return dialog != NULL && IdleInModalLoop(dialog, "the open-file dialog");
}

// Like SolvedWithMessage it solves the board by clicks, but it leaves the message open for the
// close and does not check its text.
static bool SolvedMessageOpen(const std::string&)
{
    double lastClick = 0;
    int moves = 0;
    if (!WaitForPlay(20000, NULL) || !SolveByClicking(&lastClick, &moves)) return Fail("the board solved by clicks");
    HWND box = WaitForGameDialog(5000);
    if (box == NULL) return Fail("the solved message shows");
    return IdleInModalLoop(box, "the solved message");
}

// The last value of each case must agree with the state its prepare function leaves behind,
// because CloseInState tests the game against it. The two loading cases need large.bmp and
// large.jpg in the base folder.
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

// The case being played, and what its close did.
static const CloseCase* closing;
static std::string closeBaseFolder;
static double closeSeconds;  // from the close to the end of the process
static DWORD closeExitCode;
static std::string closeSeen;  // what a failed step saw, for the result line

// The state must still hold when the close is sent: a busy game does not answer within 50 ms,
// an idle one (in a modal loop) answers within 1 s. The close is sent either way.
static bool CloseInState()
{
    // Both branches give true for a game that did not answer. The limit is short where the game
    // should be busy, to use up little of a pause of 1.5 s, and long where it should be idle, so
    // that a slow machine is not taken for a blocked game.
    bool busy = closing->busy ? !GameAnswers(50) : !GameAnswers(1000);
    if (closing->way == CLOSE_BY_BOX_CLICK) {
        ClickCloseBox(GameWindow());
    } else {
        // Posted and not sent: SendMessage would hold the driver until the game's blocked thread
        // got round to the message.
        PostMessageA(GameWindow(), WM_CLOSE, 0, 0);
    }
    if (busy == closing->busy) return true;
    closeSeen =
        closing->busy ? "the game was no longer busy when it was closed" : "the game was busy when it was closed";
    return Fail("%s", closeSeen.c_str());
}

static bool EndsWithCodeZero()
{
    // The clock starts after CloseInState has sent the close, so the time spent testing for busy
    // or idle is not counted.
    double closedAt = NowSeconds();
    closeExitCode = 99;
    bool ended = WaitForGameExit(20000, &closeExitCode);
    closeSeconds = NowSeconds() - closedAt;
    if (!ended) closeSeen = "still running 20 s after the close";
    if (ended && closeExitCode != 0) closeSeen = Format("exit code %lu", closeExitCode);
    return closeSeen.empty() || Fail("the close ends the game with exit code 0; %s", closeSeen.c_str());
}

// The same four steps serve every close case; what differs is read through closing. Nothing slow
// may come between the second and third step, because the pause or the load would be over before
// the close.
static const Step CLOSE_STEPS[] = {
    {"the game starts", STEP_NEEDED, [] { return StartProbedGame(false); }},
    {"the game reaches the state it is closed in", STEP_NEEDED, [] { return closing->prepare(closeBaseFolder); }},
    {"at the close the game is busy (no answer in 50 ms) or idle (an answer in 1 s) as the case says", STEP_CHECK,
     CloseInState},
    {"the close ends the game within 20 s with exit code 0", STEP_CHECK, EndsWithCodeZero},
};

static std::vector<std::string> CloseDetail(const StepsOutcome& outcome)
{
    if (outcome.failed > 0 || outcome.notRun > 0) {
        return {DescribeFailedSteps(outcome) + (closeSeen.empty() ? "" : "; " + closeSeen)};
    }
    // Reached only when all steps ran and none failed, so both values belong to this case. They
    // are not reset between cases and could otherwise be those of an earlier one.
    return {Format("exit code %lu, %.1f s after the close", closeExitCode, closeSeconds)};
}

// Plays each case with a game of its own and goes on after a failure; the result is true only if
// all passed. The second string is not used.
bool RunCloseFaults(const std::string& baseFolder, const std::string&)
{
    closeBaseFolder = baseFolder;
    bool all = true;
    for (const CloseCase& c : CLOSE_CASES) {
        closing = &c;
        // EndsWithCodeZero passes only while this text is empty, so words left from an earlier
        // case would fail the next one.
        closeSeen.clear();
        DriverLog("close case: %s", c.what);
        // RunSteps stands to the left of && on purpose: the other way round, the first failed case
        // would keep the later ones from running.
        all = RunSteps(CLOSE_STEPS, {"close", c.what, BITNESS}, CloseDetail) && all;
        // A failed case can leave its game running, and the next case starts a new one.
        StopProbedGame();
    }
    return all;
}
