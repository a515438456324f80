// Smoke test of the game from outside: reads the program file's version resource, starts it,
// finds its main window and the 25 tile windows, saves a screenshot, closes the window and
// checks the exit code.
//   smoke_driver <path of TarvelShuffle.exe>
#include "testkit/testkit.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "resources/maker_info.h"
#include "tarvel_version.h"

// Serves as both class name and caption when the main window is looked for, so both must match
// this text.
static const char MAIN_CLASS[] = "Tarvel Shuffle";
static const char TILE_CLASS[] = "Pelmora_Child";
static const int TILE_COUNT = 25;
static const DWORD WINDOW_TIMEOUT_MS = 30000;
static const DWORD EXIT_TIMEOUT_MS = 15000;

static BOOL CALLBACK CollectChild(HWND child, LPARAM list)
{
    // The LPARAM carries the address of the caller's vector; returning TRUE keeps the enumeration
    // going.
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

static void CheckTiles(HWND mainWindow)
{
    std::vector<HWND> children;
    // EnumChildWindows also reports children of children, which is why the direct parent is
    // checked separately below.
    EnumChildWindows(mainWindow, CollectChild, reinterpret_cast<LPARAM>(&children));
    int tiles = 0;
    // Indexed by control id, so entry 0 stays unused.
    int seen[TILE_COUNT + 1] = {};
    bool idsInRange = true;
    bool parentsRight = true;
    for (HWND child : children) {
        char className[64] = "";
        GetClassNameA(child, className, sizeof className);
        // A child of another class is noted in the log but fails nothing and is left out of the
        // counts.
        if (strcmp(className, TILE_CLASS) != 0) {
            DriverLog("note: child window of class \"%s\"", className);
            continue;
        }
        ++tiles;
        int id = GetDlgCtrlID(child);
        // The range test also guards the index into seen; an id outside it is remembered for the
        // check after the loop.
        if (id >= 1 && id <= TILE_COUNT) {
            ++seen[id];
        } else {
            idsInRange = false;
            DriverLog("tile window with control id %d", id);
        }
        if (GetParent(child) != mainWindow) parentsRight = false;
    }
    DriverCheck(tiles == TILE_COUNT, "%d child windows of class \"%s\" (want %d)", tiles, TILE_CLASS, TILE_COUNT);
    DriverCheck(idsInRange, "every tile window has a control id from 1 to %d", TILE_COUNT);
    for (int id = 1; id <= TILE_COUNT; ++id) {
        // Only wrong ids are reported. The total alone would miss a swap: if two tiles hold id 3
        // and none holds id 4, there are still 25 tiles, but both ids fail here.
        if (seen[id] != 1) DriverCheck(false, "control id %d is held by %d tile windows", id, seen[id]);
    }
    DriverCheck(parentsRight, "every tile window is a direct child of the main window");
}

// The file's properties as Explorer shows them, read through the version API from the program
// file itself: what the resource compiler, the linker and strip left of the version resource.
static void CheckVersionResource(const std::string& game)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(game.c_str(), &handle);
    std::vector<char> data(size);
    // Without a version resource the size is 0, and the && then skips the read into the empty
    // buffer.
    if (!DriverCheck(size > 0 && GetFileVersionInfoA(game.c_str(), 0, size, data.data()),
                     "the program file has a version resource")) {
        return;
    }
    // VerQueryValueA hands back pointers into data, here and for the strings below, so data must
    // outlive their use.
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    if (DriverCheck(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) &&
                        length >= sizeof *fixed,
                    "it has the fixed version information")) {
        // The major number sits in the high 16 bits and the minor in the low: 2 and 5 would give
        // 0x00020005.
        DWORD expected = static_cast<DWORD>(TARVEL_VERSION_MAJOR) << 16 | TARVEL_VERSION_MINOR;
        DriverCheck(fixed->dwFileVersionMS == expected && fixed->dwProductVersionMS == expected,
                    "file and product version %lu.%lu (want %s)",
                    static_cast<unsigned long>(HIWORD(fixed->dwFileVersionMS)),
                    static_cast<unsigned long>(LOWORD(fixed->dwFileVersionMS)), TARVEL_VERSION_TEXT);
    }
    static const struct {
        const char* key;
        const char* expected;
    } strings[] = {
        {"FileDescription", "Tarvel Shuffle"},     {"ProductName", "Tarvel Shuffle"},
        {"CompanyName", MAKER_DEVELOPER_NAME},     {"LegalCopyright", TARVEL_COPYRIGHT},
        {"OriginalFilename", "TarvelShuffle.exe"}, {"InternalName", "TarvelShuffle.exe"},
        {"FileVersion", TARVEL_VERSION_QUAD},      {"ProductVersion", TARVEL_VERSION_TEXT},
    };
    for (const auto& entry : strings) {
        // The middle part names one language and code page block; strings stored only under
        // another block count as not found.
        std::string path = std::string("\\StringFileInfo\\040904B0\\") + entry.key;
        char* value = NULL;
        UINT chars = 0;
        bool found =
            VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars) && value != NULL;
        // found is tested first, so strcmp never gets a null value. A mismatch doesn't end the
        // loop, and one run reports every wrong string.
        DriverCheck(found && strcmp(value, entry.expected) == 0, "%s is \"%s\" (want \"%s\")", entry.key,
                    found ? value : "(none)", entry.expected);
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: smoke_driver <TarvelShuffle.exe>\n");
        // Wrong usage gives 2, apart from the 0 and 1 that DriverExitCode returns for the checks.
        return 2;
    }
    std::string game = DriverWindowsPath(argv[1]);
    CheckVersionResource(game);
    PROCESS_INFORMATION process;
    // When the start fails there is no process to stop, so the driver can return at once.
    if (!DriverCheck(DriverStartProgram(game.c_str(), NULL, &process), "started %s", game.c_str())) {
        return DriverExitCode();
    }

    HWND mainWindow = DriverWaitForWindow(process.dwProcessId, MAIN_CLASS, MAIN_CLASS, WINDOW_TIMEOUT_MS);
    if (!DriverCheck(mainWindow != NULL, "visible top-level window of class and caption \"%s\"", MAIN_CLASS)) {
        // The picture is taken before the program is ended, to show what was on the screen instead
        // of the window.
        DriverSaveScreen("smoke-no-window.bmp", NULL);
        DriverStopProgram(&process);
        return DriverExitCode();
    }
    CheckTiles(mainWindow);

    // Let the first paint and the first shuffle steps show before the picture is taken.
    Sleep(2000);
    DriverCheck(DriverSaveScreen("smoke.bmp", NULL), "screenshot saved as %s", DriverArtifactPath("smoke.bmp").c_str());

    // Posted, not sent: the call returns without waiting for the game to handle it, so a game that
    // hangs is caught by the bounded wait below.
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    DWORD exitCode = 0;
    // The exit code is judged only if the game ended in time; otherwise exitCode still holds its
    // initial 0, which would look like success.
    if (DriverCheck(DriverWaitForExit(process.hProcess, EXIT_TIMEOUT_MS, &exitCode),
                    "the game ends within %lu ms of WM_CLOSE", static_cast<unsigned long>(EXIT_TIMEOUT_MS))) {
        DriverCheck(exitCode == 0, "exit code %lu (want 0)", static_cast<unsigned long>(exitCode));
    }
    // After a normal end this only closes the handles; a game still running is terminated first.
    DriverStopProgram(&process);
    return DriverExitCode();
}
