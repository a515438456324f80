/*
 * Prints the driver's log, counts failed checks and runs the scenario named on the command line.
 * Failures pass through DriverCheck into the one failureCount, which decides both the closing line
 * and the exit code. The count is not reset, so it stands for the whole process.
 */
#include "testkit/testkit.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failureCount = 0;

// Uses up args, so each caller pairs its own va_start and va_end around a single call.
static void PrintLine(const char* lead, const char* format, va_list args)
{
    fputs(lead, stdout);
    vfprintf(stdout, format, args);
    fputc('\n', stdout);
    fflush(stdout);
}

void DriverLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine("", format, args);
    va_end(args);
}

bool DriverCheck(bool passed, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine(passed ? "ok: " : "FAILED: ", format, args);
    va_end(args);
    if (!passed) ++failureCount;
    return passed;
}

int DriverFailureCount()
{
    return failureCount;
}

int DriverExitCode()
{
    DriverLog("%s: %d check(s) failed", failureCount == 0 ? "PASSED" : "FAILED", failureCount);
    return failureCount == 0 ? 0 : 1;
}

std::string DriverWindowsPath(const char* path)
{
    std::string result(path);
    // Only a path with a leading slash is changed: "/home/a" becomes "Z:\home\a", while a relative
    // one keeps its slashes.
    if (result.empty() || result[0] != '/') return result;
    for (char& c : result) {
        if (c == '/') c = '\\';
    }
    return "Z:" + result;
}

std::string DriverArtifactPath(const char* fileName)
{
    const char* folder = getenv("TARVEL_ARTIFACTS_WIN");
    if (folder == NULL || folder[0] == '\0') return fileName;
    std::string path(folder);
    if (path.back() != '\\') path += '\\';
    return path + fileName;
}

// ---- Reports --------------------------------------------------------------------------------

bool Fail(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s", since a percent sign in it would otherwise be read as a
    // format. Text beyond 2047 characters is cut off.
    return DriverCheck(false, "%s", text);
}

void SaveScreenshot(const char* fileName, const RECT* area)
{
    if (!DriverSaveScreen(fileName, area)) DriverLog("note: could not save the screenshot %s", fileName);
}

int RunScenarioNamed(const char* program, const ScenarioEntry* scenarios, size_t count, int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s <scenario> <game.exe> <fixture folder>\nscenarios:", program);
        for (size_t i = 0; i < count; ++i) fprintf(stderr, " %s", scenarios[i].name);
        fprintf(stderr, "\n");
        // Exit code 2 means that no scenario ran, apart from 1 for failed checks.
        return 2;
    }
    SetGamePath(argv[2]);
    SetFixtureFolder(argv[3]);
    for (size_t i = 0; i < count; ++i) {
        const ScenarioEntry& s = scenarios[i];
        if (strcmp(s.name, argv[1]) != 0) continue;
        DriverLog("scenario %s against %s", s.name, GamePath());
        // A scenario that returns false without reporting anything gets a failure here, or the
        // exit code would be 0.
        if (!s.run() && DriverFailureCount() == 0)
            Fail("scenario %s to run to its end; it stopped without a reason", s.name);
        if (DriverFailureCount() > 0) {
            std::string shot = std::string(s.name) + "-failure.bmp";
            // Taken before StopGame, while the game's windows can still be on the screen.
            SaveScreenshot(shot.c_str(), NULL);
            DriverLog("the screen at the end is in %s", DriverArtifactPath(shot.c_str()).c_str());
        }
        StopGame();
        return DriverExitCode();
    }
    fprintf(stderr, "no scenario named %s\n", argv[1]);
    return 2;
}
