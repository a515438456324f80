/*
 * Registers the two window classes from one structure, filled for the main window and then altered
 * for the tiles, so it must run before either kind of window is created.
 */
#include "app/window_classes.h"

#include "app/main_window.h"
#include "platform/program_name.h"
#include "tiles/tile_window.h"

// The tile class is the main class with its own procedure, extra bytes and name, and no icon.
bool RegisterWindowClasses(HINSTANCE instance)
{
    WNDCLASSA windowClass;
    ZeroMemory(&windowClass, sizeof(windowClass));
    // Any change of width or height invalidates the whole client area, and the resulting paint
    // lays the tiles out again.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "IDI_PUZZLE");
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = "IDR_MENU";
    windowClass.lpszClassName = PROGRAM_NAME;
    if (!RegisterClassA(&windowClass)) {
        return false;
    }
    // Fields not assigned again, such as the style, cursor and black brush, carry over from the
    // main class.
    windowClass.lpfnWndProc = TileWndProc;
    windowClass.cbWndExtra = TILE_WINDOW_EXTRA_BYTES;
    windowClass.hIcon = NULL;
    windowClass.lpszClassName = TILE_CLASS_NAME;
    RegisterClassA(&windowClass);
    return true;
}
