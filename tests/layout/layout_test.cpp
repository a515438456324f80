/*
 * Holds the production folders to the table of which folder may include which, and tests the
 * checker itself on small trees. The fixture makes the table's folders in the temporary directory;
 * a test writes source files into them, runs WrongWayIncludes with the real table and compares the
 * reports. The rows of FOLDER_USES therefore decide the expected results, and a change there may
 * need a change in the cases here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "include_rules.h"

namespace fs = std::filesystem;

TEST(FolderLayout, NoProductionFileIncludesAFolderAboveIt)
{
    std::vector<std::string> wrong = WrongWayIncludes(TARVEL_SOURCE_DIR, FOLDER_USES);
    std::string listed;
    for (const std::string& line : wrong) {
        listed += line + "\n";
    }
    EXPECT_TRUE(wrong.empty()) << listed;
    // The check must have had files to read: the table's folders are where it looks.
    EXPECT_TRUE(fs::exists(fs::path(TARVEL_SOURCE_DIR) / "puzzle" / "board_layout.h"));
}

// A small tree with one include per file, made fresh for each case.
class IncludeRulesTest : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("include_rules_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        // An include counts as the project's own when its first folder exists under the root. The
        // folder tests has no row in the table, but must exist for an include of it to be
        // reported.
        for (const char* folder : {"puzzle", "platform", "pictures", "tiles", "resources", "app", "gtk", "tests"}) {
            fs::create_directories(root / folder);
        }
        // With this file present, "board.h" in puzzle/geometry.cpp resolves beside its includer to
        // puzzle/board.h, inside the row's own folder.
        Write("puzzle/board.h", "");
        Write("pictures/picture_header.h", "");
        Write("resources/resource_ids.h", "");
    }
    void TearDown() override { fs::remove_all(root); }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // checker reads it.
    void Write(const std::string& file, const std::string& text) { std::ofstream(root / file) << text; }
};

// A text may have several lines, but a wrong one must give exactly one report.
struct IncludeCase {
    const char* file;
    const char* text;
    bool wrong;
};

// For "../app/main_window.h" in puzzle/board.cpp no such file exists beside it, so the name stays
// as written; its leading ".." makes it a project file, and no entry of the puzzle row allows it.
static const IncludeCase INCLUDE_CASES[] = {
    // Downwards, sideways within a folder, and system headers are fine.
    {"app/main_window.cpp", "#include \"tiles/tile_window.h\"\n", false},
    {"tiles/tile_window.cpp", "#include \"pictures/picture_store.h\"\n", false},
    {"puzzle/geometry.cpp", "#include \"board.h\"\n", false},
    {"resources/tarvel.rc", "#include <windows.h>\n#include \"resource_ids.h\"\n", false},
    {"platform/windows_services.h", "#include <windows.h>\n#include \"puzzle/game_host.h\"\n", false},
    {"gtk/board_view.cpp", "#include \"pictures/picture_header.h\"\n#include \"resources/resource_ids.h\"\n", false},
    // Upwards, sideways between folders, out of the production code, and around the table.
    {"tiles/tile_window.cpp", "#include \"app/main_window.h\"\n", true},
    {"puzzle/game.cpp", "  #  include \"platform/windows_services.h\" // spaced out\n", true},
    {"platform/windows_services.cpp", "#include \"app/program_name.h\"\n", true},
    {"resources/about_dialog.cpp", "#include \"pictures/picture_file.h\"\n", true},
    {"pictures/picture_store.cpp", "#include <tiles/tile_window.h>\n", true},
    {"puzzle/board.cpp", "#include \"../app/main_window.h\"\n", true},
    {"platform/windows_services.cpp", "#include \"tests/unit/recording_host.h\"\n", true},
    {"gtk/main.cpp", "#include \"pictures/picture_file.h\"\n", true},
    {"puzzle/game.cpp", "\t#include\t<app/main_window.h>\r\n", true},
    // Not include lines: a comment, a name that is never closed, an empty name, another directive.
    {"puzzle/game.cpp", "// #include \"app/main_window.h\"\n", false},
    {"puzzle/game.cpp", "#include \"app/main_window.h\n", false},
    {"puzzle/game.cpp", "#include \"\"app/main_window.h\"\n", false},
    {"puzzle/game.cpp", "#include_next <app/main_window.h>\n", false},
};

TEST_F(IncludeRulesTest, ReportsExactlyTheIncludesThatRunTheWrongWay)
{
    for (const IncludeCase& c : INCLUDE_CASES) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        Write(c.file, c.text);
        std::vector<std::string> wrong = WrongWayIncludes(root, FOLDER_USES);
        if (c.wrong) {
            // Ends the test on a mismatch, so that wrong[0] below is not read from an empty list.
            ASSERT_EQ(wrong.size(), 1u);
            EXPECT_EQ(wrong[0].rfind(std::string(c.file) + ":", 0), 0u) << wrong[0];
        } else {
            // The message is evaluated only on failure, when the list has a first element.
            EXPECT_TRUE(wrong.empty()) << wrong.front();
        }
        // A wrong include left in place would be reported again in later cases and upset their
        // counts.
        fs::remove(root / c.file);
    }
}

TEST_F(IncludeRulesTest, NamesTheFileAndLineOfEachWrongInclude)
{
    Write("tiles/tile_window.cpp", "#include <windows.h>\n\n#include \"app/main_window.h\"\n");
    Write("puzzle/board.cpp", "#include \"puzzle/board.h\"\n#include \"tiles/tile_window.h\"\n");
    std::vector<std::string> wrong = WrongWayIncludes(root, FOLDER_USES);
    ASSERT_EQ(wrong.size(), 2u);
    // Reports come sorted by text, so puzzle precedes tiles although it was written second.
    EXPECT_EQ(wrong[0], "puzzle/board.cpp:2: #include \"tiles/tile_window.h\"");
    EXPECT_EQ(wrong[1], "tiles/tile_window.cpp:3: #include \"app/main_window.h\"");
}
