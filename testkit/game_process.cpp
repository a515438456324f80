/*
 * Runs one game process at a time and finds and counts its windows. StartGame ends an earlier
 * game, launches the program at the path set before, then waits for the main window and after it
 * for the tiles. The process, the window handles and the time bound are kept in file statics,
 * which the lookups below read and StopGame clears, except for the time. The Driver functions work
 * on a PROCESS_INFORMATION of the caller's, so they serve other programs as well. WaitForGameExit
 * handles the driver's messages while it waits; DriverWaitForWindow and DriverWaitForExit block
 * without doing so.
 */
#include "testkit/testkit.h"
#include "testkit/clock.h"
#include "testkit/internal.h"

#include <string.h>

#include <vector>

static std::string gamePath;
static std::string fixtureFolder;
static PROCESS_INFORMATION gameProcess;
static HWND gameWindow;
static double gameNotYetShownAt;
// Indexed by the tile id itself, 1 to 25, so slot 0 stays NULL.
static HWND tileWindows[26];

// ---- Run settings ---------------------------------------------------------------------------

void SetGamePath(const char* path)
{
    gamePath = DriverWindowsPath(path);
}

// The pointer leads into gamePath's own buffer, so it holds only until the next SetGamePath.
const char* GamePath()
{
    return gamePath.c_str();
}

void SetFixtureFolder(const char* folder)
{
    fixtureFolder = DriverWindowsPath(folder);
}

std::string FixturePath(const char* name)
{
    std::string path = fixtureFolder;
    // With no folder the name stands alone, since a leading backslash would make it a path from
    // the drive's root.
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + name;
}

// ---- Time and waiting -----------------------------------------------------------------------

double NowSeconds()
{
    return NowMs() / 1000.0;
}

void PumpMessages(DWORD milliseconds)
{
    double end = NowSeconds() + milliseconds / 1000.0;
    for (;;) {
        MSG message;
        // The queue is emptied before the clock is checked, so even a wait of 0 ms handles what is
        // already there.
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        double left = end - NowSeconds();
        if (left <= 0) return;
        // Sleeps until a message comes or the time is up. The cast drops fractions, so 1 is added:
        // with 0.4 ms left it waits 1 ms instead of spinning on a timeout of 0.
        MsgWaitForMultipleObjects(0, NULL, FALSE, static_cast<DWORD>(left * 1000.0) + 1, QS_ALLINPUT);
    }
}

// ---- The game process -----------------------------------------------------------------------

static BOOL CALLBACK CollectTile(HWND child, LPARAM)
{
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    int id = GetDlgCtrlID(child);
    // EnumChildWindows visits descendants at every depth, so class and id must both fit; the id
    // range also keeps the index inside the array.
    if (strcmp(className, "Pelmora_Child") == 0 && id >= 1 && id <= 25) tileWindows[id] = child;
    return TRUE;
}

static bool FindTiles()
{
    // Each poll starts afresh, so a tile that has gone since the last look does not count as
    // found.
    ZeroMemory(tileWindows, sizeof tileWindows);
    EnumChildWindows(gameWindow, CollectTile, 0);
    for (int id = 1; id <= 25; ++id) {
        if (tileWindows[id] == NULL) return false;
    }
    return true;
}

bool StartGame()
{
    // Must come before the launch, which overwrites gameProcess and would lose the earlier game's
    // handles.
    StopGame();
    // Taken before the launch, so the bound holds even when the very first look finds the window.
    gameNotYetShownAt = NowSeconds();
    if (!DriverStartProgram(GamePath(), NULL, &gameProcess)) {
        return Fail("the game %s starts; CreateProcess failed with error %lu", GamePath(), GetLastError());
    }
    gameWindow =
        DriverWaitForWindow(gameProcess.dwProcessId, "Tarvel Shuffle", "Tarvel Shuffle", 30000, &gameNotYetShownAt);
    if (gameWindow == NULL) {
        return Fail("a visible window of class and caption \"Tarvel Shuffle\" within 30 s; none came");
    }
    // The main window can be visible before its tiles exist. When this wait or the one above
    // fails, the process is left running until StopGame or the next StartGame.
    if (!WaitFor(FindTiles, ANSWER_MS)) {
        return Fail("25 child windows of class \"Pelmora_Child\" with ids 1 to 25; some are missing");
    }
    return true;
}

HWND GameWindow()
{
    return gameWindow;
}

double GameNotYetShownAt()
{
    return gameNotYetShownAt;
}

static bool GameRunning()
{
    // A timeout of 0 only asks: WAIT_TIMEOUT means the process has not ended yet.
    return gameProcess.hProcess != NULL && WaitForSingleObject(gameProcess.hProcess, 0) == WAIT_TIMEOUT;
}

bool WaitForGameExit(DWORD timeoutMs, DWORD* exitCode)
{
    if (gameProcess.hProcess == NULL) return false;
    // Handles the driver's own messages while it waits, as WaitFor does.
    bool ended = WaitFor([] { return !GameRunning(); }, timeoutMs);
    // The process handle stays open after the game has ended, so the exit code can still be read;
    // StopGame closes it.
    return ended && GetExitCodeProcess(gameProcess.hProcess, exitCode) != 0;
}

