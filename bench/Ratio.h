// Speed is judged as a ratio to a yardstick that runs in the same process, so the figures carry between machines.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace bench {

template <class Work>
double Seconds(Work&& work) {
    auto const start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sizes pay for the memory that they touch. Otherwise the small run lives on pages that the large one left behind.
inline double OnAColdHeap(double (*work)(int), int count) {
    malloc_trim(0);
    return work(count);
}

// Copies the file at `from` into a new file at `to` in 1 MiB blocks: the yardstick of work that streams a file.
inline void CopyInBlocks(std::string const& from, std::string const& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    std::vector<char> block(1 << 20);
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) std::fwrite(block.data(), 1, n, out);
    std::fclose(out);
    std::fclose(in);
}

// Reports the counters "ratio" and "bar" for work that times the two itself: each iteration's `both` gives the
// Seconds() of the subject and of the yardstick, in that order. Register the benchmark with UseManualTime().
template <class Both>
void CompareTimedTogether(benchmark::State& state, double bar, Both&& both) {
    double subjectTotal = 0;
    double yardstickTotal = 0;
    for ([[maybe_unused]] auto iteration : state) {
        auto const [subject, yardstick] = both();
        state.SetIterationTime(subject);
        subjectTotal += subject;
        yardstickTotal += yardstick;
    }
    state.counters["ratio"] = subjectTotal / yardstickTotal;
    state.counters["bar"] = bar;
}

// Runs the two in turn, the yardstick first, and reports as above. Each gives the Seconds() of its measured stretch.
template <class Subject, class Yardstick>
void Compare(benchmark::State& state, double bar, Subject&& subject, Yardstick&& yardstick) {
    CompareTimedTogether(state, bar, [&] {
        double const y = yardstick();
        return std::pair(subject(), y);
    });
}

}  // namespace bench
