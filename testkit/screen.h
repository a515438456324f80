// Reading the screen into memory, and saving it to a file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// ---- Screen pixels --------------------------------------------------------------------------

struct Shot {
    RECT area;  // screen rectangle the pixels came from
    int width;
    int height;
    std::vector<COLORREF> pixels;  // top-down rows
};

bool GrabScreen(const RECT& area, Shot* shot);
// The same from a window's own device context, the area in its client coordinates: what the
// window has drawn, before Wine copies it to the screen.
bool GrabWindow(HWND window, const RECT& area, Shot* shot);
bool GrabWholeScreen(Shot* shot);
// The pixel at screen position (x, y); black outside the shot.
COLORREF ShotPixel(const Shot& shot, int x, int y);
int ColourDistance(COLORREF a, COLORREF b);  // the largest difference of one channel
std::string ColourText(COLORREF colour);

// Saves the screen rectangle area (the whole screen when area is NULL) as a 24-bit BMP in the
// artifacts folder. Under Wine the screen holds Wine's windows only; the rest reads black.
bool DriverSaveScreen(const char* fileName, const RECT* area);
