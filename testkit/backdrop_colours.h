// The colours of the backdrop picture (backdrop.cpp), shared with the drivers that check what a
// captured picture shows.
#pragma once

#include <windows.h>

static const int BACKDROP_GRID = 5;

// Fill colour of cell 1 to 25, numbered down each column first: red grows with the column and
// blue with the row, 50 levels a step, so that neighbours stay apart after stretching.
inline COLORREF BackdropColour(int cell)
{
    int column = (cell - 1) / BACKDROP_GRID;
    int row = (cell - 1) % BACKDROP_GRID;
    return RGB(40 + column * 50, 90, 40 + row * 50);
}
