#pragma once
// The About box, and the maker's web site that it and the Help menu open.
#include <windows.h>

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens the maker's web site in the program registered for web addresses; a failure goes unseen.
void VisitMakerWebSite();
