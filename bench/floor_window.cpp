// A window of the game's outer size that paints one colour and swaps it at each button press.
// Built twice: plain, and with FLOOR_WITH_GAME_IMPORTS, which also loads the libraries that the
// game imports beyond user32 and gdi32 and starts COM as the game does, to tell their share of
// the game's start-up.
#include "bench/floor_window.h"

#include "app/main_window.h"

#ifdef FLOOR_WITH_GAME_IMPORTS
#include <commdlg.h>
#include <objbase.h>
#include <olectl.h>
#include <shellapi.h>
#include <wincodec.h>

// One function of each library, so that the loader maps them all at start-up as for the game;
// volatile, so that the compiler keeps the references.
static void* volatile gameImports[] = {
    reinterpret_cast<void*>(&GetOpenFileNameA), reinterpret_cast<void*>(&ShellExecuteA),
    reinterpret_cast<void*>(&CreateStreamOnHGlobal), reinterpret_cast<void*>(&OleLoadPicture),
    reinterpret_cast<void*>(&WICConvertBitmapSource)};
#endif

static bool showingSecond;

static LRESULT OnFloorPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(showingSecond ? FLOOR_SECOND_COLOUR : FLOOR_FIRST_COLOUR);
    FillRect(context, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
}

static LRESULT OnFloorClick(HWND window)
{
    showingSecond = !showingSecond;
    InvalidateRect(window, NULL, FALSE);
    return 0;
}

static LRESULT OnFloorDestroy()
{
    PostQuitMessage(0);
    return 0;
}

static LRESULT CALLBACK FloorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        return OnFloorPaint(window);
    case WM_LBUTTONDOWN:
        return OnFloorClick(window);
    case WM_DESTROY:
        return OnFloorDestroy();
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
#ifdef FLOOR_WITH_GAME_IMPORTS
    for (void* volatile& import : gameImports) {
        if (import == NULL) {
            return 1;
        }
    }
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
#endif
    WNDCLASSA windowClass;
    ZeroMemory(&windowClass, sizeof(windowClass));
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = FloorWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = FLOOR_CLASS_NAME;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, FLOOR_CLASS_NAME, FLOOR_CLASS_NAME, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, NULL, NULL, instance, NULL);
    if (window == NULL) {
        return 1;
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
