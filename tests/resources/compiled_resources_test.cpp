// The resource script as each mingw-w64 windres and llvm-windres compile it, read back from the .res file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "resource_reader.h"
#include "resources/maker_info.h"

namespace {

// Compares one resource script's output from three windres programs with tables of expected
// values. The fixture parses the case's .res file into resources; a test then takes a resource's
// bytes from Find and walks them with a ByteReader or passes them to a parser. Reads move a shared
// cursor through the binary layout, so their order is part of the check and table rows follow the
// template's order. ASSERT guards what later steps index or dereference, while EXPECT lets the
// remaining fields still be compared. The icon and bitmap tests also need the image files under
// RESOURCE_DIR.
const std::string RESOURCE_DIR = TARVEL_RESOURCE_DIR;

// Numeric types and names are spelled "#" and the decimal number, so they go through the same text
// comparison as names such as "IDR_MENU".
const char* const RT_BITMAP_TYPE = "#2";
const char* const RT_ICON_TYPE = "#3";
const char* const RT_MENU_TYPE = "#4";
const char* const RT_DIALOG_TYPE = "#5";
const char* const RT_GROUP_ICON_TYPE = "#14";
const char* const RT_VERSION_TYPE = "#16";
const char* const RT_MANIFEST_TYPE = "#24";
// 1033 is 0x0409, the same language that begins the version table's key "040904B0" and its
// Translation pair.
const std::uint16_t ENGLISH_US = 1033;

// The parameter of the fixture: one row runs the whole set of tests on one compiler's output.
struct CompilerCase {
    const char* windres;
    const char* resFile;  // empty when that windres is not installed
};

// A new row needs no other change here, but its program name must stay unique after CompilerName
// has turned '-' into '_', since that becomes the test's suffix.
const CompilerCase COMPILERS[] = {
    {"x86_64-w64-mingw32-windres", TARVEL_RES_X86_64},
    {"i686-w64-mingw32-windres", TARVEL_RES_I686},
    {"llvm-windres", TARVEL_RES_LLVM},
};

// Names the compiler in test listings instead of dumping the case's bytes.
void PrintTo(const CompilerCase& compiler, std::ostream* out)
{
    *out << compiler.windres;
}

// Type and name together identify a resource; the language is checked separately.
struct ResourceCase {
    const char* type;
    const char* name;
};

// The four named resources, the four numbered images of the icon group and the version resource.
const ResourceCase EXPECTED_RESOURCES[] = {
    {RT_MENU_TYPE, "IDR_MENU"},     {RT_DIALOG_TYPE, "IDD_ABOUT"}, {RT_GROUP_ICON_TYPE, "IDI_PUZZLE"},
    {RT_BITMAP_TYPE, "IDB_JIGSAW"}, {RT_ICON_TYPE, "#1"},          {RT_ICON_TYPE, "#2"},
    {RT_ICON_TYPE, "#3"},           {RT_ICON_TYPE, "#4"},          {RT_VERSION_TYPE, "#1"},
};

// Besides marking a pop-up, this bit decides how many fields ReadMenuItems reads, because a pop-up
// is stored without an id.
const std::uint16_t MF_POPUP_FLAG = 0x10;
// Set on the last item of a level. The template holds no item count, so this bit is what ends a
// level; "Help" is both a pop-up and the last of its level, hence 0x90.
const std::uint16_t MF_END_FLAG = 0x80;
// Ids are read as unsigned 16-bit values, 0 to 65535, so -1 cannot be mistaken for one from the
// file.
const int NO_ID = -1;

struct MenuItemCase {
    int depth;
    std::uint16_t flags;
    int id;  // NO_ID for a pop-up
    const char* text;
};

// Rows are in template order, where a pop-up's items directly follow it: depth goes from 0 for
// "Game" to 1 for its five items and back to 0 for "Help". When the last item of a level changes,
// MF_END_FLAG has to move with it.
const MenuItemCase EXPECTED_MENU[] = {
    {0, MF_POPUP_FLAG, NO_ID, "Game"},
    {1, 0, 40002, "Open Image"},
    {1, 0, 40005, "Capture Screen"},
    {1, 0, 40003, "Shuffle Pieces"},
    {1, 0, 0, ""},  // separator
    {1, MF_END_FLAG, 40004, "Exit"},
    {0, MF_POPUP_FLAG | MF_END_FLAG, NO_ID, "Help"},
    {1, 0, 40001, "About Tarvel Shuffle"},
    {1, MF_END_FLAG, 40006, "Visit Tarvel Website"},
};

struct ControlCase {
    const char* windowClass;  // as the ordinal's class name; a named class compares without case
    // Signed, so that the 0xFFFFFFFF stored for a static control compares as -1.
    std::int32_t id;
    std::uint32_t style;
    std::uint32_t exStyle;
    std::int16_t x, y, width, height;
    // An owning string because AboutText() builds one of the values at run time. For the icon
    // control it is the name of the icon resource, not a caption.
    std::string text;
};

// Builds the expected text of the dialog's large label. The maker's details come from
// maker_info.h, so a change there changes this expectation too.
std::string AboutText()
{
    const std::string lines[] = {
        "Tarvel Shuffle",
        "Version 1.0",
        "",
        std::string("Developed by\t") + MAKER_DEVELOPER_NAME,
        std::string("\t\t") + MAKER_EMAIL,
        std::string("\t\t") + MAKER_WEB_HOST,
    };
    // Starting with the first line and adding "\n" before the others leaves no newline at the end;
    // the empty third entry gives "Version 1.0\n\nDeveloped by".
    std::string text = lines[0];
    for (std::size_t i = 1; i < sizeof lines / sizeof lines[0]; ++i) {
        text += "\n" + lines[i];
    }
    return text;
}

// Row order is template order, and the row count is compared with the count in the dialog header,
// so a control added to the script needs a row at the same position.
const ControlCase EXPECTED_CONTROLS[] = {
    {"BUTTON", 1, 0x50010001, 0, 161, 66, 50, 14, "OK"},
    {"STATIC", -1, 0x50020000, 0x20, 40, 7, 171, 53, AboutText()},
    {"STATIC", -1, 0x50000203, 0, 8, 8, 20, 20, "IDI_PUZZLE"},
    {"BUTTON", 1001, 0x50010000, 0, 60, 66, 86, 14, "Visit Tarvel Website"},
};

// One size serves for both width and height, as the images are square. The imageId is the number
// in the image's own resource name: 3 stands for the RT_ICON resource "#3".
struct IconGroupCase {
    std::uint8_t size;  // 0 for 256
    std::uint8_t colours;
    std::uint16_t bitsPerPixel;
    std::uint16_t imageId;
};

// The image sizes in bytes are the icon file's own (checked in image_files_test.cpp).
const IconGroupCase EXPECTED_ICON_GROUP[] = {
    {32, 16, 4, 1},
    {16, 16, 4, 2},
    {48, 0, 32, 3},
    {0, 0, 32, 4},
};

// Dialog templates give the common classes as ordinals; windres writes a named class in capitals.
std::string ClassName(const std::string& nameOrOrdinal)
{
    if (nameOrOrdinal == "#128") {
        return "BUTTON";
    }
    if (nameOrOrdinal == "#130") {
        return "STATIC";
    }
    // Other ordinals pass through unchanged, since '#' and digits have no capitals: "#129" stays
    // "#129" and shows up as such in a failure.
    std::string upper = nameOrOrdinal;
    // The parameter is unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char above 0x7F can be.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Spells out newlines, tabs and carriage returns so that failure messages stay on one line and
// show which whitespace differs. The text comparison applies it to both sides.
std::string Visible(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        shown += c == '\n' ? std::string("\\n")
                           : (c == '\t' ? std::string("\\t") : (c == '\r' ? std::string("\\r") : std::string(1, c)));
    }
    return shown;
}

// An item as read from the file, with the same fields as MenuItemCase so the two can be compared
// one by one. The tree is kept flat, with depth recording the nesting.
struct ReadMenuItem {
    int depth;
    std::uint16_t flags;
    int id;
    std::string text;
};

// Reads one level of the menu and calls itself for a pop-up's items, appending to one list in
// stored order. "Game" (0x10) starts a call at depth 1 that reads five items and returns at "Exit"
// (0x80); the loop at depth 0 then goes on to "Help".
void ReadMenuItems(ByteReader& cursor, int depth, std::vector<ReadMenuItem>& items)
{
    for (;;) {
        ReadMenuItem item;
        item.depth = depth;
        item.flags = ReadU16(cursor);
        // Reading an id for a pop-up would swallow the first character of its text and shift the
        // rest of the walk.
        item.id = (item.flags & MF_POPUP_FLAG) != 0 ? NO_ID : ReadU16(cursor);
        item.text = ReadText(cursor);
        // Checked before the item is stored, so a half-read item does not enter the list. The
        // caller has to look at cursor.ok to tell this return from a normal one.
        if (!cursor.ok) {
            return;
        }
        items.push_back(item);
        // The descent must come before the end test: "Help" carries both flags, and returning
        // first would leave its two items unread.
        if ((item.flags & MF_POPUP_FLAG) != 0) {
            ReadMenuItems(cursor, depth + 1, items);
        }
        // The limit ends a level that lacks its end flag once the list holds more than 64 items;
        // the count check in the menu test then fails.
        if ((item.flags & MF_END_FLAG) != 0 || items.size() > 64) {
            return;
        }
    }
}

// Googletest makes a new fixture object for each test and parameter, so the file is parsed anew
// and tests share no parsed state.
class CompiledResources : public testing::TestWithParam<CompilerCase> {
protected:
    void SetUp() override
    {
        const CompilerCase& compiler = GetParam();
        // Skipping in SetUp also keeps the test body from running, so a missing compiler is
        // reported as a skip and not as a failure.
        if (std::string(compiler.resFile).empty()) {
            GTEST_SKIP() << compiler.windres << " is not installed, so the resource script was not compiled";
        }
        Bytes file;
        // A fatal failure in SetUp likewise stops the body, so the tests may take resources as
        // successfully parsed.
        ASSERT_TRUE(ReadBytes(compiler.resFile, &file)) << "cannot read " << compiler.resFile;
        ASSERT_TRUE(ParseResFile(file, resources)) << compiler.resFile << " is not a well-formed .res file";
    }