void StopGame()
{
    DriverStopProgram(&gameProcess);
    gameWindow = NULL;
    ZeroMemory(tileWindows, sizeof tileWindows);
}

HWND GameTileWindow(int tileId)
{
    return tileWindows[tileId];
}

// A visible top-level window of this class that belongs to the game (pop-up menus and lists).
HWND FindVisibleGameWindow(const char* className)
{
    HWND window = NULL;
    // Passing the last window back in resumes the search behind it, so windows of other processes
    // with the same class are stepped over.
    while ((window = FindWindowExA(NULL, window, className, NULL)) != NULL) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == gameProcess.dwProcessId && IsWindowVisible(window)) return window;
    }
    return NULL;
}

// ---- Resources ------------------------------------------------------------------------------

HMODULE LoadGameResources()
{
    // Loaded as data, none of the program's code runs. The caller frees the module with
    // FreeLibrary.
    return LoadLibraryExA(GamePath(), NULL, LOAD_LIBRARY_AS_DATAFILE);
}

// ---- Any program ------------------------------------------------------------------------

bool DriverStartProgram(const char* exePath, const char* arguments, PROCESS_INFORMATION* process)
{
    // The quotes keep a path with spaces together as the program's first argument.
    std::string commandLine = "\"" + std::string(exePath) + "\"";
    if (arguments != NULL && arguments[0] != '\0') commandLine += std::string(" ") + arguments;
    // CreateProcessA takes a command line it may write to, hence a buffer of its own with the
    // terminating zero added.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // After a failed start both handles are NULL, which DriverStopProgram skips.
    ZeroMemory(process, sizeof *process);
    return CreateProcessA(exePath, buffer.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, process) != 0;
}

static HWND FindProcessWindow(DWORD processId, const char* className, const char* caption)
{
    HWND window = NULL;
    while ((window = FindWindowExA(NULL, window, className, caption)) != NULL) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) return window;
    }
    return NULL;
}

HWND DriverWaitForWindow(DWORD processId, const char* className, const char* caption, DWORD timeoutMs,
                         double* lastMissedAt)
{
    DWORD start = GetTickCount();
    for (;;) {
        // Read before the search, not after it: a window shown while the search runs must not come
        // before the reported time.
        double lookAt = NowSeconds();
        HWND window = FindProcessWindow(processId, className, caption);
        if (window != NULL) return window;
        if (lastMissedAt != NULL) *lastMissedAt = lookAt;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
        // gives 0x200, 512 ms. The test follows the look, so a timeout of 0 still looks once.
        if (GetTickCount() - start >= timeoutMs) return NULL;
        Sleep(50);
    }
}

bool DriverWaitForExit(HANDLE process, DWORD timeoutMs, DWORD* exitCode)
{
    if (WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process, exitCode) != 0;
}

void DriverStopProgram(PROCESS_INFORMATION* process)
{
    if (process->hProcess != NULL) {
        if (WaitForSingleObject(process->hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process->hProcess, 1);
            // TerminateProcess returns before the process has gone, so its end is awaited, for 5 s
            // at most.
            WaitForSingleObject(process->hProcess, 5000);
        }
        CloseHandle(process->hProcess);
    }
    if (process->hThread != NULL) CloseHandle(process->hThread);
    // Clears the closed handles, so a second call has nothing to close twice.
    ZeroMemory(process, sizeof *process);
}

static BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

struct WindowCount {
    DWORD processId;
    int count;
};

static BOOL CALLBACK CountIfGame(HWND window, LPARAM parameter)
{
    WindowCount* counted = reinterpret_cast<WindowCount*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != counted->processId) return TRUE;
    ++counted->count;
    // EnumChildWindows goes down to deeper descendants itself, so CountChild only adds one. A main
    // window with 25 tiles and nothing else gives 26.
    EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&counted->count));
    return TRUE;
}

int CountGameWindows()
{
    WindowCount counted = {0, 0};
    // The process id comes from the main window, so the count is 0 once that window is gone.
    if (GameWindow() == NULL || GetWindowThreadProcessId(GameWindow(), &counted.processId) == 0) return 0;
    EnumWindows(CountIfGame, reinterpret_cast<LPARAM>(&counted));
    HWND window = NULL;
    // EnumWindows leaves out message-only windows; they are found as children of HWND_MESSAGE.
    while ((window = FindWindowExA(HWND_MESSAGE, window, NULL, NULL)) != NULL) {
        CountIfGame(window, reinterpret_cast<LPARAM>(&counted));
    }
    return counted.count;
}

bool UseUnmanagedWindows()
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) !=
        ERROR_SUCCESS) {
        return Fail("Wine's X11 driver settings can be written");
    }
    // The size of 2 takes in the terminating zero, as REG_SZ data must.
    LONG set = RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(key);
    return set == ERROR_SUCCESS || Fail("Wine's X11 driver takes Managed=N (error %ld)", set);
}
