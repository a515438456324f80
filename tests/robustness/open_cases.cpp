// The corpus played through the real open-file dialog: each case is typed into the dialog and
// confirmed; the game must load it or say "File did not load properly.", bring the picture from
// before back and go on with its game, without crashing, hanging or taking all memory.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "corpus.h"
#include "probes.h"
#include "robustness.h"

// The driver's own bound on one case, from confirming the dialog to the game's answer.
static const DWORD CASE_BOUND_MS = 15000;
// With the dialog gone, no message and no new game for this long, the dialog gave no file.
static const double NOTHING_AFTER_S = 3.0;
// A dialog that stays open this long after Open was pressed has not taken the name as a file.
static const double DIALOG_STAYS_AFTER_S = 3.0;
// What a case may add to the game's resident memory beyond three times the file's size: the file
// is read whole, and the decoder holds a copy and the picture.
static const double MEMORY_SLACK_MB = 256.0;
// The clock check at the end of a group: failed loads played again, and the least time in play.
static const int CLOCK_REPEATS = 4;
static const double CLOCK_RUN_S = 8.0;
// A picture that loaded with more memory than this is not kept for the next cases.
static const double KEEP_PICTURE_MB = 64.0;

enum Outcome {
    OUTCOME_LOADED,
    OUTCOME_FAILURE_SHOWN,
    OUTCOME_NOTHING,
    OUTCOME_DIALOG_STAYED,
    OUTCOME_OTHER_MESSAGE,
    OUTCOME_CRASHED,
    OUTCOME_HUNG,
    OUTCOME_BALLOONED,
    OUTCOME_PLATFORM_FAULT,
    OUTCOME_NOT_RUN
};

static const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case OUTCOME_LOADED:
        return "loaded";
    case OUTCOME_FAILURE_SHOWN:
        return "failure message";
    case OUTCOME_NOTHING:
        return "nothing";
    case OUTCOME_DIALOG_STAYED:
        return "dialog opened the folder";
    case OUTCOME_OTHER_MESSAGE:
        return "another message";
    case OUTCOME_CRASHED:
        return "CRASHED";
    case OUTCOME_HUNG:
        return "HUNG";
    case OUTCOME_BALLOONED:
        return "MEMORY BALLOONED";
    case OUTCOME_PLATFORM_FAULT:
        return "known platform fault";
    case OUTCOME_NOT_RUN:
        return "not run";
    }
    return "?";
}

struct CaseResult {
    Outcome outcome;
    double seconds;
    double growthMb;  // the most resident memory during the case above what it was before
    std::string detail;
    bool good;
};

static bool Expected(Expect expect, Outcome outcome)
{
    switch (expect) {
    case EXPECT_LOAD:
        return outcome == OUTCOME_LOADED;
    case EXPECT_FAILURE:
        return outcome == OUTCOME_FAILURE_SHOWN;
    case EXPECT_EITHER:
        return outcome == OUTCOME_LOADED || outcome == OUTCOME_FAILURE_SHOWN;
    case EXPECT_NOTHING:
        return outcome == OUTCOME_NOTHING;
    case EXPECT_FOLDER_OPENS:
        return outcome == OUTCOME_DIALOG_STAYED;
    }
    return false;
}

// A case known to set off a fault of the platform's dialog ends the game there; once the
// platform is mended, the case is judged as any other.
static bool PlatformFaultSeen(const CorpusCase& c, Outcome outcome)
{
    return !c.platformFault.empty() && (outcome == OUTCOME_CRASHED || outcome == OUTCOME_HUNG);
}

struct OwnedSearch {
    HWND owner;
    HWND found;
};

