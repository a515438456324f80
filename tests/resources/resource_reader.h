#pragma once
// Reads the committed image files and compiled resource (.res) files, little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pictures/byte_reader.h"
#include "testkit/files.h"

// The resource files are read through the header check's bounded reader: a read past the end
// fails the reader and yields zeros. These are its reads as the resource formats type them.
ByteReader CursorAt(const Bytes& data, std::size_t at);
std::uint8_t ReadU8(ByteReader& cursor);
std::uint16_t ReadU16(ByteReader& cursor);
std::uint32_t ReadU32(ByteReader& cursor);
// A zero-terminated UTF-16 string; characters beyond ASCII read as '?'.
std::string ReadText(ByteReader& cursor);
// A name or an ordinal (0xFFFF, then the number) as resources and dialog templates store them;
// an ordinal reads as "#" and its number, an absent name (a single 0) as "".
std::string ReadNameOrOrdinal(ByteReader& cursor);
void AlignToFour(ByteReader& cursor, std::size_t blockStart);

std::uint16_t U16At(const Bytes& data, std::size_t at);
std::uint32_t U32At(const Bytes& data, std::size_t at);

// One resource of a .res file.
struct CompiledResource {
    std::string type;  // "#3" for RT_ICON and so on; a named type by its name
    std::string name;
    std::uint16_t language;
    Bytes data;
};

// False when the file is not a well-formed sequence of resource records.
bool ParseResFile(const Bytes& file, std::vector<CompiledResource>& resources);

// A version resource (VS_VERSIONINFO): its fixed part and the strings of its one string table.
struct VersionResource {
    std::string key;                                           // "VS_VERSION_INFO"
    std::vector<std::uint32_t> fixed;                          // the 13 words of VS_FIXEDFILEINFO
    std::string tableKey;                                      // language and code page, as "040904B0"
    std::vector<std::pair<std::string, std::string>> strings;  // in the order stored
    std::vector<std::uint16_t> translation;                    // VarFileInfo's language, code page pairs
};

// False when the data is not a well-formed version resource with exactly one string table.
bool ParseVersionResource(const Bytes& data, VersionResource& version);
