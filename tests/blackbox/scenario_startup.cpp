// Start-up: the main window, its menu, the 25 tiles in their own slots at the first paint, and
// the first picture, which is the screen as it was before the window appeared.
#include <string.h>

#include "scenarios.h"

// Starts the game over a known full-screen picture and checks the first layout, the main window,
// the tiles' pictures and the menu. ScenarioStartup drives it all: the picture must be up before
// the game starts, because the tiles are expected to show what the screen held at that moment. The
// menu loaded from the program file then goes to two checks, one of its structure and one of the
// bar as drawn. A failed expectation usually clears a running flag and the checks go on; without
// the picture, the game, a first layout or the menu, the scenario ends at once.
struct MenuEntry {
    // Index into popupTexts and also the pop-up's position on the menu bar.
    int popup;
    const char* text;  // NULL for the separator
    UINT id;
};

static const char* const popupTexts[] = {"Game", "Help"};

// The order matters: an entry's position is the number of earlier entries with the same popup, so
// "Exit" is expected at position 4 of "Game".
static const MenuEntry expectedMenu[] = {
    {0, "Open Image", IDM_OPEN_IMAGE},
    {0, "Capture Screen", IDM_CAPTURE_SCREEN},
    {0, "Shuffle Pieces", IDM_SHUFFLE},
    {0, NULL, 0},
    {0, "Exit", IDM_EXIT},
    {1, "About Tarvel Shuffle", IDM_ABOUT},
    {1, "Visit Tarvel Website", IDM_VISIT_WEBSITE},
};

// Reads one item by position, not by command id. Callers may use the type, state, id and submenu
// left in info, but not dwTypeData, which points into this function's own buffer.
static std::string ItemText(HMENU menu, int position, MENUITEMINFOA* info)
{
    // Stays empty when the call fails, as for a position past the end; with the zeroed info, the
    // entry then fails the caller's comparison.
    char text[128] = "";
    ZeroMemory(info, sizeof *info);
    info->cbSize = sizeof *info;
    info->fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    info->dwTypeData = text;
    info->cch = sizeof text;
    GetMenuItemInfoA(menu, position, TRUE, info);
    return text;
}

// Another process's live menu cannot be read under Wine (menus are process-local), so the menu
// is read from the program file's resources, loaded as data.
static bool CheckMenuResource(HMENU menu)
{
    bool good = true;
    int bar = GetMenuItemCount(menu);
    if (bar != 2) good = Fail("a menu bar of 2 pop-ups, \"Game\" and \"Help\"; %d items", bar);
    // With a wrong number of pop-ups, those present are still checked.
    for (int popup = 0; popup < 2 && popup < bar; ++popup) {
        MENUITEMINFOA info;
        std::string text = ItemText(menu, popup, &info);
        if (text != popupTexts[popup] || info.hSubMenu == NULL) {
            good = Fail("menu bar item %d: the pop-up \"%s\"; seen \"%s\"%s", popup + 1, popupTexts[popup],
                        text.c_str(), info.hSubMenu == NULL ? " without a pop-up" : "");
            continue;
        }
        int position = 0;
        int count = GetMenuItemCount(info.hSubMenu);
        int expectedCount = 0;
        for (const MenuEntry& entry : expectedMenu) {
            if (entry.popup != popup) continue;
            ++expectedCount;
            MENUITEMINFOA item;
            // The increment makes position the 1-based number used in the messages: "Capture
            // Screen" is read at 1 and reported as item 2.
            std::string itemText = ItemText(info.hSubMenu, position++, &item);
            bool separator = (item.fType & MFT_SEPARATOR) != 0;
            if (entry.text == NULL) {
                if (!separator)
                    good =
                        Fail("\"%s\" item %d: a separator; seen \"%s\"", popupTexts[popup], position, itemText.c_str());
                continue;
            }
            if (separator || itemText != entry.text || item.wID != entry.id) {
                good =
                    Fail("\"%s\" item %d: \"%s\" with command id %u; seen \"%s\" with id %u%s", popupTexts[popup],
                         position, entry.text, entry.id, itemText.c_str(), item.wID, separator ? " (a separator)" : "");
            }
            // Enabled and unchecked are both the value 0, so any state bit at all is a failure.
            if (item.fState != 0 || item.hSubMenu != NULL) {
                good = Fail("\"%s\" enabled, unchecked, without a pop-up; state 0x%X seen", entry.text, item.fState);
            }
        }
        // The loop reads only the expected positions, so surplus items at the end show up only in
        // this count.
        if (count != expectedCount) {
            good = Fail("\"%s\" holds %d items; %d seen", popupTexts[popup], expectedCount, count);
        }
    }
    if (good)
        DriverLog(
            "ok: the menu resource: Game (Open Image, Capture Screen, Shuffle Pieces, separator, Exit), Help (About "
            "Tarvel Shuffle, Visit Tarvel Website)");
    return good;
}

