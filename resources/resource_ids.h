#pragma once
// Command and control ids shared by the resource script and the code.

#define IDM_ABOUT 40001
#define IDM_OPEN_IMAGE 40002
#define IDM_SHUFFLE 40003
#define IDM_EXIT 40004
#define IDM_CAPTURE_SCREEN 40005
#define IDM_VISIT_WEBSITE 40006

#define IDC_VISIT_WEBSITE 1001
