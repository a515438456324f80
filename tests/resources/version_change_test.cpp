// A copy of the sources with another version in its project() line (other-version.sh): its
// compiled resources and release texts differ from this tree's in the version alone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resource_reader.h"

namespace {

// The three values come from macros set outside this source. SCRATCH is the folder with the copy's
// results: other.res, linux-about.o and release, beside this-release for the current tree.
const std::string THIS_VERSION = TARVEL_THIS_VERSION;
const std::string OTHER_VERSION = TARVEL_OTHER_VERSION;
const std::string SCRATCH = TARVEL_OTHER_VERSION_DIR;

// "1.0" as the four parts that the version resource and the manifest carry: "1.0.0.0".
std::vector<std::uint32_t> VersionParts(const std::string& version)
{
    std::vector<std::uint32_t> parts;
    std::stringstream in(version);
    std::string part;
    while (std::getline(in, part, '.')) {
        parts.push_back(static_cast<std::uint32_t>(std::stoul(part)));
    }
    // A shorter version is filled up with zeros and a longer one loses what follows its fourth
    // part. A part that does not start with a number makes std::stoul throw, which fails the test.
    parts.resize(4, 0);
    return parts;
}

std::string Quad(const std::string& version)
{
    const std::vector<std::uint32_t> parts = VersionParts(version);
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

// Little-endian UTF-16 for ASCII text: "V1" becomes 56 00 31 00. No terminator is added, so the
// result can be found inside a longer string.
Bytes Utf16(const std::string& text)
{
    Bytes units;
    for (char c : text) {
        units.push_back(static_cast<std::uint8_t>(c));
        units.push_back(0);
    }
    return units;
}

// data with the one occurrence of from replaced by to; counts the occurrences in found.
Bytes ReplaceOnce(const Bytes& data, const Bytes& from, const Bytes& to, int& found)
{
    found = 0;
    Bytes result;
    std::size_t at = 0;
    while (at < data.size()) {
        if (data.size() - at >= from.size() &&
            std::equal(from.begin(), from.end(), data.begin() + static_cast<std::ptrdiff_t>(at))) {
            // Every match is replaced and counted, so callers must check that found is 1 before
            // the result means a single change. The search goes on after the match and does not
            // look into the replacement. from must not be empty, or at would stop advancing.
            ++found;
            result.insert(result.end(), to.begin(), to.end());
            at += from.size();
        } else {
            result.push_back(data[at++]);
        }
    }
    return result;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Binary mode keeps "\r\n" as stored, which the read-me's title check needs. A file that cannot be
// opened gives an empty string, so a comparison of two texts needs a separate check that they are
// not empty.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Loads both trees' compiled resources before each test. A skip or a failed assertion in SetUp
// keeps the test's body from running, so the tests can rely on both lists being parsed.
class OtherVersion : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(TARVEL_RES_X86_64).empty()) {
            GTEST_SKIP() << "x86_64-w64-mingw32-windres is not installed, so the resource script was not compiled";
        }
        // Texts of the same length keep the templates' layout, so that every other byte must match.
        ASSERT_EQ(THIS_VERSION.size(), OTHER_VERSION.size()) << "the other version must be as long as this one";
        // With equal versions the replacements below would change nothing, and the comparisons
        // could pass without showing anything.
        ASSERT_NE(THIS_VERSION, OTHER_VERSION);
        Bytes file;
        ASSERT_TRUE(ReadBytes(TARVEL_RES_X86_64, &file));
        ASSERT_TRUE(ParseResFile(file, thisResources));
        ASSERT_TRUE(ReadBytes(SCRATCH + "/other.res", &file)) << "no " << SCRATCH << "/other.res";
        ASSERT_TRUE(ParseResFile(file, otherResources));
    }

    // Both lists keep the order of their files; the first test pairs them by index.
    std::vector<CompiledResource> thisResources;
    std::vector<CompiledResource> otherResources;
};

