// The floor program: the least a Win32 window program does, for start-up and click figures to
// be compared with. Its window has the game's outer size and is filled with one colour, which a
// press of the left mouse button turns into the other.
#pragma once

#include <windows.h>

const char FLOOR_CLASS_NAME[] = "TarvelBenchFloor";
const COLORREF FLOOR_FIRST_COLOUR = RGB(0x20, 0xE0, 0x80);
const COLORREF FLOOR_SECOND_COLOUR = RGB(0xE0, 0x20, 0x80);
