#pragma once
// The game's top-level window: background and the translation of its messages into the command
// flow (puzzle/command_flow.h).
#include <windows.h>

extern HINSTANCE appInstance;
extern HBITMAP backgroundTexture;

const int MAIN_WINDOW_WIDTH = 517;
const int MAIN_WINDOW_HEIGHT = 388;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
