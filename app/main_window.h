#pragma once
// The game's top-level window: background, board layout, timers and commands.
#include <windows.h>

extern HINSTANCE appInstance;
extern HBITMAP backgroundTexture;

const int MAIN_WINDOW_WIDTH = 517;
const int MAIN_WINDOW_HEIGHT = 388;

// True in the program: a paint skips the move of a tile that already stands on its slot. The
// layout test turns it off to compare the paint with and without the skip.
extern bool skipMovesOfPlacedTiles;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
