#pragma once
// The six commands of the main window's menu.
#include <windows.h>

// Runs the menu command with this id; false when the id is not one of the six.
bool RunMenuCommand(HWND window, int commandId);
