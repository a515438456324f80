// The black-box driver: plays one scenario against the real game from outside.
//   tarvel_blackbox.exe <scenario> <game.exe> <fixture folder>
#include <stdio.h>
#include <string.h>

#include "scenarios.h"

static const struct {
  const char* name;
  bool (*run)();
} scenarios[] = {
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

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: tarvel_blackbox <scenario> <game.exe> <fixture folder>\nscenarios:");
    for (const auto& s : scenarios) fprintf(stderr, " %s", s.name);
    fprintf(stderr, "\n");
    return 2;
  }
  SetGamePath(argv[2]);
  SetFixtureFolder(argv[3]);
  for (const auto& s : scenarios) {
    if (strcmp(s.name, argv[1]) != 0) continue;
    DriverLog("scenario %s against %s", s.name, GamePath());
    if (!s.run() && DriverFailureCount() == 0) Fail("scenario %s to run to its end; it stopped without a reason", s.name);
    if (DriverFailureCount() > 0) {
      std::string shot = std::string(s.name) + "-failure.bmp";
      SaveScreenshot(shot.c_str(), NULL);
      DriverLog("the screen at the end is in %s", DriverArtifactPath(shot.c_str()).c_str());
    }
    StopGame();
    return DriverExitCode();
  }
  fprintf(stderr, "no scenario named %s\n", argv[1]);
  return 2;
}
