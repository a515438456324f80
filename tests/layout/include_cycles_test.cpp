/*
 * Checks that the project's production folders hold no include loops, and tests the two functions
 * this rests on: the parser that takes a name out of an include line, and the search for loops.
 * The parser is run over a table of lines. The search is run over small trees that a fixture
 * builds in the temporary directory, where a case writes its files, compares the loops found and
 * removes the files again.
 */
#include "include_cycles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "include_rules.h"

namespace fs = std::filesystem;

// Takes the folder names from FOLDER_USES, so a folder added to that table is searched for loops
// too.
static std::vector<std::string> ProductionFolders()
{
    std::vector<std::string> folders;
    for (const FolderUses& row : FOLDER_USES) {
        folders.push_back(row.folder);
    }
    return folders;
}

static std::string Listed(const std::vector<std::string>& lines)
{
    std::string listed;
    for (const std::string& line : lines) {
        listed += line + "\n";
    }
    return listed;
}

TEST(FolderLayout, NoFilesOfAFolderIncludeEachOtherInALoop)
{
    std::vector<std::string> loops = IncludeLoops(TARVEL_SOURCE_DIR, ProductionFolders());
    EXPECT_TRUE(loops.empty()) << Listed(loops);
    // IncludeLoops skips a folder that does not exist, so a wrong root would also give an empty
    // list; a known file shows that the root is right.
    EXPECT_TRUE(fs::exists(fs::path(TARVEL_SOURCE_DIR) / "gtk" / "main_window.cpp"));
}

TEST(IncludedName, ReadsTheNameOfAnIncludeLineAndNothingElse)
{
    struct Case {
        const char* line;
        const char* name;
        bool quoted;
    } cases[] = {
        {"#include \"gtk/dialogs.h\"", "gtk/dialogs.h", true},
        {"  #  include <gtk/gtk.h> // the toolkit", "gtk/gtk.h", false},
        {"#include\t\"board.h\"", "board.h", true},
        {"// #include \"gtk/dialogs.h\"", "", false},
        {"#define INCLUDE \"x.h\"", "", false},
        {"#include \"gtk/unclosed.h", "", false},
        {"#include \"\"", "", false},
        {"#include", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool quoted = false;
        EXPECT_EQ(IncludedName(c.line, &quoted), c.name);
        // IncludedName sets the flag only when the line parses; otherwise it still holds the value
        // given above.
        if (*c.name != '\0') {
            EXPECT_EQ(quoted, c.quoted);
        }
    }
}

// A small tree made fresh for each case: a folder of modules that include each other.
class IncludeLoopsTest : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("include_loops_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left.
        fs::remove_all(root);
        fs::create_directories(root / "gtk" / "bench");
        fs::create_directories(root / "puzzle");
    }
    void TearDown() override { fs::remove_all(root); }

    // Writes quoted includes, as the search passes over angle brackets. An empty list still makes
    // a file, which lets a name resolve beside its includer: "b.h" in gtk/a.cpp becomes gtk/b only
    // if gtk/b.h exists.
    void Write(const std::string& file, const std::vector<std::string>& includes)
    {
        std::ofstream out(root / file);
        for (const std::string& name : includes) {
            out << "#include \"" << name << "\"\n";
        }
    }
};

TEST_F(IncludeLoopsTest, FindsEachLoopOfModulesOnceAndNothingElse)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::string>>> files;
        std::vector<std::string> loops;
    } cases[] = {
        {"calls one way, a header and its source being one module",
         {{"gtk/a.h", {}},
          {"gtk/a.cpp", {"gtk/a.h", "gtk/b.h"}},
          {"gtk/b.h", {}},
          {"gtk/b.cpp", {"gtk/b.h", "gtk/c.h", "puzzle/board.h"}},
          {"gtk/c.h", {}}},
         {}},
        {"two modules that call each other through their sources",
         {{"gtk/a.h", {}}, {"gtk/a.cpp", {"gtk/b.h"}}, {"gtk/b.h", {}}, {"gtk/b.cpp", {"gtk/a.h"}}},
         {"gtk: gtk/a -> gtk/b -> gtk/a"}},
        {"a loop of three, named beside the file",
         {{"gtk/a.cpp", {"b.h"}}, {"gtk/b.h", {}}, {"gtk/b.cpp", {"c.h"}}, {"gtk/c.h", {"a.h"}}, {"gtk/a.h", {}}},
         {"gtk: gtk/a -> gtk/b -> gtk/c -> gtk/a"}},
        {"two loops through one module",
         {{"gtk/a.cpp", {"gtk/b.h", "gtk/c.h"}}, {"gtk/b.h", {"gtk/a.h"}}, {"gtk/c.h", {"gtk/a.h"}}, {"gtk/a.h", {}}},
         {"gtk: gtk/a -> gtk/b -> gtk/a", "gtk: gtk/a -> gtk/c -> gtk/a"}},
        {"a subfolder belongs to its folder",
         {{"gtk/bench/run.cpp", {"gtk/a.h"}},
          {"gtk/a.h", {}},
          {"gtk/a.cpp", {"gtk/bench/run.h"}},
          {"gtk/bench/run.h", {}}},
         {"gtk: gtk/a -> gtk/bench/run -> gtk/a"}},
        {"a loop across folders is not one of a folder",
         {{"gtk/a.cpp", {"puzzle/board.h"}},
          {"puzzle/board.cpp", {"gtk/a.h"}},
          {"gtk/a.h", {}},
          {"puzzle/board.h", {}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& file : c.files) {
            Write(file.first, file.second);
        }

        // The folder app is never created, so its skipping is tested too. Expected loops stand in
        // sorted order. A walk from gtk/b finds b -> a -> b, which is rotated to start at gtk/a
        // and so merges with the loop found from gtk/a.
        EXPECT_EQ(IncludeLoops(root, {"puzzle", "gtk", "app"}), c.loops);

        // Files left here would add their includes to the next case's graph.
        for (const auto& file : c.files) {
            fs::remove(root / file.first);
        }
    }
}
