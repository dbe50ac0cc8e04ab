// Timing and the result rows of native benchmarks. Bench.lua prints the same rows from Lua.

#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace qf::bench {

/// The shortest of several runs of `work`, in seconds.
template <class Work>
double bestSeconds(Work&& work, int runs = 5) {
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

inline void printRow(const char* what, double figure, const char* relation, double target, bool met) {
    std::printf("%-78s %10.2f  %s %-6g %s\n", what, figure, relation, target, met ? "ok" : "MISS");
    std::fflush(stdout);
}

inline void atLeast(const char* what, double figure, double target) {
    printRow(what, figure, ">=", target, figure >= target);
}

inline void atMost(const char* what, double figure, double target) {
    printRow(what, figure, "<=", target, figure <= target);
}

}  // namespace qf::bench
