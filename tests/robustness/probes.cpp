/*
 * Watches the game's process and its tiles from the driver. StartProbedGame has to come first: it
 * opens the process handle that the memory, exit and remote-thread probes use, and StopProbedGame
 * closes it again. GDI counts come from the trace lines in the game's log, read a piece further on
 * each call and matched by process id. The pixel half takes snapshots of the tiles, waits until
 * two in a row agree, and compares them so that a caller can tell whether the board is as it was
 * before.
 */
#include "probes.h"

#include <psapi.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Rights for the memory counters, the remote thread and the clean-up.
static const DWORD PROBE_RIGHTS = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_VM_OPERATION |
                                  PROCESS_VM_WRITE | PROCESS_CREATE_THREAD | PROCESS_TERMINATE | SYNCHRONIZE;
// The frame and the rounded outline of a tile lie within this many pixels of its edges.
static const int TILE_BORDER = 4;

static HANDLE gameHandle;
static DWORD gameProcessId;
// Byte position in the log just behind the last whole line taken in. Starting a new game does not
// set it back, so reading goes on from there.
static long long traceOffset;
// A total of -1 means that no trace line has been counted since the game was started.
static GdiCounts gdiCounts = {-1, {}};

// ---- The game process -----------------------------------------------------------------------

bool StartProbedGame(bool gdiTrace)
{
    StopProbedGame();
    // The game inherits the driver's environment; +pid tells its lines from any other process's.
    if (gdiTrace) {
        // Reads the log to its present end, so that traceOffset passes the lines of earlier games.
        // Whatever this call counts is dropped by the reset below.
        GameGdiObjects();
        SetEnvironmentVariableA("WINEDEBUG", "-all,trace+gdi,+pid");
    }
    gdiCounts = {-1, {}};
    bool started = StartGame();
    // The game got its copy of the environment when it was created, so this does not quiet it; it
    // keeps processes started later from tracing.
    if (gdiTrace) SetEnvironmentVariableA("WINEDEBUG", "-all");
    if (!started) return false;
    GetWindowThreadProcessId(GameWindow(), &gameProcessId);
    gameHandle = OpenProcess(PROBE_RIGHTS, FALSE, gameProcessId);
    if (gameHandle == NULL) return Fail("a handle on the game's process for the probes; error %lu", GetLastError());
    return true;
}

// May be called again when the game is already stopped, as StartProbedGame does. Afterwards
// gameHandle is NULL, which GameEnded reports as ended and SampleGameMemory as a failure.
void StopProbedGame()
{
    StopGame();
    if (gameHandle != NULL) CloseHandle(gameHandle);
    gameHandle = NULL;
    gameProcessId = 0;
}

DWORD ProbedGameProcessId()
{
    return gameProcessId;
}

static double Megabytes(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

bool SampleGameMemory(MemorySample* sample)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    // Cleared before the first return, so a caller that ignores the result, as RunCase does for
    // its first sample, reads zeros and not leftovers.
    ZeroMemory(sample, sizeof *sample);
    if (gameHandle == NULL || !GetProcessMemoryInfo(gameHandle, &counters, sizeof counters)) return false;
    sample->workingSetMb = Megabytes(counters.WorkingSetSize);
    // The system keeps this peak over the whole life of the process. RunCase therefore uses it
    // only if it rose during the case.
    sample->peakWorkingSetMb = Megabytes(counters.PeakWorkingSetSize);
    sample->privateMb = Megabytes(counters.PagefileUsage);
    sample->peakPrivateMb = Megabytes(counters.PeakPagefileUsage);
    return true;
}

