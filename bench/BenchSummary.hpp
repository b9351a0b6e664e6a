#pragma once
// The main of a benchmark that prints a summary of its own after Google Benchmark's table: the reporter
// collects what it needs while the benchmarks run, and PrintSummary() says whether the figures are complete.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// The console table, in colour only on a terminal (the scripts and CI keep the output in logs), handing each
// case's run to the summary: with repetitions the mean aggregate, otherwise the single run.
class TerminalConsoleReporter : public benchmark::ConsoleReporter {
public:
    TerminalConsoleReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type == Run::RT_Aggregate && !mean) continue;
            OnCase(run, run.run_type == Run::RT_Aggregate ? run.run_name.str() : run.benchmark_name(), mean);
        }
    }

protected:
    // A run that stands for the case `name`; `mean` when it is the mean of repetitions.
    virtual void OnCase(const Run& run, const std::string& name, bool mean) = 0;
};

template <typename Reporter>
int RunWithSummary(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.PrintSummary() ? 0 : 1;
}
