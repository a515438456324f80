// The open-file dialog alone, with the game's own settings, opened and cancelled again and again:
// what the platform's dialog keeps of each opening, for the footprint to be compared with.
//   dialog_floor.exe <count>
// The footprint driver reads this process's counts between the first opening and the others,
// through named events: after one opening it sets DIALOG_FLOOR_READY and waits for
// DIALOG_FLOOR_GO; after <count> more it sets DIALOG_FLOOR_DONE and waits for DIALOG_FLOOR_QUIT.
#include <windows.h>
#include <objbase.h>

#include <cstdlib>

#include "pictures/picture_file.h"
#include "bench/dialog_floor.h"

// Cancels this thread's open-file dialog once it is on the screen.
static BOOL CALLBACK CancelDialog(HWND window, LPARAM)
{
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window)) {
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    }
    return TRUE;
}

static void CALLBACK OnCloserTick(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
}

static void Signal(const char* name)
{
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (event != NULL) {
        SetEvent(event);
        CloseHandle(event);
    }
}

static void AwaitSignal(const char* name)
{
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, name);
    if (event != NULL) {
        WaitForSingleObject(event, INFINITE);
        CloseHandle(event);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    int count = std::atoi(commandLine);
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    HWND owner = CreateWindowExA(0, "STATIC", "dialog floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 517, 388, NULL,
                                 NULL, instance, NULL);
    FillOpenFileParams(owner);
    SetTimer(NULL, 0, 100, OnCloserTick);
    GetOpenFileNameA(&openFileParams);
    Signal(DIALOG_FLOOR_READY);
    AwaitSignal(DIALOG_FLOOR_GO);
    for (int i = 0; i < count; ++i) {
        GetOpenFileNameA(&openFileParams);
    }
    Signal(DIALOG_FLOOR_DONE);
    AwaitSignal(DIALOG_FLOOR_QUIT);
    CoUninitialize();
    return 0;
}
