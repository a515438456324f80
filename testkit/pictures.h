// Pictures that the driver makes, reads, shows on the screen and finds again in the tiles.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "testkit/screen.h"

// ---- Pictures -------------------------------------------------------------------------------

struct Picture {
    int width;
    int height;
    std::vector<COLORREF> pixels;  // top-down rows
};

COLORREF PicturePixel(const Picture& picture, int x, int y);
// The colour of piece k (1 to 25) in the fixture pictures: make-fixtures.sh uses the same rule.
COLORREF PieceColour(int tileId);
// A light grey that no piece has: fills the parts of a picture that belong to no piece.
COLORREF MarginColour();
// A picture the size of the screen cut into the game's 25 pieces of PieceColour.
Picture MakePieceGrid(int width, int height);
// A bitmap in the screen's format, as a capture gives, filled with 16 x 9 cells of colours (blue
// raised by shade), so that every piece of a board differs; the caller deletes it.
HBITMAP MakeColourCells(int width, int height, int shade);
bool ReadBmpFile(const std::string& path, Picture* picture);

// Shows the picture in a full-screen window of the driver's own, under every later window, and
// waits until the screen shows it. The screen under Wine holds only Wine's windows, so this is
// how a known picture gets onto the screen that the game captures.
HWND ShowPictureFullScreen(const Picture& picture);
void ClosePictureWindow(HWND window);

// ---- What a tile shows ----------------------------------------------------------------------

// Checks that the tile, seen on the shot at screenRect, shows piece tileId of the picture
// stretched over its whole area: every sampled inner pixel matches the picture pixel that the
// stretch maps there (one picture pixel of slack either way, and the colour tolerance).
bool TileShowsPiece(const Shot& shot, const RECT& screenRect, int tileId, const Picture& picture, int tolerance,
                    std::string* why);
// Checks the black one-pixel frame along the tile's edges and the rounded outline at its corners.
bool TileHasFrameAndOutline(const Shot& shot, const RECT& screenRect, std::string* why);
