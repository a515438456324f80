// The game's footprint before and after many commands: GDI objects, USER objects and private
// memory, read from outside while a driver works the game as a player would.
//   footprint_driver.exe <game.exe> <picture file> <not-a-picture file>
//                        [--captures N] [--opens N] [--moves N] [--check] [--server-log FILE]
//                        [--dialog-floor dialog_floor.exe COUNT]
// Under Wine, GetGuiResources and the private bytes of GetProcessMemoryInfo read 0, so:
// - GDI objects: the game runs with Wine's gdi trace on; every handle it allocates or frees is
//   logged with the process's live count, into the harness's wine-stderr.txt.
// - USER objects: the game's windows, enumerated; with --server-log, the log of a wineserver
//   started with -d1 (scripts/bench.sh does that), every user handle the game's threads allocate
//   or free.
// - private memory: Private_Clean + Private_Dirty of the game's Linux process, from /proc.
// --check makes the unchanged counts of GDI objects and windows checks with an exit code.
// --dialog-floor also counts, from the server log, the user handles that the platform's open-file
// dialog keeps over COUNT openings in a program that does nothing else.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "bench/bench_driver.h"
#include "bench/bench_stats.h"
#include "bench/dialog_floor.h"

struct Counts {
    long gdiObjects;  // -1 when unknown
    long windows;
    long userHandles;  // -1 without a server log
    long privateKb;    // -1 when unknown
};

struct LogReader {
    std::string path;
    long long offset;
    std::string partial;  // the start of a line not yet ended
};

static LogReader gdiLog;
static LogReader serverLog;
static long liveGdiObjects = -1;
static std::string unixProcessFolder;  // Z:\proc\<pid> of the game's Linux process

// The server log, as far as it has been read: which Windows process each thread belongs to and
// which process each live user handle was made by.
static std::map<std::string, std::string> processOfUnixPid;
static std::map<std::string, std::string> processOfThread;
static std::map<std::string, std::string> ownerOfUserHandle;

static std::string dialogFloorProgram;
static int dialogFloorCount;
static int captureCount = 200;
static int openCount = 200;
static int moveCount = 2000;
static bool checkMode;

// ---- Reading growing logs --------------------------------------------------------------------

// Hands every complete line added since the last call to the handler.
template <typename Handler>
static bool ReadNewLines(LogReader* log, Handler handler)
{
    HANDLE file = CreateFileA(log->path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER position;
    position.QuadPart = log->offset;
    SetFilePointerEx(file, position, NULL, FILE_BEGIN);
    std::vector<char> buffer(1 << 20);
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, NULL) && got > 0) {
        log->offset += got;
        log->partial.append(buffer.data(), got);
        size_t start = 0;
        size_t end;
        while ((end = log->partial.find('\n', start)) != std::string::npos) {
            handler(log->partial.c_str() + start, end - start);
            start = end + 1;
        }
        log->partial.erase(0, start);
    }
    CloseHandle(file);
    return true;
}

// "...allocated NTGDI_OBJ_DC 0x1010038 25/65536": the live count after the allocation; a freed
// line gives the count before the free.
static void TakeGdiLine(const char* line, size_t length)
{
    std::string text(line, length);
    size_t at;
    bool allocated = (at = text.find(":trace:gdi:alloc_gdi_handle allocated ")) != std::string::npos;
    if (!allocated && (at = text.find(":trace:gdi:free_gdi_handle freed ")) == std::string::npos) {
        return;
    }
    size_t slash = text.find('/', at);
    size_t space = text.rfind(' ', slash);
    if (slash == std::string::npos || space == std::string::npos) {
        return;
    }
    long count = std::strtol(text.c_str() + space + 1, NULL, 10);
    liveGdiObjects = allocated ? count : count - 1;
}

