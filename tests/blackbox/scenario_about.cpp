// The About box (its text, icon and buttons, its three ways of closing) and the maker's web
// site, handed to the desktop from the menu and from the About box.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "resources/maker_info.h"
#include "scenarios.h"

// Plays one game through three rounds of opening and closing the About box, then chooses the web
// site item from the menu, and finally checks that the board is still in play. The box's contents
// are examined only in the first round. Web visits are checked against a recorded list of opened
// addresses that must grow by exactly one per visit, so the order of steps matters. Wrong contents
// are reported and the run goes on, while a box that fails to open or close ends it. The text
// below must match the box character for character, tabs and line breaks included.
static const char aboutText[] =
    "Tarvel Shuffle\nVersion 1.0\n\nDeveloped by\t" MAKER_DEVELOPER_NAME "\n\t\t" MAKER_EMAIL "\n\t\t" MAKER_WEB_HOST;

// Serves the failure report only: line breaks and tabs become visible there, while the comparison
// itself uses the raw text.
static std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Addresses that the desktop was asked to open, as the harness's xdg-open stub recorded them.
static std::vector<std::string> OpenedAddresses()
{
    std::vector<std::string> lines;
    // An unset variable or a file that cannot be opened gives an empty list, which the polling
    // caller takes as "nothing has arrived yet".
    const char* path = getenv("TARVEL_OPENED_URLS_WIN");
    FILE* file = path != NULL ? fopen(path, "r") : NULL;
    if (file == NULL) return lines;
    char line[1024];
    while (fgets(line, sizeof line, file) != NULL) {
        // Cuts at the first CR or LF, and also works on a last line that has no line break. Blank
        // lines are not counted as addresses.
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] != '\0') lines.push_back(line);
    }
    fclose(file);
    return lines;
}

// The count is the running total for the whole scenario, not the number for this visit, and must
// be at least 1.
static bool ExpectAddressOpened(size_t count, const char* by)
{
    std::vector<std::string> seen;
    // Waits for at least the count, then demands exactly that many: with count 2, three recorded
    // addresses end the wait but fail the check. Each poll rereads the file, and the last reading
    // stays in seen for the report.
    bool came = WaitFor([&] { return (seen = OpenedAddresses()).size() >= count; }, 15000);
    if (!came || seen.size() != count || seen.back() != MAKER_WEB_ADDRESS) {
        return Fail("%s hands \"%s\" to the desktop (address %d); the desktop got %d address(es), the last \"%s\"", by,
                    MAKER_WEB_ADDRESS, static_cast<int>(count), static_cast<int>(seen.size()),
                    seen.empty() ? "" : seen.back().c_str());
    }
    DriverLog("ok: %s hands %s to the desktop", by, MAKER_WEB_ADDRESS);
    return true;
}

static HWND TextControl(HWND dialog, HWND* iconControl)
{
    HWND text = NULL;
    *iconControl = NULL;
    HWND child = NULL;
    // Passing the previous child resumes the search after it, so the loop visits each direct
    // Static child once.
    while ((child = FindWindowExA(dialog, child, "Static", NULL)) != NULL) {
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            *iconControl = child;
        } else {
            text = child;
        }
    }
    return text;
}

