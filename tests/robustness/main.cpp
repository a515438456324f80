// The robustness driver: plays one run against the real game from outside under Wine.
//   tarvel_robustness.exe corpus <group> [sample] <game.exe> <corpus folder> <work folder>
//   tarvel_robustness.exe capture-fault <game.exe> <corpus folder> <work folder>
//   tarvel_robustness.exe close-faults <game.exe> <corpus folder> <work folder>
//   tarvel_robustness.exe soak <clicks> <commands> <seconds> <game.exe> <corpus folder> <work folder>
// The corpus folder holds the pictures of make-corpus.sh; the run makes its files in the work
// folder. Every result also goes to robustness-results.tsv in the artifacts folder.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "probes.h"
#include "robustness.h"

// Makes the folder and every folder above it that is missing.
static void MakeFolders(const std::string& folder)
{
    for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1)) {
        CreateDirectoryA(folder.substr(0, at).c_str(), NULL);
    }
    CreateDirectoryA(folder.c_str(), NULL);
}

static int Usage()
{
    fprintf(stderr,
            "usage: tarvel_robustness corpus <group> [sample] <game.exe> <corpus folder> <work folder>\n"
            "       tarvel_robustness capture-fault|close-faults <game.exe> <corpus folder> <work folder>\n"
            "       tarvel_robustness soak <clicks> <commands> <seconds> <game.exe> <corpus folder> <work folder>\n");
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 5) return Usage();
    std::string mode = argv[1];
    // The run's own settings stand between the mode and the game.
    int settings = mode == "corpus" ? (strcmp(argv[3], "sample") == 0 ? 2 : 1) : mode == "soak" ? 3 : 0;
    if (argc != settings + 5) return Usage();
    SetGamePath(argv[settings + 2]);
    std::string corpus = DriverWindowsPath(argv[settings + 3]);
    std::string work = DriverWindowsPath(argv[settings + 4]);
    MakeFolders(work);
    DriverLog("robustness run %s against %s (%s)", mode.c_str(), GamePath(), BITNESS);
    // Without a window manager Wine would hold the game 2 s after every closed dialog.
    if (!UseUnmanagedWindows()) return DriverExitCode();
    bool finished = false;
    if (mode == "corpus") {
        finished = RunCorpusGroup(argv[2], corpus, work, settings == 2);
    } else if (mode == "capture-fault") {
        finished = RunCaptureFault(corpus);
    } else if (mode == "close-faults") {
        finished = RunCloseFaults(corpus, work);
    } else if (mode == "soak") {
        finished = RunSoak(corpus, work, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    } else {
        return Usage();
    }
    if (!finished && DriverFailureCount() == 0)
        Fail("the run %s to go to its end; it stopped without a reason", mode.c_str());
    if (DriverFailureCount() > 0) {
        std::string shot = mode + "-failure.bmp";
        SaveScreenshot(shot.c_str(), NULL);
    }
    StopProbedGame();
    return DriverExitCode();
}
