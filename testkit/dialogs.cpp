/*
 * Finds the game's dialogs from outside by window class, owner and control id, and works them with
 * clicks, keys and messages. Actions are followed by a WaitFor that looks for their effect, and
 * messages that need a reply are sent with a time limit, so a hung game ends in a reported
 * failure. CloseDialog judges by the screen's pixels as well as by window state. For the open-file
 * dialog the order is WaitForOpenDialog, then ChooseFileType or EnterFileName as needed, then
 * ConfirmOpenDialog or CancelOpenDialog.
 */
#include "testkit/testkit.h"
#include "testkit/internal.h"

#include <string.h>

#include <vector>

// ---- Dialogs and message boxes -------------------------------------------------------------

static BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM found)
{
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    // #32770 is the window class of standard Windows dialogs and message boxes, so the owner is
    // what tells the game's own from those of other programs.
    if (strcmp(className, "#32770") == 0 && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == GameWindow()) {
        *reinterpret_cast<HWND*>(found) = window;
        // FALSE ends the enumeration at the first match. EnumWindows then returns FALSE as well,
        // so the caller goes by the handle found and not by that result.
        return FALSE;
    }
    return TRUE;
}

HWND FindGameDialog()
{
    HWND found = NULL;
    // Without a game window the owner test would compare NULL with NULL and accept any program's
    // unowned dialog.
    if (GameWindow() != NULL) EnumWindows(FindOwnedDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND WaitForGameDialog(DWORD timeoutMs)
{
    HWND dialog = NULL;
    // The assignment inside the test keeps the latest search result, so a timeout leaves NULL.
    WaitFor([&dialog] { return (dialog = FindGameDialog()) != NULL; }, timeoutMs);
    return dialog;
}

bool WaitForNoGameDialog(DWORD timeoutMs)
{
    // The owner takes input again only once it is enabled.
    return WaitFor([] { return FindGameDialog() == NULL && IsWindowEnabled(GameWindow()); }, timeoutMs);
}

std::string WindowText(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    // An empty caption leads to a second question, so an empty result means no text, no window or
    // no answer in time. Text beyond 1023 characters is cut.
    if (text[0] == '\0' && window != NULL) {
        // Across processes GetWindowText reads only captions; an edit box answers WM_GETTEXT.
        DWORD_PTR length = 0;
        SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                            ANSWER_MS, &length);
        text[sizeof text - 1] = '\0';
    }
    return text;
}

// Enough of the area looks different from the dialog that stood there.
static bool AreaChanged(const Shot& before)
{
    Shot now;
    if (!GrabScreen(before.area, &now)) return false;
    size_t changed = 0;
    // Comparing pixel by pixel relies on both shots covering the same area at the same size.
    for (size_t i = 0; i < now.pixels.size(); ++i) changed += ColourDistance(now.pixels[i], before.pixels[i]) > 24;
    // A quarter of the pixels must differ: 20000 of the 80000 in a 400 x 200 dialog.
    return changed * 4 >= now.pixels.size();
}

bool CloseDialog(HWND dialog, DialogClosing how, int buttonId)
{
    RECT area;
    // Taken while the dialog exists; its place on the screen is still needed after the window is
    // gone.
    GetWindowRect(dialog, &area);
    // The look to wait away: the dialog drawn (mostly the dialog face colour, with text on it) and
    // steady. The window exists before Wine has drawn it: what stood there before, the game's
    // board, has ink and stands still too, and closing would then change nothing.
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    Shot look, previous;
    bool drawn = WaitFor(
        [&] {
            // Two grabs in a row must be identical. On the first pass previous is still empty, so
            // at least two grabs are made.
            previous = look;
            if (!GrabScreen(area, &look)) return false;
            COLORREF background = BackgroundOf(look);
            size_t ink = 0;
            for (COLORREF c : look.pixels) ink += ColourDistance(c, background) > 24;
            // Ink is whatever stands out from the background, and one pixel in a hundred is
            // enough: 800 of 80000. This rejects a face that is painted but has no text yet.
            return ColourDistance(background, face) <= 24 && ink * 100 >= look.pixels.size() &&
                   previous.pixels == look.pixels;
        },
        ANSWER_MS);
    if (!drawn) {
        SaveScreenshot("dialog-not-drawn.bmp", &area);
        return Fail(
            "the dialog drawn on the screen, steady, before it is closed; it is not (saved dialog-not-drawn.bmp)");
    }
    HWND button = FindControl(dialog, buttonId);
    RECT r = {0, 0, 0, 0};
    if (button != NULL) GetWindowRect(button, &r);
    switch (how) {
    case CLOSE_BY_CLICK:
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        break;
    case CLOSE_BY_CLOSE_BOX:
        ClickCloseBox(dialog);
        break;
    case CLOSE_BY_POSTED_COMMAND:
        // Goes to the dialog procedure without touching the button. Posting returns at once, so a
        // slow handler is met by the timed wait below and does not block this thread.
        PostMessageA(dialog, WM_COMMAND, buttonId, 0);
        break;
    }
    // A window can be hidden or destroyed before the screen beneath is repainted, so the pixels
    // must change as well. The owner must be enabled again, or the next click on the game would be
    // lost.
    bool gone = WaitFor([&] { return !IsWindowVisible(dialog) && IsWindowEnabled(GameWindow()) && AreaChanged(look); },
                        ANSWER_MS);
    if (!gone) {
        SaveScreenshot("dialog-not-gone.bmp", &area);
        // What stands there now, and whether the game still handles messages.
        POINT centre = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
        HWND there = WindowFromPoint(centre);
        char className[64] = "(none)";
        if (there != NULL) GetClassNameA(there, className, sizeof className);
        DWORD_PTR result = 0;
        // WM_NULL asks for nothing; a reply within two seconds shows that the game's thread still
        // handles messages.
        bool answers = SendMessageTimeoutA(GameWindow(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
        return Fail(
            "the dialog closes and leaves the screen; %s (saved dialog-not-gone.bmp; the dialog %s, the "
            "game window %s and %s messages, at the centre a window of class %s)",
            IsWindowVisible(dialog) ? "it stays visible" : "its place still looks the same",
            IsWindow(dialog) ? "exists" : "is destroyed", IsWindowEnabled(GameWindow()) ? "enabled" : "disabled",
            answers ? "answers" : "does not answer", className);
    }
    return true;
}

// Carries the wanted id into the enumeration and the match back out; found stays NULL when no
// control has the id.
struct ControlSearch {
    int id;
    HWND found;
};

static BOOL CALLBACK FindControlById(HWND child, LPARAM parameter)
{
    ControlSearch* search = reinterpret_cast<ControlSearch*>(parameter);
    if (GetDlgCtrlID(child) == search->id) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND FindControl(HWND dialog, int controlId)
{
    // A direct child first: controls deeper inside (a list view, a toolbar) may reuse small ids.
    HWND direct = GetDlgItem(dialog, controlId);
    if (direct != NULL) return direct;
    ControlSearch search = {controlId, NULL};
    // Unlike GetDlgItem, EnumChildWindows also goes through the children of children.
    EnumChildWindows(dialog, FindControlById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM parameter)
{
    reinterpret_cast<ChildList*>(parameter)->windows.push_back(child);
    return TRUE;
}

// Searches at every depth below parent. Class names are compared without regard to case, and
// hidden windows are left out.
std::vector<HWND> ChildrenOfClass(HWND parent, const char* wantedClass)
{
    ChildList all;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> result;
    for (HWND child : all.windows) {
        char className[64] = "";
        GetClassNameA(child, className, sizeof className);
        if (_stricmp(className, wantedClass) == 0 && IsWindowVisible(child)) result.push_back(child);
    }
    return result;
}

// ---- The open-file dialog -------------------------------------------------------------------

// Whether the dialog's thread has handled what was sent to it before.
static bool DialogAnswers(HWND dialog)
{
    DWORD_PTR result = 0;
    // False covers both a hung thread and one that needs longer than ANSWER_MS.
    return SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ANSWER_MS, &result) != 0;
}

static HWND FileNameBox(HWND dialog)
{
    HWND combo = FindControl(dialog, 0x47C);
    // The edit box may lie more than one level below the control with the id, so all its
    // descendants are collected and searched by class.
    ChildList inside;
    EnumChildWindows(combo, CollectChild, reinterpret_cast<LPARAM>(&inside));
    for (HWND child : inside.windows) {
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        if (_stricmp(className, "Edit") == 0) return child;
    }
    return NULL;
}

HWND WaitForOpenDialog(DWORD timeoutMs)
{
    HWND dialog = NULL;
    WaitFor(
        [&dialog] {
            dialog = FindGameDialog();
            return dialog != NULL && FindControl(dialog, 0x47C) != NULL && FindControl(dialog, 0x470) != NULL;
        },
        timeoutMs);
    // A dialog without the file name box, such as a message box, is reported apart from no dialog
    // at all.
    if (dialog == NULL || FindControl(dialog, 0x47C) == NULL) {
        Fail("the open-file dialog (a #32770 owned by the game with a file name box) within %lu ms; %s", timeoutMs,
             dialog == NULL ? "no dialog came" : "another dialog came");
        return NULL;
    }
    // Ready once its thread answers and its file name box (the last choice, when opened again)
    // holds the same text across an answer: a loaded machine may still be filling it in.
    std::string shown = "?";
    // Starting from "?" forces a second pass: with "a.bmp" in the box, the first pass only stores
    // it and the second finds it unchanged. This wait has its own timeoutMs, so the whole call can
    // take twice that long.
    if (!WaitFor(
            [&] {
                std::string before = WindowText(FileNameBox(dialog));
                bool same = DialogAnswers(dialog) && before == WindowText(FileNameBox(dialog)) && before == shown;
                shown = before;
                return same;
            },
            timeoutMs)) {
        Fail("the open-file dialog settles within %lu ms; its file name box keeps changing", timeoutMs);
        return NULL;
    }
    return dialog;
}

int SelectedFileType(HWND dialog, std::string* text)
{
    HWND types = FindControl(dialog, 0x470);
    DWORD_PTR index = static_cast<DWORD_PTR>(CB_ERR);
    SendMessageTimeoutW(types, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, ANSWER_MS, &index);
    text->clear();
    // With nothing selected the index is CB_ERR, which is negative as an int; the caller then gets
    // -1 and an empty text.
    if (static_cast<int>(index) < 0) return -1;
    // The 8-bit form of this message gives one character across processes; the wide one works.
    wchar_t wide[256] = L"";
    DWORD_PTR length = 0;
    SendMessageTimeoutW(types, CB_GETLBTEXTLEN, index, 0, SMTO_ABORTIFHUNG, ANSWER_MS, &length);
    // CB_GETLBTEXT takes no buffer size, so the length is asked for first. An error reply of
    // CB_ERR is huge as an unsigned number and is refused here too.
    if (length < 255) {
        SendMessageTimeoutW(types, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG, ANSWER_MS,
                            &length);
    }
    char narrow[256] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, NULL, NULL);
    *text = narrow;
    return static_cast<int>(index);
}

static HWND FindGameDropDownList()
{
    // A combo box's dropped list is a window of its own, outside the dialog's children, so it is
    // looked for among the game's windows.
    return FindVisibleGameWindow("ComboLBox");
}

bool ChooseFileType(HWND dialog, int index)
{
    HWND types = FindControl(dialog, 0x470);
    RECT box;
    GetWindowRect(types, &box);
    BringToFront(dialog);
    // Eight pixels in from the right edge is where the box has its arrow.
    ClickAt(box.right - 8, (box.top + box.bottom) / 2);
    HWND list = NULL;
    if (!WaitFor([&list] { return (list = FindGameDropDownList()) != NULL; }, ANSWER_MS)) {
        return Fail("the file types list drops down when clicked; it does not");
    }
    DWORD_PTR itemHeight = 0, top = 0;
    SendMessageTimeoutA(list, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, ANSWER_MS, &itemHeight);
    SendMessageTimeoutA(list, LB_GETTOPINDEX, 0, 0, SMTO_ABORTIFHUNG, ANSWER_MS, &top);
    // The middle of the row, counted from the first row shown: with rows 16 high and top 0, index
    // 3 gives 3 * 16 + 8 = 56. The list is not scrolled, so the entry must be among the rows in
    // view.
    POINT inside = {4, static_cast<int>((index - static_cast<int>(top)) * static_cast<int>(itemHeight) +
                                        static_cast<int>(itemHeight) / 2)};
    ClientToScreen(list, &inside);
    SetCursorPos(inside.x, inside.y);
    PumpMessages(100);
    ClickAt(inside.x, inside.y);
    std::string text;
    // Success needs the list closed and the selection read back, so a click that landed on another
    // row is caught.
    if (!WaitFor([&] { return FindGameDropDownList() == NULL && SelectedFileType(dialog, &text) == index; },
                 ANSWER_MS)) {
        return Fail("file type %d chosen in the types list; selection %d (\"%s\") seen", index,
                    SelectedFileType(dialog, &text), text.c_str());
    }
    return true;
}

bool EnterFileName(HWND dialog, const std::string& name, bool withKeys)
{
    HWND edit = FileNameBox(dialog);
    if (edit == NULL) return Fail("an Edit inside the file name box 0x47C of the open-file dialog; none");
    if (withKeys) {
        RECT box;
        GetWindowRect(edit, &box);
        BringToFront(dialog);
        ClickAt((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        PumpMessages(100);
        // What the box holds already (the last name, when opened again) is selected and typed over.
        PressKey(VK_END);
        PressChord({VK_SHIFT, VK_HOME});
        PumpMessages(60);
        TypeText(name.c_str());
    } else {
        // Replaces the whole text without needing the focus. The reply is not looked at, since the
        // wait below reads the box itself.
        SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()), SMTO_ABORTIFHUNG, ANSWER_MS,
                            NULL);
    }
    // The name must still be there once the dialog's thread has handled everything before.
    if (!WaitFor([&] { return WindowText(edit) == name && DialogAnswers(dialog) && WindowText(edit) == name; },
                 ANSWER_MS)) {
        return Fail("the file name box holds \"%s\"; it holds \"%s\"", name.c_str(), WindowText(edit).c_str());
    }
    return true;
}

static bool PressDialogButton(HWND dialog, int id, const char* what)
{
    HWND button = FindControl(dialog, id);
    if (button == NULL) return Fail("the open-file dialog has its %s button (id %d); not found", what, id);
    // Posted, because a sent BM_CLICK would return only after the button's handler had finished,
    // which may include closing the dialog or showing another box.
    PostMessageA(button, BM_CLICK, 0, 0);
    if (!WaitFor([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, ANSWER_MS)) {
        return Fail("the open-file dialog closes on its %s button; it stays open", what);
    }
    return true;
}

bool ConfirmOpenDialog(HWND dialog)
{
    // True means that the dialog has gone; whether the game then loads the file is for the caller
    // to check.
    return PressDialogButton(dialog, IDOK, "Open");
}

bool CancelOpenDialog(HWND dialog)
{
    return PressDialogButton(dialog, IDCANCEL, "Cancel");
}
