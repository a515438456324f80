#pragma once
// The Linux edition's names. PROGRAM_NAME, the game's own, is the window's title, the class part
// of its WM_CLASS and the title of every message.
#include "puzzle/program_name.h"

// The command, the name part of WM_CLASS, the accessible application's name, the icon's name in
// the hicolor theme and the desktop entry's name.
#define PROGRAM_COMMAND "tarvel-shuffle"
