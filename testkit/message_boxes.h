// The game's message boxes: what they say, which icon they show, and closing them.
#pragma once

#include <windows.h>

#include <string>

// The text of a message box: its static control 0xFFFF.
std::string MessageBoxText(HWND box);
// Reads what a message box says and closes it with a real click on its OK button. False, with
// the difference reported, when its title, text, icon ("warning", "error", "information",
// "question": which system icon its pixels show) or buttons are not the expected ones.
bool ExpectMessageBox(const char* expectedText, const char* expectedIcon, DWORD timeoutMs);