static std::string FieldAfter(const std::string& text, const char* key)
{
    size_t at = text.find(key);
    if (at == std::string::npos) {
        return "";
    }
    at += std::strlen(key);
    size_t end = text.find_first_of(",} )", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

static bool StartsWith(const std::string& text, const char* start)
{
    return text.compare(0, std::strlen(start), start) == 0;
}

// One line of the wineserver's -d1 trace: "0024: request( args )" or "0024: request() = 0 { reply }".
static void TakeServerLine(const char* line, size_t length)
{
    if (length < 7 || line[4] != ':' || line[5] != ' ') {
        return;
    }
    std::string text(line, length);
    std::string thread = text.substr(0, 4);
    std::string call = text.substr(6);
    if (StartsWith(call, "init_first_thread( ")) {
        processOfThread[thread] = "unix:" + FieldAfter(call, "unix_pid=");
    } else if (StartsWith(call, "init_first_thread() = 0 { ")) {
        std::string process = FieldAfter(call, "pid=");
        std::string unixPid = processOfThread[thread];
        processOfUnixPid[unixPid] = process;
        processOfThread[thread] = process;
    } else if (StartsWith(call, "init_thread( ")) {
        processOfThread[thread] = processOfUnixPid["unix:" + FieldAfter(call, "unix_pid=")];
    } else if (StartsWith(call, "create_window() = 0 { ") || StartsWith(call, "alloc_user_handle() = 0 { ") ||
               StartsWith(call, "set_hook() = 0 { ")) {
        ownerOfUserHandle[FieldAfter(call, "handle=")] = processOfThread[thread];
    } else if (StartsWith(call, "destroy_window( ") || StartsWith(call, "free_user_handle( ") ||
               StartsWith(call, "remove_hook( ")) {
        ownerOfUserHandle.erase(FieldAfter(call, "handle="));
    }
}

// ---- The counts ------------------------------------------------------------------------------

static DWORD GameProcess()
{
    DWORD process = 0;
    GetWindowThreadProcessId(GameWindow(), &process);
    return process;
}

static long ReadProcField(const std::string& text, const char* key)
{
    size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + std::strlen(key), NULL, 10);
}

static std::string ReadWholeSmallFile(const std::string& path)
{
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return "";
    }
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, NULL) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(file);
    return text;
}

// The private pages of the game's Linux process, resident or swapped, in kB.
static long ReadPrivateKb()
{
    if (unixProcessFolder.empty()) {
        return -1;
    }
    std::string rollup = ReadWholeSmallFile(unixProcessFolder + "\\smaps_rollup");
    long clean = ReadProcField(rollup, "Private_Clean:");
    long dirty = ReadProcField(rollup, "Private_Dirty:");
    long swapped = ReadProcField(rollup, "Swap:");
    if (clean < 0 || dirty < 0) {
        return -1;
    }
    return clean + dirty + (swapped > 0 ? swapped : 0);
}

