#pragma once
// The figures of the benches that time a screen's builds: each is the median of its runs in milliseconds,
// printed beside its target; being over is reported, never a failure.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

namespace buildfigures {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// The median of `runs` calls of `build` (each giving its own time in ms), after one call that warms first-use
// tables and allocations.
template <typename Build>
double MedianOfBuilds(int runs, Build&& build) {
    build();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) times.push_back(build());
    return Median(std::move(times));
}

// A figure in ms beside its target, its name in a column of `width`.
inline void PrintFigure(const char* what, double ms, double targetMs, int width = 28) {
    std::printf("%-*s %8.3f ms   (target < %.0f ms)%s\n", width, what, ms, targetMs, ms < targetMs ? "" : "   OVER");
}

}  // namespace buildfigures
