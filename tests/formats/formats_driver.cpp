// Opens pictures in the formats beyond bitmap, GIF and JPEG, and pictures in folders with
// non-Latin names, through the real game's Open Image command and open-file dialog, and checks
// what its tiles show.
//   tarvel_formats_driver.exe <formats|folders> <game.exe> <fixture folder>
// The fixtures are made by make-fixtures.sh; the metafile and the folders are made here.
#include <windows.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "metafile_fixtures.h"
#include "testkit/testkit.h"

static const int ALL_FILES_TYPE = 5;  // "All Files (*.*)", the sixth pair of the dialog's filter

// What the tiles showed last: the picture that a failed load must bring back.
static Picture shown;

// After a confirmed open-file dialog: waits for a new game (the tiles back in their own slots,
// the gap's tile shown, all disabled) or for a message box, which goes to *box. True for a new game.
static bool AwaitLoadOutcome(DWORD timeoutMs, HWND* box)
{
    bool newGame = false;
    BoardView board;
    *box = NULL;
    WaitFor(
        [&] {
            *box = FindGameDialog();
            newGame = *box == NULL && ReadBoard(&board) && BoardInOwnSlots(board) && board.visible[25] &&
                      AllTilesDisabled(board);
            return *box != NULL || newGame;
        },
        timeoutMs);
    return newGame;
}

// Opens the file through the dialog, choosing the file type first when fileType is not -1. With a
// reference the load must start a new game whose tiles show it; without one the game must say
// "File did not load properly." and show the picture from before. When the platform may lack
// the codec, either outcome passes, but not a third one.
static bool OpenAndExpect(const char* what, const std::string& path, int fileType, const char* reference, int tolerance,
                          bool platformMayLack)
{
    DriverLog("case: %s", what);
    Picture expected;
    if (reference != NULL && !ReadBmpFile(FixturePath(reference), &expected)) {
        return Fail("the reference %s can be read", reference);
    }
    PostMenuCommand(IDM_OPEN_IMAGE);
    HWND dialog = WaitForOpenDialog(10000);
    if (dialog == NULL) return false;
    if (fileType >= 0 && !ChooseFileType(dialog, fileType)) return false;
    if (!EnterFileName(dialog, path, false) || !ConfirmOpenDialog(dialog)) return false;

    HWND box = NULL;
    bool newGame = AwaitLoadOutcome(8000, &box);
    if (reference != NULL && newGame) {
        bool good = ExpectTilesShow(expected, tolerance, what, 3000);
        shown = expected;
        return WaitForPlay(20000, NULL) && good;
    }
    if (reference != NULL && !platformMayLack) {
        if (box != NULL) {
            Fail("%s loads; the game said \"%s\"", what, MessageBoxText(box).c_str());
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            WaitForNoGameDialog(3000);
            return false;
        }
        return Fail("%s loads and starts a new game; neither a new game nor a message came", what);
    }
    if (reference != NULL) DriverLog("note: %s does not load here: this system has no codec for it", what);
    bool good = ExpectMessageBox("File did not load properly.", "warning", 3000);
    return ExpectTilesShow(shown, 40, "the picture from before the failed load", 3000) && good;
}

// ---- Formats --------------------------------------------------------------------------------

static bool ScenarioFormats()
{
    static const struct {
        const char* what;
        const char* file;
        const char* reference;  // NULL: the load must fail
        bool platformMayLack;
    } cases[] = {
        {"a PNG, chosen under \"All Files (*.*)\"", "pieces.png", "pieces.bmp", false},
        {"an LZW-compressed TIFF", "reversed.tif", "reversed.bmp", false},
        {"an icon of 160 x 120 pixels", "pieces.ico", "pieces.bmp", false},
        {"a 256 x 256 icon stored as PNG", "big-icon.ico", "big-icon-ref.bmp", false},
        {"an enhanced metafile", "driver.emf", "pieces.bmp", false},
        {"a lossless WebP", "reversed.webp", "reversed.bmp", true},
        {"an 8-bit bitmap storing 40 of its colours, biClrUsed 0", "short-table.bmp", "short-table-ref.bmp", false},
        {"a bitmap without its last row's padding byte", "no-padding.bmp", "odd-width.bmp", false},
        {"a 1920 x 1080 GIF animation of 130 frames", "clip-1080.gif", "clip-1080-ref.bmp", false},
        {"a 640 x 480 GIF animation of 900 frames", "clip-480.gif", "clip-480-ref.bmp", false},
        {"a PNG cut short after its first chunk", "truncated.png", NULL, false},
        {"a TIFF 32768 pixels wide, beyond the largest side taken", "wide-32768.tif", NULL, false},
        {"a TIFF whose header claims 32000 x 20000 pixels", "huge-area.tif", NULL, false},
    };
    if (!WriteEnhancedMetafile(FixturePath("driver.emf"), 160, 120)) return Fail("driver.emf can be written");
    if (!StartGame()) return false;
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    bool good = true;
    int fileType = ALL_FILES_TYPE;
    for (const auto& c : cases) {
        if (!OpenAndExpect(c.what, FixturePath(c.file), fileType, c.reference, 8, c.platformMayLack)) good = false;
        fileType = -1;  // the dialog keeps the type chosen last
    }
    return good;
}

