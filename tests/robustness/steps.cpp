/*
 * Walks a table of steps in order, counts how each one ends, and turns the counts into a verdict,
 * a description of the failure and one result line. A skipped step goes into notRun, which spoils
 * the verdict just as a failure does, so RunSteps returns true exactly when StepsVerdict gives
 * "ok". The outcome is complete, its seconds included, before tail reads it.
 */
#include "steps.h"

#include "probes.h"

const char* StepsVerdict(const StepsOutcome& outcome)
{
    return outcome.failed == 0 && outcome.notRun == 0 ? "ok" : "FAILED";
}

std::string DescribeFailedSteps(const StepsOutcome& outcome)
{
    if (outcome.failed == 0 && outcome.notRun == 0) return "";
    std::string text = outcome.firstFailed.empty() ? "no step failed" : "failed: " + outcome.firstFailed;
    // firstFailed already names one failure, so the others are failed - 1: three failures and two
    // skipped steps give "failed: X (and 2 step(s) after it); 2 step(s) not run".
    if (outcome.failed > 1) text += Format(" (and %d step(s) after it)", outcome.failed - 1);
    if (outcome.notRun > 0) text += Format("; %d step(s) not run", outcome.notRun);
    return text;
}

bool RunSteps(const Step* steps, int count, const std::vector<std::string>& head,
              std::vector<std::string> (*tail)(const StepsOutcome&))
{
    StepsOutcome outcome = {0, 0, 0, "", 0.0};
    double start = NowSeconds();
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        const Step& step = steps[i];
        if (stopped || (step.rule == STEP_AFTER_CLEAN && outcome.failed > 0)) {
            ++outcome.notRun;
            DriverLog("not run: step %d, %s", i + 1, step.checks);
            continue;
        }
        DriverLog("step %d: %s", i + 1, step.checks);
        int failuresBefore = DriverFailureCount();
        bool returned = step.run();
        // A failure reported inside the step counts even when the step's own result ignores it.
        bool held = returned && DriverFailureCount() == failuresBefore;
        DriverCheck(held, "step %d, %s", i + 1, step.checks);
        if (held) {
            ++outcome.held;
            continue;
        }
        if (outcome.failed++ == 0) outcome.firstFailed = step.checks;
        // Reached only after a failure. Once it is true, the test at the top of the loop skips the
        // remaining steps, so nothing sets it back.
        stopped = step.rule == STEP_NEEDED;
    }
    outcome.seconds = NowSeconds() - start;
    std::vector<std::string> line = head;
    line.push_back(StepsVerdict(outcome));
    for (const std::string& field : tail(outcome)) line.push_back(field);
    WriteResultLine(line);
    return outcome.failed == 0 && outcome.notRun == 0;
}
