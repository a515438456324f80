#pragma once
// The main window's class name and caption, and the title of every message box.
#define PROGRAM_NAME "Tarvel Shuffle"
