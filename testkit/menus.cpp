/*
 * Works the game's menus as a user would, finding click points from the pixels on the screen.
 * ChooseMenuItem brings the game to the front, opens a pop-up, waits for it, chooses the entry and
 * waits until the pop-up has gone. With the mouse, columns of ink in the bar are taken as words
 * and rows of ink in the pop-up as entries; with the keyboard, arrow presses are counted from the
 * resource menu. PostMenuCommand goes past all this and waits for nothing.
 */
#include "testkit/testkit.h"
#include "testkit/internal.h"

#include <utility>
#include <vector>

// ---- Menus ----------------------------------------------------------------------------------

static HWND FindGamePopupMenu()
{
    return FindVisibleGameWindow("#32768");
}

RECT MenuBarRect()
{
    RECT window, frame = {0, 0, 0, 0};
    GetWindowRect(GameWindow(), &window);
    // The frame is measured as if there were no menu, so what remains between it and the client
    // area is the bar. With the window's top at 100, frame.top -23 and the client area starting at
    // 142, the bar runs from 123 to 142. frame.left is negative, so adding it moves the right edge
    // inwards.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    POINT origin = {0, 0};
    ClientToScreen(GameWindow(), &origin);
    RECT bar = {origin.x, window.top - frame.top, window.right + frame.left, origin.y};
    return bar;
}

// Runs of neighbouring lines (columns or rows) that hold ink, split at gaps wider than maxGap.
static std::vector<std::pair<int, int>> InkRuns(const std::vector<bool>& ink, int maxGap)
{
    // Each run holds its first and last line, both included. With maxGap 1, ink at 2, 3, 5 and 9
    // gives (2, 5) and (9, 9).
    std::vector<std::pair<int, int>> runs;
    int gap = maxGap + 1;
    for (int i = 0; i < static_cast<int>(ink.size()); ++i) {
        if (!ink[i]) {
            ++gap;
            continue;
        }
        if (gap > maxGap || runs.empty()) {
            runs.push_back({i, i});
        } else {
            runs.back().second = i;
        }
        gap = 0;
    }
    return runs;
}

static bool ClickMenuBarItem(int popupIndex)
{
    Shot bar;
    if (!GrabScreen(MenuBarRect(), &bar)) return Fail("the menu bar can be read from the screen");
    COLORREF background = BackgroundOf(bar);
    std::vector<bool> ink(bar.width, false);
    for (int y = 0; y < bar.height; ++y) {
        for (int x = 0; x < bar.width; ++x) {
            // One pixel that stands out is enough to mark its whole column as ink.
            if (ColourDistance(bar.pixels[y * bar.width + x], background) > 80) ink[x] = true;
        }
    }
    // Up to 5 blank columns count as space between letters; a wider gap starts the next word.
    std::vector<std::pair<int, int>> words = InkRuns(ink, 5);
    if (static_cast<int>(words.size()) <= popupIndex) {
        return Fail("the menu bar shows at least %d words; %d seen", popupIndex + 1, static_cast<int>(words.size()));
    }
    ClickAt(bar.area.left + (words[popupIndex].first + words[popupIndex].second) / 2,
            (bar.area.top + bar.area.bottom) / 2);
    return true;
}

static bool ClickPopupItem(HWND popup, int itemIndex, int entryCount)
{
    RECT area;
    GetWindowRect(popup, &area);
    // Leaves out the pop-up's border, whose lines would count as ink in every row.
    InflateRect(&area, -4, -2);
    Shot shot;
    std::vector<std::pair<int, int>> bands;
    // The pop-up may still be drawing: take its rows of ink once two reads agree.
    std::vector<std::pair<int, int>> last;
    bool settled = WaitFor(
        [&] {
            if (!GrabScreen(area, &shot)) return false;
            COLORREF background = BackgroundOf(shot);
            std::vector<bool> ink(shot.height, false);
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    if (ColourDistance(shot.pixels[y * shot.width + x], background) > 60) ink[y] = true;
                }
            }
            // One blank row, as under the dot of an i, does not split an entry.
            bands = InkRuns(ink, 1);
            // Drawn once every entry shows, the separator included, and two reads agree.
            bool same = static_cast<int>(bands.size()) == entryCount && bands == last;
            last = bands;
            return same;
        },
        3000);
    if (!settled) {
        return Fail("the open pop-up menu shows its %d entries; %d rows of ink seen", entryCount,
                    static_cast<int>(bands.size()));
    }
    int y = area.top + (bands[itemIndex].first + bands[itemIndex].second) / 2;
    // Over the item first, then the click, as a hand on the mouse does it.
    SetCursorPos((area.left + area.right) / 2, y);
    PumpMessages(100);
    ClickAt((area.left + area.right) / 2, y);
    return true;
}

bool ChooseMenuItem(int popupIndex, int itemIndex, MenuWay way)
{
    if (!BringToFront(GameWindow())) return Fail("the game's window comes to the front");
    if (way == MENU_BY_MOUSE) {
        if (!ClickMenuBarItem(popupIndex)) return false;
    } else {
        // F10 selects the bar's first word, Right moves along it, and Down opens the pop-up with
        // its first entry selected.
        PressKey(VK_F10);
        for (int i = 0; i < popupIndex; ++i) PressKey(VK_RIGHT);
        PressKey(VK_DOWN);
    }
    HWND popup = NULL;
    if (!WaitFor([&popup] { return (popup = FindGamePopupMenu()) != NULL; }, ANSWER_MS)) {
        return Fail("a pop-up menu opens from the menu bar; none is visible");
    }
    // What the player knows of the menu: how many entries the pop-up has and where the keys skip
    // a separator. The resource menu tells.
    HMODULE resources = LoadGameResources();
    HMENU menu = resources != NULL ? LoadMenuA(resources, "IDR_MENU") : NULL;
    HMENU items = menu != NULL ? GetSubMenu(menu, popupIndex) : NULL;
    int entries = items != NULL ? GetMenuItemCount(items) : 0;
    // The first entry is already selected, so only the entries before the wanted one count,
    // without separators. For index 3 with a separator at 2 that makes 2 presses.
    int downs = 0;
    for (int i = 0; i < itemIndex && items != NULL; ++i) {
        if ((GetMenuState(items, i, MF_BYPOSITION) & MF_SEPARATOR) == 0) ++downs;
    }
    // The submenu belongs to this menu and goes with it, so the counts are taken before.
    if (menu != NULL) DestroyMenu(menu);
    if (resources != NULL) FreeLibrary(resources);
    if (way == MENU_BY_MOUSE) {
        if (!ClickPopupItem(popup, itemIndex, entries)) return false;
    } else {
        for (int i = 0; i < downs; ++i) PressKey(VK_DOWN);
        PressKey(VK_RETURN);
    }
    // Later input could still land on an open pop-up, so its end is awaited.
    if (!WaitFor([] { return FindGamePopupMenu() == NULL; }, ANSWER_MS)) {
        return Fail("the pop-up menu closes once an item is chosen; it stays open");
    }
    return true;
}

void PostMenuCommand(int commandId)
{
    // Posted, not sent: a command that opens a modal dialog would otherwise hold the driver until
    // it closes. The caller has to wait for the effect itself.
    PostMessageA(GameWindow(), WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}
