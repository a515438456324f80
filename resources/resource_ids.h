#pragma once
// Command and control ids shared by the resource script and the code.
#include "puzzle/command_ids.h"

#define IDC_VISIT_WEBSITE 1001
