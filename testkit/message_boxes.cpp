/*
 * Waits for a message box owned by the game, compares its title, text, icon and buttons with the
 * expected ones, and closes it by a click. A difference goes to Fail without stopping the later
 * comparisons, so one run reports them all; a box that never comes or does not close ends the
 * check at once. The icon is judged from screen pixels, so the box has to be painted before it is
 * read.
 */
#include "testkit/testkit.h"
#include "testkit/internal.h"

#include <string.h>

#include <vector>

std::string MessageBoxText(HWND box)
{
    return WindowText(FindControl(box, 0xFFFF));
}

// The system icon that the icon control of a message box shows, judged by its pixels.
static const char* MessageBoxIconName(HWND box)
{
    HWND iconControl = NULL;
    for (HWND child : ChildrenOfClass(box, "Static")) {
        // The static type is a number in the low style bits, not a flag, so it is masked out and
        // compared whole.
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) iconControl = child;
    }
    if (iconControl == NULL) return "no icon control";
    RECT area;
    GetWindowRect(iconControl, &area);
    Shot shot;
    RECT around = area;
    // The grab reaches 3 pixels past the control, so its top-left pixel shows the dialog's
    // background rather than the icon.
    InflateRect(&around, 3, 3);
    if (!GrabScreen(around, &shot)) return "unreadable";
    COLORREF background = ShotPixel(shot, around.left, around.top);
    static const struct {
        LPCSTR id;
        const char* name;
    } icons[] = {
        {IDI_WARNING, "warning"}, {IDI_ERROR, "error"}, {IDI_INFORMATION, "information"}, {IDI_QUESTION, "question"}};
    const char* best = "none";
    double bestMismatch = 1e9;
    for (const auto& icon : icons) {
        double mismatch = IconMismatch(shot, area, LoadIconA(NULL, icon.id), background);
        if (mismatch < bestMismatch) {
            bestMismatch = mismatch;
            best = icon.name;
        }
    }
    // The lowest mismatch wins only below 12.0: a best of 15 gives a text that matches none of the
    // expected names.
    return bestMismatch < 12.0 ? best : "an icon unlike the system's";
}

bool ExpectMessageBox(const char* expectedText, const char* expectedIcon, DWORD timeoutMs)
{
    HWND box = WaitForGameDialog(timeoutMs);
    if (box == NULL) {
        return Fail("a message box \"%s\" owned by the game within %lu ms; none came", expectedText, timeoutMs);
    }
    // The box is modal and already shown; give its controls a moment to paint.
    WaitFor([box] { return FindControl(box, 0xFFFF) != NULL; }, ANSWER_MS);
    PumpMessages(300);
    bool good = true;
    std::string title = WindowText(box);
    std::string text = MessageBoxText(box);
    if (title != "Tarvel Shuffle") good = Fail("message box title \"Tarvel Shuffle\"; seen \"%s\"", title.c_str());
    if (text != expectedText) good = Fail("message box text \"%s\"; seen \"%s\"", expectedText, text.c_str());
    const char* icon = MessageBoxIconName(box);
    if (strcmp(icon, expectedIcon) != 0) good = Fail("the %s icon in the message box; seen %s", expectedIcon, icon);
    std::vector<HWND> buttons = ChildrenOfClass(box, "Button");
    // The size test comes first, so buttons[0] is not read from an empty list.
    if (buttons.size() != 1 || WindowText(buttons[0]) != "OK") {
        good = Fail("one button \"OK\" in the message box; seen %d button(s), the first \"%s\"",
                    static_cast<int>(buttons.size()), buttons.empty() ? "" : WindowText(buttons[0]).c_str());
    }
    // If the click does not close the box, a posted IDOK asks it to go, but the check still fails.
    if (buttons.empty() || !CloseDialog(box, CLOSE_BY_CLICK, GetDlgCtrlID(buttons[0]))) {
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return Fail("the message box closes when its OK button is clicked; it stayed");
    }
    if (good) DriverLog("ok: message box \"%s\", titled \"Tarvel Shuffle\", %s icon, OK button", text.c_str(), icon);
    return good;
}