    // The data of the one resource of this type and name; fails the test when there is not exactly one.
    const Bytes* Find(const char* type, const char* name)
    {
        const CompiledResource* found = nullptr;
        int count = 0;
        for (const CompiledResource& resource : resources) {
            if (resource.type == type && resource.name == name) {
                found = &resource;
                ++count;
            }
        }
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // Callers therefore check for nullptr before using the result.
        EXPECT_EQ(count, 1) << "resources of type " << type << " named " << name;
        // The pointer leads into resources and stays valid while that vector is left unchanged, as
        // it is during a test.
        return count == 1 ? &found->data : nullptr;
    }

    std::vector<CompiledResource> resources;
};

// Works in two passes: the first demands each expected resource exactly once, the second rejects
// whatever the table does not list. Neither is enough alone, as the first would overlook extras
// and the second a missing resource.
TEST_P(CompiledResources, HoldExactlyTheNamedResourcesInUsEnglish)
{
    for (const ResourceCase& expected : EXPECTED_RESOURCES) {
        SCOPED_TRACE(std::string("type ") + expected.type + ", name " + expected.name);
        int count = 0;
        for (const CompiledResource& resource : resources) {
            if (resource.type == expected.type && resource.name == expected.name) {
                ++count;
                // Inside the loop, so that duplicates have their language checked as well.
                EXPECT_EQ(resource.language, ENGLISH_US);
            }
        }
        EXPECT_EQ(count, 1);
    }
    // Anything else (a string or accelerator table, a second version resource, a stray name) is a fault;
    // an application manifest is welcome.
    for (const CompiledResource& resource : resources) {
        // A manifest passes here under whatever name it has, or may be absent; the manifest test
        // is the one that demands exactly one, named "#1".
        const bool expected = std::any_of(std::begin(EXPECTED_RESOURCES), std::end(EXPECTED_RESOURCES),
                                          [&resource](const ResourceCase& known) {
                                              return resource.type == known.type && resource.name == known.name;
                                          });
        EXPECT_TRUE(expected || resource.type == RT_MANIFEST_TYPE)
            << "unexpected resource of type " << resource.type << " named " << resource.name;
    }
}

TEST_P(CompiledResources, MenuIsAPlainTemplateWithTheItemsInOrder)
{
    const Bytes* menu = Find(RT_MENU_TYPE, "IDR_MENU");
    ASSERT_NE(menu, nullptr);
    ByteReader cursor = CursorAt(*menu, 0);
    // These two words precede the first item. With a header size of 0 the items start directly
    // after them, at offset 4, where the walk goes on.
    EXPECT_EQ(ReadU16(cursor), 0) << "template version";
    EXPECT_EQ(ReadU16(cursor), 0) << "header size";
    std::vector<ReadMenuItem> items;
    ReadMenuItems(cursor, 0, items);
    ASSERT_TRUE(cursor.ok) << "menu template ends early";
    // The walk stops at the end flag of the top level, so a cursor short of the end means trailing
    // bytes.
    EXPECT_EQ(cursor.at, menu->size()) << "bytes after the last item";

    const std::size_t expectedCount = sizeof EXPECTED_MENU / sizeof EXPECTED_MENU[0];
    // Fatal, because the loop indexes items by the table's length.
    ASSERT_EQ(items.size(), expectedCount);
    for (std::size_t i = 0; i < expectedCount; ++i) {
        const MenuItemCase& expected = EXPECTED_MENU[i];
        SCOPED_TRACE("menu item " + std::to_string(i) + " \"" + expected.text + "\"");
        EXPECT_EQ(items[i].depth, expected.depth);
        EXPECT_EQ(items[i].flags, expected.flags);
        EXPECT_EQ(items[i].id, expected.id);
        EXPECT_EQ(items[i].text, expected.text);
    }
}

TEST_P(CompiledResources, AboutDialogIsAnExtendedTemplateWithFourControls)
{
    const Bytes* dialog = Find(RT_DIALOG_TYPE, "IDD_ABOUT");
    ASSERT_NE(dialog, nullptr);
    ByteReader cursor = CursorAt(*dialog, 0);
    // This pair tells an extended template from a plain one, and the field order below holds for
    // the extended form only.
    EXPECT_EQ(ReadU16(cursor), 1) << "template version";
    EXPECT_EQ(ReadU16(cursor), 0xFFFF) << "extended template signature";
    EXPECT_EQ(ReadU32(cursor), 0u) << "help id";
    EXPECT_EQ(ReadU32(cursor), 0u) << "extended style";
    EXPECT_EQ(ReadU32(cursor), 0x80C808C0u) << "style";
    // The count lies between the style and the position, so it has to be read here although it is
    // compared after the header.
    const std::uint16_t controlCount = ReadU16(cursor);
    // Coordinates are signed 16-bit values; without the cast a negative one would be reported as a
    // number above 32767.
    EXPECT_EQ(static_cast<std::int16_t>(ReadU16(cursor)), 25) << "x";
    EXPECT_EQ(static_cast<std::int16_t>(ReadU16(cursor)), 25) << "y";
    EXPECT_EQ(static_cast<std::int16_t>(ReadU16(cursor)), 217) << "width";
    EXPECT_EQ(static_cast<std::int16_t>(ReadU16(cursor)), 86) << "height";
    EXPECT_EQ(ReadNameOrOrdinal(cursor), "") << "menu";
    EXPECT_EQ(ReadNameOrOrdinal(cursor), "") << "window class";
    EXPECT_EQ(ReadText(cursor), "About Tarvel Shuffle") << "caption";
    // The font fields exist only when the style has the DS_SETFONT bit, 0x40, which the 0xC0 at
    // the end of 0x80C808C0 includes. Without it the controls would follow the caption.
    EXPECT_EQ(ReadU16(cursor), 8) << "font points";
    EXPECT_EQ(ReadU16(cursor), 0) << "font weight";
    EXPECT_EQ(ReadU8(cursor), 0) << "italic";
    EXPECT_EQ(ReadU8(cursor), 1) << "character set";
    EXPECT_EQ(ReadText(cursor), "MS Sans Serif") << "typeface";
    ASSERT_TRUE(cursor.ok) << "dialog header ends early";

    const std::size_t expectedCount = sizeof EXPECTED_CONTROLS / sizeof EXPECTED_CONTROLS[0];
    ASSERT_EQ(controlCount, expectedCount);
    for (std::size_t i = 0; i < expectedCount; ++i) {
        const ControlCase& expected = EXPECTED_CONTROLS[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + " \"" + Visible(expected.text) + "\"");
        // Controls start on a 4-byte boundary, but the strings before them can end halfway: after
        // a string ending at offset 62 the next control starts at 64. Without this step its help
        // id would be read from the padding.
        AlignToFour(cursor, 0);
        EXPECT_EQ(ReadU32(cursor), 0u) << "help id";
        EXPECT_EQ(ReadU32(cursor), expected.exStyle) << "extended style";
        EXPECT_EQ(ReadU32(cursor), expected.style) << "style";
        EXPECT_EQ(static_cast<std::int16_t>(ReadU16(cursor)), expected.x) << "x";
        EXPECT_EQ(static_cast<std::int16_t>(ReadU16(cursor)), expected.y) << "y";
        EXPECT_EQ(static_cast<std::int16_t>(ReadU16(cursor)), expected.width) << "width";
        EXPECT_EQ(static_cast<std::int16_t>(ReadU16(cursor)), expected.height) << "height";
        EXPECT_EQ(static_cast<std::int32_t>(ReadU32(cursor)), expected.id) << "id";
        EXPECT_EQ(ClassName(ReadNameOrOrdinal(cursor)), expected.windowClass) << "class";
        EXPECT_EQ(Visible(ReadNameOrOrdinal(cursor)), Visible(expected.text)) << "text";
        // Zero also means that no creation data has to be skipped before the next control.
        EXPECT_EQ(ReadU16(cursor), 0) << "creation data bytes";
    }
    ASSERT_TRUE(cursor.ok) << "dialog template ends early";
    // A tail of up to 3 bytes, no more than padding to a 4-byte boundary, is accepted here,
    // whereas the menu has to end exactly.
    EXPECT_LE(dialog->size() - cursor.at, 3u) << "bytes after the last control";
}

// Follows each image from its entry in the group, through its id, to the RT_ICON resource, and
// compares that with the bytes the .ico file's own directory points to.
TEST_P(CompiledResources, IconGroupNumbersTheCommittedImages)
{
    const Bytes* group = Find(RT_GROUP_ICON_TYPE, "IDI_PUZZLE");
    ASSERT_NE(group, nullptr);
    Bytes ico;
    ASSERT_TRUE(ReadBytes(RESOURCE_DIR + "/puzzle.ico", &ico));

    ByteReader cursor = CursorAt(*group, 0);
    EXPECT_EQ(ReadU16(cursor), 0);
    EXPECT_EQ(ReadU16(cursor), 1) << "type 1 is an icon";
    const std::size_t expectedCount = sizeof EXPECTED_ICON_GROUP / sizeof EXPECTED_ICON_GROUP[0];
    ASSERT_EQ(ReadU16(cursor), expectedCount);
    // 6 + 16 * 4 = 70 bytes cover the header and four entries, which keeps the U32At reads below
    // inside the file.
    ASSERT_GE(ico.size(), 6 + 16 * expectedCount) << "the icon file's directory is short";
    for (std::size_t i = 0; i < expectedCount; ++i) {
        const IconGroupCase& expected = EXPECTED_ICON_GROUP[i];
        SCOPED_TRACE("icon image " + std::to_string(expected.imageId));
        EXPECT_EQ(ReadU8(cursor), expected.size) << "width";
        EXPECT_EQ(ReadU8(cursor), expected.size) << "height";
        EXPECT_EQ(ReadU8(cursor), expected.colours) << "colour count";
        EXPECT_EQ(ReadU8(cursor), 0);
        EXPECT_EQ(ReadU16(cursor), 1) << "planes";
        EXPECT_EQ(ReadU16(cursor), expected.bitsPerPixel) << "bits per pixel";
        // A file entry has 16 bytes, with the image's length at 8 and its offset at 12. A group
        // entry is the same up to the length, then has a 2-byte id in place of the offset. For i =
        // 2 the length is at 6 + 32 + 8 = 46.
        const std::uint32_t bytes = U32At(ico, 6 + 16 * i + 8);
        EXPECT_EQ(ReadU32(cursor), bytes) << "image bytes";
        EXPECT_EQ(ReadU16(cursor), expected.imageId) << "image id";

        // The temporary string lives until the end of this full expression, so the c_str() pointer
        // is valid throughout the call to Find.
        const Bytes* image = Find(RT_ICON_TYPE, ("#" + std::to_string(expected.imageId)).c_str());
        ASSERT_NE(image, nullptr);
        const std::size_t fileOffset = U32At(ico, 6 + 16 * i + 12);
        // Has to precede the copy, whose iterators would otherwise be formed past the end of the
        // file.
        ASSERT_LE(fileOffset + bytes, ico.size());
        const Bytes fromFile(ico.begin() + static_cast<std::ptrdiff_t>(fileOffset),
                             ico.begin() + static_cast<std::ptrdiff_t>(fileOffset + bytes));
        // Compared inside EXPECT_TRUE so that a mismatch gives this message instead of a dump of
        // both byte vectors.
        EXPECT_TRUE(*image == fromFile) << "image " << expected.imageId << " differs from the icon file's image "
                                        << i + 1;
    }
    ASSERT_TRUE(cursor.ok) << "icon group ends early";
    EXPECT_EQ(cursor.at, group->size());
}

TEST_P(CompiledResources, BitmapIsTheTextureWithoutItsFileHeader)
{
    const Bytes* bitmap = Find(RT_BITMAP_TYPE, "IDB_JIGSAW");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->size(), 39240u) << "40-byte header and 39,200 bytes of pixels";
    Bytes bmp;
    ASSERT_TRUE(ReadBytes(RESOURCE_DIR + "/jigsaw.bmp", &bmp));
    // Makes begin() + 14 valid and leaves something to compare.
    ASSERT_GT(bmp.size(), 14u);
    // The 14-byte BITMAPFILEHEADER belongs to the file format; a bitmap resource starts at the
    // BITMAPINFOHEADER.
    const Bytes dib(bmp.begin() + 14, bmp.end());
    EXPECT_TRUE(*bitmap == dib) << "the bitmap resource differs from resources/jigsaw.bmp";
}

