// What the test kit's files share among themselves; drivers use testkit.h.
#pragma once

#include <windows.h>

#include <vector>

#include "testkit/screen.h"

// One of the game's 25 tile windows, by tile id, as StartGame found them.
HWND GameTileWindow(int tileId);
// A visible top-level window of this class that belongs to the game (pop-up menus and lists).
HWND FindVisibleGameWindow(const char* className);
// The most frequent colour of a shot: the background that ink stands out from.
COLORREF BackgroundOf(const Shot& shot);
// Copies the rectangle of the device context into pixels, top-down rows: the one place that reads
// pixels back from a context, the screen's or a memory one.
bool ReadContextPixels(HDC source, const RECT& area, std::vector<COLORREF>* pixels);

struct ChildList {
    std::vector<HWND> windows;
};
BOOL CALLBACK CollectChild(HWND child, LPARAM parameter);
// The visible children (at any depth) of this class.
std::vector<HWND> ChildrenOfClass(HWND parent, const char* wantedClass);