static BOOL CALLBACK FindOwned(HWND window, LPARAM parameter)
{
    OwnedSearch* search = reinterpret_cast<OwnedSearch*>(parameter);
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") == 0 && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible #32770 owned by the window given: a box of the open-file dialog's own.
static HWND FindBoxOwnedBy(HWND owner)
{
    OwnedSearch search = {owner, NULL};
    EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits for what the game does with the confirmed name, sampling its memory all along.
static Outcome AwaitOutcome(const CorpusCase& c, HWND dialog, double limitMb, double* peakMb, std::string* detail)
{
    double start = NowSeconds();
    double quietSince = 0;
    for (;;) {
        MemorySample memory;
        if (SampleGameMemory(&memory)) {
            *peakMb = std::max(*peakMb, memory.workingSetMb);
            if (memory.workingSetMb > limitMb) {
                *detail = Format("resident memory reached %.0f MB, over the bound of %.0f MB; the game was ended",
                                 memory.workingSetMb, limitMb);
                StopProbedGame();
                return OUTCOME_BALLOONED;
            }
        }
        DWORD code = 0;
        if (GameEnded(&code)) {
            *detail = Format("the game ended with exit code 0x%lX", code);
            return OUTCOME_CRASHED;
        }
        if (GameWindowGone()) {
            *detail = "the game's windows are gone while its process lingers: its GUI thread died";
            StopProbedGame();
            return OUTCOME_CRASHED;
        }
        double now = NowSeconds();
        bool dialogOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        if (dialogOpen) {
            HWND own = FindBoxOwnedBy(dialog);
            if (own != NULL) {
                *detail = Format("the open-file dialog said \"%s\"", MessageBoxText(own).c_str());
                PostMessageA(own, WM_COMMAND, IDOK, 0);
                WaitFor([own] { return !IsWindow(own) || !IsWindowVisible(own); }, 3000);
                CancelOpenDialog(dialog);
                return OUTCOME_OTHER_MESSAGE;
            }
            if (now - start > DIALOG_STAYS_AFTER_S && GameAnswers(500)) {
                CancelOpenDialog(dialog);
                return OUTCOME_DIALOG_STAYED;
            }
        } else {
            HWND box = FindGameDialog();
            if (box != NULL && FindControl(box, 0xFFFF) != NULL) {
                WaitFor([box] { return !MessageBoxText(box).empty(); }, 2000);
                std::string text = MessageBoxText(box);
                if (text == FAILURE_TEXT) return OUTCOME_FAILURE_SHOWN;
                *detail = Format("the game said \"%s\"", text.c_str());
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                WaitForNoGameDialog(3000);
                return OUTCOME_OTHER_MESSAGE;
            }
            BoardView board;
            if (ReadBoard(&board) && BoardIsNewGame(board)) return OUTCOME_LOADED;
            if (box == NULL && GameAnswers(200)) {
                if (quietSince == 0) quietSince = now;
                if (now - quietSince > NOTHING_AFTER_S) return OUTCOME_NOTHING;
            } else {
                quietSince = 0;
            }
        }
        if (now - start > CASE_BOUND_MS / 1000.0) {
            if (!GameAnswers(5000)) {
                *detail = Format("no answer %.0f s after the name was confirmed (%s)", now - start, c.name.c_str());
                StopProbedGame();
                return OUTCOME_HUNG;
            }
            *detail = "the game answers but did nothing that a case can end in";
            return OUTCOME_NOT_RUN;
        }
        PumpMessages(10);
    }
}

// After a case that did not load: the picture, the board and the phase are as before, and a
// click still moves a tile.
static bool CheckGameAsBefore(const TileSnapshot& before, std::string* detail)
{
    if (!WaitForNoGameDialog(3000)) {
        *detail = "a dialog stays open after the case";
        return false;
    }
    // The area under the closed dialogs is painted again a moment later.
    TileSnapshot after;
    std::string why = "no steady board";
    if (!WaitFor([&] { return SnapTiles(&after, 1000) && SameTiles(before, after, &why); }, 3000)) {
        *detail = "not as before: " + why;
        return false;
    }
    if (BoardPlaying(before.board) && !ClickMovesTile(3000, &why)) {
        *detail = "the game does not go on: " + why;
        return false;
    }
    return true;
}

static CaseResult RunCase(const CorpusCase& c)
{
    CaseResult result = {OUTCOME_NOT_RUN, 0, 0, "", false};
    TileSnapshot before;
    if (!SnapTiles(&before, 3000)) {
        result.detail = "no steady board before the case";
        return result;
    }
    MemorySample start;
    SampleGameMemory(&start);
    double fileMb = c.bytes > 0 ? static_cast<double>(c.bytes) / (1024.0 * 1024.0) : 0;
    double limitMb = start.workingSetMb + 3 * fileMb + MEMORY_SLACK_MB;
    double peakMb = start.workingSetMb;

    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.holdOpen) {
        held = CreateFileA(c.path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (held == INVALID_HANDLE_VALUE) {
            result.detail = Format("the driver cannot hold %s open (error %lu)", c.path.c_str(), GetLastError());
            return result;
        }
    }
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(10000);
    if (dialog != NULL && EnterFileName(dialog, c.path, false)) {
        PostMessageA(FindControl(dialog, IDOK), BM_CLICK, 0, 0);
        double confirmed = NowSeconds();
        result.outcome = AwaitOutcome(c, dialog, limitMb, &peakMb, &result.detail);
        result.seconds = NowSeconds() - confirmed;
    } else {
        DWORD code = 0;
        result.outcome = GameEnded(&code) ? OUTCOME_CRASHED : GameAnswers(5000) ? OUTCOME_NOT_RUN : OUTCOME_HUNG;
        result.detail = "the open-file dialog could not be used";
        if (dialog != NULL && IsWindow(dialog)) CancelOpenDialog(dialog);
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    MemorySample end;
    if (SampleGameMemory(&end) && end.peakWorkingSetMb > start.peakWorkingSetMb) {
        peakMb = std::max(peakMb, end.peakWorkingSetMb);
    }
    result.growthMb = std::max(0.0, peakMb - start.workingSetMb);

    if (PlatformFaultSeen(c, result.outcome)) {
        result.detail = c.platformFault + " (" + OutcomeName(result.outcome) + ": " + result.detail + ")";
        result.outcome = OUTCOME_PLATFORM_FAULT;
        result.good = true;
        return result;
    }
    bool checked = true;
    std::string why;
    switch (result.outcome) {
    case OUTCOME_FAILURE_SHOWN:
        checked = ExpectMessageBox(FAILURE_TEXT, "warning", 2000) && CheckGameAsBefore(before, &why);
        break;
    case OUTCOME_NOTHING:
    case OUTCOME_DIALOG_STAYED:
    case OUTCOME_OTHER_MESSAGE:
        checked = CheckGameAsBefore(before, &why);
        break;
    case OUTCOME_LOADED:
        checked = WaitForPlay(20000, NULL) && ClickMovesTile(3000, &why);
        if (!checked && why.empty()) why = "play does not begin after the load";
        break;
    default:
        checked = false;
    }
    if (!why.empty()) result.detail += (result.detail.empty() ? "" : "; ") + why;
    result.good = checked && Expected(c.expect, result.outcome);
    return result;
}

// The tiles show something other than their black background.
static bool ShowsAPicture()
{
    TileSnapshot now;
    std::string why;
    return SnapTiles(&now, 3000) && !TilesShowNoPicture(now, &why);
}

// Opens a good picture and waits for play on it.
static bool PlayOn(const std::string& path)
{
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(10000);
    if (dialog == NULL || !EnterFileName(dialog, path, false) || !ConfirmOpenDialog(dialog)) return false;
    BoardView board;
    if (!WaitFor([&board] { return ReadBoard(&board) && BoardIsNewGame(board); }, 10000)) {
        return Fail("the picture %s loads; seen %s", path.c_str(), DescribeBoard(board).c_str());
    }
    return WaitForPlay(20000, NULL) || Fail("play begins on the picture %s", path.c_str());
}

static bool StartOnBase(const std::string& basePath)
{
    if (!StartProbedGame(false) || !WaitForPlay(20000, NULL) || !PlayOn(basePath)) return false;
    Picture base;
    if (!ReadBmpFile(basePath, &base)) return Fail("the base picture can be read by the driver");
    std::string why;
    return WaitForTilesShowing(base, 3000, &why) || Fail("the tiles show the base picture; %s", why.c_str());
}

// Solves the board by real clicks and checks that the clock counted the seconds of play.
static bool CheckClockCounted(double playStart, std::string* detail)
{
    double lastClick = 0;
    int moves = 0;
    if (!SolveByClicking(&lastClick, &moves)) {
        *detail = "the board could not be solved by clicks";
        return false;
    }
    HWND box = WaitForGameDialog(5000);
    std::string text = box != NULL ? MessageBoxText(box) : "";
    int seconds = -1;
    sscanf(text.c_str(), "You solved the puzzle in %d seconds!", &seconds);
    double played = lastClick - playStart;
    *detail = Format("solved in %d moves after %.1f s of play; the message says \"%s\"", moves, played, text.c_str());
    bool closed = ExpectMessageBox(text.c_str(), "warning", 1000);
    // The clock is a 1000 ms timer: ticks that fall due while the game is blocked (a load, the
    // first shuffle tick) come late or merge, so it may fall behind, never run ahead.
    return closed && seconds >= 1 && seconds <= 2 + static_cast<int>(played) && seconds >= 0.75 * played;
}

bool RunCorpusGroup(const std::string& group, const std::string& baseFolder, const std::string& workFolder, bool sample)
{
    std::vector<CorpusCase> cases;
    if (!MakeCorpus(group, baseFolder, workFolder, sample, &cases)) return false;
    const std::string basePath = BasePicturePath(baseFolder);
    DriverLog("corpus group %s%s: %d cases", group.c_str(), sample ? " (sample)" : "", static_cast<int>(cases.size()));
    double groupStart = NowSeconds();
    if (!StartOnBase(basePath)) return false;
    int counts[OUTCOME_NOT_RUN + 1] = {};
    std::vector<Outcome> outcomes;
    int bad = 0;
    double worstGrowth = 0;
    for (const CorpusCase& c : cases) {
        if (!c.loadFirst.empty() && !PlayOn(c.loadFirst)) {
            DriverLog("note: restarting the game, which did not load %s", c.loadFirst.c_str());
            if (!StartOnBase(basePath)) return false;
        }
        CaseResult r = RunCase(c);
        ++counts[r.outcome];
        outcomes.push_back(r.outcome);
        worstGrowth = std::max(worstGrowth, r.growthMb);
        if (!r.good) {
            ++bad;
            Fail("case \"%s\": expected %s; %s after %.1f s, memory +%.0f MB; %s", c.name.c_str(), ExpectName(c.expect),
                 OutcomeName(r.outcome), r.seconds, r.growthMb, r.detail.c_str());
        } else {
            DriverLog("ok: %s: %s after %.1f s, memory +%.0f MB", c.name.c_str(), OutcomeName(r.outcome), r.seconds,
                      r.growthMb);
        }
        WriteResultLine({"case", group, BITNESS, c.name, c.bytes < 0 ? "-" : Format("%lld", c.bytes),
                         ExpectName(c.expect), OutcomeName(r.outcome), Format("%.1f", r.seconds),
                         Format("%.0f", r.growthMb), r.good ? "ok" : "FAILED", r.detail});
        // The next case needs the game in play on a picture that tiles without one cannot pass
        // for: after a case that ended the game, went wrong, or loaded a blank or a big picture,
        // the game goes back to the base picture.
        DWORD code = 0;
        if (GameEnded(&code) || r.outcome == OUTCOME_CRASHED || r.outcome == OUTCOME_HUNG ||
            r.outcome == OUTCOME_BALLOONED || r.outcome == OUTCOME_PLATFORM_FAULT) {
            if (!StartOnBase(basePath)) return false;
        } else if (!r.good || (r.outcome == OUTCOME_LOADED && (r.growthMb > KEEP_PICTURE_MB || !ShowsAPicture()))) {
            if (!WaitForNoGameDialog(3000) || !PlayOn(basePath)) {
                DriverLog("note: restarting the game after the case \"%s\"", c.name.c_str());
                if (!StartOnBase(basePath)) return false;
            }
        }
    }
    // The clock: a new game on the base picture, then again cases that failed to load, at least
    // CLOCK_RUN_S of play in all, then the board solved.
    std::string clock;
    bool counted = PlayOn(basePath);
    double playStart = NowSeconds();
    int repeats = 0;
    for (size_t i = 0; i < outcomes.size() && counted && repeats < CLOCK_REPEATS; ++i) {
        if (cases[i].expect != EXPECT_FAILURE || outcomes[i] != OUTCOME_FAILURE_SHOWN || !cases[i].loadFirst.empty())
            continue;
        CaseResult again = RunCase(cases[i]);
        counted = again.good || Fail("the case \"%s\" fails again in the same way; %s: %s", cases[i].name.c_str(),
                                     OutcomeName(again.outcome), again.detail.c_str());
        ++repeats;
    }
    if (counted) PumpMessages(static_cast<DWORD>(std::max(0.0, CLOCK_RUN_S - (NowSeconds() - playStart)) * 1000));
    counted = counted && CheckClockCounted(playStart, &clock);
    DriverCheck(counted, "the clock went on counting through %d failed loads: %s", repeats, clock.c_str());
    PostMenuCommand(IDM_EXIT);
    DWORD code = 99;
    bool exited = WaitForGameExit(10000, &code) && code == 0;
    DriverCheck(exited, "Exit ends the game with exit code 0 after the group (code %lu)", code);
    double seconds = NowSeconds() - groupStart;
    WriteResultLine({"group", group, BITNESS, Format("%d", static_cast<int>(cases.size())),
                     Format("%d", counts[OUTCOME_LOADED]), Format("%d", counts[OUTCOME_FAILURE_SHOWN]),
                     Format("%d", counts[OUTCOME_NOTHING] + counts[OUTCOME_DIALOG_STAYED]),
                     Format("%d", counts[OUTCOME_CRASHED]), Format("%d", counts[OUTCOME_HUNG]),
                     Format("%d", counts[OUTCOME_BALLOONED]), Format("%d", bad), Format("%.0f", worstGrowth),
                     Format("%.0f", seconds), counted ? "ok" : "FAILED", clock, exited ? "ok" : "FAILED",
                     Format("%d", counts[OUTCOME_PLATFORM_FAULT])});
    DriverLog("group %s: %d cases in %.0f s, %d not as expected", group.c_str(), static_cast<int>(cases.size()),
              seconds, bad);
    return true;
}
