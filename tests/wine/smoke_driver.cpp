// Smoke test of the game from outside: starts it, finds its main window and the 25 tile
// windows, saves a screenshot, closes the window and checks the exit code.
//   smoke_driver <path of TarvelShuffle.exe>
#include "testkit/testkit.h"

#include <stdio.h>
#include <string.h>

#include <vector>

static const char MAIN_CLASS[] = "Tarvel Shuffle";
static const char TILE_CLASS[] = "Pelmora_Child";
static const int TILE_COUNT = 25;
static const DWORD WINDOW_TIMEOUT_MS = 30000;
static const DWORD EXIT_TIMEOUT_MS = 15000;

static BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

static void CheckTiles(HWND mainWindow) {
  std::vector<HWND> children;
  EnumChildWindows(mainWindow, CollectChild, reinterpret_cast<LPARAM>(&children));
  int tiles = 0;
  int seen[TILE_COUNT + 1] = {};
  bool idsInRange = true;
  bool parentsRight = true;
  for (HWND child : children) {
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    if (strcmp(className, TILE_CLASS) != 0) {
      DriverLog("note: child window of class \"%s\"", className);
      continue;
    }
    ++tiles;
    int id = GetDlgCtrlID(child);
    if (id >= 1 && id <= TILE_COUNT) {
      ++seen[id];
    } else {
      idsInRange = false;
      DriverLog("tile window with control id %d", id);
    }
    if (GetParent(child) != mainWindow) parentsRight = false;
  }
  DriverCheck(tiles == TILE_COUNT, "%d child windows of class \"%s\" (want %d)", tiles, TILE_CLASS,
              TILE_COUNT);
  DriverCheck(idsInRange, "every tile window has a control id from 1 to %d", TILE_COUNT);
  for (int id = 1; id <= TILE_COUNT; ++id) {
    if (seen[id] != 1) DriverCheck(false, "control id %d is held by %d tile windows", id, seen[id]);
  }
  DriverCheck(parentsRight, "every tile window is a direct child of the main window");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: smoke_driver <TarvelShuffle.exe>\n");
    return 2;
  }
  std::string game = DriverWindowsPath(argv[1]);
  PROCESS_INFORMATION process;
  if (!DriverCheck(DriverStartProgram(game.c_str(), NULL, &process), "started %s", game.c_str())) {
    return DriverExitCode();
  }

  HWND mainWindow = DriverWaitForWindow(process.dwProcessId, MAIN_CLASS, MAIN_CLASS, WINDOW_TIMEOUT_MS);
  if (!DriverCheck(mainWindow != NULL, "visible top-level window of class and caption \"%s\"",
                   MAIN_CLASS)) {
    DriverSaveScreen("smoke-no-window.bmp", NULL);
    DriverStopProgram(&process);
    return DriverExitCode();
  }
  CheckTiles(mainWindow);

  // Let the first paint and the first shuffle steps show before the picture is taken.
  Sleep(2000);
  DriverCheck(DriverSaveScreen("smoke.bmp", NULL), "screenshot saved as %s",
              DriverArtifactPath("smoke.bmp").c_str());

  PostMessageA(mainWindow, WM_CLOSE, 0, 0);
  DWORD exitCode = 0;
  if (DriverCheck(DriverWaitForExit(process.hProcess, EXIT_TIMEOUT_MS, &exitCode),
                  "the game ends within %lu ms of WM_CLOSE",
                  static_cast<unsigned long>(EXIT_TIMEOUT_MS))) {
    DriverCheck(exitCode == 0, "exit code %lu (want 0)", static_cast<unsigned long>(exitCode));
  }
  DriverStopProgram(&process);
  return DriverExitCode();
}
