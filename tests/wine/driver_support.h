// Procedures for the Win32 console programs that test the game from outside, as another
// process, under the Wine harness (tests/wine/wine-run.sh). Output goes to stdout line by line.
#pragma once

#include <windows.h>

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

// Starts exePath with an optional argument tail (may be NULL). False when it cannot start.
bool DriverStartProgram(const char* exePath, const char* arguments, PROCESS_INFORMATION* process);
// Waits up to timeoutMs for a visible top-level window of the process with this class name
// and caption; NULL when none came.
HWND DriverWaitForWindow(DWORD processId, const char* className, const char* caption,
                         DWORD timeoutMs);
// Waits up to timeoutMs for the process to end; true, with its exit code, when it did.
bool DriverWaitForExit(HANDLE process, DWORD timeoutMs, DWORD* exitCode);
// Ends a program that a failed check left running, and closes its handles.
void DriverStopProgram(PROCESS_INFORMATION* process);

// Saves the screen rectangle area (the whole screen when area is NULL) as a 24-bit BMP in the
// artifacts folder. Under Wine the screen holds Wine's windows only; the rest reads black.
bool DriverSaveScreen(const char* fileName, const RECT* area);
