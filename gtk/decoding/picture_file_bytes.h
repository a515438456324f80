#pragma once
// Reading a chosen picture file as the Linux edition does: the game opens the file itself and
// takes only a regular file of at most MAX_PICTURE_FILE_BYTES, read with that bound.
#include <vector>

// 64 MB: eight times the largest real picture measured (a 4096 x 4096 WebP background of GNOME,
// 7.6 MB) and room for an uncompressed bitmap of 20 megapixels.
const unsigned long long MAX_PICTURE_FILE_BYTES = 64ULL * 1024 * 1024;

// The file's bytes; false when it cannot be opened, is not a regular file (a FIFO, a device or a
// folder, also through a symbolic link), is larger than the bound or cannot be read. The file is
// opened without waiting, so that a FIFO or a device never holds the game up.
bool ReadPictureFileBytes(const char* path, std::vector<unsigned char>* bytes);
