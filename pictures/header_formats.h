#pragma once
// The header check's formats, a file each; picture_header.cpp tells them apart by their first
// bytes and hands each file to its format's check. Every check reads through a ByteReader over
// the whole file, so no read goes past its end.
#include "pictures/byte_reader.h"
#include "pictures/picture_format.h"

typedef unsigned long long Count;

// Sides beyond the limits are refused; a zero side is left to the decoder, which has nothing to
// allocate for it.
bool ClaimedSizeAllowed(Count width, Count height);

// Each format: whether the file begins as one, and whether its header may go to a decoder.
bool IsBitmap(ByteReader file);
bool BitmapAcceptable(ByteReader file);
bool BitmapClaimedSize(ByteReader file, long long* width, long long* height);

bool IsGif(ByteReader file);
bool GifAcceptable(ByteReader file);
bool GifClaimedSize(ByteReader file, long long* width, long long* height);

bool IsJpeg(ByteReader file);
bool JpegAcceptable(ByteReader file);
bool JpegClaimedSize(ByteReader file, long long* width, long long* height);

bool IsPng(ByteReader file);
bool PngAcceptable(ByteReader file);
// A PNG's header chunk's width and height; false when the file is cut before them.
bool PngClaimedSize(ByteReader file, Count* width, Count* height);

bool IsTiff(ByteReader file);
bool TiffAcceptable(ByteReader file);

bool IsEnhancedMetafile(ByteReader file);
bool EnhancedMetafileAcceptable(ByteReader file);
bool IsPlaceableMetafile(ByteReader file);
bool PlaceableMetafileAcceptable(ByteReader file);

bool IsWebp(ByteReader file);
bool WebpAcceptable(ByteReader file);

// AVIF and HEIF share one container; the brands in its file type box tell them apart.
PictureFormat HeifFamilyFormat(ByteReader file);
bool HeifAcceptable(ByteReader file);

bool IsIcon(ByteReader file);
bool IconAcceptable(ByteReader file);
