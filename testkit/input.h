// Real input, as a player gives it: clicks, keys, key chords and typed text.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "testkit/board.h"

// ---- Input ----------------------------------------------------------------------------------

void ClickAt(int x, int y);
// A real click on the middle of the tile window.
void ClickTile(const BoardView& board, int tileId);
void PressKey(WORD virtualKey);
// A real click on the close box of the window's caption (Wine draws the caption itself here).
void ClickCloseBox(HWND window);
// Makes the window the foreground window, so that keys go to it.
bool BringToFront(HWND window);

// Presses the keys in order and releases them in the reverse order, as one chord (Alt+F4).
void PressChord(std::initializer_list<WORD> keys);
// Types the text with real key presses into the focused control of the foreground window.
void TypeText(const char* text);
