#pragma once
// The bare window's two colours as 0xRRGGBB, for the window itself and for the observer that
// watches it (bench/gtk/x_observer.cpp): neither is one of the pieces' (testkit/piece_colours.h).
const unsigned FLOOR_GROUND = 0xFF00FF;
const unsigned FLOOR_CHILD = 0x00FFFF;
