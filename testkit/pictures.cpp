/*
 * Makes test pictures, reads them from BMP files, puts them on the screen and checks that the
 * game's tiles show them. MakePieceGrid and TileShowsPiece share one layout: five columns of five
 * pieces, numbered down each column, with leftover pixels at the right and bottom as margin.
 * ShowPictureFullScreen lends the caller's picture to the window procedure through shownPicture,
 * and ClosePictureWindow ends that loan. The tile checks work on a Shot already taken and explain
 * a failure through why.
 */
#include "testkit/testkit.h"

#include "testkit/piece_colours.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

// ---- Pictures -------------------------------------------------------------------------------

COLORREF PicturePixel(const Picture& picture, int x, int y)
{
    // A position outside the picture reads as black, as ShotPixel does outside its shot.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return RGB(0, 0, 0);
    return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

COLORREF PieceColour(int tileId)
{
    const unsigned rgb = PieceRgb(tileId);
    // PieceRgb holds red in the high byte, a COLORREF in the low one. Piece 5 has the base-3
    // digits 0, 1, 2, so 0x2080E0 becomes RGB(0x20, 0x80, 0xE0).
    return RGB(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
}

COLORREF MarginColour()
{
    return PieceColour(26);
}

HBITMAP MakeColourCells(int width, int height, int shade)
{
    HDC screen = GetDC(NULL);
    // The bitmap is made from the screen's context: a new memory context holds a monochrome
    // bitmap, and one compatible with it would have no colours.
    HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
    HDC context = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(context, picture);
    for (int c = 0; c < 16; ++c) {
        for (int r = 0; r < 9; ++r) {
            // Both edges come from the same formula, so neighbouring cells meet without gaps even
            // when the size does not divide. At width 100 the first cells span 0 to 6, 6 to 12 and
            // 12 to 18.
            RECT cell = {c * width / 16, r * height / 9, (c + 1) * width / 16, (r + 1) * height / 9};
            // Blue reaches 230 in the last cell before shade is added, so a shade above 25 wraps
            // round in its byte.
            HBRUSH brush = CreateSolidBrush(RGB(c * 16, r * 28, (c + r) * 10 + shade));
            FillRect(context, &cell, brush);
            DeleteObject(brush);
        }
    }
    // The bitmap is taken out of the context before the context goes, so the caller receives one
    // that is selected nowhere and can be deleted.
    SelectObject(context, previous);
    DeleteDC(context);
    ReleaseDC(NULL, screen);
    return picture;
}

Picture MakePieceGrid(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    // Rounded down: a width of 1024 gives pieces 204 wide, which cover 1020 columns and leave 4
    // for the margin.
    int pw = width / 5;
    int ph = height / 5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool inPiece = x < 5 * pw && y < 5 * ph;
            // With pieces 204 wide, x 450 in the top row lies in column 2, so it belongs to piece
            // 2 * 5 + 0 + 1 = 11. Below 5 pixels of width or height inPiece is false everywhere,
            // so the division by a zero piece size is not reached.
            picture.pixels[static_cast<size_t>(y) * width + x] =
                inPiece ? PieceColour(x / pw * 5 + y / ph + 1) : MarginColour();
        }
    }
    return picture;
}

bool ReadBmpFile(const std::string& path, Picture* picture)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == NULL) return false;
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + got);
    fclose(file);
    // The size is tested first, so the signature bytes and both headers can be read from the
    // buffer.
    if (data.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    BITMAPFILEHEADER header;
    BITMAPINFOHEADER info;
    // Copied out rather than cast, because the info header starts at byte 14 and need not be
    // aligned for its fields.
    memcpy(&header, data.data(), sizeof header);
    memcpy(&info, data.data() + sizeof header, sizeof info);
    if ((info.biBitCount != 24 && info.biBitCount != 32) || info.biCompression != BI_RGB) return false;
    int width = info.biWidth;
    int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and occupy
    // 16.
    size_t stride = (static_cast<size_t>(width) * info.biBitCount / 8 + 3) & ~static_cast<size_t>(3);
    // A file cut short is refused here. The caller's picture is written only after this last test,
    // so a false return leaves it as it was.
    if (header.bfOffBits + stride * height > data.size()) return false;
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // A positive height means that the file starts with the bottom row, a negative one that it
        // starts with the top row; Picture always starts at the top.
        int fileRow = info.biHeight < 0 ? y : height - 1 - y;
        const unsigned char* row = data.data() + header.bfOffBits + stride * fileRow;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + x * (info.biBitCount / 8);
            picture->pixels[static_cast<size_t>(y) * width + x] = RGB(p[2], p[1], p[0]);
        }
    }
    return true;
}

