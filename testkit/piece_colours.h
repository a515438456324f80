// The palette of the numbered test pictures, the one copy for every kit that makes or checks them:
// piece k (1 to 25, numbered down each column) has the colour whose red, green and blue are the
// base-3 digits of k over these three levels, 25 colours at least 0x60 apart in some channel and
// none near black; k = 26 gives #E0E0E0, the margin, a colour that no piece has. Portable, so that
// the Linux observer includes it too; the Python kit and the picture scripts read the levels from
// the line below (testkit/piece_colours.sh), so it keeps its shape.
#pragma once

inline constexpr unsigned PIECE_LEVELS[3] = {0x20, 0x80, 0xE0};

// 0xRRGGBB of piece k.
inline constexpr unsigned PieceRgb(int k)
{
    return PIECE_LEVELS[k / 9] << 16 | PIECE_LEVELS[k / 3 % 3] << 8 | PIECE_LEVELS[k % 3];
}
