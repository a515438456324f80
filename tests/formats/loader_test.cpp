// The picture file loader in-process, under Wine: each file is loaded with LoadPictureFile and the
// bitmap it hands out is read back pixel by pixel.
//   tarvel_loader_test.exe <fixture folder>
// The fixtures are made by make-fixtures.sh; the two metafiles are written here, through GDI.
#include <windows.h>
#include <objbase.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "metafile_fixtures.h"
#include "pictures/picture_decoders.h"
#include "pictures/picture_file.h"
#include "testkit/testkit.h"

// Each file is loaded in this order, each load over the one before it.
struct PictureCase {
    const char* what;
    const char* file;
    const char* reference;  // a BMP of what the file shows
    int tolerance;          // the largest channel difference allowed
    bool platformMayLack;   // a codec that not every system has installed
};

static const PictureCase PICTURE_CASES[] = {
    {"a Windows bitmap (the OLE decoder's own)", "pieces.bmp", "pieces.bmp", 0, false},
    {"a PNG", "pieces.png", "pieces.bmp", 0, false},
    {"an LZW-compressed TIFF", "reversed.tif", "reversed.bmp", 0, false},
    {"a 160 x 120 icon with a bit mask", "pieces.ico", "pieces.bmp", 0, false},
    {"a 256 x 256 icon stored as PNG", "big-icon.ico", "big-icon-ref.bmp", 0, false},
    {"a TIFF transparent on its right half", "alpha.tif", "alpha-ref.bmp", 2, false},
    {"an enhanced metafile", "loader.emf", "pieces.bmp", 0, false},
    {"a placeable Windows metafile", "loader.wmf", "pieces.bmp", 0, false},
    {"an uncompressed DirectDraw surface", "pieces.dds", "pieces.bmp", 0, true},
    {"a lossless WebP", "reversed.webp", "reversed.bmp", 0, true},
    {"an 8-bit bitmap storing 40 of its colours, biClrUsed 0, pixels at its offset", "short-table.bmp",
     "short-table-ref.bmp", 0, false},
    {"a 41-pixel-wide bitmap without its last row's padding byte", "no-padding.bmp", "odd-width.bmp", 0, false},
    {"a 1920 x 1080 GIF animation of 130 frames (9 MB)", "clip-1080.gif", "clip-1080-ref.bmp", 0, false},
    {"a 640 x 480 GIF animation of 900 frames (11 MB)", "clip-480.gif", "clip-480-ref.bmp", 0, false},
    {"a GIF after them all (the OLE decoder again)", "reversed.gif", "reversed.bmp", 0, false},
};

// Files that must load with exactly this size (the loader's bounds are 32767 pixels a side and
// 64 megapixels), or fail to load.
struct SizeCase {
    const char* what;
    const char* file;
    bool loads;
    int width;
    int height;
};

static const SizeCase SIZE_CASES[] = {
    {"a TIFF 32767 pixels wide, the widest taken", "wide-32767.tif", true, 32767, 1},
    {"a TIFF 32768 pixels wide", "wide-32768.tif", false, 0, 0},
    {"a TIFF 32768 pixels tall", "tall-32768.tif", false, 0, 0},
    {"a TIFF whose header claims 32000 x 20000 pixels (2.4 GB)", "huge-area.tif", false, 0, 0},
    {"a run-length bitmap of 25 kB claiming 20000 x 20000 pixels", "claims-huge.bmp", false, 0, 0},
    {"a JPEG of a few kB claiming 20000 x 20000 pixels", "claims-huge.jpg", false, 0, 0},
    {"a bitmap cut 1 byte before its pixels", "cut-headers.bmp", false, 0, 0},
    {"a bitmap without its last byte", "cut-pixels.bmp", false, 0, 0},
    {"a PNG cut short after its first chunk", "truncated.png", false, 0, 0},
    {"an empty file", "empty.png", false, 0, 0},
    {"a text file", "notes.txt", false, 0, 0},
    {"a file that does not exist", "missing.png", false, 0, 0},
};

// ---- Reading a bitmap back ------------------------------------------------------------------

static bool BitmapAlive(HBITMAP bitmap)
{
    return GetObjectType(bitmap) == OBJ_BITMAP;
}

static bool ReadBitmap(HBITMAP bitmap, Picture* picture)
{
    BITMAP shape;
    if (GetObjectA(bitmap, sizeof(shape), &shape) == 0) return false;
    picture->width = shape.bmWidth;
    picture->height = shape.bmHeight;
    std::vector<DWORD> pixels(static_cast<size_t>(shape.bmWidth) * shape.bmHeight);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = shape.bmWidth;
    info.bmiHeader.biHeight = -shape.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(NULL);
    int rows = GetDIBits(screen, bitmap, 0, shape.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(NULL, screen);
    if (rows != shape.bmHeight) return false;
    picture->pixels.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        DWORD p = pixels[i];
        picture->pixels[i] = RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
    return true;
}

// Every pixel matches the reference, or a reference pixel one step away (edges of drawn pieces
// may fall a pixel either way).
static bool SamePicture(const Picture& seen, const Picture& expected, int tolerance, std::string* why)
{
    if (seen.width != expected.width || seen.height != expected.height) {
        *why = "size " + std::to_string(seen.width) + " x " + std::to_string(seen.height) + " instead of " +
               std::to_string(expected.width) + " x " + std::to_string(expected.height);
        return false;
    }
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            COLORREF pixel = PicturePixel(seen, x, y);
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy) {
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    int ex = x + dx, ey = y + dy;
                    matched = ex >= 0 && ey >= 0 && ex < expected.width && ey < expected.height &&
                              ColourDistance(pixel, PicturePixel(expected, ex, ey)) <= tolerance;
                }
            }
            if (!matched) {
                *why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + ColourText(pixel) +
                       ", expected " + ColourText(PicturePixel(expected, x, y));
                return false;
            }
        }
    }
    return true;
}

