#include "pictures/picture_store.h"

HBITMAP currentPicture;
IPicture* decodedPicture;
// A copy of the picture from before the last Open Image, to bring back when a file fails to load.
static HBITMAP fallbackPicture;

// A bitmap of its own, which outlives the one it was copied from.
static HBITMAP CopyOfPicture(HBITMAP picture)
{
    if (picture == NULL) {
        return NULL;
    }
    return static_cast<HBITMAP>(CopyImage(picture, IMAGE_BITMAP, 0, 0, 0));
}

void FreeCurrentPicture()
{
    if (currentPicture != NULL && !PictureBelongsToDecodedPicture(currentPicture)) {
        DeleteObject(currentPicture);
    }
    currentPicture = NULL;
}

void SetCurrentPicture(HBITMAP picture)
{
    FreeCurrentPicture();
    currentPicture = picture;
}

void SetAsideCurrentPicture()
{
    if (currentPicture == NULL) {
        return;
    }
    HBITMAP copy = CopyOfPicture(currentPicture);
    if (fallbackPicture != NULL) {
        DeleteObject(fallbackPicture);
    }
    fallbackPicture = copy;
    FreeCurrentPicture();
}

void RestoreFallbackPicture()
{
    SetCurrentPicture(CopyOfPicture(fallbackPicture));
}

// OLE_HANDLE is 32 bits; a GDI handle widens to pointer size by sign extension.
static HBITMAP BitmapOf(OLE_HANDLE handle)
{
    return reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
}

HBITMAP DecodedPictureBitmap()
{
    OLE_HANDLE handle = 0;
    if (decodedPicture == NULL || FAILED(decodedPicture->get_Handle(&handle))) {
        return NULL;
    }
    return BitmapOf(handle);
}

bool PictureBelongsToDecodedPicture(HBITMAP picture)
{
    return picture != NULL && DecodedPictureBitmap() == picture;
}

void ReleaseDecodedPicture()
{
    if (decodedPicture != NULL) {
        decodedPicture->Release();
        decodedPicture = NULL;
    }
}

void ReleaseHeldPictures()
{
    FreeCurrentPicture();
    if (fallbackPicture != NULL) {
        DeleteObject(fallbackPicture);
        fallbackPicture = NULL;
    }
    ReleaseDecodedPicture();
}
