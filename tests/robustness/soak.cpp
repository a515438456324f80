// The soak: thousands of real clicks on random tiles in play, between random menu commands,
// for a bounded time; at the end the game answers, its GDI objects, windows and memory are where
// they were after the warm-up, and Exit ends it with exit code 0.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "probes.h"
#include "robustness.h"
#include "steps.h"

// The sequence of clicks and commands is the same on every run.
static const unsigned SOAK_SEED = 20240917;
// Real clicks sent back to back before the board is read again.
static const int CLICK_BURST = 200;
// What the resident and the private memory may grow by over the soak.
static const double MEMORY_GROWTH_MB = 32.0;

enum Command { COMMAND_ABOUT, COMMAND_OPEN_BAD, COMMAND_OPEN_GOOD, COMMAND_SHUFFLE, COMMAND_CAPTURE, COMMAND_KINDS };

static const struct {
    const char* name;
    int weight;  // in hundredths
} COMMANDS[COMMAND_KINDS] = {
    {"About opened and closed", 30}, {"Open Image of a bad file", 30}, {"Open Image of a good file", 13},
    {"Shuffle Pieces", 14},          {"Capture Screen", 13},
};

static std::vector<std::string> goodFiles;
static std::vector<std::string> badFiles;
static int commandCount[COMMAND_KINDS];
static int clicksSent;

static unsigned soakState = SOAK_SEED;

static unsigned SoakRandom(unsigned below)
{
    soakState = soakState * 1103515245u + 12345u;
    return (soakState >> 8) % below;
}

static bool MakeSoakFiles(const std::string& corpus, const std::string& work)
{
    goodFiles = {corpus + "\\pieces.bmp", corpus + "\\gif-163x122.gif", corpus + "\\jpeg-163x122.jpg",
                 corpus + "\\bmp-rle8-163x122.bmp"};
    // Files that fail the same way whatever the heap holds (a bitmap shorter than its headers
    // does not: see the corpus).
    badFiles = {work + "\\empty.bmp", work + "\\notes.jpg", work + "\\cut.jpg", work + "\\missing.gif"};
    FILE* empty = fopen(badFiles[0].c_str(), "wb");
    FILE* notes = fopen(badFiles[1].c_str(), "wb");
    FILE* cut = fopen(badFiles[2].c_str(), "wb");
    bool made = empty != NULL && notes != NULL && cut != NULL;
    if (notes != NULL) fputs("Not a picture.\n", notes);
    if (cut != NULL) fwrite("\xFF\xD8\xFF\xE0\x00\x10", 1, 6, cut);
    for (FILE* f : {empty, notes, cut}) {
        if (f != NULL) fclose(f);
    }
    DeleteFileA(badFiles[3].c_str());
    return made || Fail("the soak's bad files can be written in %s", work.c_str());
}

static BOOL CALLBACK DescribeIfGame(HWND window, LPARAM text)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != ProbedGameProcessId()) return TRUE;
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    RECT r;
    GetWindowRect(window, &r);
    *reinterpret_cast<std::string*>(text) +=
        Format(" [%s \"%s\" %s owner %p at %ld,%ld %ldx%ld]", className, WindowText(window).c_str(),
               IsWindowVisible(window) ? "visible" : "hidden", GetWindow(window, GW_OWNER), r.left, r.top,
               r.right - r.left, r.bottom - r.top);
    return TRUE;
}

static std::string DescribeGameWindows()
{
    std::string text;
    EnumWindows(DescribeIfGame, reinterpret_cast<LPARAM>(&text));
    return text + Format("; main window %p enabled %d", GameWindow(), IsWindowEnabled(GameWindow()));
}

static bool AwaitPlay(const char* after)
{
    BoardView board;
    HWND box = NULL;
    bool reset =
        WaitFor([&] { return (box = FindGameDialog()) != NULL || (ReadBoard(&board) && BoardIsNewGame(board)); }, 8000);
    if (box != NULL) return Fail("no message after %s; \"%s\" came", after, MessageBoxText(box).c_str());
    if (!reset) return Fail("a new game after %s; seen %s", after, DescribeBoard(board).c_str());
    return WaitForPlay(20000, NULL) || Fail("play after %s", after);
}