TEST_F(OtherVersion, ChangesTheVersionResourceTheManifestAndTheAboutTextOnly)
{
    ASSERT_EQ(thisResources.size(), otherResources.size());
    int versionResources = 0, manifests = 0, dialogs = 0;
    for (std::size_t i = 0; i < thisResources.size(); ++i) {
        const CompiledResource& mine = thisResources[i];
        const CompiledResource& other = otherResources[i];
        SCOPED_TRACE("resource of type " + mine.type + " named " + mine.name);
        // The pairing by index holds only while type and name agree, so a mismatch ends the test
        // instead of comparing unrelated data.
        ASSERT_EQ(other.type, mine.type);
        ASSERT_EQ(other.name, mine.name);
        EXPECT_EQ(other.language, mine.language);
        int found = 0;
        // Types as ParseResFile writes them: "#16" is a version resource, "#24" a manifest and
        // "#5" a dialog.
        if (mine.type == "#16") {
            ++versionResources;
            VersionResource mineVersion, otherVersion;
            ASSERT_TRUE(ParseVersionResource(mine.data, mineVersion));
            ASSERT_TRUE(ParseVersionResource(other.data, otherVersion));
            const std::vector<std::uint32_t> parts = VersionParts(OTHER_VERSION);
            for (int word : {2, 4}) {
                EXPECT_EQ(otherVersion.fixed[word], parts[0] << 16 | parts[1]) << "fixed word " << word;
                EXPECT_EQ(otherVersion.fixed[word + 1], parts[2] << 16 | parts[3]) << "fixed word " << word + 1;
            }
            // With the four words above these make up all 13, so no word goes unchecked. Parsing
            // has succeeded, so all 13 are there.
            for (int word : {0, 1, 6, 7, 8, 9, 10, 11, 12}) {
                EXPECT_EQ(otherVersion.fixed[word], mineVersion.fixed[word]) << "fixed word " << word;
            }
            ASSERT_EQ(otherVersion.strings.size(), mineVersion.strings.size());
            for (std::size_t s = 0; s < mineVersion.strings.size(); ++s) {
                const std::string& key = mineVersion.strings[s].first;
                EXPECT_EQ(otherVersion.strings[s].first, key);
                // The file version string has four parts, the product version string is the
                // version as written, and any other string must be the same in both trees.
                const std::string expected = key == "FileVersion"      ? Quad(OTHER_VERSION)
                                             : key == "ProductVersion" ? OTHER_VERSION
                                                                       : mineVersion.strings[s].second;
                EXPECT_EQ(otherVersion.strings[s].second, expected) << key;
            }
            EXPECT_EQ(otherVersion.translation, mineVersion.translation);
        } else if (mine.type == "#24") {
            ++manifests;
            // The assembly's name is part of the searched text, so that a version attribute
            // belonging to another assembly is neither replaced nor counted.
            const Bytes expected =
                ReplaceOnce(mine.data, Text("name=\"Tarvel.Shuffle\" version=\"" + Quad(THIS_VERSION) + "\""),
                            Text("name=\"Tarvel.Shuffle\" version=\"" + Quad(OTHER_VERSION) + "\""), found);
            EXPECT_EQ(found, 1) << "the game's assembly version in this tree's manifest";
            EXPECT_TRUE(other.data == expected) << "the manifests differ in more than the game's assembly version";
        } else if (mine.type == "#5") {
            ++dialogs;
            // The text is searched as UTF-16, as dialog templates store it. The line breaks on
            // both sides make it match a whole line, not the start of a longer version.
            const Bytes expected = ReplaceOnce(mine.data, Utf16("\nVersion " + THIS_VERSION + "\n"),
                                               Utf16("\nVersion " + OTHER_VERSION + "\n"), found);
            EXPECT_EQ(found, 1) << "the version line in this tree's About text";
            EXPECT_TRUE(other.data == expected) << "the About dialogs differ in more than the version line";
        } else {
            EXPECT_TRUE(other.data == mine.data) << "a resource without the version changed with it";
        }
    }
    // These counts show that each special branch ran exactly once; without them a missing resource
    // would go unnoticed.
    EXPECT_EQ(versionResources, 1);
    EXPECT_EQ(manifests, 1);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(OtherVersion, ChangesTheArchiveNameAndTheReadMeTitleOnly)
{
    EXPECT_EQ(ReadText(SCRATCH + "/this-release/archive-name.txt"), "TarvelShuffle-" + THIS_VERSION + "\n");
    EXPECT_EQ(ReadText(SCRATCH + "/release/archive-name.txt"), "TarvelShuffle-" + OTHER_VERSION + "\n");
    int found = 0;
    const Bytes readMe = Text(ReadText(SCRATCH + "/this-release/README.txt"));
    // The line end is part of the match, so version 1.0 does not match a title that says 1.0.1.
    const Bytes expected = ReplaceOnce(readMe, Text("Tarvel Shuffle " + THIS_VERSION + "\r\n"),
                                       Text("Tarvel Shuffle " + OTHER_VERSION + "\r\n"), found);
    EXPECT_EQ(found, 1) << "the title line of this tree's read-me";
    EXPECT_TRUE(Text(ReadText(SCRATCH + "/release/README.txt")) == expected)
        << "the read-mes differ in more than the title";
    for (const char* text : {"LICENSE.txt", "CHANGES.txt"}) {
        EXPECT_EQ(ReadText(SCRATCH + "/release/" + text), ReadText(SCRATCH + "/this-release/" + text)) << text;
        // Two missing files would both read as empty and compare equal, so the text must also have
        // content.
        EXPECT_FALSE(ReadText(SCRATCH + "/release/" + text).empty()) << text;
    }
}

// Counts matches that do not overlap: "aa" occurs once in "aaa". part must not be empty, or the
// search would find the same place forever. Zero bytes in text do not end the search, which
// matters for an object file.
int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The Linux edition's About box says the version that the project's version gives it, as the
// Windows one does: its object file carries the About text with the version line.
TEST_F(OtherVersion, TheLinuxAboutBoxSaysTheVersionToo)
{
    if (std::string(TARVEL_THIS_LINUX_ABOUT).empty()) {
        GTEST_SKIP() << "this build has no Linux edition (TARVEL_GTK is off)";
    }
    const std::string aboutStart = "Tarvel Shuffle\nVersion ";
    // The versions are references to the constants at the top; the object file's bytes are held by
    // value. The second row swaps the two versions, so each tree is checked for its own version
    // and against the other's.
    const struct {
        const char* tree;
        std::string object;
        const std::string& version;
        const std::string& notVersion;
    } trees[] = {
        {"this tree", ReadText(TARVEL_THIS_LINUX_ABOUT), THIS_VERSION, OTHER_VERSION},
        {"the copy", ReadText(SCRATCH + "/linux-about.o"), OTHER_VERSION, THIS_VERSION},
    };
    for (const auto& tree : trees) {
        SCOPED_TRACE(tree.tree);
        // A missing object file reads as empty and would satisfy the check for zero occurrences
        // below.
        ASSERT_FALSE(tree.object.empty());
        // The text around the version fixes both its ends, so a longer version that begins the
        // same way does not count.
        EXPECT_EQ(Occurrences(tree.object, aboutStart + tree.version + "\n\nDeveloped by\t"), 1);
        EXPECT_EQ(Occurrences(tree.object, "Version " + tree.notVersion), 0);
    }
}

}  // namespace
