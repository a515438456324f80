// Icons found on the screen.
#pragma once

#include <windows.h>

#include "testkit/screen.h"

// Finds where the icon stands in the area of the shot (a control that may clip it) and how well
// it matches: the mean channel difference at the best position, drawn over the background colour.
double IconMismatch(const Shot& shot, const RECT& area, HICON icon, COLORREF background);
