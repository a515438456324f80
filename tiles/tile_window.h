#pragma once
// The child window that shows one piece of the picture and reports clicks on it.
#include <windows.h>

const char TILE_CLASS_NAME[] = "Pelmora_Child";
// The tile class's window extra bytes: one 32-bit value at index 0.
const int TILE_WINDOW_EXTRA_BYTES = 4;

LRESULT CALLBACK TileWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