// Borrowed, not copied: the picture passed to ShowPictureFullScreen must stay alive and in place
// until the window is closed, since any WM_PAINT reads it.
static const Picture* shownPicture;

static void PaintShownPicture(HWND window)
{
    PAINTSTRUCT paint;
    // BeginPaint runs even without a picture, because it validates the window; otherwise WM_PAINT
    // would come again and again.
    HDC dc = BeginPaint(window, &paint);
    if (shownPicture != NULL) {
        std::vector<DWORD> bits(shownPicture->pixels.size());
        for (size_t i = 0; i < bits.size(); ++i) {
            COLORREF c = shownPicture->pixels[i];
            // A 32-bit DIB pixel is 0x00RRGGBB and a COLORREF 0x00BBGGRR, so red and blue change
            // places.
            bits[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = shownPicture->width;
        // The negative height tells GDI that the rows run from the top, as in Picture.
        info.bmiHeader.biHeight = -shownPicture->height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, shownPicture->width, shownPicture->height, 0, 0, 0, shownPicture->height,
                          bits.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(window, &paint);
}

static LRESULT CALLBACK PictureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintShownPicture(window);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, so no blank flash comes before the picture, which
        // covers the whole window.
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND ShowPictureFullScreen(const Picture& picture)
{
    // A window class can be registered once per process, so later calls skip it; after a failed
    // registration the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PictureWndProc;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
        windowClass.lpszClassName = "BlackboxPicture";
        registered = RegisterClassA(&windowClass) != 0;
    }
    // Set before the window exists, because it is created visible and may be painted at once.
    shownPicture = &picture;
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "BlackboxPicture", "Blackbox picture", WS_POPUP | WS_VISIBLE, 0, 0,
                                  picture.width, picture.height, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (window == NULL) {
        Fail("the driver's own picture window opens; CreateWindowEx failed");
        return NULL;
    }
    UpdateWindow(window);
    // Shown when a spread of its pixels reads back from the screen as drawn.
    bool shown = WaitFor(
        [&picture] {
            Shot shot;
            if (!GrabWholeScreen(&shot)) return false;
            // Nine points run from bottom left to top right: at 1024 x 768 from (102,691) to
            // (921,76). The window stands at the screen's origin, so picture and screen positions
            // agree.
            for (int i = 1; i < 10; ++i) {
                int x = picture.width * i / 10;
                int y = picture.height * (10 - i) / 10;
                if (ColourDistance(ShotPixel(shot, x, y), PicturePixel(picture, x, y)) > 8) return false;
            }
            return true;
        },
        ANSWER_MS);
    if (!shown) {
        Fail("the driver's full-screen picture shows on the screen within %lu s; it does not", ANSWER_MS / 1000);
        DestroyWindow(window);
        return NULL;
    }
    return window;
}

void ClosePictureWindow(HWND window)
{
    if (window != NULL) DestroyWindow(window);
    // Cleared once the window is gone; from here on the caller may free the picture. A NULL window
    // is accepted.
    shownPicture = NULL;
    PumpMessages(50);
}

// ---- What a tile shows ----------------------------------------------------------------------

bool TileShowsPiece(const Shot& shot, const RECT& screenRect, int tileId, const Picture& picture, int tolerance,
                    std::string* why)
{
    int w = screenRect.right - screenRect.left;
    int h = screenRect.bottom - screenRect.top;
    int pw = picture.width / 5;
    int ph = picture.height / 5;
    // The inverse of the numbering in MakePieceGrid: tile 8 gives column 7 / 5 = 1 and row 7 % 5 =
    // 2.
    int x0 = (tileId - 1) / 5 * pw;
    int y0 = (tileId - 1) % 5 * ph;
    if (w < 12 || h < 12 || pw == 0 || ph == 0) {
        *why = "tile or piece too small to judge";
        return false;
    }
    // Nearest-neighbour stretching may pick a neighbouring picture pixel: allow as many as one
    // tile pixel spans, plus one.
    int slackX = 1 + pw / w, slackY = 1 + ph / h;
    int samples = 0, misses = 0;
    char first[200] = "";
    // Starts at 1 and stops before the last row to leave out the frame; every second pixel each
    // way is enough of a sample.
    for (int y = 1; y < h - 1; y += 2) {
        for (int x = 1; x < w - 1; x += 2) {
            // The rounded outline crosses the corners; leave them to TileHasFrameAndOutline.
            bool corner = (x < 5 || x >= w - 5) && (y < 5 || y >= h - 5);
            if (corner) continue;
            ++samples;
            COLORREF seen = ShotPixel(shot, screenRect.left + x, screenRect.top + y);
            // Maps the tile position into the piece: x 51 of 100 on a piece 204 wide gives 51 *
            // 204 / 100 = 104 from its left edge.
            int sx = x0 + x * pw / w;
            int sy = y0 + y * ph / h;
            bool matched = false;
            for (int dy = -slackY; dy <= slackY && !matched; ++dy) {
                for (int dx = -slackX; dx <= slackX && !matched; ++dx) {
                    // The search is held inside the piece, so that at an edge the colour of a
                    // neighbouring piece cannot count as a match.
                    int px = std::min(std::max(sx + dx, x0), x0 + pw - 1);
                    int py = std::min(std::max(sy + dy, y0), y0 + ph - 1);
                    matched = ColourDistance(seen, PicturePixel(picture, px, py)) <= tolerance;
                }
            }
            if (matched) continue;
            // Only the first miss is described; the later ones are just counted.
            if (misses++ == 0) {
                snprintf(first, sizeof first, "at (%d,%d) of the tile expected %s (picture %d,%d), seen %s", x, y,
                         ColourText(PicturePixel(picture, sx, sy)).c_str(), sx, sy, ColourText(seen).c_str());
            }
        }
    }
    if (misses == 0) return true;
    char text[400];
    snprintf(text, sizeof text, "%d of %d sampled pixels differ; first %s", misses, samples, first);
    *why = text;
    return false;
}

bool TileHasFrameAndOutline(const Shot& shot, const RECT& screenRect, std::string* why)
{
    int w = screenRect.right - screenRect.left;
    int h = screenRect.bottom - screenRect.top;
    // ShotPixel gives black outside the shot, so the tile has to lie wholly within it for this
    // test to tell anything.
    auto black = [&](int x, int y) {
        return ColourDistance(ShotPixel(shot, screenRect.left + x, screenRect.top + y), RGB(0, 0, 0)) <= 8;
    };
    for (int x = 0; x < w; ++x) {
        if (!black(x, 0) || !black(x, h - 1)) {
            *why = "the frame's top or bottom edge is not black at x " + std::to_string(x);
            return false;
        }
    }
    for (int y = 0; y < h; ++y) {
        if (!black(0, y) || !black(w - 1, y)) {
            *why = "the frame's left or right edge is not black at y " + std::to_string(y);
            return false;
        }
    }
    // Inside each corner the 8 x 8 rounded outline leaves black pixels off the straight frame.
    const int cornerX[4] = {1, w - 4, 1, w - 4};
    const int cornerY[4] = {1, 1, h - 4, h - 4};
    for (int corner = 0; corner < 4; ++corner) {
        bool arc = false;
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) arc = arc || black(cornerX[corner] + dx, cornerY[corner] + dy);
        }
        if (!arc) {
            *why = "no rounded outline inside corner " + std::to_string(corner + 1) +
                   " (top-left, top-right, bottom-left, bottom-right)";
            return false;
        }
    }
    return true;
}
