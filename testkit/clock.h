#pragma once
// The one clock of the benchmarks and of the tests that wait: milliseconds of a steady clock
// (QueryPerformanceCounter on Windows, CLOCK_MONOTONIC on Linux), for differences only.
double NowMs();
