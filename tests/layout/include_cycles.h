#pragma once
// Within a folder no files call each other in a loop: the files of one module (x.h and x.cpp)
// count as one, and a module's includes of its own folder's modules must run one way.
#include <filesystem>
#include <string>
#include <vector>

// Each loop of modules inside one of these folders under root, as "folder: a -> b -> ... -> a"
// through the modules of the loop, in order; sorted. Subfolders belong to their folder.
std::vector<std::string> IncludeLoops(const std::filesystem::path& root, const std::vector<std::string>& folders);
