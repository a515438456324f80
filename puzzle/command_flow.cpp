#include "puzzle/command_flow.h"

#include "puzzle/board.h"
#include "puzzle/command_ids.h"
#include "puzzle/game.h"
#include "puzzle/game_texts.h"
#include "puzzle/geometry.h"

// The number of the newest load; a picture command (Open Image, Capture Screen) and the end of
// the program take a new one.
static int newestLoad = 0;

// The tiles start disabled in their own slots, made column by column.
static void CreateTileWindows(WindowRef mainWindow)
{
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            int tileId = TileIdOf(column, row);
            WindowRef tile = Host().CreateTileWindow(mainWindow, tileId);
            board[column][row].window = tile;
            board[column][row].slot = tileId;
            Host().SetWindowEnabled(tile, false);
        }
    }
}

void StartFirstGame(WindowRef mainWindow)
{
    Host().SetCurrentPicture(Host().CaptureScreen(mainWindow));
    CreateTileWindows(mainWindow);
    Host().SetCursorShape(CursorShape::Wait);
    ResetBoard(mainWindow);
}

// The hidden piece takes part in the shuffle, so a new game shows it first.
static void StartNewGame(WindowRef mainWindow)
{
    Host().SetCursorShape(CursorShape::Wait);
    Host().SetWindowVisible(HiddenCell().window, true);
    ResetBoard(mainWindow);
}

static void AboutCommand(WindowRef mainWindow)
{
    Host().ShowAbout(mainWindow);
}

static void OpenImageCommand(WindowRef mainWindow)
{
    if (!Host().ChooseFileToOpen(mainWindow)) {
        return;
    }
    Host().SetAsideCurrentPicture();
    Host().SetCursorShape(CursorShape::Wait);
    newestLoad += 1;
    Host().LoadChosenFile(mainWindow, newestLoad);
}

bool FinishOpenImage(WindowRef mainWindow, int loadNumber, PictureRef picture)
{
    if (loadNumber != newestLoad) {
        if (picture != nullptr) {
            Host().ReleasePicture(picture);
        }
        return false;
    }
    if (picture != nullptr) {
        Host().SetCurrentPicture(picture);
        StartNewGame(mainWindow);
    } else {
        Host().ShowWarningMessage(mainWindow, LOAD_FAILED_TEXT);
        Host().RestoreFallbackPicture();
    }
    Host().RequestRedraw(mainWindow, false);
    return true;
}

static void ShuffleCommand(WindowRef mainWindow)
{
    StartNewGame(mainWindow);
}

void EndProgram()
{
    // A load that ends after this finds nothing to show its picture in.
    newestLoad += 1;
    Host().ReleaseHeldPictures();
    Host().ExitProgram();
}

static void ExitCommand(WindowRef)
{
    EndProgram();
}

static void CaptureScreenCommand(WindowRef mainWindow)
{
    // A load still under way must not replace the capture when it ends.
    newestLoad += 1;
    // The old picture stays on the tiles until the capture, which shows them, has been taken.
    Host().SetCurrentPicture(Host().CaptureScreen(mainWindow));
    StartNewGame(mainWindow);
}

static void VisitWebsiteCommand(WindowRef)
{
    Host().VisitWebSite();
}

// Indexed by command id minus IDM_ABOUT.
static void (*const MENU_COMMANDS[])(WindowRef) = {
    AboutCommand,          // IDM_ABOUT
    OpenImageCommand,      // IDM_OPEN_IMAGE
    ShuffleCommand,        // IDM_SHUFFLE
    ExitCommand,           // IDM_EXIT
    CaptureScreenCommand,  // IDM_CAPTURE_SCREEN
    VisitWebsiteCommand,   // IDM_VISIT_WEBSITE
};
const unsigned MENU_COMMAND_COUNT = sizeof(MENU_COMMANDS) / sizeof(MENU_COMMANDS[0]);

static_assert(IDM_VISIT_WEBSITE - IDM_ABOUT + 1 == MENU_COMMAND_COUNT, "one entry per menu command id");

bool RunMenuCommand(WindowRef mainWindow, int commandId)
{
    unsigned index = static_cast<unsigned>(commandId - IDM_ABOUT);
    if (index >= MENU_COMMAND_COUNT) {
        return false;
    }
    MENU_COMMANDS[index](mainWindow);
    return true;
}

// Ids outside the menu's range are clicks on tiles.
void RunCommand(WindowRef mainWindow, int commandId)
{
    if (!RunMenuCommand(mainWindow, commandId)) {
        TileCommand(mainWindow, commandId);
    }
}

void RunTimerTick(WindowRef mainWindow, int timerId)
{
    if (timerId == SHUFFLE_TIMER_ID) {
        ShuffleTick(mainWindow);
    } else if (timerId == CLOCK_TIMER_ID) {
        ClockTick();
    }
}

// Every paint puts all 25 tiles on their slots for the client size of the moment, whether or
// not their slots changed.
bool LayOutTiles(int clientWidth, int clientHeight)
{
    bool moved = false;
    ComputeSlotRects(clientWidth, clientHeight);
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            const SlotRect& slot = slotRects[board[column][row].slot];
            if (Host().MoveTileWindow(board[column][row].window, slot.x, slot.y, slot.width, slot.height)) {
                moved = true;
            }
        }
    }
    return moved;
}