// Everything the About box shows.
static bool CheckAboutBox(HWND about)
{
    // Fail returns false, so each mismatch clears this flag and the later checks still run and
    // report.
    bool good = true;
    HWND icon = NULL;
    HWND text = TextControl(about, &icon);
    std::string shown = text != NULL ? WindowText(text) : "";
    if (shown != aboutText) {
        good = Fail("the About text \"%s\"; seen \"%s\"", Escaped(aboutText).c_str(), Escaped(shown).c_str());
    }
    HWND ok = FindControl(about, IDOK);
    HWND visit = FindControl(about, IDC_VISIT_WEBSITE);
    if (ok == NULL || WindowText(ok) != "OK" || visit == NULL || WindowText(visit) != "Visit Tarvel Website" ||
        !IsWindowVisible(ok) || !IsWindowVisible(visit) || !IsWindowEnabled(ok) || !IsWindowEnabled(visit)) {
        good =
            Fail("two enabled buttons, \"OK\" (1) and \"Visit Tarvel Website\" (1001); seen \"%s\" and \"%s\"",
                 ok != NULL ? WindowText(ok).c_str() : "(none)", visit != NULL ? WindowText(visit).c_str() : "(none)");
    } else {
        RECT okRect, visitRect;
        GetWindowRect(ok, &okRect);
        GetWindowRect(visit, &visitRect);
        if (visitRect.right > okRect.left || abs(visitRect.top - okRect.top) > 1) {
            good = Fail("the visit button on the OK button's row, left of it; visit at %ld,%ld-%ld, OK at %ld,%ld",
                        visitRect.left, visitRect.top, visitRect.right, okRect.left, okRect.top);
        }
    }
    // DS_CENTER: the box stands in the middle of the work area, whatever its stored position.
    RECT box, work;
    GetWindowRect(about, &box);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Sums of opposite edges are twice the centres, which avoids halving. A box from 300 to 701 in
    // a work area from 0 to 1000 gives 1001 - 1000 = 1, and the limit of 2 allows the centre to be
    // one pixel off.
    int dx = (box.left + box.right) - (work.left + work.right);
    int dy = (box.top + box.bottom) - (work.top + work.bottom);
    if (abs(dx) > 2 || abs(dy) > 2) {
        good = Fail("the About box centred on the screen's work area; it stands at %ld,%ld-%ld,%ld", box.left, box.top,
                    box.right, box.bottom);
    }
    if (icon == NULL || !IsWindowVisible(icon)) {
        good = Fail("an icon control in the About box; none is shown");
    } else {
        HMODULE resources = LoadGameResources();
        HICON expected =
            resources != NULL
                ? static_cast<HICON>(LoadImageA(resources, "IDI_PUZZLE", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), 0))
                : NULL;
        RECT area, around;
        GetWindowRect(icon, &area);
        around = area;
        // The margin puts the grab's top-left pixel outside the icon control, where it supplies
        // the background colour for the comparison.
        InflateRect(&around, 2, 2);
        // Starts far above the limit, so the check fails if no grab ever succeeds.
        double mismatch = 1e9;
        WaitFor(
            [&] {
                Shot shot;
                if (!GrabScreen(around, &shot)) return false;
                mismatch = IconMismatch(shot, area, expected, ShotPixel(shot, around.left, around.top));
                return mismatch < 12;
            },
            ANSWER_MS);
        if (mismatch >= 12) {
            SaveScreenshot("about-icon.bmp", &around);
            good = Fail(
                "the About box shows the program's icon IDI_PUZZLE; mean difference %.1f per channel at the best place "
                "(saved about-icon.bmp)",
                mismatch);
        }
        // The icon was loaded without LR_SHARED, so it must be destroyed here.
        if (expected != NULL) DestroyIcon(expected);
        if (resources != NULL) FreeLibrary(resources);
    }
    if (good) DriverLog("ok: the About box: its six lines, the program's icon, OK and Visit Tarvel Website, centred");
    return good;
}

// NULL means the failure has already been reported, so the caller just stops.
static HWND WaitForAbout(const char* how)
{
    HWND about = WaitForGameDialog(ANSWER_MS);
    if (about == NULL || WindowText(about) != "About Tarvel Shuffle") {
        Fail("%s opens \"About Tarvel Shuffle\"; %s", how, about == NULL ? "nothing came" : WindowText(about).c_str());
        return NULL;
    }
    return about;
}

bool ScenarioAbout()
{
    if (!StartGame()) return false;
    if (!WaitForPlay(20000, NULL)) return Fail("play begins");
    bool good = true;
    static const struct {
        const char* opening;
        int way;  // a MenuWay, or -1 for the posted command
        const char* closing;
        DialogClosing how;
        int button;
    } cases[] = {
        {"Help > About Tarvel Shuffle by keyboard", MENU_BY_KEYBOARD, "OK", CLOSE_BY_CLICK, IDOK},
        {"Help > About Tarvel Shuffle by mouse", MENU_BY_MOUSE, "the close box", CLOSE_BY_CLOSE_BOX, IDCANCEL},
        {"the About command", -1, "Visit Tarvel Website", CLOSE_BY_CLICK, IDC_VISIT_WEBSITE},
    };
    size_t addresses = 0;
    for (const auto& c : cases) {
        if (c.way < 0) {
            PostMenuCommand(IDM_ABOUT);
        } else if (!ChooseMenuItem(1, 0, static_cast<MenuWay>(c.way))) {
            return false;
        }
        HWND about = WaitForAbout(c.opening);
        if (about == NULL) return false;
        // The loop variable is a reference, so comparing addresses picks out the first case. The
        // check stands left of && so that it runs even after an earlier failure.
        if (&c == &cases[0]) good = CheckAboutBox(about) && good;
        if (!CloseDialog(about, c.how, c.button)) return Fail("the About box closes by %s", c.closing);
        DriverLog("ok: opened by %s, closed by %s", c.opening, c.closing);
        if (c.button == IDC_VISIT_WEBSITE)
            good = ExpectAddressOpened(++addresses, "the About box's Visit Tarvel Website") && good;
    }
    // Menu positions count from 0: pop-up 1 is Help, its item 0 About and item 1 the web site.
    // This visit brings the expected total to 2.
    if (!ChooseMenuItem(1, 1, MENU_BY_MOUSE)) return false;
    good = ExpectAddressOpened(++addresses, "Help > Visit Tarvel Website") && good;
    BoardView board;
    ReadBoard(&board);
    if (!BoardPlaying(board))
        good = Fail("the About box and the web site leave the game in play; seen %s", DescribeBoard(board).c_str());
    return good;
}
