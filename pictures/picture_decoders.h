#pragma once
// What the picture file loader does with the bytes that the OLE picture decoder refuses, and with
// the pictures that it decodes as something other than a bitmap: every result is a picture object
// of type PICTYPE_BITMAP that owns its bitmap, as an OLE-decoded bitmap picture does.
#include <windows.h>
#include <olectl.h>

#include "pictures/picture_header.h"

// Decodes the stream's bytes, from its start, with the Windows Imaging Component: the first frame
// of any format that an installed codec takes, as 32-bit pixels over black where it is
// transparent. On success *picture is a new bitmap picture; false leaves it untouched.
bool DecodeWithImagingComponent(IStream* stream, IPicture** picture);

// Draws an icon or metafile picture, at its own size, over black into a bitmap of its own, and
// makes that a new bitmap picture in *picture. False for any other type or a size beyond the
// loader's limits (picture_header.h).
bool RenderAsBitmapPicture(IPicture* source, IPicture** picture);