// A window of the driver's own with the same menu shows what the bar has to look like.
static bool CheckMenuBarOnScreen(HMENU menu)
{
    RECT game;
    GetWindowRect(GameWindow(), &game);
    int width = game.right - game.left;
    int height = game.bottom - game.top;
    int sw = GetSystemMetrics(SM_CXSCREEN);
    int sh = GetSystemMetrics(SM_CYSCREEN);
    // Places where a window of the game's size touches two screen edges. On a 1920 x 1080 screen a
    // 517 x 388 window gets (1403, 692) as the first one.
    const POINT corners[4] = {{sw - width, sh - height}, {0, sh - height}, {sw - width, 0}, {0, 0}};
    // Used when every corner overlaps the game.
    POINT place = corners[0];
    for (const POINT& corner : corners) {
        RECT candidate = {corner.x, corner.y, corner.x + width, corner.y + height}, overlap;
        if (!IntersectRect(&overlap, &candidate, &game)) {
            place = corner;
            break;
        }
    }
    // The same outer size and style of menu give a bar that can be compared pixel by pixel.
    HWND reference = CreateWindowExA(0, "BlackboxPicture", "Menu reference", WS_OVERLAPPEDWINDOW, place.x, place.y,
                                     width, height, NULL, menu, GetModuleHandleA(NULL), NULL);
    ShowWindow(reference, SW_SHOWNOACTIVATE);
    UpdateWindow(reference);
    RECT gameBar = MenuBarRect();
    POINT origin = {0, 0};
    ClientToScreen(reference, &origin);
    RECT referenceBar = gameBar;
    // The client area begins right below the menu bar, so the bar's bottom goes to the client's
    // top. A game bar from y 50 to 70 and a client top at 740 give a shift of 670: the reference
    // bar spans 720 to 740.
    OffsetRect(&referenceBar, origin.x - (gameBar.left), origin.y - gameBar.bottom);
    int differing = 0, ink = 0, total = 0;
    bool same = WaitFor(
        [&] {
            Shot a, b;
            if (!GrabScreen(gameBar, &a) || !GrabScreen(referenceBar, &b)) return false;
            // Reset on each try, so that a failure reports the last comparison alone.
            differing = ink = 0;
            total = static_cast<int>(a.pixels.size());
            for (size_t i = 0; i < a.pixels.size(); ++i) {
                if (ColourDistance(a.pixels[i], b.pixels[i]) > 8) ++differing;
                // Ink is whatever stands far from the first pixel, which serves as the background
                // colour.
                if (ColourDistance(a.pixels[i], a.pixels[0]) > 80) ++ink;
            }
            // At most 1% may differ: 99 pixels of a 9980-pixel bar. The ink minimum keeps two
            // blank bars from passing as equal.
            return ink > 40 && differing * 100 <= total;
        },
        ANSWER_MS);
    SetMenu(reference, NULL);  // the menu belongs to the caller
    DestroyWindow(reference);
    if (!same) {
        SaveScreenshot("startup-menu-bar.bmp", &gameBar);
        return Fail(
            "the menu bar shows \"Game\" and \"Help\" as a window with that menu shows them; %d of %d pixels differ, "
            "%d ink pixels on the game's bar (saved startup-menu-bar.bmp)",
            differing, total, ink);
    }
    DriverLog("ok: the menu bar on the screen shows \"Game\" and \"Help\" like the reference window");
    return true;
}

