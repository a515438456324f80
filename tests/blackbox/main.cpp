// The black-box driver: plays one scenario against the real game from outside.
//   tarvel_blackbox.exe <scenario> <game.exe> <fixture folder>
#include "scenarios.h"

static const ScenarioEntry scenarios[] = {
    {"startup", ScenarioStartup},
    {"play", ScenarioPlay},
    {"clock-during-about", ScenarioClockDuringAbout},
    {"layout", ScenarioLayout},
    {"pixels", ScenarioPixels},
    {"shuffle-restarts", ScenarioShuffleRestarts},
    {"capture-screen", ScenarioCaptureScreen},
    {"open-image", ScenarioOpenImage},
    {"about", ScenarioAbout},
    {"exit", ScenarioExit},
    {"tour", ScenarioTour},
};

int main(int argc, char** argv)
{
    return RunScenarioNamed("tarvel_blackbox", scenarios, sizeof scenarios / sizeof scenarios[0], argc, argv);
}
