/*
 * Turns compiled resource files and version resources into plain structures that tests can
 * compare. The parsers read a run of fields first and test the cursor's ok flag once afterwards,
 * before they use the offsets those fields give. ParseResFile walks the records of a whole file;
 * ParseVersionResource takes the data of a version record and walks its tree of nodes level by
 * level. Places within the tree are kept as offsets from the start of that data.
 */
#include "resource_reader.h"

#include <cstdio>

ByteReader CursorAt(const Bytes& data, std::size_t at)
{
    ByteReader cursor = ReaderOver(data.data(), data.size());
    SeekTo(&cursor, at);
    return cursor;
}

std::uint8_t ReadU8(ByteReader& cursor)
{
    return static_cast<std::uint8_t>(ReadByte(&cursor));
}

std::uint16_t ReadU16(ByteReader& cursor)
{
    return static_cast<std::uint16_t>(ReadLittle16(&cursor));
}

std::uint32_t ReadU32(ByteReader& cursor)
{
    return ReadLittle32(&cursor);
}

std::string ReadText(ByteReader& cursor)
{
    std::string text;
    // The terminator is consumed, so the cursor ends just after it. A failed read ends the loop
    // too, and the text read up to then is returned.
    for (;;) {
        const std::uint16_t unit = ReadU16(cursor);
        if (unit == 0 || !cursor.ok) {
            return text;
        }
        // Each 16-bit unit counts by itself, so a character stored as a surrogate pair gives two
        // '?'.
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
}

std::string ReadNameOrOrdinal(ByteReader& cursor)
{
    const std::size_t start = cursor.at;
    const std::uint16_t first = ReadU16(cursor);
    if (first == 0xFFFF) {
        return "#" + std::to_string(ReadU16(cursor));
    }
    // The unit just read is the first character of a name, or the terminator of an absent one, so
    // go back and read it as text.
    SeekTo(&cursor, start);
    return ReadText(cursor);
}

void AlignToFour(ByteReader& cursor, std::size_t blockStart)
{
    // At 6 bytes into the block this skips 4 - 2 = 2; at 8 bytes the inner result is 4, which the
    // outer remainder turns into 0.
    Skip(&cursor, (4 - (cursor.at - blockStart) % 4) % 4);
}

std::uint16_t U16At(const Bytes& data, std::size_t at)
{
    ByteReader cursor = CursorAt(data, at);
    return ReadU16(cursor);
}

std::uint32_t U32At(const Bytes& data, std::size_t at)
{
    ByteReader cursor = CursorAt(data, at);
    return ReadU32(cursor);
}

// Each record: data size, header size, type, name, padding to four, data version, memory flags,
// language, version, characteristics; then the data, padded to four.
bool ParseResFile(const Bytes& file, std::vector<CompiledResource>& resources)
{
    resources.clear();
    std::size_t start = 0;
    while (start < file.size()) {
        ByteReader cursor = CursorAt(file, start);
        const std::uint32_t dataSize = ReadU32(cursor);
        const std::uint32_t headerSize = ReadU32(cursor);
        CompiledResource resource;
        resource.type = ReadNameOrOrdinal(cursor);
        resource.name = ReadNameOrOrdinal(cursor);
        AlignToFour(cursor, start);
        // The fields not kept are still read, so that the check below covers the whole header.
        ReadU32(cursor);
        ReadU16(cursor);
        resource.language = ReadU16(cursor);
        ReadU32(cursor);
        ReadU32(cursor);
        const std::size_t dataStart = start + headerSize;
        // A header size smaller than the fields just read is refused. This also makes every pass
        // move start forward. Records read before a bad one stay in resources.
        if (!cursor.ok || cursor.at > dataStart || dataStart + dataSize > file.size()) {
            return false;
        }
        resource.data.assign(file.begin() + static_cast<std::ptrdiff_t>(dataStart),
                             file.begin() + static_cast<std::ptrdiff_t>(dataStart + dataSize));
        // The file opens with an empty record of type 0 that marks it as 32-bit.
        if (!(resource.type == "#0" && resource.name == "#0" && dataSize == 0)) {
            resources.push_back(resource);
        }
        // Data ending at 37 puts the next record at 40. The last record may lack its padding:
        // start then passes the end and the loop stops.
        start = (dataStart + dataSize + 3) / 4 * 4;
    }
    return true;
}

namespace {

// One node of a version resource: length, value length, type (1: text), key, then the value and
// the child nodes, each on a four-byte boundary of the resource.
struct VersionNode {
    std::size_t end;
    // Counted in 16-bit units when type is 1, in bytes otherwise.
    std::uint16_t valueLength;
    std::uint16_t type;
    std::string key;
    std::size_t valueAt;
    std::size_t childrenAt;
};

bool ReadVersionNode(const Bytes& data, std::size_t start, std::size_t limit, VersionNode& node)
{
    ByteReader cursor = CursorAt(data, start);
    const std::uint16_t length = ReadU16(cursor);
    node.valueLength = ReadU16(cursor);
    node.type = ReadU16(cursor);
    node.key = ReadText(cursor);
    AlignToFour(cursor, 0);
    node.valueAt = cursor.at;
    node.end = start + length;
    // A text value of 8 units takes 16 bytes; a binary value of 52 takes 52.
    const std::size_t valueBytes = node.type == 1 ? 2u * node.valueLength : node.valueLength;
    node.childrenAt = (node.valueAt + valueBytes + 3) / 4 * 4;
    // The smallest length is the three 16-bit fields, so a node of length 0 cannot hold a walk
    // over siblings in place.
    return cursor.ok && length >= 6 && node.end <= limit && node.valueAt + valueBytes <= node.end;
}

// The nodes directly below parent, in order.
bool ReadVersionChildren(const Bytes& data, const VersionNode& parent, std::vector<VersionNode>& children)
{
    children.clear();
    // The body moves at to the child's end and the loop step then rounds it up to the next
    // boundary. A parent whose childrenAt is at or past its end has no children.
    for (std::size_t at = parent.childrenAt; at < parent.end; at = (at + 3) / 4 * 4) {
        VersionNode child;
        if (!ReadVersionNode(data, at, parent.end, child)) {
            return false;
        }
        children.push_back(child);
        at = child.end;
    }
    return true;
}

}  // namespace

bool ParseVersionResource(const Bytes& data, VersionResource& version)
{
    version = VersionResource();
    VersionNode root;
    if (!ReadVersionNode(data, 0, data.size(), root) || root.valueLength != 13 * 4) {
        return false;
    }
    version.key = root.key;
    ByteReader fixed = CursorAt(data, root.valueAt);
    for (int i = 0; i < 13; ++i) {
        version.fixed.push_back(ReadU32(fixed));
    }
    std::vector<VersionNode> blocks;
    if (!ReadVersionChildren(data, root, blocks)) {
        return false;
    }
    int tables = 0;
    for (const VersionNode& block : blocks) {
        std::vector<VersionNode> children;
        if (!ReadVersionChildren(data, block, children)) {
            return false;
        }
        if (block.key == "StringFileInfo") {
            for (const VersionNode& table : children) {
                ++tables;
                // Each table overwrites the key while the strings add up, so the two belong
                // together only under the one-table rule checked at the end.
                version.tableKey = table.key;
                std::vector<VersionNode> strings;
                if (!ReadVersionChildren(data, table, strings)) {
                    return false;
                }
                for (const VersionNode& text : strings) {
                    ByteReader value = CursorAt(data, text.valueAt);
                    // Without a value, valueAt can be where the next node begins, and reading
                    // there would return that node's header as text.
                    version.strings.emplace_back(text.key, text.valueLength == 0 ? std::string() : ReadText(value));
                }
            }
        } else if (block.key == "VarFileInfo") {
            for (const VersionNode& var : children) {
                ByteReader value = CursorAt(data, var.valueAt);
                for (std::size_t i = 0; i + 2 <= var.valueLength; i += 2) {
                    version.translation.push_back(ReadU16(value));
                }
            }
        }
    }
    return tables == 1;
}
