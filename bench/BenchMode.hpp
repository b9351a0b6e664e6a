#pragma once
// Whether a benchmark with a full and a short run runs short: under scripts/bench (a --benchmark_min_time
// under 1 s), with --short or with ZK_BENCH_SHORT=1; --full wins over all of them.
#include <cstdlib>
#include <cstring>
#include <string>

inline bool IsShortRun(int argc, char** argv) {
    bool wantShort = false;
    bool wantFull = false;
    if (const char* env = std::getenv("ZK_BENCH_SHORT"); env && std::strcmp(env, "0") != 0 && *env) wantShort = true;
    const std::string minTime = "--benchmark_min_time=";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--short") wantShort = true;
        if (arg == "--full") wantFull = true;
        // Google Benchmark takes "0.2" or "0.2s".
        if (arg.rfind(minTime, 0) == 0 && std::strtod(arg.c_str() + minTime.size(), nullptr) < 1.0) wantShort = true;
    }
    return wantShort && !wantFull;
}
