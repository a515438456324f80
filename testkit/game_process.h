// Starting programs and the game, finding their windows, waiting for them, stopping them; the
// run settings from the command line and the game file's resources.
#pragma once

#include <windows.h>

#include <string>

// ---- Run settings, from the command line -------------------------------------------------

void SetGamePath(const char* path);
const char* GamePath();
void SetFixtureFolder(const char* folder);
// A fixture file's Windows path.
std::string FixturePath(const char* name);

// ---- Time and waiting -----------------------------------------------------------------------

double NowSeconds();
// Handles the driver's own window messages for a while (its windows must keep painting).
void PumpMessages(DWORD milliseconds);
// The bound of a wait for the game to answer a step: generous, since on a loaded machine the game
// and the wineserver answer slowly, and a wait ends as soon as its state holds.
const DWORD ANSWER_MS = 20000;
// Polls the condition every 10 ms, handling messages meanwhile, until it holds or the time runs
// out; returns whether it held.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs)
{
    double end = NowSeconds() + timeoutMs / 1000.0;
    for (;;) {
        if (condition()) return true;
        if (NowSeconds() >= end) return false;
        PumpMessages(10);
    }
}

// ---- The game process -----------------------------------------------------------------------

// Starts the game and waits for its main window (class and caption "Tarvel Shuffle") to be
// visible and its 25 tile windows to exist. False, with the reason reported, otherwise.
bool StartGame();
HWND GameWindow();
// A moment known to come before the game's window was first shown: the start of the last look
// that did not find it, or the game's start. Whatever the game does once shown comes after it.
double GameNotYetShownAt();
// Waits for the game to end; true with its exit code when it did.
bool WaitForGameExit(DWORD timeoutMs, DWORD* exitCode);
// Ends a game that is still running (after a failure) and forgets it.
void StopGame();
// Top-level windows, their descendants and message-only windows of the game's process.
int CountGameWindows();
// Has Wine's X11 driver leave the game's windows unmanaged, for the game started next. Xvfb has
// no window manager, and for a managed window Wine waits 2 s for one after each dialog or
// message box closes, with the game's thread blocked. False, reported, when it cannot be set.
bool UseUnmanagedWindows();

// ---- The program file's resources, loaded as data -----------------------------------------

HMODULE LoadGameResources();

// ---- Any program --------------------------------------------------------------------------

// Starts exePath with an optional argument tail (may be NULL). False when it cannot start.
bool DriverStartProgram(const char* exePath, const char* arguments, PROCESS_INFORMATION* process);
// Waits up to timeoutMs for a visible top-level window of the process with this class name
// and caption; NULL when none came. lastMissedAt, when given, is set to the time before each
// look that found none: a moment known to come before the window was shown.
HWND DriverWaitForWindow(DWORD processId, const char* className, const char* caption, DWORD timeoutMs,
                         double* lastMissedAt = NULL);
// Waits up to timeoutMs for the process to end; true, with its exit code, when it did.
bool DriverWaitForExit(HANDLE process, DWORD timeoutMs, DWORD* exitCode);
// Ends a program that a failed check left running, and closes its handles.
void DriverStopProgram(PROCESS_INFORMATION* process);