// WM_NULL has no effect on the window, but the call succeeds only once the game's GUI thread takes
// in messages. False therefore means no window, or no answer within timeoutMs.
bool GameAnswers(DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    return GameWindow() != NULL &&
           SendMessageTimeoutA(GameWindow(), WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

// Takes in a trace line of the game, "<pid>:<tid>:trace:gdi:alloc_gdi_handle allocated <type>
// <handle> <live>/<limit>", or the same with free_gdi_handle and freed.
static void CountTraceLine(const char* line)
{
    char pid[16];
    // The id stands in hex with at least four digits: process 300 gives "012c:". The colon keeps a
    // longer id with the same beginning from matching.
    snprintf(pid, sizeof pid, "%04lx:", gameProcessId);
    if (strncmp(line, pid, strlen(pid)) != 0) return;
    const char* event = strstr(line, ":trace:gdi:");
    if (event == NULL) return;
    event += strlen(":trace:gdi:");
    int change = 0;
    if (strncmp(event, "alloc_gdi_handle allocated ", 27) == 0) {
        change = 1;
        event += 27;
    } else if (strncmp(event, "free_gdi_handle freed ", 22) == 0) {
        change = -1;
        event += 22;
    } else {
        return;
    }
    const char* typeEnd = strchr(event, ' ');
    const char* slash = strrchr(line, '/');
    if (typeEnd == NULL || slash == NULL) return;
    // Walks back from the last slash over the live count. In "57/16384" digits ends on the 5, and
    // atoi stops at the slash and gives 57.
    const char* digits = slash;
    while (digits > line && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    if (digits == slash) return;
    // The count by type is a running sum of the changes, while the total is taken over from the
    // newest line.
    gdiCounts.byType[std::string(event, typeEnd)] += change;
    gdiCounts.total = atoi(digits);
}

GdiCounts GameGdiObjects()
{
    std::string path = DriverArtifactPath("wine-stderr.txt");
    // The game may still be writing to the log, so the open has to share write access.
    HANDLE log = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                             OPEN_EXISTING, 0, NULL);
    if (log == INVALID_HANDLE_VALUE) return gdiCounts;
    LARGE_INTEGER at;
    at.QuadPart = traceOffset;
    SetFilePointerEx(log, at, NULL, FILE_BEGIN);
    // Only whole lines count; a line still being written is read again next time.
    std::vector<char> chunk(1 << 20);
    // Holds the beginning of a line that a chunk cut off, until the next chunk completes it. After
    // "ab\ncd" the offset moves on by 3 and "cd" stays here; if the file ends there, the next call
    // reads "cd" again.
    std::string pending;
    DWORD got = 0;
    while (ReadFile(log, chunk.data(), static_cast<DWORD>(chunk.size()), &got, NULL) && got > 0) {
        pending.append(chunk.data(), got);
        size_t start = 0, end;
        while ((end = pending.find('\n', start)) != std::string::npos) {
            pending[end] = '\0';
            CountTraceLine(pending.c_str() + start);
            traceOffset += static_cast<long long>(end + 1 - start);
            start = end + 1;
        }
        pending.erase(0, start);
    }
    CloseHandle(log);
    return gdiCounts;
}

// The address of a user32 procedure in the game's process: the game's user32 base plus the
// procedure's offset in the driver's own user32.
static FARPROC GameUser32Procedure(const char* name)
{
    HMODULE local = GetModuleHandleA("user32.dll");
    FARPROC procedure = local != NULL ? GetProcAddress(local, name) : NULL;
    HMODULE modules[512];
    DWORD bytes = 0;
    if (procedure == NULL || !EnumProcessModules(gameHandle, modules, sizeof modules, &bytes)) return NULL;
    // EnumProcessModules reports the bytes needed for the whole list, which can be more than the
    // array holds, hence the second bound.
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
        char base[MAX_PATH] = "";
        GetModuleBaseNameA(gameHandle, modules[i], base, sizeof base);
        if (_stricmp(base, "user32.dll") != 0) continue;
        // If the driver has user32 at 0x10000000 and the procedure at 0x10012340, a game with
        // user32 at 0x20000000 has it at 0x20012340. This holds only while both processes load the
        // same user32 image.
        LONG_PTR offset = reinterpret_cast<const char*>(procedure) - reinterpret_cast<const char*>(local);
        return reinterpret_cast<FARPROC>(reinterpret_cast<char*>(modules[i]) + offset);
    }
    return NULL;
}

// Runs the call on a new thread inside the game, so that the game's process makes it and not the
// driver. The thread's exit code is the return value of LockWindowUpdate; *result is written only
// on success.
bool LockWindowUpdateInGame(HWND window, BOOL* result)
{
    FARPROC lock = GameUser32Procedure("LockWindowUpdate");
    if (lock == NULL) return Fail("LockWindowUpdate found in the game's user32");
    // LockWindowUpdate takes one handle and returns a BOOL: a thread procedure's shape.
    HANDLE thread = CreateRemoteThread(
        gameHandle, NULL, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(lock)), window, 0, NULL);
    if (thread == NULL)
        return Fail("a thread in the game's process; CreateRemoteThread failed with %lu", GetLastError());
    DWORD code = 0;
    bool ended = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    if (!ended) return Fail("the game's LockWindowUpdate returns within 5 s");
    *result = static_cast<BOOL>(code);
    return true;
}

