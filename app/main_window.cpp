/*
 * Receives the main window's messages, paints the background and passes the rest to the command
 * flow. MainWndProc unpacks each message's parameters for a small handler, and unhandled messages
 * go to DefWindowProcA. Creation fills the two globals, and painting later reads the texture from
 * them. Tiles are laid out during painting, so a change of the client size reaches them through
 * the repaint it causes.
 */
#include "app/main_window.h"

#include <cstdlib>
#include <ctime>

#include "pictures/picture_file.h"
#include "puzzle/command_flow.h"
#include "puzzle/geometry.h"

HINSTANCE appInstance;
HBITMAP backgroundTexture;

static LRESULT OnCreate(HWND window, const CREATESTRUCTA* creation)
{
    appInstance = creation->hInstance;
    // Seeds std::rand, which DrawRandom reads, before the first game starts; otherwise each run
    // would draw the same sequence.
    std::srand(static_cast<unsigned>(std::time(NULL)));
    FillOpenFileParams(window);
    // Needs appInstance set above. A failed load leaves NULL, and OnPaint then skips the
    // background but still lays out the tiles.
    backgroundTexture = static_cast<HBITMAP>(LoadImageA(appInstance, "IDB_JIGSAW", IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
    StartFirstGame(window);
    return 0;
}

// Repeats the texture edge to edge over the client area; copies outside the paint area are clipped.
static void DrawBackground(HDC paintContext, const RECT& client)
{
    BITMAP texture;
    GetObjectA(backgroundTexture, sizeof(texture), &texture);
    HDC textureContext = CreateCompatibleDC(paintContext);
    SelectObject(textureContext, backgroundTexture);
    TextureGrid grid = ComputeTextureGrid(client.right, client.bottom, texture.bmWidth, texture.bmHeight);
    // Both bounds are inclusive: a lastColumn of 2 draws three columns, at x = 0, one and two
    // texture widths.
    for (int i = 0; i <= grid.lastColumn; ++i) {
        for (int j = 0; j <= grid.lastRow; ++j) {
            BitBlt(paintContext, i * texture.bmWidth, j * texture.bmHeight, texture.bmWidth, texture.bmHeight,
                   textureContext, 0, 0, SRCCOPY);
        }
    }
    DeleteDC(textureContext);
}

static LRESULT OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC paintContext = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    if (backgroundTexture != NULL) {
        DrawBackground(paintContext, client);
    }
    LayOutTiles(client.right, client.bottom);
    EndPaint(window, &paint);
    return 0;
}

static LRESULT OnTimer(HWND window, int timerId)
{
    RunTimerTick(window, timerId);
    return 0;
}

static LRESULT OnCommand(HWND window, int commandId)
{
    RunCommand(window, commandId);
    return 0;
}

static LRESULT OnDestroy()
{
    EndProgram();
    return 0;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_PAINT:
        return OnPaint(window);
    case WM_TIMER:
        return OnTimer(window, LOWORD(wParam));
    case WM_COMMAND:
        return OnCommand(window, LOWORD(wParam));
    case WM_DESTROY:
        return OnDestroy();
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
