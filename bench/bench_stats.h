// Timing and the figures that every benchmark prints: one line per figure, "figure <name>"
// followed by key=value fields, which scripts/bench.sh turns into docs/performance.md.
#pragma once

#include <string>
#include <vector>

// Milliseconds from the performance counter.
double NowMs();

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

// " key=median key_q1=... key_q3=... key_min=... key_max=... key_n=..."
std::string SpreadFields(const char* key, const Spread& spread);
std::string TextField(const char* key, const std::string& value);
std::string NumberField(const char* key, double value);

// Prints "figure <name><fields>" on one line and flushes it.
void PrintFigure(const char* name, const std::string& fields);
// Prints a note line that bench.sh copies into the log, not into the tables.
void PrintNote(const char* format, ...);