bool GameEnded(DWORD* exitCode)
{
    *exitCode = 0;
    if (gameHandle == NULL) return true;
    // A wait of zero only polls. The handle held open keeps the exit code readable after the
    // process has ended.
    if (WaitForSingleObject(gameHandle, 0) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(gameHandle, exitCode);
    return true;
}

// Tells a dead GUI from a dead process: AwaitOutcome asks this after GameEnded, to catch a process
// that lingers without its window.
bool GameWindowGone()
{
    return GameWindow() == NULL || !IsWindow(GameWindow());
}

// ---- Tile pixels ----------------------------------------------------------------------------

static bool SnapOnce(TileSnapshot* snapshot, DWORD timeoutMs)
{
    Shot shot;
    if (!GrabBoardAndScreen(&snapshot->board, &shot, timeoutMs)) return false;
    // Indexed by tile id, so entry 0 stays unused. A hidden tile keeps an empty list, which the
    // comparisons below accept.
    snapshot->pixels.assign(26, std::vector<COLORREF>());
    for (int id = 1; id <= 25; ++id) {
        if (!snapshot->board.visible[id]) continue;
        const RECT& r = snapshot->board.screenRect[id];
        for (int y = r.top + TILE_BORDER; y < r.bottom - TILE_BORDER; ++y) {
            for (int x = r.left + TILE_BORDER; x < r.right - TILE_BORDER; ++x) {
                snapshot->pixels[id].push_back(ShotPixel(shot, x, y));
            }
        }
    }
    return true;
}

bool SnapTiles(TileSnapshot* snapshot, DWORD timeoutMs)
{
    // Tiles that were just moved paint a moment later: two reads 50 ms apart have to agree.
    TileSnapshot last;
    // The first good read has nothing to be compared with, so at least two are needed. On success
    // the snapshot holds the later one.
    bool haveLast = false;
    return WaitFor(
        [&] {
            if (!SnapOnce(snapshot, 1000)) return false;
            std::string why;
            bool steady = haveLast && SameTiles(last, *snapshot, &why);
            last = *snapshot;
            haveLast = true;
            if (!steady) PumpMessages(50);
            return steady;
        },
        timeoutMs);
}

// Rectangles are compared first: only when they are equal does the same index in both lists mean
// the same point on the screen. *why is written only when something differs.
bool SameTiles(const TileSnapshot& before, const TileSnapshot& after, std::string* why)
{
    for (int id = 1; id <= 25; ++id) {
        if (!EqualRect(&before.board.screenRect[id], &after.board.screenRect[id]) ||
            before.board.visible[id] != after.board.visible[id] ||
            before.board.enabled[id] != after.board.enabled[id]) {
            *why = "the board moved: before " + DescribeBoard(before.board) + ", after " + DescribeBoard(after.board);
            return false;
        }
        const std::vector<COLORREF>& a = before.pixels[id];
        const std::vector<COLORREF>& b = after.pixels[id];
        int differ = 0;
        size_t first = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] != b[i] && differ++ == 0) first = i;
        }
        if (differ > 0 || a.size() != b.size()) {
            *why = Format("tile %d shows other pixels: %d of %d differ, the first %s before, %s after", id, differ,
                          static_cast<int>(a.size()), a.empty() ? "-" : ColourText(a[first]).c_str(),
                          b.empty() ? "-" : ColourText(b[first]).c_str());
            return false;
        }
    }
    return true;
}

