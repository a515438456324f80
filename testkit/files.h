#pragma once
// Whole files read and written by the tests and benchmarks on every platform, with the C library
// alone (no Windows header, so native and Linux programs use it too).
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// False when the file cannot be opened or read to its end.
bool ReadBytes(const std::string& path, Bytes* bytes);
// Writes the bytes and then zerosAfter zero bytes; false when the file is not written whole.
bool WriteBytes(const std::string& path, const Bytes& bytes, long long zerosAfter = 0);
