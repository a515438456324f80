// Timing and the figures that every benchmark prints: one line per figure, "figure <name>"
// followed by key=value fields, which scripts/bench.sh turns into docs/performance.md.
#pragma once

#include <string>
#include <vector>

#include "testkit/clock.h"

// The median and the spread of a set of samples; quartiles interpolate between samples.
struct Spread {
    double median;
    double q1;
    double q3;
    double min;
    double max;
    int count;
};

Spread SpreadOf(std::vector<double> samples);
// Ratios of paired samples, numerator[i] / denominator[i].
std::vector<double> PairedRatios(const std::vector<double>& numerator, const std::vector<double>& denominator);

// A 95 % interval for the median, from the order statistics (no assumption about the
// distribution): the median of the population lies in [low, high] in 95 of 100 such runs.
// Both are 0 with fewer than 6 samples.
struct Interval {
    double low;
    double high;
};
Interval MedianInterval(std::vector<double> samples);
// " key_ci_low=... key_ci_high=..."
std::string IntervalFields(const char* key, const Interval& interval);

// Marks a point in the wineserver's request trace (bench.sh runs the counts under a server that
// traces every request): one request, an open of the event named
// "tarvel-mark:<edge>:<label>:<process id, hex>:<reps>", which does not exist. count-requests.sh
// counts the requests that the process made between "begin" and "end" of a label, per rep.
void MarkRequests(const char* edge, const char* label, unsigned long processId, int reps);

// " key=median key_q1=... key_q3=... key_min=... key_max=... key_n=..."
std::string SpreadFields(const char* key, const Spread& spread);
std::string TextField(const char* key, const std::string& value);
std::string NumberField(const char* key, double value);

// Prints "figure <name><fields>" on one line and flushes it.
void PrintFigure(const char* name, const std::string& fields);
// Prints a note line that bench.sh copies into the log, not into the tables.
void PrintNote(const char* format, ...);
