// A run of the driver as a table of steps, each row naming the check it makes. The runner alone
// decides the run's verdict and writes its result line: a step fails when it returns false or
// when any failure is reported while it runs, and the verdict is "ok" only when every step ran
// and none failed, so no later step can turn a failure back into "ok".
#pragma once

#include <string>
#include <vector>

enum StepRule {
    STEP_NEEDED,      // the steps after it need what it sets up: when it fails they do not run
    STEP_CHECK,       // when it fails the steps after it still run
    STEP_AFTER_CLEAN  // runs only when every step before it held (it compares what they read)
};

struct Step {
    const char* checks;  // what the step checks, for the log and for a failed run's detail
    StepRule rule;
    bool (*run)();  // false when its check failed
};

struct StepsOutcome {
    int held;
    int failed;
    int notRun;
    std::string firstFailed;  // the check of the first step that failed, empty when none did
    double seconds;
};

// "ok" when every step ran and held, "FAILED" otherwise.
const char* StepsVerdict(const StepsOutcome& outcome);
// The first failed step and how many more failed or did not run; empty when all held.
std::string DescribeFailedSteps(const StepsOutcome& outcome);

// Runs the steps in order and writes one result line: the head fields, the verdict, then the
// fields that tail gives for the outcome. Returns whether every step held.
bool RunSteps(const Step* steps, int count, const std::vector<std::string>& head,
              std::vector<std::string> (*tail)(const StepsOutcome&));

template <int N>
bool RunSteps(const Step (&steps)[N], const std::vector<std::string>& head,
              std::vector<std::string> (*tail)(const StepsOutcome&))
{
    return RunSteps(steps, N, head, tail);
}
