#pragma once
// The game's pictures and who frees each, in one place. currentPicture is what the tiles draw
// from; it is either a bitmap of its own (a capture, a copy) or the decoded picture's bitmap,
// which only ReleaseDecodedPicture frees. The fallback copy is always a bitmap of its own.
#include <windows.h>
#include <olectl.h>

extern HBITMAP currentPicture;
// The picture of the last file that loaded, or none; the loader alone puts one here.
extern IPicture* decodedPicture;

// Clears currentPicture, deleting it unless it is the decoded picture's own bitmap.
void FreeCurrentPicture();
// Frees currentPicture and makes this bitmap current; the store owns it from now on.
void SetCurrentPicture(HBITMAP picture);

// Before a load: when there is a current picture, a copy of it replaces the fallback copy and the
// current picture is freed.
void SetAsideCurrentPicture();
// After a failed load: a new copy of the fallback, or none, becomes the current picture.
void RestoreFallbackPicture();

// The decoded picture's bitmap, or none when there is no decoded picture or it has no bitmap.
HBITMAP DecodedPictureBitmap();
// True when the bitmap is the decoded picture's own, which only its release may free.
bool PictureBelongsToDecodedPicture(HBITMAP picture);
// Releases decodedPicture, and with it its bitmap.
void ReleaseDecodedPicture();

// Frees the current picture and the fallback copy and releases the decoded picture.
void ReleaseHeldPictures();
