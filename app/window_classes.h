#pragma once
#include <windows.h>

// Registers "Tarvel Shuffle" and the tile class; false when the main class cannot be registered.
bool RegisterWindowClasses(HINSTANCE instance);
