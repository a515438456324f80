/*
 * Checks how the game logic moves pieces between the slots of the 5 x 5 board and what it asks of
 * its host while doing so. The board, the slot rectangles, the shuffle step and the clock are
 * globals, so a test starts with StartFreshBoard, which gives the solved arrangement, and then
 * exchanges slots to reach the position it needs. RecordingHost notes the calls it gets as text,
 * in order, and supplies scripted random draws. The tests then compare the slots and those texts
 * with the expected ones. Tile ids run down the columns: column * 5 + row + 1.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/game.h"
#include "puzzle/geometry.h"
#include "recording_host.h"

typedef std::vector<std::pair<int, int>> Exchanges;  // pairs of tile ids whose slots are exchanged

// Applies the exchanges in order, and a later pair works on what the earlier ones left. {1, 25}
// then {1, 13} puts tile 1 in slot 13, tile 13 in slot 25 and tile 25 in slot 1.
static void Arrange(const Exchanges& exchanges)
{
    for (const std::pair<int, int>& exchange : exchanges) {
        ExchangeSlots(exchange.first, exchange.second);
    }
}

// The slot of tile n is at index n - 1, so two arrangements can be compared as whole vectors.
static std::vector<int> AllSlots()
{
    std::vector<int> slots;
    for (int tileId = 1; tileId <= 25; ++tileId) {
        slots.push_back(SlotOfTile(tileId));
    }
    return slots;
}

TEST(ResetBoard, PutsEveryPieceBackDisablesTheTilesAndRestartsTheShuffle)
{
    struct Case {
        const char* name;
        Exchanges before;
    } cases[] = {
        {"already solved", {}},
        {"after a few moves", {{1, 25}, {1, 13}, {7, 24}}},
        {"every piece out of place",
         {{1, 2},
          {3, 4},
          {5, 6},
          {7, 8},
          {9, 10},
          {11, 12},
          {13, 14},
          {15, 16},
          {17, 18},
          {19, 20},
          {21, 22},
          {23, 24},
          {24, 25}}},
    };
    // Compared with the unfiltered calls, so a reset that made any further host call, even a
    // query, would fail here.
    const std::vector<std::string> expected =
        Concat({EachTile("Disable"), {"Redraw main erase", "StartTimer main 1 0ms"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        StartFreshBoard(host);
        Arrange(c.before);
        // Values a fresh reset would not leave behind: the step must come back to 1, while the
        // clock must still read 9.
        shuffleStep = 17;
        elapsedSeconds = 9;

        ResetBoard(MainWindow());

        for (int tileId = 1; tileId <= 25; ++tileId) {
            EXPECT_EQ(SlotOfTile(tileId), tileId) << "tile " << tileId;
        }
        EXPECT_TRUE(IsSolved());
        EXPECT_EQ(shuffleStep, 1);
        // No cursor, visibility or clock change: those belong to the callers.
        EXPECT_EQ(elapsedSeconds, 9);
        EXPECT_EQ(host.calls, expected);
    }
}

// The moved tile and tile 25 trade slots, and the slot the tile leaves is redrawn before the one
// it enters. With tile 9 in slot 25 and the gap in slot 1, the redraws are 25, then 1. Moving tile
// 25 itself changes nothing but still redraws its slot twice, while an id that no tile has does
// neither.
TEST(MoveTile, ExchangesTheTileWithTheGapAndRedrawsTheSlotItLeavesFirst)
{
    struct Case {
        const char* name;
        Exchanges before;
        int tileId;
        Exchanges expectedChange;  // applied to the arrangement before the move
        std::vector<int> redrawSlots;
    } cases[] = {
        {"tile 1 into the gap at 25", {}, 1, {{1, 25}}, {1, 25}},
        {"bottom-left tile to the gap at the top right", {{21, 25}}, 5, {{5, 25}}, {5, 21}},
        {"a neighbour of the gap", {{13, 25}}, 14, {{14, 25}}, {14, 13}},
        {"a tile that is itself out of place", {{1, 25}, {1, 9}}, 9, {{9, 25}}, {25, 1}},
        {"the hidden tile's own id", {{7, 25}}, 25, {}, {7, 7}},
        {"id 0", {{7, 25}}, 0, {}, {}},
        {"id 26", {{7, 25}}, 26, {}, {}},
        {"a negative id", {}, -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        StartFreshBoard(host);
        Arrange(c.before);
        // The expected slots come from making the same change by hand. They must be copied out
        // before the board is set up again, because both arrangements use the one global board.
        Arrange(c.expectedChange);
        const std::vector<int> expectedSlots = AllSlots();
        StartFreshBoard(host);
        Arrange(c.before);
        std::vector<std::string> expectedRedraws;
        for (int slot : c.redrawSlots) {
            expectedRedraws.push_back(SlotRedraw(slot));
        }

        MoveTile(MainWindow(), c.tileId);

        EXPECT_EQ(AllSlots(), expectedSlots);
        // Effects leaves out the queries, here the requests for control ids, so that only the
        // redraws are compared.
        EXPECT_EQ(Effects(host.calls), expectedRedraws);
    }
}

// The search does not stop at the match: tiles 8 to 25 are still asked after tile 7 has moved, and
// the two redraws fall between the questions to tiles 7 and 8.
TEST(MoveTile, AsksEveryCellForItsControlIdAndRedrawsAtTheMatch)
{
    RecordingHost host;
    StartFreshBoard(host);

    MoveTile(MainWindow(), 7);

    std::vector<std::string> expected;
    for (int tileId = 1; tileId <= 25; ++tileId) {
        expected.push_back("ControlId tile" + std::to_string(tileId));
        if (tileId == 7) {
            expected.push_back(SlotRedraw(7));
            expected.push_back(SlotRedraw(25));
        }
    }
    EXPECT_EQ(host.calls, expected);
}

TEST(MoveTile, FindsTheCellByItsWindowsControlIdOnly)
{
    RecordingHost host;
    StartFreshBoard(host);
    // Tile 1's window now answers 99, so command 1 must find no tile and command 99 must move tile
    // 1. A lookup that worked the id out from the cell's position would fail both halves.
    host.controlIds[TileWindow(1)] = 99;

    MoveTile(MainWindow(), 1);
    EXPECT_EQ(SlotOfTile(1), 1);
    EXPECT_EQ(SlotOfTile(25), 25);

    MoveTile(MainWindow(), 99);
    EXPECT_EQ(SlotOfTile(1), 25);
    EXPECT_EQ(SlotOfTile(25), 1);
}

TEST(MoveTile, BeforeTheFirstPaintRequestsAnEmptyArea)
{
    RecordingHost host;
    StartFreshBoard(host);
    // Empty rectangles stand for a board that has not been painted. The redraw requests then cover
    // nothing, but the exchange of slots must still happen.
    for (SlotRect& rect : slotRects) {
        rect = SlotRect{};
    }

    MoveTile(MainWindow(), 3);

    const std::vector<std::string> expected = {"RedrawArea main 0,0-0,0 keep", "RedrawArea main 0,0-0,0 keep"};
    EXPECT_EQ(Effects(host.calls), expected);
    EXPECT_EQ(SlotOfTile(3), 25);
}

TEST(MoveTile, OneMoveSolvesABoardWhereOnlyTheGapAndOneTileAreExchanged)
{
    for (int tileId : {1, 5, 13, 21, 24}) {
        SCOPED_TRACE(tileId);
        RecordingHost host;
        StartFreshBoard(host);
        // An exchange undoes itself, so moving the same tile once more brings the solved board
        // back.
        ExchangeSlots(tileId, 25);
        EXPECT_FALSE(IsSolved());

        MoveTile(MainWindow(), tileId);

        EXPECT_TRUE(IsSolved());
    }
}

// The draws pick cells, not slots, each taken modulo 5. 7, 13, 24, 5 become column 2, row 3 and
// column 4, row 0, which are tiles 14 and 21. The redraws follow the exchange: the first tile's
// new slot, then the second's. Drawing one cell twice leaves the slots alone and redraws that slot
// twice.
TEST(SwapRandomCells, ExchangesTheTwoDrawnCellsAndRedrawsBothSlots)
{
    struct Case {
        const char* name;
        Exchanges before;
        int draws[4];  // column 1, row 1, column 2, row 2, before the modulo
        int firstTile;
        int secondTile;
        std::vector<int> redrawSlots;
    } cases[] = {
        {"top-left and the hidden cell", {}, {0, 0, 4, 4}, 1, 25, {25, 1}},
        {"draws taken modulo 5, in order", {{14, 3}}, {7, 13, 24, 5}, 14, 21, {21, 3}},
        {"row before column would pick other cells", {}, {1, 3, 0, 2}, 9, 3, {3, 9}},
        {"the same cell twice", {{8, 25}}, {1, 2, 6, 7}, 8, 8, {25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        StartFreshBoard(host);
        Arrange(c.before);
        std::vector<int> expectedSlots = AllSlots();
        // When both tiles are the same, this swaps an element with itself and the expected slots
        // stay as they were.
        std::swap(expectedSlots[c.firstTile - 1], expectedSlots[c.secondTile - 1]);
        host.draws.assign(c.draws, c.draws + 4);
        std::vector<std::string> expectedRedraws;
        for (int slot : c.redrawSlots) {
            expectedRedraws.push_back(SlotRedraw(slot));
        }

        SwapRandomCells(MainWindow());

        EXPECT_EQ(AllSlots(), expectedSlots);
        EXPECT_EQ(Effects(host.calls), expectedRedraws);
        EXPECT_TRUE(host.draws.empty());
        // All four draws come before the first redraw.
        ASSERT_EQ(host.calls.size(), 6u);
        EXPECT_EQ(host.calls[3].rfind("DrawRandom ", 0), 0u);
    }
}

// One pair out of place is enough to make the board unsolved, wherever it lies. Tiles 5 and 6 are
// the end of column 0 and the start of column 1, so a check confined to single columns' inner
// neighbours would miss them.
TEST(IsSolved, HoldsOnlyWhenEverySlotEqualsItsTileIdInColumnOrder)
{
    struct Case {
        const char* name;
        Exchanges before;
        int tileToOverwrite;  // 0: none
        int overwrittenSlot;
        bool solved;
    } cases[] = {
        {"identity", {}, 0, 0, true},
        {"first two cells exchanged", {{1, 2}}, 0, 0, false},
        {"across a column boundary", {{5, 6}}, 0, 0, false},
        {"middle of the board", {{12, 13}}, 0, 0, false},
        {"only the last two cells", {{24, 25}}, 0, 0, false},
        {"first and last cells", {{1, 25}}, 0, 0, false},
        {"a first cell out of range", {}, 1, 26, false},
        {"a last cell out of range", {}, 25, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        StartFreshBoard(host);
        Arrange(c.before);
        if (c.tileToOverwrite != 0) {
            // Exchanges can only permute slots 1 to 25, so an out-of-range slot has to be written
            // straight into the cell. Tile 25 is at column 24 / 5 = 4, row 24 % 5 = 4.
            board[(c.tileToOverwrite - 1) / 5][(c.tileToOverwrite - 1) % 5].slot = c.overwrittenSlot;
        }

        EXPECT_EQ(IsSolved(), c.solved);
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST(IsSolved, ReadsTheBoardColumnByColumn)
{
    RecordingHost host;
    StartFreshBoard(host);
    // Slots numbered across the rows: solved only for a row-by-row reading.
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 5; ++row) {
            // Column 0, row 1 gets slot 6 although its tile id is 2. The cells on the diagonal,
            // such as slot 7 at column 1, row 1, agree in both readings.
            board[column][row].slot = row * 5 + column + 1;
        }
    }
    EXPECT_FALSE(IsSolved());
}
