#include "pictures/picture_decoders.h"

#include <wincodec.h>

// HIMETRIC units are hundredths of a millimetre.
static const int HIMETRIC_PER_INCH = 2540;
static const unsigned BYTES_PER_PIXEL = 4;

// Makes a bitmap picture that owns the bitmap; on failure the bitmap is deleted here.
static bool WrapOwnedBitmap(HBITMAP bitmap, IPicture** picture)
{
    PICTDESC description;
    ZeroMemory(&description, sizeof(description));
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap;
    description.bmp.hpal = NULL;
    IPicture* wrapped = NULL;
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, reinterpret_cast<void**>(&wrapped))) ||
        wrapped == NULL) {
        DeleteObject(bitmap);
        return false;
    }
    *picture = wrapped;
    return true;
}

// Copies 32-bit pixels into a new top-down DIB section; NULL when the size is out of bounds.
static HBITMAP BitmapFromPixels(IWICBitmapSource* pixels)
{
    UINT width = 0;
    UINT height = 0;
    if (FAILED(pixels->GetSize(&width, &height)) || !PictureSizeAllowed(width, height)) {
        return NULL;
    }
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (bitmap == NULL || bits == NULL) {
        if (bitmap != NULL) {
            DeleteObject(bitmap);
        }
        return NULL;
    }
    // Within the size limits the whole buffer's size fits in 32 bits.
    UINT stride = width * BYTES_PER_PIXEL;
    if (FAILED(pixels->CopyPixels(NULL, stride, stride * height, static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return NULL;
    }
    return bitmap;
}

// The first frame, converted to premultiplied 32-bit BGRA, which is its look over black. The
// converter comes from the factory, not from WICConvertBitmapSource: the program then imports
// nothing from windowscodecs.dll and starts on a system without the imaging component.
static HBITMAP DecodeFirstFrame(IWICImagingFactory* factory, IWICBitmapDecoder* decoder)
{
    IWICBitmapFrameDecode* frame = NULL;
    if (FAILED(decoder->GetFrame(0, &frame)) || frame == NULL) {
        return NULL;
    }
    IWICFormatConverter* converter = NULL;
    HRESULT converted = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(converted) && converter != NULL) {
        converted = converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, NULL, 0.0,
                                          WICBitmapPaletteTypeCustom);
    }
    frame->Release();
    HBITMAP bitmap = NULL;
    if (SUCCEEDED(converted) && converter != NULL) {
        bitmap = BitmapFromPixels(converter);
    }
    if (converter != NULL) {
        converter->Release();
    }
    return bitmap;
}

bool DecodeWithImagingComponent(IStream* stream, IPicture** picture)
{
    LARGE_INTEGER start;
    start.QuadPart = 0;
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, NULL))) {
        return false;
    }
    // The first version of the factory: every system with the imaging component has it.
    IWICImagingFactory* factory = NULL;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory1, NULL, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))) ||
        factory == NULL) {
        return false;
    }
    IWICBitmapDecoder* decoder = NULL;
    HBITMAP bitmap = NULL;
    if (SUCCEEDED(factory->CreateDecoderFromStream(stream, NULL, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        decoder != NULL) {
        bitmap = DecodeFirstFrame(factory, decoder);
        decoder->Release();
    }
    factory->Release();
    return bitmap != NULL && WrapOwnedBitmap(bitmap, picture);
}

// Draws the picture over black into a new screen-compatible bitmap of width x height pixels.
static HBITMAP DrawIntoBitmap(IPicture* source, int width, int height, OLE_XSIZE_HIMETRIC widthHimetric,
                              OLE_YSIZE_HIMETRIC heightHimetric)
{
    HDC screen = GetDC(NULL);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    if (bitmap == NULL || memory == NULL) {
        if (bitmap != NULL) {
            DeleteObject(bitmap);
        }
        if (memory != NULL) {
            DeleteDC(memory);
        }
        return NULL;
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    RECT whole = {0, 0, width, height};
    FillRect(memory, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // HIMETRIC runs bottom-up: the source starts at its top edge and spans a negative height.
    HRESULT drawn =
        source->Render(memory, 0, 0, width, height, 0, heightHimetric, widthHimetric, -heightHimetric, NULL);
    SelectObject(memory, previous);
    DeleteDC(memory);
    if (FAILED(drawn)) {
        DeleteObject(bitmap);
        return NULL;
    }
    return bitmap;
}

bool RenderAsBitmapPicture(IPicture* source, IPicture** picture)
{
    short type = PICTYPE_UNINITIALIZED;
    if (FAILED(source->get_Type(&type)) ||
        (type != PICTYPE_ICON && type != PICTYPE_METAFILE && type != PICTYPE_ENHMETAFILE)) {
        return false;
    }
    OLE_XSIZE_HIMETRIC widthHimetric = 0;
    OLE_YSIZE_HIMETRIC heightHimetric = 0;
    if (FAILED(source->get_Width(&widthHimetric)) || FAILED(source->get_Height(&heightHimetric))) {
        return false;
    }
    // The decoder turned pixels into HIMETRIC at the screen's resolution; this turns them back.
    HDC screen = GetDC(NULL);
    int width = MulDiv(widthHimetric, GetDeviceCaps(screen, LOGPIXELSX), HIMETRIC_PER_INCH);
    int height = MulDiv(heightHimetric, GetDeviceCaps(screen, LOGPIXELSY), HIMETRIC_PER_INCH);
    ReleaseDC(NULL, screen);
    if (!PictureSizeAllowed(width, height)) {
        return false;
    }
    HBITMAP bitmap = DrawIntoBitmap(source, width, height, widthHimetric, heightHimetric);
    return bitmap != NULL && WrapOwnedBitmap(bitmap, picture);
}
