// The robustness runs that the driver plays against the game; each reports every failed
// expectation and writes its figures to the results file (probes.h).
#pragma once

#include <string>

// The game's menu commands, sent as WM_COMMAND with the ids of its resource script.
#include "resources/resource_ids.h"

// The bitness of this driver and of the game it runs with, for the report.
#define BITNESS (sizeof(void*) == 8 ? "64-bit" : "32-bit")

// The game's message for a file that did not load.
const char FAILURE_TEXT[] = "File did not load properly.";

// Every case of one corpus group (corpus.h), made in workFolder from the pictures in baseFolder;
// a sample damages one picture of each format only.
bool RunCorpusGroup(const std::string& group, const std::string& baseFolder, const std::string& workFolder,
                    bool sample);
// The screen capture gives no picture: the game goes on with frames only, every command usable.
bool RunCaptureFault(const std::string& baseFolder);
// Closing the window in the shuffle's pause, during a load, with a dialog or a box open.
bool RunCloseFaults(const std::string& baseFolder, const std::string& workFolder);
// Random clicks and menu commands for a long while; objects and memory where they began.
bool RunSoak(const std::string& baseFolder, const std::string& workFolder, int clicks, int commands, int seconds);
