#pragma once
// Which folder's code may include which: a folder uses only the folders below it.
#include <filesystem>
#include <string>
#include <vector>

struct FolderUses {
    const char* folder;
    // Folders ("puzzle/") or single headers ("resources/resource_ids.h") this folder may include,
    // besides its own files.
    std::vector<std::string> mayUse;
};

// The production folders, from the bottom up.
extern const std::vector<FolderUses> FOLDER_USES;

// One include of a project file that the table does not allow, as "file:line: text".
// Every file of the folders in the table under root is read; other folders are not checked.
std::vector<std::string> WrongWayIncludes(const std::filesystem::path& root, const std::vector<FolderUses>& table);

// The file that an #include line names, as written between its quotes or angle brackets, or ""
// when the line is no include. *quoted tells the quotes from angle brackets.
std::string IncludedName(const std::string& line, bool* quoted);
