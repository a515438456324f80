// The game's menus, chosen by keyboard or mouse or posted as commands; the command ids are the
// resource script's own.
#pragma once

#include <windows.h>

#include "resources/resource_ids.h"

// ---- Menus ----------------------------------------------------------------------------------

enum MenuWay { MENU_BY_KEYBOARD, MENU_BY_MOUSE };
// Chooses the item (counting the separator as an item) of the menu bar's pop-up as a player
// does: by keyboard (F10, arrows, Enter) or by clicking the bar and then the item.
bool ChooseMenuItem(int popupIndex, int itemIndex, MenuWay way);
// Chooses a command as an accessibility tool would: WM_COMMAND with the item's id.
void PostMenuCommand(int commandId);
// The menu bar's strip on the screen, above the client area.
RECT MenuBarRect();