// The parameter points to two counters: children of the tile class, then all children.
static BOOL CALLBACK CountChild(HWND child, LPARAM parameter)
{
    int* counts = reinterpret_cast<int*>(parameter);
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    if (strcmp(className, "Pelmora_Child") == 0) ++counts[0];
    ++counts[1];
    return TRUE;
}

static bool CheckMainWindow()
{
    bool good = true;
    char className[64] = "";
    GetClassNameA(GameWindow(), className, sizeof className);
    std::string caption = WindowText(GameWindow());
    if (strcmp(className, "Tarvel Shuffle") != 0 || caption != "Tarvel Shuffle") {
        good =
            Fail("class and caption \"Tarvel Shuffle\"; seen class \"%s\", caption \"%s\"", className, caption.c_str());
    }
    RECT outer;
    GetWindowRect(GameWindow(), &outer);
    if (outer.right - outer.left != 517 || outer.bottom - outer.top != 388) {
        good = Fail("outer size 517 x 388; seen %ld x %ld", outer.right - outer.left, outer.bottom - outer.top);
    }
    int counts[2] = {0, 0};
    EnumChildWindows(GameWindow(), CountChild, reinterpret_cast<LPARAM>(counts));
    // Both counts are needed: 25 tiles and one foreign child give 25 and 26.
    if (counts[0] != 25 || counts[1] != 25) {
        good = Fail("exactly 25 child windows, all of class \"Pelmora_Child\"; seen %d children, %d of that class",
                    counts[1], counts[0]);
    }
    if (good)
        DriverLog("ok: main window \"Tarvel Shuffle\", 517 x 388, with 25 tiles of class Pelmora_Child, ids 1 to 25");
    return good;
}

bool ScenarioStartup()
{
    Picture grid = MakePieceGrid(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    HWND known = ShowPictureFullScreen(grid);
    if (known == NULL) return false;
    if (!StartGame()) return false;
    BoardView first;
    if (!WaitForFirstLayout(ANSWER_MS, &first)) {
        return Fail("the first paint gives every tile a size; seen %s", DescribeBoard(first).c_str());
    }
    bool good = true;
    if (!BoardInOwnSlots(first) || !AllTilesDisabled(first)) {
        good =
            Fail("at the first paint every tile in its own slot, all disabled; seen %s", DescribeBoard(first).c_str());
    } else {
        DriverLog("ok: first paint: 25 tiles in their own slots, disabled (%s)", DescribeBoard(first).c_str());
    }
    for (int id = 1; id <= 25; ++id) {
        if (!first.visible[id]) good = Fail("tile %d visible at start; it is hidden", id);
    }
    // The check stands left of && so that it runs even after an earlier failure.
    good = CheckMainWindow() && good;
    good = ExpectTilesShow(grid, 8, "the screen as it was before the window appeared", ANSWER_MS) && good;
    BoardView board;
    Shot shot;
    if (GrabBoardAndScreen(&board, &shot, ANSWER_MS)) {
        for (int id = 1; id <= 25; ++id) {
            std::string why;
            if (board.visible[id] && !TileHasFrameAndOutline(shot, board.screenRect[id], &why)) {
                good = Fail("tile %d has a black frame and rounded outline; %s", id, why.c_str());
            }
        }
    }
    // Kept open until the tile checks are done.
    ClosePictureWindow(known);
    HMODULE resources = LoadGameResources();
    HMENU menu = resources != NULL ? LoadMenuA(resources, "IDR_MENU") : NULL;
    if (menu == NULL) return Fail("the program file holds the menu resource \"IDR_MENU\"; LoadMenu failed");
    good = CheckMenuResource(menu) && good;
    good = CheckMenuBarOnScreen(menu) && good;
    // Still valid here because CheckMenuBarOnScreen detached it; destroying a window also destroys
    // the menu attached to it.
    DestroyMenu(menu);
    FreeLibrary(resources);
    return good;
}
