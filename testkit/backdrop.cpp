// Shows a known picture over the whole screen until it is closed, so that a screen capture taken
// under Wine (which sees Wine's windows only) has something to read. The screen is cut into the
// game's 5 x 5 grid; cell k (numbered down each column first, like the tiles) is filled with
// BackdropColour(k) and carries the number k, so tile k of a game that captured it shows k.
// Given a bitmap file, it shows that picture instead, stretched over the screen (the Wine run of
// scripts/play-wine.sh shows a picture made at run time this way).
//   backdrop [picture.bmp]   runs until WM_CLOSE
#include "backdrop_colours.h"

#include <windows.h>

#include <stdio.h>

static const char BACKDROP_CLASS[] = "Tarvel_Backdrop";
// The picture given on the command line; NULL for the numbered grid.
static HBITMAP picture = NULL;

static void PaintPicture(HDC dc, const RECT& client)
{
    BITMAP size;
    GetObjectA(picture, sizeof size, &size);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

static void PaintBackdrop(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    if (picture != NULL) {
        PaintPicture(dc, client);
        EndPaint(window, &paint);
        return;
    }
    int cellWidth = client.right / BACKDROP_GRID;
    int cellHeight = client.bottom / BACKDROP_GRID;
    HFONT font = CreateFontA(cellHeight / 2, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    for (int column = 0; column < BACKDROP_GRID; ++column) {
        for (int row = 0; row < BACKDROP_GRID; ++row) {
            int cell = column * BACKDROP_GRID + row + 1;
            RECT area = {column * cellWidth, row * cellHeight, (column + 1) * cellWidth, (row + 1) * cellHeight};
            if (column == BACKDROP_GRID - 1) area.right = client.right;
            if (row == BACKDROP_GRID - 1) area.bottom = client.bottom;
            HBRUSH brush = CreateSolidBrush(BackdropColour(cell));
            FillRect(dc, &area, brush);
            DeleteObject(brush);
            char number[8];
            snprintf(number, sizeof number, "%d", cell);
            DrawTextA(dc, number, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    EndPaint(window, &paint);
}

static LRESULT CALLBACK BackdropWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintBackdrop(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    if (commandLine != NULL && commandLine[0] != '\0') {
        // A path with spaces comes in quotes.
        char path[MAX_PATH];
        lstrcpynA(path, commandLine[0] == '"' ? commandLine + 1 : commandLine, sizeof path);
        char* end = path + lstrlenA(path);
        if (end > path && end[-1] == '"') end[-1] = '\0';
        picture = static_cast<HBITMAP>(LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (picture == NULL) return 2;
    }
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BackdropWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = BACKDROP_CLASS;
    if (RegisterClassA(&windowClass) == 0) return 1;
    HWND window =
        CreateWindowExA(0, BACKDROP_CLASS, "Backdrop", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN), NULL, NULL, instance, NULL);
    if (window == NULL) return 1;
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
