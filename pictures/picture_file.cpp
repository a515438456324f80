#include "pictures/picture_file.h"

#include "pictures/picture_decoders.h"
#include "pictures/picture_header.h"
#include "puzzle/game_texts.h"

OPENFILENAMEA openFileParams;
char fileNameBuffer[FILE_NAME_BUFFER_SIZE];
char fileTitleBuffer[FILE_NAME_BUFFER_SIZE];
#define FILTER_PAIR(name, patterns) name "\0" patterns "\0"
const char pictureFileFilter[] = FILE_FILTERS(FILTER_PAIR);
#undef FILTER_PAIR

static_assert(sizeof(pictureFileFilter) == 190, "six pairs and the closing NUL");

void FillOpenFileParams(HWND owner)
{
    ZeroMemory(&openFileParams, sizeof(openFileParams));
    // The record as the first Explorer-style dialogs knew it, without the later fields.
    openFileParams.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    openFileParams.hwndOwner = owner;
    openFileParams.lpstrFilter = pictureFileFilter;
    openFileParams.nFilterIndex = 0;
    openFileParams.lpstrFile = fileNameBuffer;
    openFileParams.nMaxFile = FILE_NAME_BUFFER_SIZE;
    openFileParams.lpstrFileTitle = fileTitleBuffer;
    openFileParams.nMaxFileTitle = FILE_NAME_BUFFER_SIZE;
    openFileParams.Flags = 0;
    openFileParams.lpstrDefExt = "bmp";
}

bool ChooseFileToOpen()
{
    if (GetOpenFileNameA(&openFileParams)) {
        return true;
    }
    // A dialog that failed (rather than was cancelled) may have written the size it needed into
    // the name's first bytes, which the next dialog would show as a name.
    if (CommDlgExtendedError() != 0) {
        ZeroMemory(fileNameBuffer, sizeof fileNameBuffer);
    }
    return false;
}

// Reads the whole file into a new movable block; the caller owns the block.
static bool ReadWholeFile(const char* path, HGLOBAL* block, DWORD* size)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD fileSize = GetFileSize(file, NULL);
    if (fileSize == INVALID_FILE_SIZE) {
        CloseHandle(file);
        return false;
    }
    HGLOBAL contents = GlobalAlloc(GMEM_MOVEABLE, fileSize);
    if (contents == NULL) {
        CloseHandle(file);
        return false;
    }
    void* address = GlobalLock(contents);
    if (address == NULL) {
        GlobalFree(contents);
        CloseHandle(file);
        return false;
    }
    DWORD bytesRead = 0;
    BOOL readDone = ReadFile(file, address, fileSize, &bytesRead, NULL);
    GlobalUnlock(contents);
    CloseHandle(file);
    // A short read would hand the decoder a block whose tail is undefined.
    if (!readDone || bytesRead != fileSize) {
        GlobalFree(contents);
        return false;
    }
    *block = contents;
    *size = fileSize;
    return true;
}

// The decoders trust a file's header: what it claims is checked before they see the bytes.
static bool ContentsAcceptable(HGLOBAL contents, DWORD size, bool* forOleDecoder)
{
    const unsigned char* address = static_cast<const unsigned char*>(GlobalLock(contents));
    if (address == NULL) {
        return false;
    }
    bool acceptable = PictureHeaderAcceptable(address, size);
    *forOleDecoder = OleDecoderMayRead(address, size);
    GlobalUnlock(contents);
    return acceptable;
}

// Replaces an icon or metafile picture with a bitmap picture of the same look, which the tiles
// can draw from; a bitmap picture stays as it is.
static bool MakeDecodedPictureABitmap()
{
    short type = PICTYPE_UNINITIALIZED;
    if (FAILED(decodedPicture->get_Type(&type))) {
        return false;
    }
    if (type == PICTYPE_BITMAP) {
        return true;
    }
    IPicture* rendered = NULL;
    if (!RenderAsBitmapPicture(decodedPicture, &rendered)) {
        return false;
    }
    decodedPicture->Release();
    decodedPicture = rendered;
    return true;
}

// Takes the decoded picture's bitmap; without one the picture is of no use and goes.
static bool TakeDecodedBitmap(HBITMAP* picture)
{
    HBITMAP bitmap = DecodedPictureBitmap();
    if (bitmap == NULL) {
        ReleaseDecodedPicture();
        return false;
    }
    *picture = bitmap;
    return true;
}

bool LoadPictureFile(const char* path, HBITMAP* picture)
{
    HGLOBAL contents = NULL;
    DWORD size = 0;
    if (!ReadWholeFile(path, &contents, &size)) {
        return false;
    }
    bool forOleDecoder = false;
    if (!ContentsAcceptable(contents, size, &forOleDecoder)) {
        GlobalFree(contents);
        return false;
    }
    IStream* stream = NULL;
    if (FAILED(CreateStreamOnHGlobal(contents, TRUE, &stream))) {
        GlobalFree(contents);
        return false;
    }
    ReleaseDecodedPicture();
    HRESULT decoded = E_FAIL;
    if (forOleDecoder) {
        decoded = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                 reinterpret_cast<void**>(&decodedPicture));
    }
    // An icon or metafile that cannot be drawn (Wine gives 256-pixel icons a size of 0) counts
    // as refused.
    if (FAILED(decoded) || decodedPicture == NULL || !MakeDecodedPictureABitmap()) {
        ReleaseDecodedPicture();
        // The OLE decoder knows a few formats; the imaging component knows every installed codec.
        DecodeWithImagingComponent(stream, &decodedPicture);
    }
    stream->Release();
    if (decodedPicture == NULL) {
        return false;
    }
    return TakeDecodedBitmap(picture);
}
