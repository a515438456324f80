#pragma once
// What a picture file's own header claims, read before any decoder sees the bytes. Decoders
// allocate the picture that a header claims and read the pixels where the header says they are,
// so a file of a few bytes can ask for gigabytes or send a decoder past the end of its data.
// No Windows header here: the checks are plain byte reading, tested on any machine.
#include "pictures/picture_format.h"

#include <stddef.h>

// True for a picture of at least one pixel within the limits of pictures/picture_format.h.
bool PictureSizeAllowed(long long width, long long height);

// The format that the bytes begin as, the one whose check PictureHeaderAcceptable applies.
PictureFormat PictureHeaderFormat(const unsigned char* bytes, size_t size);
// A short lower-case name of the format: "bmp", "gif", "jpeg", "emf", "wmf", "tiff", "png",
// "webp", "avif", "heif", "ico"; "" for an unknown one.
const char* PictureFormatName(PictureFormat format);

// False when the bytes begin as a Windows bitmap, GIF or JPEG whose header claims a picture
// beyond the limits of pictures/picture_format.h or none at all, or that lacks the header, colour table or pixels that
// it announces; or as a PNG, TIFF, enhanced or placeable Windows metafile whose chunks, directories, strips or records
// do not stay within the file (or that claims too large a picture, or names what its decoder cannot hold); or as a
// WebP, AVIF or HEIF file whose chunks or boxes do not stay within their parents, that does not say its size or claims
// too large a picture; or as an icon or cursor one of whose images claims too large a picture in its own header. Any
// other content is left to the decoders: true.
bool PictureHeaderAcceptable(const unsigned char* bytes, size_t size);

// The size that a Windows bitmap (width and rows), GIF (its first frame, which the decoder shows;
// the logical screen when it has none) or JPEG (its frame header) claims; false for other content
// and for a header too short to say.
bool PictureHeaderClaimedSize(const unsigned char* bytes, size_t size, long long* width, long long* height);

// False for bytes that the OLE picture decoder would take for an icon or cursor file (they begin
// with two zero bytes) but whose directory runs past the end or names images beyond it: that
// decoder reads as many entries as the count says. Such bytes are for the imaging component only.
bool OleDecoderMayRead(const unsigned char* bytes, size_t size);