// ---- The cases ------------------------------------------------------------------------------

// The bitmap handed out by the load before; each load that gets as far as the decoder frees it.
static HBITMAP lastBitmap;
static std::string lastWhat;

static void CheckLastBitmapFreed(const char* what)
{
    if (lastBitmap != NULL) {
        DriverCheck(!BitmapAlive(lastBitmap), "the bitmap of %s is freed by the next load (%s)", lastWhat.c_str(),
                    what);
    }
    lastBitmap = NULL;
}

// The load succeeded: the bitmap is the decoded picture's own, and that picture is a bitmap.
static bool CheckHeldByDecodedPicture(const char* what, HBITMAP bitmap)
{
    short type = PICTYPE_UNINITIALIZED;
    bool held = decodedPicture != NULL && SUCCEEDED(decodedPicture->get_Type(&type)) && type == PICTYPE_BITMAP &&
                PictureBelongsToDecodedPicture(bitmap) && BitmapAlive(bitmap);
    lastBitmap = bitmap;
    lastWhat = what;
    return DriverCheck(held, "%s: the bitmap is alive and belongs to decodedPicture, a bitmap picture (type %d)", what,
                       type);
}

static void RunPictureCase(const PictureCase& c)
{
    HBITMAP bitmap = NULL;
    bool loaded = LoadPictureFile(FixturePath(c.file).c_str(), &bitmap);
    CheckLastBitmapFreed(c.what);
    if (!loaded && c.platformMayLack) {
        DriverLog("note: %s (%s) does not load: this system has no codec for it", c.what, c.file);
        DriverCheck(decodedPicture == NULL, "%s: no decoded picture after the failed load", c.what);
        return;
    }
    if (!DriverCheck(loaded, "%s (%s) loads", c.what, c.file)) return;
    CheckHeldByDecodedPicture(c.what, bitmap);
    Picture seen, expected;
    if (!DriverCheck(ReadBmpFile(FixturePath(c.reference), &expected), "the reference %s can be read", c.reference)) {
        return;
    }
    std::string why = "the bitmap cannot be read";
    bool same = ReadBitmap(bitmap, &seen) && SamePicture(seen, expected, c.tolerance, &why);
    DriverCheck(same, "%s shows what %s shows%s%s", c.what, c.reference, same ? "" : ": ", same ? "" : why.c_str());
}

// A file that the header check refuses never reaches the decoder, so the decoded picture before
// it stays, bitmap and all; one that the decoder refuses leaves none, the earlier one freed.
static void RunRefusedCase(const SizeCase& c)
{
    IPicture* before = decodedPicture;
    HBITMAP bitmap = NULL;
    bool loaded = LoadPictureFile(FixturePath(c.file).c_str(), &bitmap);
    const bool earlierAlive = lastBitmap != NULL && BitmapAlive(lastBitmap);
    const bool kept = decodedPicture != NULL && decodedPicture == before && (lastBitmap == NULL || earlierAlive);
    const bool none = decodedPicture == NULL && !earlierAlive;
    DriverCheck(!loaded && (kept || none),
                "%s (%s) is a load failure that keeps the decoded picture before it (%s) or leaves none", c.what,
                c.file, lastBitmap != NULL ? lastWhat.c_str() : "none");
    if (!kept) {
        lastBitmap = NULL;
    }
}

static void RunSizeCase(const SizeCase& c)
{
    if (!c.loads) {
        RunRefusedCase(c);
        return;
    }
    HBITMAP bitmap = NULL;
    bool loaded = LoadPictureFile(FixturePath(c.file).c_str(), &bitmap);
    CheckLastBitmapFreed(c.what);
    if (!DriverCheck(loaded, "%s (%s) loads", c.what, c.file)) return;
    CheckHeldByDecodedPicture(c.what, bitmap);
    Picture seen;
    bool read = ReadBitmap(bitmap, &seen);
    DriverCheck(read && seen.width == c.width && seen.height == c.height, "%s is %d x %d pixels; it is %d x %d", c.what,
                c.width, c.height, read ? seen.width : 0, read ? seen.height : 0);
    if (read && seen.width > 0) {
        COLORREF last = PicturePixel(seen, seen.width - 1, seen.height - 1);
        DriverCheck(ColourDistance(last, RGB(0x80, 0x80, 0x80)) <= 1, "%s: its last pixel is grey #808080; %s", c.what,
                    ColourText(last).c_str());
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: tarvel_loader_test <fixture folder>\n");
        return 2;
    }
    SetFixtureFolder(argv[1]);
    // As the game does: the decoders are COM objects of an apartment thread.
    HRESULT comStarted = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    if (!DriverCheck(SUCCEEDED(comStarted), "COM starts")) return DriverExitCode();
    DriverCheck(WriteEnhancedMetafile(FixturePath("loader.emf"), 160, 120), "loader.emf is written");
    DriverCheck(WritePlaceableMetafile(FixturePath("loader.wmf"), 160, 120), "loader.wmf is written");

    for (const PictureCase& c : PICTURE_CASES) RunPictureCase(c);
    for (const SizeCase& c : SIZE_CASES) RunSizeCase(c);

    // Once more a good file, and then the program's end: its release frees the bitmap.
    RunPictureCase(PICTURE_CASES[2]);
    HBITMAP held = lastBitmap;
    ReleaseDecodedPicture();
    DriverCheck(held != NULL && !BitmapAlive(held) && decodedPicture == NULL,
                "releasing the decoded picture frees the bitmap that the imaging component decoded");
    CoUninitialize();
    return DriverExitCode();
}