// Allows a distance of 8 from black. Hidden tiles have no pixels and so cannot fail the check.
bool TilesShowNoPicture(const TileSnapshot& snapshot, std::string* why)
{
    for (int id = 1; id <= 25; ++id) {
        for (COLORREF pixel : snapshot.pixels[id]) {
            if (ColourDistance(pixel, RGB(0, 0, 0)) > 8) {
                *why = Format("tile %d shows %s inside its frame", id, ColourText(pixel).c_str());
                return false;
            }
        }
    }
    return true;
}

// ---- Moves ----------------------------------------------------------------------------------

bool WaitForTilesShowing(const Picture& picture, DWORD timeoutMs, std::string* why)
{
    return WaitFor(
        [&] {
            BoardView board;
            Shot shot;
            if (!GrabBoardAndScreen(&board, &shot, 2000)) return false;
            for (int id = 1; id <= 25; ++id) {
                if (board.visible[id] && !TileShowsPiece(shot, board.screenRect[id], id, picture, 8, why)) return false;
            }
            return true;
        },
        timeoutMs);
}

// Slot 25 is the gap during play, so a visible tile 25 with all tiles in place and disabled is the
// full picture before play begins.
bool BoardIsNewGame(const BoardView& board)
{
    return BoardInOwnSlots(board) && board.visible[25] && AllTilesDisabled(board);
}

bool ClickMovesTile(DWORD timeoutMs, std::string* why)
{
    BoardView board;
    if (!WaitFor([&board] { return ReadBoard(&board) && BoardConsistent(board) && BoardPlaying(board); }, timeoutMs)) {
        *why = "no board in play to click on: " + DescribeBoard(board);
        return false;
    }
    // Picks from 1 to 24, since 25 stands for the gap. No neighbour of the gap is looked for:
    // whichever tile is clicked is expected to change places with it.
    int tile = 1 + rand() % 24;
    int gap = board.slot[25];
    int from = board.slot[tile];
    ClickTile(board, tile);
    // Both ends of the swap are checked: with tile 7 in slot 3 and the gap in slot 12, tile 7 must
    // reach slot 12 and the gap slot 3.
    if (!WaitForTileInSlot(tile, gap, timeoutMs, &board) || board.slot[25] != from) {
        *why = Format("a click on tile %d moves it into the gap, slot %d; seen %s", tile, gap,
                      DescribeBoard(board).c_str());
        return false;
    }
    return true;
}

// ---- Report lines ---------------------------------------------------------------------------

std::string Format(const char* format, ...)
{
    // Longer text is cut to 4095 characters.
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void WriteResultLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string field = fields[i];
        for (char& c : field) {
            // A tab or line break inside a field, such as a message text, would shift the columns
            // or split the row.
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        }
        line += (i == 0 ? "" : "\t") + field;
    }
    // Appends, and closes the file after each line, so rows already written outlast a run that
    // stops early. A failure to open is only logged and does not fail the run.
    FILE* out = fopen(DriverArtifactPath("robustness-results.tsv").c_str(), "ab");
    if (out == NULL) {
        DriverLog("note: could not write the result line %s", line.c_str());
        return;
    }
    fprintf(out, "%s\n", line.c_str());
    fclose(out);
}