struct VersionStringCase {
    const char* key;
    std::string value;
};

// The file's properties as Windows shows them, in the order the resource script gives them.
const VersionStringCase EXPECTED_VERSION_STRINGS[] = {
    {"CompanyName", MAKER_DEVELOPER_NAME},
    {"FileDescription", "Tarvel Shuffle"},
    {"FileVersion", "1.0.0.0"},
    {"InternalName", "TarvelShuffle.exe"},
    {"LegalCopyright", "Copyright (c) " MAKER_COPYRIGHT_YEAR " " MAKER_DEVELOPER_NAME},
    {"OriginalFilename", "TarvelShuffle.exe"},
    {"ProductName", "Tarvel Shuffle"},
    {"ProductVersion", "1.0"},
};

// The field text appears in the failure message, while word selects the value, so word must stay
// below the 13 entries the test asserts.
struct FixedFieldCase {
    const char* field;
    int word;  // index in VS_FIXEDFILEINFO
    std::uint32_t expected;
};

const FixedFieldCase EXPECTED_FIXED_INFO[] = {
    {"signature", 0, 0xFEEF04BD},
    {"structure version", 1, 0x00010000},
    {"file version 1.0", 2, 0x00010000},
    {"file version .0.0", 3, 0},
    {"product version 1.0", 4, 0x00010000},
    {"product version .0.0", 5, 0},
    {"flags mask", 6, 0x3F},
    {"flags: no debug, pre-release or patched build", 7, 0},
    {"VOS_NT_WINDOWS32", 8, 0x40004},
    {"VFT_APP", 9, 1},
    {"subtype", 10, 0},
    {"date, high", 11, 0},
    {"date, low", 12, 0},
};

