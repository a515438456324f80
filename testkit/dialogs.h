// The game's dialogs: finding them, their controls and texts, closing them, and the open-file
// dialog.
#pragma once

#include <windows.h>

#include <string>

// ---- Dialogs --------------------------------------------------------------------------------

// A visible #32770 window owned by the game's main window, or NULL.
HWND FindGameDialog();
HWND WaitForGameDialog(DWORD timeoutMs);
bool WaitForNoGameDialog(DWORD timeoutMs);
std::string WindowText(HWND window);
enum DialogClosing { CLOSE_BY_CLICK, CLOSE_BY_CLOSE_BOX, CLOSE_BY_POSTED_COMMAND };
// Closes a dialog of the game (a real click on the button with this id, a real click on the close
// box, or the button's command posted) and waits until it has gone from the screen, not only from
// the window list, and its owner takes input again: a click sent sooner may land on it.
bool CloseDialog(HWND dialog, DialogClosing how, int buttonId);
// A child control by id (the dialog's direct child or deeper).
HWND FindControl(HWND dialog, int controlId);

// ---- The open-file dialog -------------------------------------------------------------------

// Waits for the game's open-file dialog (the one with the file name box 0x47C).
HWND WaitForOpenDialog(DWORD timeoutMs);
// The file types list 0x470: its selected index and that entry's text.
int SelectedFileType(HWND dialog, std::string* text);
// Chooses a file type as a player does: clicks the list open, then keys to the entry, Enter.
bool ChooseFileType(HWND dialog, int index);
// Puts the name into the file name box: with real key presses, or with WM_SETTEXT as an
// accessibility tool does (for long paths).
bool EnterFileName(HWND dialog, const std::string& name, bool withKeys);
// Confirms with the button 1 ("Open") or cancels with the button 2, and waits for it to close.
bool ConfirmOpenDialog(HWND dialog);
bool CancelOpenDialog(HWND dialog);
