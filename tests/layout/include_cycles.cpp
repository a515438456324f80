#include "include_cycles.h"
#include "include_rules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

static bool IsSourceFile(const fs::path& path)
{
    static const char* const EXTENSIONS[] = {".h", ".hpp", ".c", ".cpp"};
    std::string extension = path.extension().string();
    return std::any_of(std::begin(EXTENSIONS), std::end(EXTENSIONS),
                       [&](const char* known) { return extension == known; });
}

// A module is a file's path from the root without its extension: x.h and x.cpp are one.
static std::string ModuleOf(const fs::path& relative)
{
    return (relative.parent_path() / relative.stem()).generic_string();
}

typedef std::map<std::string, std::set<std::string>> ModuleGraph;

// The modules of the folder that each module of it includes, beside the file first, then from the
// root, as the compiler looks.
static ModuleGraph GraphOfFolder(const fs::path& root, const std::string& folder)
{
    ModuleGraph graph;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
        if (!entry.is_regular_file() || !IsSourceFile(entry.path())) {
            continue;
        }
        const std::string module = ModuleOf(entry.path().lexically_relative(root));
        std::set<std::string>& uses = graph[module];
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            bool quoted = false;
            const std::string name = IncludedName(line, &quoted);
            if (name.empty() || !quoted) {
                continue;
            }
            fs::path target = (entry.path().parent_path() / name).lexically_normal();
            if (!fs::exists(target)) {
                target = (root / name).lexically_normal();
            }
            const std::string used = ModuleOf(target.lexically_relative(root));
            if (used != module && used.rfind(folder + "/", 0) == 0) {
                uses.insert(used);
            }
        }
    }
    return graph;
}

// Walks every path of uses that visits no module twice; a use of a module on the path closes a
// loop. The folders are small, so the walk stays short.
static void Walk(const ModuleGraph& graph, const std::string& module, std::vector<std::string>* path,
                 std::set<std::string>* loops)
{
    path->push_back(module);
    auto uses = graph.find(module);
    if (uses != graph.end()) {
        for (const std::string& used : uses->second) {
            auto onPath = std::find(path->begin(), path->end(), used);
            if (onPath == path->end()) {
                Walk(graph, used, path, loops);
                continue;
            }
            // One loop, found from each of its modules, is written from its smallest name.
            std::vector<std::string> loop(onPath, path->end());
            std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
            std::string text;
            for (const std::string& member : loop) {
                text += member + " -> ";
            }
            loops->insert(text + loop.front());
        }
    }
    path->pop_back();
}

std::vector<std::string> IncludeLoops(const fs::path& root, const std::vector<std::string>& folders)
{
    std::set<std::string> loops;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder)) {
            continue;
        }
        const ModuleGraph graph = GraphOfFolder(root, folder);
        std::set<std::string> folderLoops;
        for (const auto& entry : graph) {
            std::vector<std::string> path;
            Walk(graph, entry.first, &path, &folderLoops);
        }
        for (const std::string& loop : folderLoops) {
            loops.insert(folder + ": " + loop);
        }
    }
    return std::vector<std::string>(loops.begin(), loops.end());
}
