/*
 * Scores how well an icon shows in a screenshot. It draws the icon over the background colour into
 * an off-screen bitmap, reads those pixels back and slides them across the area of the shot,
 * keeping the lowest mean channel difference. 0 is an exact match, and 1e9 means that nothing
 * could be drawn or compared.
 */
#include "testkit/testkit.h"
#include "testkit/internal.h"

#include <stdlib.h>

#include <algorithm>
#include <vector>

double IconMismatch(const Shot& shot, const RECT& area, HICON icon, COLORREF background)
{
    const int size = GetSystemMetrics(SM_CXICON);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    // A negative height makes the rows run top-down.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    ReleaseDC(NULL, screen);
    if (bitmap == NULL || memory == NULL || icon == NULL) {
        if (bitmap != NULL) DeleteObject(bitmap);
        if (memory != NULL) DeleteDC(memory);
        return 1e9;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, size, size};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    DrawIconEx(memory, 0, 0, icon, size, size, 0, NULL, DI_NORMAL);
    std::vector<COLORREF> drawn;
    bool read = ReadContextPixels(memory, all, &drawn);
    // The bitmap must leave the context before it is deleted, as GDI does not delete a selected
    // one.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    if (!read) return 1e9;
    // The icon may stand centred in a control smaller than itself, clipped by it: compare where
    // it overlaps the area, at every place that keeps most of it inside.
    double best = 1e9;
    // The icon may stick out by up to 4 pixels on each side: a 32-pixel icon in a 32-pixel area is
    // tried at 9 offsets each way.
    for (int top = area.top - 4; top + size <= area.bottom + 4; ++top) {
        for (int left = area.left - 4; left + size <= area.right + 4; ++left) {
            double total = 0;
            int compared = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    if (left + x < area.left || left + x >= area.right || top + y < area.top || top + y >= area.bottom)
                        continue;
                    COLORREF a = ShotPixel(shot, left + x, top + y);
                    COLORREF b = drawn[static_cast<size_t>(y) * size + x];
                    total += abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) +
                             abs(GetBValue(a) - GetBValue(b));
                    ++compared;
                }
            }
            // At least 80% of the icon must lie inside. At 32 pixels, 4 cut off one way leaves 896
            // of 1024 and counts; 4 cut off both ways leaves 784 and does not. Dividing by the
            // pixels compared keeps clipped places comparable with whole ones.
            if (compared * 10 >= size * size * 8) best = std::min(best, total / (3.0 * compared));
        }
    }
    return best;
}
