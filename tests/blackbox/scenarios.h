// The scenarios that the driver plays against the game.
#pragma once

#include "testkit/testkit.h"

// One scenario: plays against a game of its own and reports every failed expectation; returns
// false when it had to stop early.
bool ScenarioStartup();
bool ScenarioPlay();
bool ScenarioClockDuringAbout();
bool ScenarioLayout();
bool ScenarioPixels();
bool ScenarioShuffleRestarts();
bool ScenarioCaptureScreen();
bool ScenarioOpenImage();
bool ScenarioAbout();
bool ScenarioExit();
bool ScenarioTour();
