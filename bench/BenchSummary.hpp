#pragma once
// The main of a benchmark that prints a summary of its own after Google Benchmark's table: the reporter
// collects what it needs while the benchmarks run, and PrintSummary() says whether the figures are complete.
#include <benchmark/benchmark.h>

template <typename Reporter>
int RunWithSummary(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.PrintSummary() ? 0 : 1;
}
