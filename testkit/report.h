// Reports of a driver program: its log, its checks and their count, the paths of its files, and
// the main that plays one named scenario. Output goes to stdout line by line.
#pragma once

#include <windows.h>
#include <stddef.h>

#include <string>

// Prints one line and flushes it, so that a driver killed on its time bound keeps its log.
void DriverLog(const char* format, ...);

// Prints "ok: ..." or "FAILED: ..." and counts the failures; returns passed.
bool DriverCheck(bool passed, const char* format, ...);
int DriverFailureCount();
// The driver's exit code: 0 when every check passed, 1 otherwise.
int DriverExitCode();

// Windows form of a path from the command line: an absolute Linux path is on drive Z:.
std::string DriverWindowsPath(const char* path);
// A file in the artifacts folder that the harness names in TARVEL_ARTIFACTS_WIN; the current
// folder when run without the harness.
std::string DriverArtifactPath(const char* fileName);

// ---- Reports --------------------------------------------------------------------------------

// A failed expectation: prints what was expected and what was seen, counts it, returns false.
bool Fail(const char* format, ...);
// Saves the screen into the artifacts folder under the name, for a failure or the README.
void SaveScreenshot(const char* fileName, const RECT* area);

// One scenario of a driver program: its name on the command line and what plays it.
struct ScenarioEntry {
    const char* name;
    bool (*run)();
};

// The main of a driver program: `program <scenario> <game.exe> <fixture folder>` plays the named
// scenario, saves the screen when anything failed, stops the game and gives the exit code.
int RunScenarioNamed(const char* program, const ScenarioEntry* scenarios, size_t count, int argc, char** argv);
