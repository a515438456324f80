#pragma once
// The Linux edition's names. The program's name is the one the Windows edition gives its window
// class, caption and message boxes (platform/program_name.h, a Win32 folder this one does not use).

// The window's title, the class part of its WM_CLASS, the title of every message.
#define PROGRAM_NAME "Tarvel Shuffle"
// The command, the name part of WM_CLASS, the accessible application's name, the icon's name in
// the hicolor theme and the desktop entry's name.
#define PROGRAM_COMMAND "tarvel-shuffle"
