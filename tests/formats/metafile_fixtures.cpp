/*
 * Draws one set of coloured rectangles through GDI and stores it in either of two metafile
 * formats. GDI writes the enhanced kind to disk itself, while the older kind is built in memory,
 * copied out as bytes and saved behind a header assembled here. Both writers share the drawing
 * routine and return false when a step they check fails.
 */
#include "metafile_fixtures.h"

#include <stdio.h>

#include <vector>

#include "testkit/testkit.h"

// The 25 pieces of PieceColour over width x height units of the device context.
static void DrawPieces(HDC dc, int width, int height)
{
    for (int tileId = 1; tileId <= 25; ++tileId) {
        int column = (tileId - 1) / 5;
        int row = (tileId - 1) % 5;
        // Tiles run down the columns, so tile 7 is column 1, row 1. Multiplying before dividing
        // makes neighbours share their edges and the last piece end exactly at width: 333 gives
        // edges 0, 66, 133, 199, 266 and 333.
        RECT piece = {column * width / 5, row * height / 5, (column + 1) * width / 5, (row + 1) * height / 5};
        HBRUSH brush = CreateSolidBrush(PieceColour(tileId));
        FillRect(dc, &piece, brush);
        DeleteObject(brush);
    }
}

bool WriteEnhancedMetafile(const std::string& path, int width, int height)
{
    HDC screen = GetDC(NULL);
    // The frame, in hundredths of a millimetre, that width x height screen pixels cover.
    RECT frame = {0, 0, MulDiv(width, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                  MulDiv(height, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    HDC dc = CreateEnhMetaFileA(screen, path.c_str(), &frame, "Tarvel test\0pieces\0");
    ReleaseDC(NULL, screen);
    if (dc == NULL) return false;
    DrawPieces(dc, width, height);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    if (metafile == NULL) return false;
    // Frees only the handle; the file on disk stays.
    DeleteEnhMetaFile(metafile);
    return true;
}

static void PutWord(std::vector<BYTE>* bytes, unsigned value)
{
    bytes->push_back(static_cast<BYTE>(value & 0xFF));
    bytes->push_back(static_cast<BYTE>(value >> 8 & 0xFF));
}

// A Windows metafile behind the 22-byte placeable header, which gives its size at 96 units an inch.
bool WritePlaceableMetafile(const std::string& path, int width, int height)
{
    HDC dc = CreateMetaFileA(NULL);
    if (dc == NULL) return false;
    SetWindowOrgEx(dc, 0, 0, NULL);
    SetWindowExtEx(dc, width, height, NULL);
    DrawPieces(dc, width, height);
    HMETAFILE metafile = CloseMetaFile(dc);
    if (metafile == NULL) return false;
    UINT size = GetMetaFileBitsEx(metafile, 0, NULL);
    std::vector<BYTE> records(size);
    GetMetaFileBitsEx(metafile, size, records.data());
    DeleteMetaFile(metafile);

    std::vector<BYTE> file;
    const unsigned header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 96,     0,      0};
    unsigned checksum = 0;
    for (unsigned word : header) {
        PutWord(&file, word);
        checksum ^= word;
    }
    PutWord(&file, checksum);
    file.insert(file.end(), records.begin(), records.end());
    FILE* out = fopen(path.c_str(), "wb");
    if (out == NULL) return false;
    bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
    // Closing comes first, so the file is closed even after a short write, and a failed final
    // flush also counts as failure.
    return fclose(out) == 0 && written;
}
