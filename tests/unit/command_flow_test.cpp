/*
 * Checks which sequence of host calls each command, timer tick and layout request leads to, and
 * what it does to the global board, shuffle step and clock. RunCommand takes menu ids and tile ids
 * alike, and an id outside the menu is handled as a tile click. Opening an image has two halves:
 * the command starts a numbered load, and FinishOpenImage completes it, possibly much later. A
 * completion counts only while no newer picture command has been started, which the DeferredLoads
 * tests exercise by holding loads back. The expected sequences are built from shared pieces, so a
 * change to the reset shows up in many of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/command_flow.h"
#include "puzzle/command_ids.h"
#include "puzzle/game.h"
#include "recording_host.h"

// What ResetBoard does through the host.
static const std::vector<std::string> RESET =
    Concat({EachTile("Disable"), {"Redraw main erase", "StartTimer main 1 0ms"}});
// The steps of every new game: the wait cursor, the hidden piece shown, the reset.
static const std::vector<std::string> NEW_GAME = Concat({{"Cursor Wait", "Show tile25"}, RESET});

static const std::vector<std::string> OPEN_IMAGE_START = {"ChooseFile main", "SetAside", "Cursor Wait",
                                                          "LoadFile main"};
// Built from NEW_GAME, which is built from RESET. Objects like these are initialised in the order
// they are defined in the file, so this one has to stay below both.
static const std::vector<std::string> LOADED = Concat({{"SetPicture file"}, NEW_GAME, {"Redraw main keep"}});
// A failed load has no "SetPicture" and none of the new game's steps: the player is told,
// "Restore" answers the earlier "SetAside", and the window is redrawn.
static const std::vector<std::string> NOT_LOADED = {"Message main File did not load properly.", "Restore",
                                                    "Redraw main keep"};
// A tile command on the fresh, solved board with the clock at 0.
static const std::vector<std::string> SOLVED_AT_ZERO = Concat(
    {{"StopTimer main 2", "Show tile25"}, EachTile("Disable"), {"Message main You solved the puzzle in 0 seconds!"}});

// The picture is captured and set before the first tile is created, and each tile is disabled
// straight after its creation. The reset that follows disables them all once more and starts the
// shuffle timer.
TEST(StartFirstGame, CapturesMakesTheTilesInColumnOrderDisabledAndStartsTheShuffle)
{
    RecordingHost host;
    StartFreshBoard(host);
    for (int column = 0; column < BOARD_COLUMNS; ++column) {
        for (int row = 0; row < BOARD_ROWS; ++row) {
            // Clears the windows and slots that StartFreshBoard filled in, so that the checks at
            // the end can only pass on what StartFirstGame itself stored.
            board[column][row] = Cell{nullptr, 0};
        }
    }
    host.capturedPicture = CapturePicture();

    StartFirstGame(MainWindow());

    std::vector<std::string> tiles;
    for (int tileId = 1; tileId <= TILE_COUNT; ++tileId) {
        tiles.push_back("CreateTile main " + std::to_string(tileId));
        tiles.push_back("Disable tile" + std::to_string(tileId));
    }
    EXPECT_EQ(Effects(host.calls), Concat({{"Capture main", "SetPicture capture"}, tiles, {"Cursor Wait"}, RESET}));
    for (int tileId = 1; tileId <= TILE_COUNT; ++tileId) {
        EXPECT_EQ(board[ColumnOfTile(tileId)][RowOfTile(tileId)].window, TileWindow(tileId));
        EXPECT_EQ(SlotOfTile(tileId), tileId);
    }
    EXPECT_EQ(shuffleStep, 1);
}

// Each row sets what the host will answer and lists the effects that must follow. A cancelled file
// choice stops after the dialog, so even the wait cursor is not shown. A capture that gives no
// picture still starts a new game.
TEST(RunCommand, EachIdRunsItsFlowAndEveryOtherIdIsATileClick)
{
    struct Case {
        const char* name;
        int commandId;
        bool fileChosen;
        PictureRef loaded;   // the chosen file's picture, none when it fails to load
        PictureRef capture;  // what the capture gives
        bool menuCommand;
        std::vector<std::string> effects;
    } cases[] = {
        {"About", IDM_ABOUT, true, nullptr, nullptr, true, {"About main"}},
        {"Open Image, the file loads", IDM_OPEN_IMAGE, true, FilePicture(), nullptr, true,
         Concat({OPEN_IMAGE_START, LOADED})},
        {"Open Image, the file does not load", IDM_OPEN_IMAGE, true, nullptr, nullptr, true,
         Concat({OPEN_IMAGE_START, NOT_LOADED})},
        {"Open Image, cancelled", IDM_OPEN_IMAGE, false, FilePicture(), nullptr, true, {"ChooseFile main"}},
        {"Shuffle Pieces", IDM_SHUFFLE, true, nullptr, nullptr, true, NEW_GAME},
        {"Exit", IDM_EXIT, true, nullptr, nullptr, true, {"ReleaseHeld", "Exit"}},
        {"Capture Screen", IDM_CAPTURE_SCREEN, true, nullptr, CapturePicture(), true,
         Concat({{"Capture main", "SetPicture capture"}, NEW_GAME})},
        {"Capture Screen that gives no picture", IDM_CAPTURE_SCREEN, true, nullptr, nullptr, true,
         Concat({{"Capture main", "SetPicture none"}, NEW_GAME})},
        {"Visit Website", IDM_VISIT_WEBSITE, true, nullptr, nullptr, true, {"VisitWebSite"}},
        // Just outside the menu's range: no tile has the id, so only the solved test runs, and the
        // fresh board is solved.
        {"one below the menu", IDM_ABOUT - 1, true, nullptr, nullptr, false, SOLVED_AT_ZERO},
        {"one above the menu", IDM_VISIT_WEBSITE + 1, true, nullptr, nullptr, false, SOLVED_AT_ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        StartFreshBoard(host);
        host.fileChosen = c.fileChosen;
        host.loadedPicture = c.loaded;
        host.capturedPicture = c.capture;

        RunCommand(MainWindow(), c.commandId);

        EXPECT_EQ(Effects(host.calls), c.effects);
        host.calls.clear();
        // Runs the command a second time, on whatever state the first run left, and looks only at
        // the result: true for a menu id, false for an id that RunCommand would pass on as a tile
        // click.
        EXPECT_EQ(RunMenuCommand(MainWindow(), c.commandId), c.menuCommand);
    }
}

// Tile 3 trades places with the gap in slot 25. The board is then unsolved, so the two redraws are
// the only effects.
TEST(RunCommand, ATileIdMovesThatTile)
{
    RecordingHost host;
    StartFreshBoard(host);

    RunCommand(MainWindow(), 3);

    EXPECT_EQ(Effects(host.calls), (std::vector<std::string>{SlotRedraw(3), SlotRedraw(25)}));
    EXPECT_EQ(SlotOfTile(3), 25);
}

// Neither outcome may touch the game in progress. An exchanged pair and a shuffle at step 12 would
// both be lost in a reset, so they show that none took place.
TEST(RunCommand, AFailedOrCancelledOpenImageLeavesTheGameWhereItWas)
{
    for (bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "the file does not load" : "cancelled");
        RecordingHost host;
        StartFreshBoard(host);
        ExchangeSlots(1, 25);
        shuffleStep = 12;
        host.fileChosen = chosen;

        RunCommand(MainWindow(), IDM_OPEN_IMAGE);

        EXPECT_EQ(SlotOfTile(1), 25);
        EXPECT_EQ(shuffleStep, 12);
        for (const std::string& call : host.calls) {
            // "Timer" is part of both "StartTimer" and "StopTimer", so a running shuffle or clock
            // must be neither restarted nor stopped.
            EXPECT_EQ(call.find("Timer"), std::string::npos) << call;
        }
    }
}

// A host that loads later, from its main loop, as a GTK host may.
class DeferredLoads : public ::testing::Test {
protected:
    RecordingHost host;

    void SetUp() override
    {
        StartFreshBoard(host);
        // With this set, an Open Image returns before its picture is there and leaves the load's
        // number in pendingLoads. The test plays the main loop's part by calling FinishOpenImage
        // with that number.
        host.deferLoads = true;
        host.loadedPicture = FilePicture();
    }
    // Starts an Open Image and returns its load number.
    int StartOpenImage()
    {
        RunCommand(MainWindow(), IDM_OPEN_IMAGE);
        // An ASSERT cannot be used in a function that returns a value. The check therefore goes on
        // after a failure, and the return below must avoid calling back() on an empty vector.
        EXPECT_FALSE(host.pendingLoads.empty());
        return host.pendingLoads.empty() ? 0 : host.pendingLoads.back();
    }
};

TEST_F(DeferredLoads, TheCommandWaitsForTheLoadAndItsCompletionFinishesIt)
{
    int load = StartOpenImage();
    EXPECT_EQ(Effects(host.calls), OPEN_IMAGE_START);
    // The cast gives both elements of the braced list the same type, without which the loop's list
    // type could not be deduced.
    for (PictureRef picture : {FilePicture(), static_cast<PictureRef>(nullptr)}) {
        SCOPED_TRACE(picture != nullptr ? "loaded" : "not loaded");
        host.calls.clear();

        EXPECT_TRUE(FinishOpenImage(MainWindow(), load, picture));

        EXPECT_EQ(Effects(host.calls), picture != nullptr ? LOADED : NOT_LOADED);
        // A completion uses up its load, so the next outcome needs a new one. The calls this makes
        // are cleared at the top of the loop; the load started in the last round stays unfinished.
        load = StartOpenImage();
    }
}

// A late completion returns false and leaves the picture and the game alone: no message, no
// "Restore", no redraw. If it brings a picture, that picture is released, since nothing else will
// take it over; a load that failed has nothing to release.
TEST_F(DeferredLoads, ALateCompletionIsDroppedOnceANewerPictureCommandHasStarted)
{
    struct Case {
        const char* name;
        int newerCommand;
        PictureRef late;  // the late load's outcome
        std::vector<std::string> dropped;
    } cases[] = {
        {"a capture since, the file loaded", IDM_CAPTURE_SCREEN, FilePicture(), {"ReleasePicture file"}},
        {"a capture since, the file did not load", IDM_CAPTURE_SCREEN, nullptr, {}},
        {"Exit since", IDM_EXIT, FilePicture(), {"ReleasePicture file"}},
        {"another Open Image since", IDM_OPEN_IMAGE, FilePicture(), {"ReleasePicture file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int late = StartOpenImage();
        RunCommand(MainWindow(), c.newerCommand);
        // Drops the calls of both commands, so that what remains comes from the late completion.
        host.calls.clear();

        EXPECT_FALSE(FinishOpenImage(MainWindow(), late, c.late));

        EXPECT_EQ(Effects(host.calls), c.dropped);
    }
    // The newest load, the last case's newer Open Image, still counts.
    host.calls.clear();
    EXPECT_TRUE(FinishOpenImage(MainWindow(), host.pendingLoads.back(), FilePicture()));
    EXPECT_EQ(Effects(host.calls), LOADED);
}

// A shuffle, the About box, the web site and a tile click do not replace the picture, so the load
// started before them is still the newest. A cancelled Open Image must not outdate it either.
TEST_F(DeferredLoads, ACommandThatKeepsThePictureLeavesTheLoadStanding)
{
    int load = StartOpenImage();
    for (int commandId : {IDM_SHUFFLE, IDM_ABOUT, IDM_VISIT_WEBSITE, 7}) {
        RunCommand(MainWindow(), commandId);
    }
    // An Open Image that the player cancels starts no load.
    host.fileChosen = false;
    RunCommand(MainWindow(), IDM_OPEN_IMAGE);
    host.calls.clear();

    EXPECT_TRUE(FinishOpenImage(MainWindow(), load, FilePicture()));

    EXPECT_EQ(Effects(host.calls), LOADED);
    // Still one load in all: the cancelled command added none.
    EXPECT_EQ(host.pendingLoads.size(), 1u);
}

// Timer 1 advances the shuffle and timer 2 the clock; 0 and 3 change nothing. The tick at step 1
// is the first of the shuffle, so it also pauses and moves on to step 2. Its draws exchange tiles
// 1 and 7, and the redraws name tile 1's new slot, 7, before tile 7's, 1.
TEST(RunTimerTick, RoutesTheShuffleAndTheClockAndIgnoresOtherIds)
{
    struct Case {
        int timerId;
        int elapsedAfter;
        std::vector<std::string> effects;
    } cases[] = {
        {1, 5, {SlotRedraw(7), SlotRedraw(1), "Pause 1500"}},
        {2, 6, {}},
        {0, 5, {}},
        {3, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timerId);
        RecordingHost host;
        StartFreshBoard(host);
        shuffleStep = 1;
        elapsedSeconds = 5;
        host.draws = {0, 0, 1, 1};  // cells (0, 0) and (1, 1): slots 1 and 7

        RunTimerTick(MainWindow(), c.timerId);

        EXPECT_EQ(Effects(host.calls), c.effects);
        EXPECT_EQ(elapsedSeconds, c.elapsedAfter);
        EXPECT_EQ(shuffleStep, c.timerId == 1 ? 2 : 1);
    }
}

// The result repeats what the host says about whether a tile moved. A host that reports no
// movement is still asked to place all 25 tiles, with the same positions.
TEST(LayOutTiles, MovesEveryTileToItsSlotInColumnOrderAndSaysWhetherOneMoved)
{
    for (bool tilesMove : {true, false}) {
        SCOPED_TRACE(tilesMove ? "tiles move" : "every tile stands placed");
        RecordingHost host;
        StartFreshBoard(host);
        // Puts two tiles out of place, so that positions taken from tile ids instead of slots
        // would be noticed.
        ExchangeSlots(3, 25);
        host.tilesMove = tilesMove;

        EXPECT_EQ(LayOutTiles(1002, 665), tilesMove);

        // At 1002 x 665 the cells are 180 x 120 from (45, 30).
        std::vector<std::string> moves;
        for (int tileId = 1; tileId <= TILE_COUNT; ++tileId) {
            int slot = SlotOfTile(tileId);
            int x = 45 + 180 * ColumnOfTile(slot);
            int y = 30 + 120 * RowOfTile(slot);
            moves.push_back("MoveTile tile" + std::to_string(tileId) + " " + std::to_string(x) + "," +
                            std::to_string(y) + " 180x120");
        }
        EXPECT_EQ(host.calls, moves);
        // A fixed value that keeps the formula above honest: tile 3 is in slot 25, column 4 and
        // row 4, so x is 45 + 4 * 180 = 765 and y is 30 + 4 * 120 = 510.
        EXPECT_EQ(moves[2], "MoveTile tile3 765,510 180x120");
    }
}
