// Metafile pictures for the format tests, drawn through GDI at test time: the 25 pieces of
// PieceColour (testkit/pictures.h), as the fixture BMPs show them.
#pragma once

#include <string>

// An enhanced metafile whose frame is width x height pixels of the screen.
bool WriteEnhancedMetafile(const std::string& path, int width, int height);
// A Windows metafile behind a placeable header that makes it width x height pixels at 96 dpi.
bool WritePlaceableMetafile(const std::string& path, int width, int height);
