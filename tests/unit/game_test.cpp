/*
 * Checks the course of a game over time: the shuffle's 38 ticks, the start of play, the moves, the
 * clock and the solved message. ResetBoard puts the shuffle at step 1, each ShuffleTick makes one
 * exchange, and the last one leads into BeginPlay, which starts the clock at 1. ClockTick then
 * counts up until TileCommand finds the board solved and reports the time. The tests call the
 * ticks directly, so no real time passes, and the random draws are scripted in advance.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/game.h"
#include "recording_host.h"

// The shuffle timer is stopped first and the clock's timer started last, after the tiles can be
// clicked and the gap is hidden.
static const std::vector<std::string> BEGIN_PLAY = Concat({
    {"StopTimer main 1"},
    EachTile("Enable"),
    {"Hide tile25", "Cursor Arrow", "StartTimer main 2 1000ms"},
});

static std::vector<std::string> ReportSolvedWith(const std::string& message)
{
    return Concat({{"StopTimer main 2", "Show tile25"}, EachTile("Disable"), {"Message main " + message}});
}

// Four draws for each of the next ticks, varied so that the exchanges move pieces.
static void ScriptDraws(RecordingHost& host, int ticks)
{
    for (int i = 0; i < ticks * 4; ++i) {
        host.draws.push_back((i * 7 + i / 3) % 23);
    }
}

// Runs shuffle ticks and returns the effects of each tick.
static std::vector<std::vector<std::string>> RunShuffleTicks(RecordingHost& host, int ticks)
{
    std::vector<std::vector<std::string>> effects;
    for (int tick = 0; tick < ticks; ++tick) {
        // Cleared before each tick, so every entry holds one tick's effects alone.
        host.calls.clear();
        ShuffleTick(MainWindow());
        effects.push_back(Effects(host.calls));
    }
    return effects;
}

static bool IsExchange(const std::vector<std::string>& effects, size_t first)
{
    // The size is tested first, because the two lookups after it would otherwise read past the
    // end.
    return effects.size() >= first + 2 && effects[first].rfind("RedrawArea main ", 0) == 0 &&
           effects[first + 1].rfind("RedrawArea main ", 0) == 0;
}

// Needs first to be no larger than the number of effects; ExpectOneShuffle makes sure of that with
// IsExchange before it calls this.
static std::vector<std::string> From(const std::vector<std::string>& effects, size_t first)
{
    return std::vector<std::string>(effects.begin() + first, effects.end());
}

// Checks a whole shuffle run from a reset: pause after the first exchange only, play on the 38th.
static void ExpectOneShuffle(const std::vector<std::vector<std::string>>& ticks)
{
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(ticks.size(), 38u);
    for (size_t tick = 0; tick < ticks.size(); ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick + 1));
        const std::vector<std::string>& effects = ticks[tick];
        ASSERT_TRUE(IsExchange(effects, 0));
        std::vector<std::string> rest = From(effects, 2);
        if (tick == 0) {
            EXPECT_EQ(rest, std::vector<std::string>{"Pause 1500"});
        } else if (tick == 37) {
            EXPECT_EQ(rest, BEGIN_PLAY);
        } else {
            EXPECT_TRUE(rest.empty());
        }
    }
}

TEST(ShuffleTick, MakesThirtyEightExchangesPausingOnlyAfterTheFirst)
{
    RecordingHost host;
    StartFreshBoard(host);
    ResetBoard(MainWindow());
    ScriptDraws(host, 38);

    std::vector<std::vector<std::string>> ticks = RunShuffleTicks(host, 38);

    ExpectOneShuffle(ticks);
    EXPECT_TRUE(host.draws.empty());
    // 38 ticks from step 1. The clock reads 1 because the last tick began play.
    EXPECT_EQ(shuffleStep, 39);
    EXPECT_EQ(elapsedSeconds, 1);
}

TEST(ShuffleTick, AResetDuringTheShuffleStartsItOverWithThePause)
{
    RecordingHost host;
    StartFreshBoard(host);
    ResetBoard(MainWindow());
    // Draws for the ten ticks that are thrown away and for the full run after the reset.
    ScriptDraws(host, 10 + 38);
    RunShuffleTicks(host, 10);
    EXPECT_EQ(shuffleStep, 11);

    // The shuffle is at step 11 here. The reset must send it back to step 1, so that the next run
    // pauses again and takes all 38 ticks, not the remaining 28.
    ResetBoard(MainWindow());
    EXPECT_EQ(shuffleStep, 1);
    std::vector<std::vector<std::string>> ticks = RunShuffleTicks(host, 38);

    ExpectOneShuffle(ticks);
    EXPECT_EQ(shuffleStep, 39);
}

TEST(ShuffleTick, AShuffleThatLeavesTheBoardSolvedStillStartsPlay)
{
    RecordingHost host;
    StartFreshBoard(host);
    ResetBoard(MainWindow());
    for (int i = 0; i < 38 * 4; ++i) {
        // The draws 3, 3, 8, 8 are all 3 modulo 5, which picks the cell of tile 19 (3 * 5 + 3 + 1)
        // both times.
        host.draws.push_back(i % 4 < 2 ? 3 : 8);  // column 3, row 3 twice: no change
    }

    std::vector<std::vector<std::string>> ticks = RunShuffleTicks(host, 38);

    EXPECT_TRUE(IsSolved());
    // No solved message appears, although the board is solved: the shuffle does not report a
    // solution, only a tile command does.
    EXPECT_EQ(From(ticks.back(), 2), BEGIN_PLAY);
    for (const std::vector<std::string>& effects : ticks) {
        EXPECT_EQ(effects[0], SlotRedraw(19));
        EXPECT_EQ(effects[1], SlotRedraw(19));
    }
}

TEST(BeginPlay, EnablesTheTilesHidesTheGapAndStartsTheClockAtOne)
{
    RecordingHost host;
    StartFreshBoard(host);
    // The clock's 42 must be replaced by 1, whereas the shuffle step must be left as it is.
    elapsedSeconds = 42;
    shuffleStep = 38;

    BeginPlay(MainWindow());

    EXPECT_EQ(host.calls, BEGIN_PLAY);
    EXPECT_EQ(elapsedSeconds, 1);
    EXPECT_EQ(shuffleStep, 38);
}

// The solved test follows every command, even one that moved nothing. That is why an id no tile
// has still reports on a solved board, and gives no effects at all on an unsolved one.
TEST(TileCommand, MovesThenReportsWhenTheBoardIsSolved)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> before;
        int elapsed;
        int commandId;
        std::vector<std::string> effects;
    } cases[] = {
        {"a move that leaves the board unsolved", {}, 4, 3, {SlotRedraw(3), SlotRedraw(25)}},
        {"the move that solves",
         {{3, 25}},
         12,
         3,
         Concat({{SlotRedraw(25), SlotRedraw(3)}, ReportSolvedWith("You solved the puzzle in 12 seconds!")})},
        {"the gap's own id on a solved board",
         {},
         1,
         25,
         Concat({{SlotRedraw(25), SlotRedraw(25)}, ReportSolvedWith("You solved the puzzle in 1 seconds!")})},
        {"an id no tile has, on a solved board", {}, 7, 0, ReportSolvedWith("You solved the puzzle in 7 seconds!")},
        {"an id no tile has, on an unsolved board", {{3, 25}}, 7, 26, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        StartFreshBoard(host);
        for (const std::pair<int, int>& exchange : c.before) {
            ExchangeSlots(exchange.first, exchange.second);
        }
        elapsedSeconds = c.elapsed;

        TileCommand(MainWindow(), c.commandId);

        EXPECT_EQ(Effects(host.calls), c.effects);
    }
}

// BeginPlay sets the clock to 1 and each tick adds one, so 59 ticks are reported as 60 seconds.
TEST(ClockTick, TheSolvedMessageReportsTheTicksSincePlayBeganPlusOne)
{
    struct Case {
        int ticks;
        const char* message;
    } cases[] = {
        {0, "You solved the puzzle in 1 seconds!"},
        {1, "You solved the puzzle in 2 seconds!"},
        {59, "You solved the puzzle in 60 seconds!"},
        {3600, "You solved the puzzle in 3601 seconds!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        RecordingHost host;
        StartFreshBoard(host);
        // Leaves the board one move from solved, so the single command below produces the message.
        ExchangeSlots(1, 25);
        BeginPlay(MainWindow());
        for (int tick = 0; tick < c.ticks; ++tick) {
            ClockTick();
        }
        host.calls.clear();

        TileCommand(MainWindow(), 1);

        // Stops here when nothing was recorded, because back() needs at least one call.
        ASSERT_FALSE(host.calls.empty());
        EXPECT_EQ(host.calls.back(), std::string("Message main ") + c.message);
    }
}

// The clock goes from 1 to 6 in five ticks, is not stopped or set back by the reset, and reaches 8
// with two more. It returns to 1 only when the new shuffle's last tick begins play.
TEST(ClockTick, KeepsCountingThroughANewShuffleUntilPlayBeginsAgain)
{
    RecordingHost host;
    StartFreshBoard(host);
    BeginPlay(MainWindow());
    for (int tick = 0; tick < 5; ++tick) {
        ClockTick();
    }
    host.calls.clear();

    ResetBoard(MainWindow());
    for (const std::string& call : host.calls) {
        EXPECT_NE(call, "StopTimer main 2");
    }
    ClockTick();
    ClockTick();
    EXPECT_EQ(elapsedSeconds, 8);

    ScriptDraws(host, 38);
    std::vector<std::vector<std::string>> ticks = RunShuffleTicks(host, 38);
    ExpectOneShuffle(ticks);
    EXPECT_EQ(elapsedSeconds, 1);
}