TEST_P(CompiledResources, VersionResourceNamesTheGameItsMakerAndVersion)
{
    const Bytes* data = Find(RT_VERSION_TYPE, "#1");
    ASSERT_NE(data, nullptr);
    VersionResource version;
    ASSERT_TRUE(ParseVersionResource(*data, version)) << "not a well-formed version resource";
    EXPECT_EQ(version.key, "VS_VERSION_INFO");
    ASSERT_EQ(version.fixed.size(), 13u);
    for (const FixedFieldCase& field : EXPECTED_FIXED_INFO) {
        EXPECT_EQ(version.fixed[static_cast<std::size_t>(field.word)], field.expected) << field.field;
    }
    // The key is the language and code page in hexadecimal: 0409 and 04B0. The Translation pair
    // below repeats them as numbers, 0x04B0 being 1200, and the two have to agree.
    EXPECT_EQ(version.tableKey, "040904B0") << "US English, Unicode";
    const std::size_t expectedCount = sizeof EXPECTED_VERSION_STRINGS / sizeof EXPECTED_VERSION_STRINGS[0];
    ASSERT_EQ(version.strings.size(), expectedCount);
    // Compared by position, so a reordered string table fails even if its contents are the same.
    for (std::size_t i = 0; i < expectedCount; ++i) {
        EXPECT_EQ(version.strings[i].first, EXPECTED_VERSION_STRINGS[i].key);
        EXPECT_EQ(version.strings[i].second, EXPECTED_VERSION_STRINGS[i].value) << EXPECTED_VERSION_STRINGS[i].key;
    }
    EXPECT_EQ(version.translation, (std::vector<std::uint16_t>{0x0409, 1200})) << "Translation: US English, Unicode";
}

