/*
 * Copies pixels from the screen or a window into a Shot, answers questions about their colours and
 * writes them to a BMP file. Every grab ends in ReadContextPixels, which turns GDI's pixel order
 * into COLORREF and rows from the top. A Shot remembers the rectangle it came from, so ShotPixel
 * takes the coordinates of the grab, not offsets into the shot.
 */
#include "testkit/testkit.h"
#include "testkit/internal.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

// ---- Screen pixels --------------------------------------------------------------------------

bool ReadContextPixels(HDC source, const RECT& area, std::vector<COLORREF>* pixels)
{
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // Cleared before the size test, so an empty or reversed area leaves no pixels of an earlier
    // grab.
    pixels->clear();
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC memory = CreateCompatibleDC(source);
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    bool copied = false;
    if (memory != NULL && bitmap != NULL) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY) != 0;
        // GDI may queue its drawing calls; the flush makes sure that the copy is done before the
        // bits are read directly.
        GdiFlush();
        SelectObject(memory, old);
        const DWORD* from = static_cast<const DWORD*>(bits);
        size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        // This is filled even when BitBlt failed, so the return value, not the size of pixels,
        // tells whether the grab worked.
        pixels->resize(count);
        for (size_t i = 0; i < count; ++i) {
            DWORD p = from[i];
            (*pixels)[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    }
    // The bitmap was taken out of the memory context above; GDI does not delete one that is still
    // selected.
    if (bitmap != NULL) DeleteObject(bitmap);
    if (memory != NULL) DeleteDC(memory);
    return copied;
}

bool GrabScreen(const RECT& area, Shot* shot)
{
    // A NULL window stands for the whole screen, so area is in screen coordinates.
    return GrabWindow(NULL, area, shot);
}

bool GrabWindow(HWND window, const RECT& area, Shot* shot)
{
    shot->area = area;
    shot->width = area.right - area.left;
    shot->height = area.bottom - area.top;
    HDC context = GetDC(window);
    bool copied = ReadContextPixels(context, area, &shot->pixels);
    ReleaseDC(window, context);
    return copied;
}

bool GrabWholeScreen(Shot* shot)
{
    RECT all = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return GrabScreen(all, shot);
}

COLORREF ShotPixel(const Shot& shot, int x, int y)
{
    // With a shot whose area starts at x 100, position 103 is column 3.
    x -= shot.area.left;
    y -= shot.area.top;
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return RGB(0, 0, 0);
    return shot.pixels[static_cast<size_t>(y) * shot.width + x];
}

int ColourDistance(COLORREF a, COLORREF b)
{
    // The channel values widen to int before the subtraction, so it can go below zero. #208040
    // against #258038 differs by 5, 0 and 8, which gives 8.
    int dr = abs(GetRValue(a) - GetRValue(b));
    int dg = abs(GetGValue(a) - GetGValue(b));
    int db = abs(GetBValue(a) - GetBValue(b));
    return std::max(dr, std::max(dg, db));
}

std::string ColourText(COLORREF colour)
{
    char text[16];
    snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// The most frequent colour of a shot: the background that ink stands out from.
COLORREF BackgroundOf(const Shot& shot)
{
    // Sorting a copy puts equal colours side by side, so each run's length is its count. On a tie
    // the lowest COLORREF value wins, and an empty shot gives black.
    std::vector<COLORREF> sorted = shot.pixels;
    std::sort(sorted.begin(), sorted.end());
    COLORREF best = 0;
    size_t bestCount = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = sorted[i];
        }
        // Jumps to the start of the next run, so each pixel is counted once.
        i = j;
    }
    return best;
}

// ---- Saving the screen ----------------------------------------------------------------------

bool DriverSaveScreen(const char* fileName, const RECT* area)
{
    RECT rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (area != NULL) rect = *area;
    Shot shot;
    if (!GrabScreen(rect, &shot)) return false;
    // A 24-bit BMP stores its rows bottom-up, each padded to four bytes.
    DWORD stride = (static_cast<DWORD>(shot.width) * 3 + 3) & ~3u;
    DWORD bitsSize = stride * static_cast<DWORD>(shot.height);
    // Zero-filled, so the padding bytes have a fixed value.
    std::vector<unsigned char> bits(bitsSize, 0);
    for (int y = 0; y < shot.height; ++y) {
        // The top row of the shot goes to the last row of the file, as the positive biHeight below
        // declares.
        unsigned char* row = bits.data() + static_cast<size_t>(shot.height - 1 - y) * stride;
        for (int x = 0; x < shot.width; ++x) {
            COLORREF c = shot.pixels[static_cast<size_t>(y) * shot.width + x];
            // A BMP stores each pixel as blue, green, red.
            row[x * 3] = GetBValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
    }
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = shot.width;
    info.biHeight = shot.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = bitsSize;
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bitsSize;
    FILE* out = fopen(DriverArtifactPath(fileName).c_str(), "wb");
    if (out == NULL) return false;
    bool written = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1 &&
                   fwrite(bits.data(), 1, bitsSize, out) == bitsSize;
    // fclose comes first so that the file is closed even after a short write. It also flushes what
    // is still buffered, so its own failure counts as well.
    return fclose(out) == 0 && written;
}
