// Program entry: window classes, the main window and the message loop.
#include <windows.h>
#include <objbase.h>

#include "app/main_window.h"
#include "app/window_classes.h"
#include "pictures/picture_store.h"
#include "puzzle/program_name.h"
#include "app/win32_game_host.h"
#include "platform/windows_services.h"

static Win32GameHost win32GameHost;

static int RunMessageLoop()
{
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

static int RunProgram(HINSTANCE instance, int showCommand)
{
    if (!RegisterWindowClasses(instance)) {
        ShowProgramMessage(NULL, "This program requires Windows NT!", MB_ICONERROR);
        return 0;
    }
    HWND mainWindow = CreateWindowExA(0, PROGRAM_NAME, PROGRAM_NAME, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                      MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, NULL, NULL, instance, NULL);
    // Without a main window nothing would ever post the quit message.
    if (mainWindow == NULL) {
        return 0;
    }
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    return RunMessageLoop();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // The open-file dialog, the picture decoder and the shell all want an apartment thread.
    HRESULT comStarted = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    UseGameHost(&win32GameHost);
    int exitCode = RunProgram(instance, showCommand);
    // The decoded picture is a COM object, so it must go before COM does.
    ReleaseDecodedPicture();
    if (SUCCEEDED(comStarted)) {
        CoUninitialize();
    }
    return exitCode;
}
