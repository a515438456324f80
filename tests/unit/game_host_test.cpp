/*
 * Checks that game logic which needs a host aborts with a clear message when none is set, instead
 * of going on. The board is prepared with a RecordingHost first and the host is then taken away,
 * so its absence is the only thing wrong. EXPECT_DEATH runs the call in a child process, which is
 * why one test can go through the whole table.
 */
#include <gtest/gtest.h>

#include "puzzle/board.h"
#include "puzzle/command_flow.h"
#include "puzzle/command_ids.h"
#include "puzzle/game.h"
#include "recording_host.h"

// Every game-logic entry that acts through the host, called with none set.
struct HostlessCall {
    const char* name;
    void (*call)();
};

// The lambdas capture nothing, so they convert to the plain function pointers that the table
// holds.
static const HostlessCall HOSTLESS_CALLS[] = {
    {"ResetBoard", [] { ResetBoard(MainWindow()); }},
    {"MoveTile", [] { MoveTile(MainWindow(), 1); }},
    {"SwapRandomCells", [] { SwapRandomCells(MainWindow()); }},
    {"ShuffleTick", [] { ShuffleTick(MainWindow()); }},
    {"TileCommand", [] { TileCommand(MainWindow(), 1); }},
    {"BeginPlay", [] { BeginPlay(MainWindow()); }},
    {"ReportSolved", [] { ReportSolved(MainWindow()); }},
    {"StartFirstGame", [] { StartFirstGame(MainWindow()); }},
    {"RunCommand", [] { RunCommand(MainWindow(), IDM_SHUFFLE); }},
    {"FinishOpenImage", [] { FinishOpenImage(MainWindow(), 0, nullptr); }},
    {"RunTimerTick", [] { RunTimerTick(MainWindow(), 1); }},
    {"LayOutTiles", [] { LayOutTiles(501, 330); }},
    {"EndProgram", [] { EndProgram(); }},
};

TEST(GameHostDeathTest, ALogicCallWithNoHostSetSaysSoAndAborts)
{
    RecordingHost host;
    StartFreshBoard(host);
    UseGameHost(nullptr);
    for (const HostlessCall& c : HOSTLESS_CALLS) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.call(), "game logic called before UseGameHost set its host");
    }
}

TEST(GameHostDeathTest, TakingTheHostAwayAfterUseAbortsTheNextCall)
{
    RecordingHost host;
    StartFreshBoard(host);
    MoveTile(MainWindow(), 1);
    // Shows that the host was really in use before it is removed, so the abort below comes from
    // the removal.
    EXPECT_FALSE(host.calls.empty());
    UseGameHost(nullptr);
    EXPECT_DEATH(ResetBoard(MainWindow()), "before UseGameHost");
}
