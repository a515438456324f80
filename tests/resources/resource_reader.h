#pragma once
// Reads the committed image files and compiled resource (.res) files byte by byte, little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

// A position in a block of bytes; a read past the end clears ok and yields zeros.
struct ByteCursor {
    const Bytes* data;
    std::size_t at;
    bool ok;
};

ByteCursor CursorAt(const Bytes& data, std::size_t at);
std::uint8_t ReadU8(ByteCursor& cursor);
std::uint16_t ReadU16(ByteCursor& cursor);
std::uint32_t ReadU32(ByteCursor& cursor);
// A zero-terminated UTF-16 string; characters beyond ASCII read as '?'.
std::string ReadText(ByteCursor& cursor);
// A name or an ordinal (0xFFFF, then the number) as resources and dialog templates store them;
// an ordinal reads as "#" and its number, an absent name (a single 0) as "".
std::string ReadNameOrOrdinal(ByteCursor& cursor);
void AlignToFour(ByteCursor& cursor, std::size_t blockStart);

std::uint16_t U16At(const Bytes& data, std::size_t at);
std::uint32_t U32At(const Bytes& data, std::size_t at);

// False when the file cannot be read.
bool ReadWholeFile(const std::string& path, Bytes& contents);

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
