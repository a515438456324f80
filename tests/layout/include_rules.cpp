#include "include_rules.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "pictures/byte_reader.h"

namespace fs = std::filesystem;

const std::vector<FolderUses> FOLDER_USES = {
    {"puzzle", {}},
    {"platform", {"puzzle/"}},
    {"pictures", {"platform/", "puzzle/"}},
    {"tiles", {"pictures/", "platform/", "puzzle/"}},
    {"resources", {"platform/", "puzzle/"}},
    {"app", {"tiles/", "resources/", "pictures/", "platform/", "puzzle/"}},
    {"gtk",
     {"puzzle/", "pictures/picture_header.h", "pictures/byte_reader.h", "resources/resource_ids.h",
      "resources/maker_info.h"}},
};

static bool IsSourceFile(const fs::path& path)
{
    static const char* const EXTENSIONS[] = {".h", ".hpp", ".c", ".cpp", ".rc"};
    std::string extension = path.extension().string();
    return std::any_of(std::begin(EXTENSIONS), std::end(EXTENSIONS),
                       [&](const char* known) { return extension == known; });
}

// The included file as a path from the root: next to the including file when it is there (the
// compiler looks there first), else from the root, as the build's include directory gives it.
static std::string ResolvedInclude(const fs::path& root, const fs::path& includer, const std::string& name)
{
    fs::path beside = (includer.parent_path() / name).lexically_normal();
    if (fs::exists(beside)) {
        return beside.lexically_relative(root).generic_string();
    }
    return fs::path(name).lexically_normal().generic_string();
}

static bool Allowed(const FolderUses& row, const std::string& target)
{
    if (target.rfind(std::string(row.folder) + "/", 0) == 0) {
        return true;
    }
    return std::any_of(row.mayUse.begin(), row.mayUse.end(), [&](const std::string& use) {
        return use.back() == '/' ? target.rfind(use, 0) == 0 : target == use;
    });
}

// A project file, as opposed to a system header: its first folder exists under the root.
static bool IsProjectFile(const fs::path& root, const std::string& target)
{
    if (target.rfind("..", 0) == 0) {
        return true;
    }
    std::string first = target.substr(0, target.find('/'));
    return target.find('/') != std::string::npos && fs::is_directory(root / first);
}

static void SkipSpaces(ByteReader* line)
{
    unsigned next = 0;
    while (PeekByte(*line, &next) && std::isspace(static_cast<int>(next))) {
        Skip(line, 1);
    }
}

// True when the next byte is one of these; the cursor moves past it.
static bool TakeOneOf(ByteReader* line, const char* these, char* taken)
{
    unsigned next = 0;
    if (!PeekByte(*line, &next) || next == 0 || std::strchr(these, static_cast<int>(next)) == nullptr) {
        return false;
    }
    Skip(line, 1);
    *taken = static_cast<char>(next);
    return true;
}

// An include line: spaces, "#", spaces, "include", spaces, then the name between '"' or '<' and
// '"' or '>'; *quoted tells which opened it.
static bool ParseInclude(const std::string& text, bool* quoted, std::string* name)
{
    ByteReader line = ReaderOver(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char opener = 0, closer = 0;
    SkipSpaces(&line);
    if (!ReadMatches(&line, "#", 1)) {
        return false;
    }
    SkipSpaces(&line);
    if (!ReadMatches(&line, "include", 7)) {
        return false;
    }
    SkipSpaces(&line);
    if (!TakeOneOf(&line, "\"<", &opener)) {
        return false;
    }
    const size_t start = line.at;
    unsigned next = 0;
    while (PeekByte(line, &next) && next != '"' && next != '>') {
        Skip(&line, 1);
    }
    const size_t end = line.at;
    if (end == start || !TakeOneOf(&line, "\">", &closer)) {
        return false;
    }
    *quoted = opener == '"';
    *name = text.substr(start, end - start);
    return true;
}

std::string IncludedName(const std::string& line, bool* quoted)
{
    std::string name;
    return ParseInclude(line, quoted, &name) ? name : std::string();
}

// An include of a project folder that the row does not list (tests/, tools/ too) is wrong.
static void CheckFile(const fs::path& root, const fs::path& file, const FolderUses& row,
                      std::vector<std::string>* wrong)
{
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        bool quoted = false;
        std::string name;
        if (!ParseInclude(line, &quoted, &name)) {
            continue;
        }
        std::string target = quoted ? ResolvedInclude(root, file, name) : name;
        if (!IsProjectFile(root, target) || Allowed(row, target)) {
            continue;
        }
        wrong->push_back(file.lexically_relative(root).generic_string() + ":" + std::to_string(number) + ": " + line);
    }
}

std::vector<std::string> WrongWayIncludes(const fs::path& root, const std::vector<FolderUses>& table)
{
    std::vector<std::string> wrong;
    for (const FolderUses& row : table) {
        fs::path folder = root / row.folder;
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && IsSourceFile(entry.path())) {
                CheckFile(root, entry.path(), row, &wrong);
            }
        }
    }
    std::sort(wrong.begin(), wrong.end());
    return wrong;
}
