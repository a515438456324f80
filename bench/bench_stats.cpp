/*
 * Reduces timing samples to medians, quartiles, paired ratios and intervals, and prints them as
 * key=value fields. The field builders each return text with a leading space, so callers join them
 * by plain concatenation and pass the result to PrintFigure. Output is flushed line by line, so
 * finished figures survive a later abnormal end.
 */
#include "bench_stats.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

// The value at fraction p of the sorted samples, between neighbours where it falls between them.
static double Quantile(const std::vector<double>& sorted, double p)
{
    // Needs at least one sample, since size() - 1 would wrap around on an empty vector. For 10,
    // 20, 30, 40 and p = 0.25 the position is 0.75, giving 10 + 0.75 * 10 = 17.5.
    double position = p * static_cast<double>(sorted.size() - 1);
    size_t below = static_cast<size_t>(position);
    // Covers p = 1 and a single sample, where there is no upper neighbour to read.
    if (below + 1 >= sorted.size()) {
        return sorted.back();
    }
    double part = position - static_cast<double>(below);
    return sorted[below] + part * (sorted[below + 1] - sorted[below]);
}

// Takes its own copy, so sorting leaves the caller's series in measured order, which PairedRatios
// depends on.
Spread SpreadOf(std::vector<double> samples)
{
    Spread spread = {0, 0, 0, 0, 0, static_cast<int>(samples.size())};
    if (samples.empty()) {
        return spread;
    }
    std::sort(samples.begin(), samples.end());
    spread.median = Quantile(samples, 0.5);
    spread.q1 = Quantile(samples, 0.25);
    spread.q3 = Quantile(samples, 0.75);
    spread.min = samples.front();
    spread.max = samples.back();
    return spread;
}

std::vector<double> PairedRatios(const std::vector<double>& numerator, const std::vector<double>& denominator)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < numerator.size() && i < denominator.size(); ++i) {
        // A pair with a zero or negative denominator is dropped, so the result can be shorter than
        // the inputs and its indexes need not match theirs.
        if (denominator[i] > 0) {
            ratios.push_back(numerator[i] / denominator[i]);
        }
    }
    return ratios;
}

Interval MedianInterval(std::vector<double> samples)
{
    Interval interval = {0, 0};
    size_t n = samples.size();
    if (n < 6) {
        return interval;
    }
    std::sort(samples.begin(), samples.end());
    // Ranks n/2 -+ 1.96 sqrt(n)/2 from the normal approximation of the binomial, 1-based.
    double half = 0.98 * std::sqrt(static_cast<double>(n));
    // For n = 40, half is about 6.2, so the ranks are floor(13.8) = 13 and ceil(27.2) = 28.
    long low = static_cast<long>(std::floor(static_cast<double>(n) / 2 - half));
    long high = static_cast<long>(std::ceil(static_cast<double>(n) / 2 + 1 + half));
    // Small sets can run past both ends: n = 6 gives ranks 0 and 7, which become 1 and 6. The
    // subtraction of 1 below turns ranks into indexes.
    low = std::max(low, 1L);
    high = std::min(high, static_cast<long>(n));
    interval.low = samples[static_cast<size_t>(low - 1)];
    interval.high = samples[static_cast<size_t>(high - 1)];
    return interval;
}

std::string IntervalFields(const char* key, const Interval& interval)
{
    std::string base(key);
    return NumberField((base + "_ci_low").c_str(), interval.low) +
           NumberField((base + "_ci_high").c_str(), interval.high);
}

void MarkRequests(const char* edge, const char* label, unsigned long processId, int reps)
{
    char name[160];
    std::snprintf(name, sizeof name, "tarvel-mark:%s:%s:%04lx:%d", edge, label, processId, reps);
    // The attempt to open is itself the mark, so a NULL result is the normal case and is not
    // reported.
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, name);
    if (event != NULL) {
        CloseHandle(event);
    }
}

std::string NumberField(const char* key, double value)
{
    char text[96];
    // Keeps six significant digits, so 1234.5678 is written as 1234.57.
    std::snprintf(text, sizeof text, " %s=%.6g", key, value);
    return text;
}

std::string TextField(const char* key, const std::string& value)
{
    return std::string(" ") + key + "=" + value;
}

std::string SpreadFields(const char* key, const Spread& spread)
{
    std::string base(key);
    // The median goes under the bare key, and the other values add a suffix to it.
    return NumberField(key, spread.median) + NumberField((base + "_q1").c_str(), spread.q1) +
           NumberField((base + "_q3").c_str(), spread.q3) + NumberField((base + "_min").c_str(), spread.min) +
           NumberField((base + "_max").c_str(), spread.max) + NumberField((base + "_n").c_str(), spread.count);
}

void PrintFigure(const char* name, const std::string& fields)
{
    std::printf("figure %s%s\n", name, fields.c_str());
    std::fflush(stdout);
}

void PrintNote(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fputs("note: ", stdout);
    std::vfprintf(stdout, format, args);
    std::fputc('\n', stdout);
    va_end(args);
    std::fflush(stdout);
}
