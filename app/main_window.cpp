#include "app/main_window.h"

#include <cstdlib>
#include <ctime>

#include "app/menu_commands.h"
#include "pictures/picture_file.h"
#include "pictures/picture_store.h"
#include "pictures/screen_capture.h"
#include "platform/windows_services.h"
#include "puzzle/board.h"
#include "puzzle/game.h"
#include "puzzle/geometry.h"
#include "tiles/tile_window.h"

HINSTANCE appInstance;
HBITMAP backgroundTexture;

// The 25 tiles start disabled at (0, 0) with no size; the first paint places them.
static void CreateTileWindows(HWND window)
{
    HINSTANCE instance = InstanceOfWindow(window);
    int tileId = 1;
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            HWND tile = CreateWindowExA(0, TILE_CLASS_NAME, NULL, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(tileId)), instance, NULL);
            board[column][row].window = tile;
            board[column][row].slot = tileId;
            EnableWindow(tile, FALSE);
            ++tileId;
        }
    }
}

static LRESULT OnCreate(HWND window, const CREATESTRUCTA* creation)
{
    appInstance = creation->hInstance;
    std::srand(static_cast<unsigned>(std::time(NULL)));
    FillOpenFileParams(window);
    SetCurrentPicture(CaptureScreen(window));
    backgroundTexture = static_cast<HBITMAP>(LoadImageA(appInstance, "IDB_JIGSAW", IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
    CreateTileWindows(window);
    SetWaitCursor();
    ResetBoard(window);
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
    for (int i = 0; i <= grid.lastColumn; ++i) {
        for (int j = 0; j <= grid.lastRow; ++j) {
            BitBlt(paintContext, i * texture.bmWidth, j * texture.bmHeight, texture.bmWidth, texture.bmHeight,
                   textureContext, 0, 0, SRCCOPY);
        }
    }
    DeleteDC(textureContext);
}

bool skipMovesOfPlacedTiles = true;

// Where the tile's window stands now, in the main window's client coordinates: read from the
// window itself, so a tile moved by anyone else is still put back.
static bool StandsOnSlot(HWND tile, const SlotRect& slot)
{
    RECT standing;
    GetWindowRect(tile, &standing);
    MapWindowPoints(HWND_DESKTOP, GetParent(tile), reinterpret_cast<POINT*>(&standing), 2);
    return standing.left == slot.x && standing.top == slot.y && standing.right - standing.left == slot.width &&
           standing.bottom - standing.top == slot.height;
}

// Every paint puts all 25 tiles on their slots for the client size of the moment; a tile that
// already stands exactly there is left alone, since its move would change nothing.
static void LayOutTiles(const RECT& client)
{
    ComputeSlotRects(client.right, client.bottom);
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            const SlotRect& slot = slotRects[board[column][row].slot];
            HWND tile = AsWindow(board[column][row].window);
            if (skipMovesOfPlacedTiles && StandsOnSlot(tile, slot)) {
                continue;
            }
            MoveWindow(tile, slot.x, slot.y, slot.width, slot.height, TRUE);
        }
    }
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
    LayOutTiles(client);
    EndPaint(window, &paint);
    return 0;
}

static LRESULT OnTimer(HWND window, int timerId)
{
    if (timerId == SHUFFLE_TIMER_ID) {
        ShuffleTick(window);
    } else if (timerId == CLOCK_TIMER_ID) {
        ClockTick();
    }
    return 0;
}

// Ids outside the menu's range are clicks on tiles.
static LRESULT OnCommand(HWND window, int commandId)
{
    if (!RunMenuCommand(window, commandId)) {
        TileCommand(window, commandId);
    }
    return 0;
}

static LRESULT OnDestroy()
{
    ReleaseHeldPictures();
    PostQuitMessage(0);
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