// ---- Folders and names beyond the old code pages ------------------------------------------

static std::wstring Wide(const std::string& utf8)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, NULL, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], length);
    return wide;
}

static std::string Utf8(const std::wstring& wide)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, NULL, 0, NULL, NULL);
    std::string utf8(length > 0 ? length - 1 : 0, '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], length, NULL, NULL);
    return utf8;
}

// Makes each folder of the relative path below the fixture folder; returns the deepest one.
static bool MakeFolders(const std::wstring& relative, std::wstring* folder)
{
    *folder = Wide(FixturePath(""));
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find(L'\\', start);
        if (end == std::wstring::npos) end = relative.size();
        *folder += relative.substr(start, end - start) + L"\\";
        if (!CreateDirectoryW(folder->c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        start = end + 1;
    }
    return true;
}

// Paths of 250 UTF-16 units, within the 259 the dialog takes, in one script: each letter takes 2
// (Greek) or 3 (Chinese) bytes in UTF-8, so the path is far longer than 260 bytes.
static bool OpenLongPaths()
{
    static const struct {
        const char* what;
        wchar_t firstLetter;
        int letters;  // in the alphabet from firstLetter on
    } cases[] = {
        {"a bitmap under a Greek path of 250 characters", L'\u03b1', 24},
        {"a bitmap under a Chinese path of 250 characters", L'\u4e00', 400},
    };
    const size_t PATH_UNITS = 250;
    const size_t FOLDER_LETTERS = 60;  // 180 bytes on Linux, whose names end at 255 bytes
    bool good = true;
    for (const auto& c : cases) {
        std::wstring relative;
        const std::wstring name = L"\u56fe.bmp";
        size_t base = Wide(FixturePath("")).size();
        size_t k = 0;
        while (base + relative.size() + name.size() < PATH_UNITS) {
            size_t room = PATH_UNITS - base - relative.size() - name.size();
            if (!relative.empty() && room < 3) break;
            size_t letters = std::min(FOLDER_LETTERS, room - 1);
            for (size_t i = 0; i < letters; ++i) relative += static_cast<wchar_t>(c.firstLetter + (k++ % c.letters));
            relative += L"\\";
        }
        if (relative.empty()) {
            good = Fail("the fixture folder leaves no room for %s", c.what);
            continue;
        }
        relative.erase(relative.size() - 1);
        std::wstring folder;
        if (!MakeFolders(relative, &folder)) {
            good = Fail("the folders for %s can be made (error %lu)", c.what, GetLastError());
            continue;
        }
        std::wstring target = folder + name;
        if (!CopyFileW(Wide(FixturePath("pieces.bmp")).c_str(), target.c_str(), FALSE)) {
            good = Fail("pieces.bmp can be copied for %s (error %lu)", c.what, GetLastError());
            continue;
        }
        std::string path = Utf8(target);
        DriverLog("path: %u characters, %u bytes in UTF-8", static_cast<unsigned>(target.size()),
                  static_cast<unsigned>(path.size()));
        if (!DriverCheck(target.size() < MAX_PATH && path.size() >= MAX_PATH,
                         "%s: under 260 characters and over 260 bytes", c.what)) {
            good = false;
            continue;
        }
        if (!OpenAndExpect(c.what, path, -1, "pieces.bmp", 40, false)) good = false;
    }
    return good;
}

static bool ScenarioFolders()
{
    // Names as escapes, so that the source file's encoding does not matter.
    static const struct {
        const char* what;
        const wchar_t* folder;  // below the fixture folder
        const wchar_t* name;
        const char* source;  // the fixture copied there
        const char* reference;
    } cases[] = {
        // Εικόνες\παζλ.png
        {"a PNG in a Greek folder with a Greek name", L"\u0395\u03b9\u03ba\u03cc\u03bd\u03b5\u03c2",
         L"\u03c0\u03b1\u03b6\u03bb.png", "pieces.png", "pieces.bmp"},
        // Картинки\головоломка.tif
        {"a TIFF in a Cyrillic folder with a Cyrillic name", L"\u041a\u0430\u0440\u0442\u0438\u043d\u043a\u0438",
         L"\u0433\u043e\u043b\u043e\u0432\u043e\u043b\u043e\u043c\u043a\u0430.tif", "reversed.tif", "reversed.bmp"},
        // 图片\拼图.bmp
        {"a bitmap in a Chinese folder with a Chinese name", L"\u56fe\u7247", L"\u62fc\u56fe.bmp", "pieces.bmp",
         "pieces.bmp"},
        // 🧩 Puzzles\🖼.jpg
        {"a JPEG in a folder and under a name with emoji", L"\U0001F9E9 Puzzles", L"\U0001F5BC.jpg", "jpeg-named.bmp",
         "reversed.bmp"},
        // Ελληνικά\Кириллица\中文\😀\πж中😀.ico
        {"an icon four folders deep, one of each script",
         L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac\\"
         L"\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430\\\u4e2d\u6587\\\U0001F600",
         L"\u03c0\u0436\u4e2d\U0001F600.ico", "pieces.ico", "pieces.bmp"},
    };
    // The driver hands its 8-bit text to the dialog: as UTF-8 only under its own UTF-8 manifest.
    if (GetACP() != CP_UTF8) return Fail("the driver runs with code page 65001 (UTF-8); it has %u", GetACP());
    if (!StartGame()) return false;
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    bool good = true;
    for (const auto& c : cases) {
        std::wstring folder;
        if (!MakeFolders(c.folder, &folder)) {
            good = Fail("the folder for %s can be made (error %lu)", c.what, GetLastError());
            continue;
        }
        std::wstring target = folder + c.name;
        if (!CopyFileW(Wide(FixturePath(c.source)).c_str(), target.c_str(), FALSE)) {
            good = Fail("%s can be copied for %s (error %lu)", c.source, c.what, GetLastError());
            continue;
        }
        DriverLog("path: %s", Utf8(target).c_str());
        if (!OpenAndExpect(c.what, Utf8(target), -1, c.reference, 40, false)) good = false;
    }
    return OpenLongPaths() && good;
}

// ---- Every real picture of the fixture folder ---------------------------------------------

// Opens each file of the fixture folder, in name order, under "All Files (*.*)": each must either
// start a new game or bring "File did not load properly.", within the time bound, and the game must
// live on. Prints a line per file and the counts per kind of file.
static bool ScenarioRealPictures()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(FixturePath("*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) return Fail("pictures in the fixture folder");
    if (!StartGame()) return false;
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    struct Counts {
        int loaded, refused;
    };
    std::vector<std::pair<std::string, Counts>> kinds;
    bool good = true;
    int fileType = ALL_FILES_TYPE;
    for (const std::string& name : names) {
        std::string kind = name.find('.') == std::string::npos ? "none" : name.substr(name.rfind('.') + 1);
        std::transform(kind.begin(), kind.end(), kind.begin(), [](char c) { return static_cast<char>(tolower(c)); });
        PostMenuCommand(IDM_OPEN_IMAGE);
        HWND dialog = WaitForOpenDialog(10000);
        if (dialog == NULL) {
            good = Fail("the open-file dialog opens for %s", name.c_str());
            break;
        }
        if (fileType >= 0 && !ChooseFileType(dialog, fileType)) return false;
        fileType = -1;
        if (!EnterFileName(dialog, FixturePath(name.c_str()), false) || !ConfirmOpenDialog(dialog)) return false;
        HWND box = NULL;
        bool newGame = AwaitLoadOutcome(20000, &box);
        DWORD exitCode = 0;
        if (WaitForGameExit(0, &exitCode)) {
            DriverLog("result\t%s\tcrash\t%s", kind.c_str(), name.c_str());
            return Fail("the game lives on after %s; it ended with exit code %lu", name.c_str(), exitCode);
        }
        if (box == NULL && !newGame) {
            DriverLog("result\t%s\thang\t%s", kind.c_str(), name.c_str());
            return Fail("%s gives a new game or the failure message within 20 s; neither came", name.c_str());
        }
        const char* outcome = newGame ? "loaded" : "refused";
        if (newGame) {
            if (!WaitForPlay(20000, NULL)) good = Fail("play begins after %s loaded", name.c_str());
        } else if (!ExpectMessageBox("File did not load properly.", "warning", 3000)) {
            good = false;
            outcome = "other message";
        }
        DriverLog("result\t%s\t%s\t%s", kind.c_str(), outcome, name.c_str());
        size_t k = 0;
        while (k < kinds.size() && kinds[k].first != kind) ++k;
        if (k == kinds.size()) kinds.push_back({kind, Counts{0, 0}});
        (newGame ? kinds[k].second.loaded : kinds[k].second.refused)++;
    }
    for (const auto& k : kinds) DriverLog("kind\t%s\t%d\t%d", k.first.c_str(), k.second.loaded, k.second.refused);
    return good;
}

int main(int argc, char** argv)
{
    static const ScenarioEntry scenarios[] = {
        {"formats", ScenarioFormats},
        {"folders", ScenarioFolders},
        {"real-pictures", ScenarioRealPictures},
    };
    return RunScenarioNamed("tarvel_formats_driver", scenarios, sizeof scenarios / sizeof scenarios[0], argc, argv);
}
