/*
 * Gives steady clock time in milliseconds, keeping fractions of a millisecond.
 */
#include "testkit/clock.h"

#include <chrono>

double NowMs()
{
    const std::chrono::steady_clock::duration since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}