static bool BoardKept(const BoardView& before, const char* after)
{
    BoardView now;
    bool kept = WaitFor(
        [&] {
            if (!ReadBoard(&now) || !BoardPlaying(now)) return false;
            for (int id = 1; id <= 25; ++id) {
                if (now.slot[id] != before.slot[id]) return false;
            }
            return true;
        },
        3000);
    return kept || Fail("after %s the game goes on as it was, %s; seen %s", after, DescribeBoard(before).c_str(),
                        DescribeBoard(now).c_str());
}

// Wine's theme loads a control's images at the first paint that draws it and keeps them while
// the theme is open, so a dialog answered before it is drawn loads none of them. The commands
// that end the warm-up and the soak draw each dialog whole before answering it: both readings
// then come after every image the dialogs use has been loaded.
static bool drawDialogsWhole;

static void DrawWholeIfClosing(HWND dialog)
{
    if (drawDialogsWhole) {
        RedrawWindow(dialog, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

static bool OpenThrough(const std::string& path)
{
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(10000);
    if (dialog == NULL) return false;
    DrawWholeIfClosing(dialog);
    return EnterFileName(dialog, path, false) && ConfirmOpenDialog(dialog);
}

// A board read twice alike 50 ms apart, every tile in a slot: no paint was moving the tiles.
static bool ReadSteadyBoard(BoardView* board)
{
    return WaitFor(
        [board] {
            if (!ReadBoard(board) || !BoardConsistent(*board)) return false;
            PumpMessages(50);
            BoardView again;
            return ReadBoard(&again) && memcmp(again.slot, board->slot, sizeof again.slot) == 0;
        },
        3000);
}

static bool RunCommand(Command command)
{
    BoardView before;
    if (!ReadSteadyBoard(&before))
        return Fail("a steady board before the command; seen %s", DescribeBoard(before).c_str());
    ++commandCount[command];
    fprintf(stderr, "robustness: command %s\n", COMMANDS[command].name);
    fflush(stderr);
    DriverLog("command: %s", COMMANDS[command].name);
    switch (command) {
    case COMMAND_ABOUT: {
        PostMenuCommand(IDM_ABOUT);
        HWND about = WaitForGameDialog(5000);
        if (about == NULL) return Fail("the About box opens");
        DrawWholeIfClosing(about);
        // OK, the caption's close box (the cancel command) or Escape, in turn.
        int way = commandCount[command] % 3;
        if (way == 0) {
            PostMessageA(FindControl(about, IDOK), BM_CLICK, 0, 0);
        } else if (way == 1) {
            PostMessageA(about, WM_COMMAND, IDCANCEL, 0);
        } else {
            PostMessageA(about, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageA(about, WM_KEYUP, VK_ESCAPE, 0);
        }
        if (!WaitForNoGameDialog(5000)) return Fail("the About box closes (way %d)", way);
        return BoardKept(before, "the About box");
    }
    case COMMAND_OPEN_BAD: {
        const std::string& path = badFiles[SoakRandom(static_cast<unsigned>(badFiles.size()))];
        DriverLog("file: %s", path.c_str());
        if (!OpenThrough(path)) return false;
        HWND box = WaitForGameDialog(5000);
        if (box == NULL || !WaitFor([box] { return MessageBoxText(box) == FAILURE_TEXT; }, 2000)) {
            BoardView now;
            ReadBoard(&now);
            SaveScreenshot("soak-open-failure.bmp", NULL);
            DriverLog("the game's windows: %s; it answers: %d", DescribeGameWindows().c_str(), GameAnswers(1000));
            return Fail("\"%s\" for %s; %s, board %s", FAILURE_TEXT, path.c_str(),
                        box == NULL
                            ? "no dialog came"
                            : ("a dialog \"" + WindowText(box) + "\" saying \"" + MessageBoxText(box) + "\"").c_str(),
                        DescribeBoard(now).c_str());
        }
        DrawWholeIfClosing(box);
        PostMessageA(FindControl(box, IDOK), BM_CLICK, 0, 0);
        if (!WaitForNoGameDialog(5000)) return Fail("the failure message closes");
        return BoardKept(before, "a failed Open Image");
    }
    case COMMAND_OPEN_GOOD: {
        const std::string& path = goodFiles[SoakRandom(static_cast<unsigned>(goodFiles.size()))];
        DriverLog("file: %s", path.c_str());
        return OpenThrough(path) && AwaitPlay("Open Image");
    }
    case COMMAND_SHUFFLE:
        PostMenuCommand(IDM_SHUFFLE);
        return AwaitPlay("Shuffle Pieces");
    case COMMAND_CAPTURE:
        PostMenuCommand(IDM_CAPTURE_SCREEN);
        return AwaitPlay("Capture Screen");
    default:
        return false;
    }
}

static Command DrawCommand()
{
    unsigned draw = SoakRandom(100);
    int kind = 0;
    for (unsigned sum = COMMANDS[0].weight; draw >= sum && kind + 1 < COMMAND_KINDS;) sum += COMMANDS[++kind].weight;
    return static_cast<Command>(kind);
}

static BOOL CALLBACK FindGameMenu(HWND window, LPARAM found)
{
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (strcmp(className, "#32768") != 0 || owner != ProbedGameProcessId() || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

static bool GameMenuOpen()
{
    HWND menu = NULL;
    EnumWindows(FindGameMenu, reinterpret_cast<LPARAM>(&menu));
    return menu != NULL;
}

// Real clicks wait in the game's input queue, and the tiles move only at the paint that follows
// the last of them. A real click on the menu bar goes through the same queue: once the menu it
// opens shows, every click before it has been handled. The menu is then closed unused.
static bool WaitForInputHandled()
{
    RECT bar = MenuBarRect();
    ClickAt(bar.left + 18, (bar.top + bar.bottom) / 2);
    if (!WaitFor(GameMenuOpen, 10000)) return Fail("the Game menu opens on a click on the menu bar after the clicks");
    PostMessageA(GameWindow(), WM_CANCELMODE, 0, 0);
    return WaitFor([] { return !GameMenuOpen(); }, 3000) || Fail("the Game menu closes on WM_CANCELMODE");
}

// What lies under the middle of each tile, for a click that did nothing.
static std::string DescribeTileWindows(const BoardView& board)
{
    std::string text = "under the tiles:";
    for (int id = 1; id <= 24; ++id) {
        const RECT& r = board.screenRect[id];
        POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        HWND under = WindowFromPoint(middle);
        char className[64] = "";
        GetClassNameA(under, className, sizeof className);
        text += Format(" %d:%s/%d", id, className, GetDlgCtrlID(under));
    }
    HWND front = GetForegroundWindow();
    char frontClass[64] = "";
    GetClassNameA(front, frontClass, sizeof frontClass);
    return text + Format("; foreground %s \"%s\", game window enabled %d", frontClass, WindowText(front).c_str(),
                         IsWindowEnabled(GameWindow()));
}

// A burst of real clicks on random visible tiles, from one read of the board; the tiles move
// only when the game paints, so a click may land on a tile that has just moved or on the gap.
static bool ClickBurst(int count)
{
    BoardView board;
    if (!WaitFor([&board] { return ReadBoard(&board) && BoardConsistent(board) && BoardPlaying(board); }, 5000)) {
        return Fail("a board in play for the clicks; seen %s", DescribeBoard(board).c_str());
    }
    BoardView start = board;
    for (int i = 0; i < count; ++i) {
        ClickTile(board, 1 + static_cast<int>(SoakRandom(24)));
        ++clicksSent;
        if (i % 10 == 9) ReadBoard(&board);
    }
    // Once the clicks are handled, the paint that follows moves the tiles: the board settles as a
    // permutation again, still in play, and not where it was.
    if (!WaitForInputHandled()) return false;
    bool moved = WaitFor(
        [&] {
            return ReadSteadyBoard(&board) && BoardPlaying(board) &&
                   memcmp(start.slot, board.slot, sizeof board.slot) != 0;
        },
        5000);
    if (FindGameDialog() != NULL) {
        // A burst that happened to solve the board: close the message and go on with a new game.
        DriverLog("note: \"%s\" after a burst of clicks", MessageBoxText(FindGameDialog()).c_str());
        PostMessageA(FindGameDialog(), WM_COMMAND, IDOK, 0);
        WaitForNoGameDialog(3000);
        PostMenuCommand(IDM_SHUFFLE);
        return AwaitPlay("Shuffle Pieces after a solved board");
    }
    if (!moved) {
        SaveScreenshot("soak-clicks-failure.bmp", NULL);
        return Fail("%d clicks on tiles in play move tiles and the board settles in play; seen %s; %s", count,
                    DescribeBoard(board).c_str(), DescribeTileWindows(board).c_str());
    }
    std::string why;
    ++clicksSent;
    return ClickMovesTile(3000, &why) || Fail("a single click after a burst moves its tile; %s", why.c_str());
}

struct Levels {
    GdiCounts gdi;
    int windows;
    MemorySample memory;
};

// The game's levels once it is quiet in play: the GDI objects read twice alike.
static bool ReadLevels(Levels* levels)
{
    if (!WaitForPlay(20000, NULL)) return Fail("play, to read the game's levels");
    GdiCounts last = {-2, {}};
    bool steady = WaitFor(
        [&] {
            PumpMessages(300);
            GdiCounts now = GameGdiObjects();
            bool same = now.total >= 0 && now.total == last.total && now.byType == last.byType;
            last = now;
            return same;
        },
        10000);
    levels->gdi = last;
    // A mark in Wine's log, where the game's trace lines go too, for a look at the objects later.
    fprintf(stderr, "robustness: levels read, %d live GDI objects\n", last.total);
    fflush(stderr);
    levels->windows = CountGameWindows();
    SampleGameMemory(&levels->memory);
    return steady || Fail("a steady GDI object count from Wine's trace; last read %d", last.total);
}

static std::string DescribeGdi(const GdiCounts& counts)
{
    std::string text = Format("%d", counts.total);
    const char* sep = " (";
    for (const auto& type : counts.byType) {
        if (type.second == 0) continue;
        std::string name = type.first.compare(0, 10, "NTGDI_OBJ_") == 0 ? type.first.substr(10) : type.first;
        text += sep + name + " " + std::to_string(type.second);
        sep = ", ";
    }
    return text + (counts.byType.empty() ? "" : ")");
}

// The objects of each type, regions aside. Regions are Wine's own, the update and visible
// regions of the windows, and follow what needs painting at the moment; the game makes none.
static std::map<std::string, int> TypesToCompare(const GdiCounts& counts)
{
    std::map<std::string, int> types;
    for (const auto& type : counts.byType) {
        if (type.second != 0 && type.first != "NTGDI_OBJ_REGION") types.insert(type);
    }
    return types;
}

// The same commands end the warm-up and the soak, so that the game holds the same pictures at
// both readings: the capture as current picture, the last file's decoded picture and the
// fallback copy.
static const Command CLOSING_COMMANDS[] = {COMMAND_ABOUT, COMMAND_OPEN_BAD, COMMAND_OPEN_GOOD, COMMAND_SHUFFLE,
                                           COMMAND_CAPTURE};

static bool RunClosingCommands(const char* when)
{
    drawDialogsWhole = true;
    bool done = true;
    for (Command command : CLOSING_COMMANDS) {
        if (!RunCommand(command)) {
            done = Fail("the command %s %s", COMMANDS[command].name, when);
            break;
        }
    }
    drawDialogsWhole = false;
    return done;
}

// What the soak read and did, for its checks and its result line.
static std::string soakCorpus;
static std::string soakWork;
static int soakClicks;
static int soakCommands;
static int soakSeconds;
static Levels cold;    // in play after the start
static Levels before;  // after the warm-up
static Levels after;   // at the end
static bool levelsAtEnd;
static int commandsDone;
static double soakTime;
static std::string answersAtEnd = "-";
static std::string exitCode = "-";

static bool ReadLevelsAfterWarmUp()
{
    if (!ReadLevels(&before)) return false;
    DriverLog(
        "levels after the warm-up: GDI objects %s (%s at the start), %d windows, %.0f MB resident, %.0f MB private",
        DescribeGdi(before.gdi).c_str(), DescribeGdi(cold.gdi).c_str(), before.windows, before.memory.workingSetMb,
        before.memory.privateMb);
    for (int& count : commandCount) count = 0;
    clicksSent = 0;
    return true;
}

// Bursts of clicks between drawn commands until both counts are done or the time is up.
static bool ClicksAndCommands()
{
    double soakStart = NowSeconds();
    double deadline = soakStart + soakSeconds;
    bool good = true;
    while (good && (clicksSent < soakClicks || commandsDone < soakCommands) && NowSeconds() < deadline) {
        int left = std::max(1, soakCommands - commandsDone);
        int burst = std::min(CLICK_BURST, std::max(0, (soakClicks - clicksSent) / left));
        if (burst > 0 && !ClickBurst(burst)) {
            good = false;
        } else if (commandsDone < soakCommands) {
            Command command = DrawCommand();
            if (RunCommand(command)) {
                ++commandsDone;
            } else {
                good = Fail("command %d, %s, does its work", commandsDone + 1, COMMANDS[command].name);
            }
        }
    }
    soakTime = NowSeconds() - soakStart;
    if (clicksSent < soakClicks || commandsDone < soakCommands) {
        good = Fail("%d clicks and %d commands within %d s; %d clicks and %d commands done", soakClicks, soakCommands,
                    soakSeconds, clicksSent, commandsDone);
    }
    return good;
}

static bool ReadLevelsAtEnd()
{
    levelsAtEnd = RunClosingCommands("at the end") && ReadLevels(&after);
    return levelsAtEnd;
}

static bool SameGdiObjects()
{
    return TypesToCompare(before.gdi) == TypesToCompare(after.gdi) ||
           Fail("the live GDI objects after the soak as after the warm-up, regions aside: %s; %s",
                DescribeGdi(before.gdi).c_str(), DescribeGdi(after.gdi).c_str());
}

static bool SameWindows()
{
    return after.windows == before.windows ||
           Fail("the game's windows after the soak as after the warm-up, %d; %d", before.windows, after.windows);
}

static bool MemoryWithinGrowth()
{
    bool within = after.memory.workingSetMb <= before.memory.workingSetMb + MEMORY_GROWTH_MB &&
                  after.memory.privateMb <= before.memory.privateMb + MEMORY_GROWTH_MB;
    return within || Fail(
                         "memory within %.0f MB of its level after the warm-up (%.0f MB resident, %.0f MB private); "
                         "%.0f MB and %.0f MB",
                         MEMORY_GROWTH_MB, before.memory.workingSetMb, before.memory.privateMb,
                         after.memory.workingSetMb, after.memory.privateMb);
}

static bool AnswersAndMoves()
{
    std::string why;
    bool answers = GameAnswers(2000) && ClickMovesTile(3000, &why);
    answersAtEnd = answers ? "yes" : "no";
    return answers || Fail("the game answers and a click moves a tile after the soak; %s", why.c_str());
}

static bool ExitsWithCodeZero()
{
    PostMenuCommand(IDM_EXIT);
    DWORD code = 99;
    bool exited = WaitForGameExit(10000, &code) && code == 0;
    exitCode = exited ? "0" : Format("%lu", code);
    return exited || Fail("Exit ends the game with exit code 0 after the soak (code %lu)", code);
}

static const Step SOAK_STEPS[] = {
    {"the soak's bad files can be written", STEP_NEEDED, [] { return MakeSoakFiles(soakCorpus, soakWork); }},
    {"the game starts with Wine's GDI trace", STEP_NEEDED, [] { return StartProbedGame(true); }},
    {"the game's levels are read in play at the start", STEP_NEEDED, [] { return ReadLevels(&cold); }},
    // Wine fills its caches on first use (fonts; the open-file dialog's icons for each folder it
    // shows; the theme's images of each control drawn): twice the closing commands first, so
    // that the dialog has shown both folders.
    {"the warm-up's commands do their work, twice", STEP_NEEDED,
     [] { return RunClosingCommands("in the warm-up") && RunClosingCommands("in the warm-up"); }},
    // The menu opened here makes Wine's menu brushes and pens once.
    {"the Game menu opens on a click on the menu bar and closes", STEP_NEEDED, WaitForInputHandled},
    {"the game's levels are read in play after the warm-up", STEP_NEEDED, ReadLevelsAfterWarmUp},
    {"every burst of clicks moves tiles and then one click moves its tile; every command does its work; "
     "all clicks and commands within the time",
     STEP_CHECK, ClicksAndCommands},
    {"the closing commands do their work at the end and the levels are read", STEP_AFTER_CLEAN, ReadLevelsAtEnd},
    {"the live GDI objects of each type, regions aside, as after the warm-up", STEP_AFTER_CLEAN, SameGdiObjects},
    {"the game's windows as after the warm-up", STEP_AFTER_CLEAN, SameWindows},
    {"resident and private memory within 32 MB of their levels after the warm-up", STEP_AFTER_CLEAN,
     MemoryWithinGrowth},
    {"the game answers within 2 s and a click moves a tile", STEP_CHECK, AnswersAndMoves},
    {"Exit ends the game with exit code 0", STEP_CHECK, ExitsWithCodeZero},
};

static std::vector<std::string> SoakFigures(const StepsOutcome& outcome)
{
    DriverLog(
        "soak: %d clicks and %d commands in %.0f s; GDI objects %s -> %s, windows %d -> %d, resident %.0f -> %.0f MB",
        clicksSent, commandsDone, soakTime, DescribeGdi(before.gdi).c_str(),
        levelsAtEnd ? DescribeGdi(after.gdi).c_str() : "-", before.windows, levelsAtEnd ? after.windows : -1,
        before.memory.workingSetMb, levelsAtEnd ? after.memory.workingSetMb : 0.0);
    std::string failed = DescribeFailedSteps(outcome);
    if (!failed.empty()) DriverLog("soak: %s", failed.c_str());
    std::string byKind;
    for (int kind = 0; kind < COMMAND_KINDS; ++kind) {
        byKind += Format("%s%s: %d", kind == 0 ? "" : ", ", COMMANDS[kind].name, commandCount[kind]);
    }
    return {Format("%d", clicksSent),
            Format("%d", commandsDone),
            byKind,
            Format("%.0f", soakTime),
            DescribeGdi(cold.gdi),
            DescribeGdi(before.gdi),
            levelsAtEnd ? DescribeGdi(after.gdi) : "-",
            Format("%d", before.windows),
            Format("%d", levelsAtEnd ? after.windows : -1),
            Format("%.0f", before.memory.workingSetMb),
            Format("%.0f", levelsAtEnd ? after.memory.workingSetMb : 0.0),
            Format("%.0f", before.memory.privateMb),
            Format("%.0f", levelsAtEnd ? after.memory.privateMb : 0.0),
            answersAtEnd,
            exitCode,
            Format("%.0f", outcome.seconds)};
}

bool RunSoak(const std::string& corpus, const std::string& work, int clicks, int commands, int seconds)
{
    soakCorpus = corpus;
    soakWork = work;
    soakClicks = clicks;
    soakCommands = commands;
    soakSeconds = seconds;
    return RunSteps(SOAK_STEPS, {"soak", BITNESS}, SoakFigures);
}
