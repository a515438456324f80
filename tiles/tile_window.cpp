#include "tiles/tile_window.h"

#include "pictures/picture_store.h"
#include "puzzle/geometry.h"

// A tile window is told apart only by its control id, which is its tile id.
static int TileIdOfWindow(HWND window)
{
    return static_cast<int>(GetWindowLongPtrA(window, GWLP_ID));
}

static LRESULT OnTileCreate(HWND window)
{
    SetWindowLongA(window, 0, 0);
    return 0;
}

// Stretches this tile's piece of currentPicture over the whole client area.
static void DrawPiece(HWND window, HDC paintContext, const RECT& client, HDC pictureContext)
{
    BITMAP picture;
    GetObjectA(currentPicture, sizeof(picture), &picture);
    PieceRect pieceRects[SLOT_TABLE_SIZE];
    ComputePieceRects(picture.bmWidth, picture.bmHeight, pieceRects);
    const PieceRect& piece = pieceRects[TileIdOfWindow(window)];
    SetStretchBltMode(paintContext, COLORONCOLOR);
    StretchBlt(paintContext, 0, 0, client.right, client.bottom, pictureContext, piece.x, piece.y, piece.width,
               piece.height, SRCCOPY);
}

// The black frame and rounded outline go on every tile, with a picture or without.
static void DrawOutline(HDC paintContext, const RECT& client)
{
    SelectObject(paintContext, GetStockObject(NULL_BRUSH));
    FrameRect(paintContext, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RoundRect(paintContext, 0, 0, client.right, client.bottom, 8, 8);
}

static LRESULT OnTilePaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC paintContext = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HDC pictureContext = NULL;
    if (currentPicture != NULL) {
        pictureContext = CreateCompatibleDC(paintContext);
        SelectObject(pictureContext, currentPicture);
        DrawPiece(window, paintContext, client, pictureContext);
    }
    DrawOutline(paintContext, client);
    // Deleting the context lets go of the picture, which stays the main window's.
    if (pictureContext != NULL) {
        DeleteDC(pictureContext);
    }
    EndPaint(window, &paint);
    return 0;
}

static LRESULT OnTileClick(HWND window, LPARAM position)
{
    // Sent, not posted: the move and any message it brings up are over when this returns.
    SendMessageA(GetParent(window), WM_COMMAND, static_cast<WPARAM>(TileIdOfWindow(window)), position);
    InvalidateRect(window, NULL, FALSE);
    return 0;
}

LRESULT CALLBACK TileWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnTileCreate(window);
    case WM_PAINT:
        return OnTilePaint(window);
    case WM_LBUTTONDOWN:
        return OnTileClick(window, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
