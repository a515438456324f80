// The test kit: what a driver program needs to start the real game as another process and work it
// only from outside, as a player or an accessibility tool would (windows, real input, menus,
// dialogs, screen pixels, message boxes, icons), and to report what it saw. Every failure is a
// return value. Driver programs include this header and link tarvel_testkit.
#pragma once

#include "testkit/board.h"
#include "testkit/dialogs.h"
#include "testkit/game_process.h"
#include "testkit/icons.h"
#include "testkit/input.h"
#include "testkit/menus.h"
#include "testkit/message_boxes.h"
#include "testkit/pictures.h"
#include "testkit/report.h"
#include "testkit/screen.h"
#include "testkit/steps.h"
