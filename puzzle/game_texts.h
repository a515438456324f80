#pragma once
// Every text that both editions show, held once: the menu's rows, the two failure messages, the
// open dialog's six filters and the About box. The resource script reads them too, so each is one
// string literal (llvm-rc does not join adjacent literals).
#include "puzzle/program_name.h"
// Made by CMake from the project's version (cmake/TarvelVersion.cmake): TARVEL_ABOUT_TEXT, the
// About box's six lines with the version in them.
#include "tarvel_version.h"

#define MENU_GAME_TEXT "Game"
#define MENU_OPEN_IMAGE_TEXT "Open Image"
#define MENU_CAPTURE_SCREEN_TEXT "Capture Screen"
#define MENU_SHUFFLE_TEXT "Shuffle Pieces"
#define MENU_EXIT_TEXT "Exit"
#define MENU_HELP_TEXT "Help"
// Also the About box's caption.
#define MENU_ABOUT_TEXT "About Tarvel Shuffle"
// Also the About box's button that opens the web site.
#define MENU_VISIT_WEBSITE_TEXT "Visit Tarvel Website"

#define ABOUT_OK_TEXT "OK"
#define ABOUT_TEXT TARVEL_ABOUT_TEXT

#define LOAD_FAILED_TEXT "File did not load properly."
#define CAPTURE_FAILED_TEXT "Unable to load screen shot."

// The open dialog's six filters in its order, each a name and its patterns separated by
// semicolons: FILE_FILTERS(ENTRY) gives ENTRY(name, patterns) for each.
#define FILE_FILTERS(ENTRY)                                                                                            \
    ENTRY("Supported File Types(*.bmp,*.gif,*.jpg,*.jpeg)", "*.bmp;*.gif;*.jpg;*.jpeg")                                \
    ENTRY("Bitmaps (*.bmp)", "*.bmp")                                                                                  \
    ENTRY("GIF Files (*.gif)", "*.gif")                                                                                \
    ENTRY("JPG Files (*.jpg)", "*.jpg")                                                                                \
    ENTRY("JPEG Files (*.jpeg)", "*.jpeg")                                                                             \
    ENTRY("All Files (*.*)", "*.*")
