#pragma once
// The six menu commands' ids, shared by the resource script, both front ends and the command
// flow. Every other command id is a click on the tile with that id.

#define IDM_ABOUT 40001
#define IDM_OPEN_IMAGE 40002
#define IDM_SHUFFLE 40003
#define IDM_EXIT 40004
#define IDM_CAPTURE_SCREEN 40005
#define IDM_VISIT_WEBSITE 40006
