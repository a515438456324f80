/*
 * Moves whole files between disk and a byte vector through binary C streams, so no newline
 * translation alters them.
 */
#include "testkit/files.h"

#include <cstdio>

bool ReadBytes(const std::string& path, Bytes* bytes)
{
    bytes->clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    // fread gives 0 at the end and on an error alike, so ferror decides; after an error the bytes
    // read so far stay in the vector.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

bool WriteBytes(const std::string& path, const Bytes& bytes, long long zerosAfter)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    static const unsigned char zeros[65536] = {};
    for (long long left = zerosAfter; left > 0 && written; left -= static_cast<long long>(sizeof zeros)) {
        // The last block is cut to what is left: 100000 zeros go out as 65536 and then 34464.
        const size_t n = left < static_cast<long long>(sizeof zeros) ? static_cast<size_t>(left) : sizeof zeros;
        written = std::fwrite(zeros, 1, n, file) == n;
    }
    // Closing flushes the stream's buffer and can fail itself, so its result counts too.
    return std::fclose(file) == 0 && written;
}
