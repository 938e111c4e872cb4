// Timing for the benchmarks that run under Wine, where Google Benchmark is not built: the
// performance counter around whole runs, the median of alternated runs, and rates in MB/s. Each
// measured case runs once before the timed rounds so that no first touch of a page is counted.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace floxa::bench {

struct Case {
    std::string name;
    std::uint64_t bytes;                // output bytes of one run, for the rate
    std::function<bool()> run;          // false when the code under test refused its input
    std::vector<double> seconds{};
};

inline double Now() {
    static const double period = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1.0 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * period;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double RateMBs(const Case& c) { return static_cast<double>(c.bytes) / Median(c.seconds) / 1e6; }

// Rounds alternate between the cases, so that a slow spell of the machine falls on all of them
// rather than on one. False when a case refused its input.
inline bool RunAlternated(std::vector<Case>& cases, int rounds) {
    for (Case& c : cases) {
        if (!c.run()) {
            std::printf("%s: refused\n", c.name.c_str());
            return false;
        }
    }
    for (int r = 0; r < rounds; ++r) {
        for (Case& c : cases) {
            const double start = Now();
            c.run();
            c.seconds.push_back(Now() - start);
        }
    }
    return true;
}

// One line a case: median time and rate, and the rate as a ratio of the baseline case's.
inline void Report(const std::vector<Case>& cases, const Case& baseline) {
    for (const Case& c : cases) {
        std::printf("%-36s %9.3f ms %9.1f MB/s %6.2fx %s\n", c.name.c_str(), Median(c.seconds) * 1e3,
                    RateMBs(c), RateMBs(c) / RateMBs(baseline), baseline.name.c_str());
    }
}

// msvcrt's own memcpy, as the programs' copies call it, looked up so that the compiler cannot put
// an inlined copy of its own in its place.
using MemcpyFn = void* (*)(void*, const void*, std::size_t);
inline MemcpyFn MsvcrtMemcpy() {
    HMODULE msvcrt = LoadLibraryA("msvcrt.dll");
    return msvcrt ? reinterpret_cast<MemcpyFn>(reinterpret_cast<void*>(GetProcAddress(msvcrt, "memcpy"))) : nullptr;
}

// The number of timed rounds from the command line (default 15).
inline int Rounds(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 15;
    return n > 0 ? n : 15;
}

}  // namespace floxa::bench
