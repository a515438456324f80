#pragma once
// The game's top-level window: background, board layout, timers and commands.
#include <windows.h>

extern HINSTANCE appInstance;
extern HBITMAP backgroundTexture;

const int MAIN_WINDOW_WIDTH = 517;
const int MAIN_WINDOW_HEIGHT = 388;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