// The game's Linux process: the one whose environment holds the marker given to it in WINEDEBUG.
static std::string FindUnixProcessFolder(const std::string& marker)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return "";
    }
    std::string found;
    do {
        if (entry.cFileName[0] < '0' || entry.cFileName[0] > '9') {
            continue;
        }
        std::string folder = std::string("Z:\\proc\\") + entry.cFileName;
        std::string environment = ReadWholeSmallFile(folder + "\\environ");
        std::string status = ReadWholeSmallFile(folder + "\\status");
        // The loader that execs the game carries the marker too: take the one with the most threads.
        if (environment.find(marker) != std::string::npos &&
            (found.empty() ||
             ReadProcField(status, "Threads:") > ReadProcField(ReadWholeSmallFile(found + "\\status"), "Threads:"))) {
            found = folder;
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return found;
}

static long CountUserHandles(DWORD processId)
{
    if (serverLog.path.empty()) {
        return -1;
    }
    ReadNewLines(&serverLog, TakeServerLine);
    char process[16];
    std::snprintf(process, sizeof process, "%04lx", processId);
    long count = 0;
    for (const auto& handle : ownerOfUserHandle) {
        if (handle.second == process) {
            ++count;
        }
    }
    return count;
}

// Waits until the game has been idle and its GDI count has stood still for a moment.
static void Quiesce()
{
    long previous = -2;
    for (int i = 0; i < 30; ++i) {
        PumpMessages(150);
        ReadNewLines(&gdiLog, TakeGdiLine);
        if (liveGdiObjects == previous) {
            return;
        }
        previous = liveGdiObjects;
    }
}

static double runStartedMs;

static Counts Measure(const char* phase)
{
    Quiesce();
    Counts counts;
    counts.gdiObjects = liveGdiObjects;
    counts.windows = CountGameWindows();
    counts.userHandles = CountUserHandles(GameProcess());
    counts.privateKb = ReadPrivateKb();
    PrintFigure("footprint_phase", TextField("phase", phase) + NumberField("gdi_objects", counts.gdiObjects) +
                                       NumberField("windows", counts.windows) +
                                       NumberField("user_handles", counts.userHandles) +
                                       NumberField("private_kb", counts.privateKb) +
                                       NumberField("seconds", (NowMs() - runStartedMs) / 1000));
    return counts;
}

// ---- Working the game ------------------------------------------------------------------------

static bool WaitForPlayAgain()
{
    return WaitForPlay(30000, NULL) || Fail("play begins again within 30 s");
}

// Posted in one go: the game handles them one after another before its shuffle gets a tick.
static bool CaptureScreens(int count)
{
    for (int i = 0; i < count; ++i) {
        PostMenuCommand(IDM_CAPTURE_SCREEN);
    }
    return WaitForNewGame();
}

static bool OpenImage(const std::string& path, bool loads)
{
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(15000);
    if (dialog == NULL || !EnterFileName(dialog, path, false) || !ConfirmOpenDialog(dialog)) {
        return false;
    }
    return loads || CloseMessageBox("File did not load properly.");
}

// Half of them load, half of them fail, in turn.
static bool OpenImages(int count, const std::string& picture, const std::string& notPicture)
{
    for (int i = 0; i < count; ++i) {
        bool loads = i % 2 == 0;
        if (!OpenImage(loads ? picture : notPicture, loads)) {
            return false;
        }
    }
    return WaitForPlayAgain();
}

static bool TileWindowFills(const BoardView& board, int tileId, int slot)
{
    RECT seen;
    // A tile window is found by its control id, which is its tile id.
    GetWindowRect(GetDlgItem(GameWindow(), tileId), &seen);
    RECT wanted = SlotRect(board.clientWidth, board.clientHeight, slot);
    OffsetRect(&wanted, board.clientOrigin.x, board.clientOrigin.y);
    return EqualRect(&seen, &wanted) != 0;
}

// Real clicks on slots other than the gap; each moves the piece there into the gap, so the gap
// is where the last click was. A move that solves the board brings the solved message.
static bool MakeMoves(int count)
{
    BoardView board;
    if (!ReadBoard(&board) || !BoardPlaying(board)) {
        return Fail("the board in play before the moves; seen %s", DescribeBoard(board).c_str());
    }
    int gap = board.slot[25];
    std::srand(12345);
    for (int i = 0; i < count; ++i) {
        int slot;
        do {
            slot = 1 + std::rand() % 25;
        } while (slot == gap);
        POINT target = SlotCentre(board, slot);
        ClickAt(target.x, target.y);
        // The hidden tile's window follows the gap at the main window's next paint.
        double deadline = NowMs() + 5000;
        while (!TileWindowFills(board, 25, slot) && NowMs() < deadline) {
            PumpMessages(1);
        }
        if (!TileWindowFills(board, 25, slot)) {
            return Fail("move %d: the gap moves to slot %d; it did not", i + 1, slot);
        }
        gap = slot;
        BoardView now;
        if (gap == 25 && ReadBoard(&now) && BoardInOwnSlots(now)) {
            if (!CloseMessageBox("You solved the puzzle in ")) {
                return false;
            }
            PostMenuCommand(IDM_SHUFFLE);
            if (!WaitForNewGame() || !ReadBoard(&board)) {
                return false;
            }
            gap = board.slot[25];
        }
    }
    return true;
}

// The open-file dialog in a program of its own: its user handles after one opening and after
// dialogFloorCount more.
static bool MeasureDialogFloor()
{
    HANDLE events[4];
    const char* const names[4] = {DIALOG_FLOOR_READY, DIALOG_FLOOR_GO, DIALOG_FLOOR_DONE, DIALOG_FLOOR_QUIT};
    for (int i = 0; i < 4; ++i) {
        events[i] = CreateEventA(NULL, TRUE, FALSE, names[i]);
    }
    char count[16];
    std::snprintf(count, sizeof count, "%d", dialogFloorCount);
    PROCESS_INFORMATION process;
    bool measured = false;
    if (DriverStartProgram(dialogFloorProgram.c_str(), count, &process)) {
        if (WaitForSingleObject(events[0], 60000) == WAIT_OBJECT_0) {
            PumpMessages(300);
            long before = CountUserHandles(process.dwProcessId);
            SetEvent(events[1]);
            if (WaitForSingleObject(events[2], 5000 + 3000 * static_cast<DWORD>(dialogFloorCount)) == WAIT_OBJECT_0) {
                PumpMessages(300);
                long after = CountUserHandles(process.dwProcessId);
                PrintFigure("footprint_dialog_floor", NumberField("openings", dialogFloorCount) +
                                                          NumberField("user_before", before) +
                                                          NumberField("user_after", after));
                measured = true;
            }
        }
        SetEvent(events[3]);
        DWORD exitCode = 0;
        if (!DriverWaitForExit(process.hProcess, 10000, &exitCode)) {
            DriverLog("note: the dialog floor program did not end; it is stopped");
        }
        DriverStopProgram(&process);
    }
    for (HANDLE event : events) {
        CloseHandle(event);
    }
    return measured ||
           Fail("the dialog floor program %s runs its %d openings", dialogFloorProgram.c_str(), dialogFloorCount);
}

// ---- Start and report ------------------------------------------------------------------------

static bool StartTracedGame(const char* gamePath)
{
    UseUnmanagedWindows();
    char previous[512] = "";
    GetEnvironmentVariableA("WINEDEBUG", previous, sizeof previous);
    char marker[64];
    std::snprintf(marker, sizeof marker, "tarvelfootprint%lu", GetCurrentProcessId());
    // The unknown channel named by the marker is harmless, and finds the game's Linux process.
    std::string traced = std::string("trace+gdi,-") + marker;
    SetEnvironmentVariableA("WINEDEBUG", traced.c_str());
    SetGamePath(gamePath);
    bool started = StartGame();
    SetEnvironmentVariableA("WINEDEBUG", previous[0] != '\0' ? previous : NULL);
    if (!started) {
        return false;
    }
    unixProcessFolder = FindUnixProcessFolder(marker);
    if (unixProcessFolder.empty()) {
        DriverLog("note: the game's Linux process was not found; no private memory figures");
    }
    return true;
}

static std::string GrowthFields(const Counts& before, const Counts& after)
{
    return NumberField("gdi_before", before.gdiObjects) + NumberField("gdi_after", after.gdiObjects) +
           NumberField("windows_before", before.windows) + NumberField("windows_after", after.windows) +
           NumberField("user_before", before.userHandles) + NumberField("user_after", after.userHandles) +
           NumberField("private_kb_before", before.privateKb) + NumberField("private_kb_after", after.privateKb);
}

static bool RunCommands(const std::string& picture, const std::string& notPicture)
{
    if (!WaitForPlay(30000, NULL)) {
        return Fail("play begins within 30 s of the start");
    }
    Counts start = Measure("first_play");
    // One of everything first: what Wine sets up on first use (the dialog's folders, icons,
    // fonts) is there once, and is not growth.
    if (!CaptureScreens(1) || !OpenImages(2, picture, notPicture) || !MakeMoves(10)) {
        return false;
    }
    Counts before = Measure("after_one_of_each");
    double started = NowMs();
    if (!CaptureScreens(captureCount)) {
        return false;
    }
    Measure("after_captures");
    if (!OpenImages(openCount, picture, notPicture)) {
        return false;
    }
    Measure("after_opens");
    if (!MakeMoves(moveCount)) {
        return false;
    }
    Counts after = Measure("after_moves");
    PrintFigure("footprint", NumberField("captures", captureCount) + NumberField("opens", openCount) +
                                 NumberField("moves", moveCount) + NumberField("seconds", (NowMs() - started) / 1000) +
                                 GrowthFields(before, after) + NumberField("gdi_first_play", start.gdiObjects) +
                                 NumberField("windows_first_play", start.windows) +
                                 NumberField("user_first_play", start.userHandles) +
                                 NumberField("private_kb_first_play", start.privateKb));
    if (checkMode) {
        DriverCheck(before.gdiObjects > 0, "the game's GDI objects are counted from Wine's trace (%ld live)",
                    before.gdiObjects);
        // An object leaked by a capture or a failed open grows with their count (half the opens
        // fail). A few objects either way are Wine's theme images, one for each kind of control,
        // loaded at the first paint that draws the control: a dialog answered before it is drawn
        // loads none, so the count seen varies by up to three between runs of the same commands.
        const long leakBound = std::min(captureCount, openCount / 2);
        DriverCheck(after.gdiObjects - before.gdiObjects < leakBound &&
                        before.gdiObjects - after.gdiObjects < leakBound,
                    "the game holds as many GDI objects after %d captures, %d opens and %d moves as before, within "
                    "%ld: %ld before, %ld after",
                    captureCount, openCount, moveCount, leakBound, before.gdiObjects, after.gdiObjects);
        DriverCheck(after.windows == before.windows,
                    "the game has as many windows after the commands as before: "
                    "%ld before, %ld after",
                    before.windows, after.windows);
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: footprint_driver <game.exe> <picture> <not a picture> [--captures N] [--opens N] "
                     "[--moves N] [--check] [--server-log FILE]\n");
        return 2;
    }
    for (int i = 4; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--captures") == 0 && hasValue) {
            captureCount = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--opens") == 0 && hasValue) {
            openCount = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--moves") == 0 && hasValue) {
            moveCount = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--server-log") == 0 && hasValue) {
            serverLog.path = DriverWindowsPath(argv[++i]);
        } else if (std::strcmp(argv[i], "--dialog-floor") == 0 && i + 2 < argc) {
            dialogFloorProgram = DriverWindowsPath(argv[++i]);
            dialogFloorCount = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--check") == 0) {
            checkMode = true;
        }
    }
    if (std::getenv("TARVEL_ARTIFACTS_WIN") == NULL) {
        std::fprintf(stderr, "footprint_driver runs under harness/wine-run.sh, whose wine-stderr.txt it reads\n");
        return 2;
    }
    gdiLog.path = DriverArtifactPath("wine-stderr.txt");
    // Everything logged before the game starts belongs to others.
    ReadNewLines(&gdiLog, [](const char*, size_t) {});
    liveGdiObjects = -1;
    if (!serverLog.path.empty()) {
        ReadNewLines(&serverLog, TakeServerLine);
    }
    runStartedMs = NowMs();
    if (StartTracedGame(argv[1])) {
        RunCommands(DriverWindowsPath(argv[2]), DriverWindowsPath(argv[3]));
    }
    if (DriverFailureCount() > 0) {
        SaveScreenshot("footprint-failure.bmp", NULL);
    }
    StopGame();
    if (!dialogFloorProgram.empty()) {
        MeasureDialogFloor();
    }
    return checkMode ? DriverExitCode() : (DriverFailureCount() == 0 ? 0 : 1);
}