// The element of the manifest that opens with opening and ends with closing; empty when absent.
std::string Element(const std::string& text, const std::string& opening, const std::string& closing)
{
    const std::size_t start = text.find(opening);
    if (start == std::string::npos) {
        return "";
    }
    // The search starts at the opening, so an earlier element with the same closing is passed
    // over. The first closing found ends the element, which suits elements that do not nest in
    // their own kind.
    const std::size_t end = text.find(closing, start);
    // Adding closing.size() keeps the closing tag: in "<a>x</a>" start is 0 and end is 4, which
    // gives 4 + 4 - 0 = 8 characters.
    return end == std::string::npos ? "" : text.substr(start, end + closing.size() - start);
}

// The opening may be just the beginning of a tag, so that wrong attributes after it are shown by
// the comparison and not reported as an absent element.
struct ManifestCase {
    const char* what;
    const char* opening;
    const char* closing;
    const char* expected;  // the whole element, as in the windowsSettings block
};

// Elements are compared character by character, so spacing and attribute order count. The
// identity's opening includes the name, which passes over an assemblyIdentity with another name.
const ManifestCase EXPECTED_MANIFEST[] = {
    {"the game's identity and version", "<assemblyIdentity type=\"win32\" name=\"Tarvel.Shuffle\"", "/>",
     "<assemblyIdentity type=\"win32\" name=\"Tarvel.Shuffle\" version=\"1.0.0.0\" processorArchitecture=\"*\"/>"},
    {"GDI scaling on Windows 10 and later", "<gdiScaling", "</gdiScaling>",
     "<gdiScaling xmlns=\"http://schemas.microsoft.com/SMI/2017/WindowsSettings\">true</gdiScaling>"},
    {"UTF-8 as the active code page", "<activeCodePage", "</activeCodePage>",
     "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>"},
    {"no elevation", "<requestedExecutionLevel", "/>",
     "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"},
};

