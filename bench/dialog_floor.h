// The named events through which the footprint driver and the dialog floor program meet.
#pragma once

const char DIALOG_FLOOR_READY[] = "TarvelDialogFloorReady";
const char DIALOG_FLOOR_GO[] = "TarvelDialogFloorGo";
const char DIALOG_FLOOR_DONE[] = "TarvelDialogFloorDone";
const char DIALOG_FLOOR_QUIT[] = "TarvelDialogFloorQuit";
