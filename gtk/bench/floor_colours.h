#pragma once
// The bare window's two fills as 0xRRGGBB, for the window itself and for the observer that watches
// it (bench/gtk/x_observer.cpp): neither is one of the pieces' colours (testkit/piece_colours.h).
const unsigned FLOOR_COLOURS[2] = {0xFF00FF, 0x00FFFF};