TEST_P(CompiledResources, ManifestCarriesTheVersionAndAsksForGdiScaling)
{
    const Bytes* data = Find(RT_MANIFEST_TYPE, "#1");
    ASSERT_NE(data, nullptr);
    const std::string manifest(data->begin(), data->end());
    const std::string settings = Element(manifest, "<windowsSettings>", "</windowsSettings>");
    // Fatal, because searching for an empty string succeeds at position 0 and would let the next
    // check pass.
    ASSERT_FALSE(settings.empty()) << "no windowsSettings block";
    // If the application element is absent, Element returns an empty string, in which the
    // non-empty settings are not found, so that case fails as well.
    EXPECT_NE(
        Element(manifest, "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">", "</application>").find(settings),
        std::string::npos)
        << "windowsSettings outside the asm.v3 application element";
    for (const ManifestCase& expected : EXPECTED_MANIFEST) {
        SCOPED_TRACE(expected.what);
        EXPECT_EQ(Element(manifest, expected.opening, expected.closing), expected.expected);
    }
    // The table's elements were looked up in the whole manifest; this loop also requires the two
    // settings to be inside the windowsSettings block.
    for (const char* setting : {"<gdiScaling", "<activeCodePage"}) {
        EXPECT_NE(settings.find(setting), std::string::npos) << setting << " is not among the windowsSettings";
    }
}

// Googletest accepts only letters, digits and underscores in a parameter's name, so "llvm-windres"
// becomes "llvm_windres".
std::string CompilerName(const testing::TestParamInfo<CompilerCase>& info)
{
    std::string name = info.param.windres;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachWindres, CompiledResources, testing::ValuesIn(COMPILERS), CompilerName);

}  // namespace
