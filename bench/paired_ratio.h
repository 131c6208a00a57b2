#pragma once
// A path timed against its reference in one run: the two alternate in this thread's CPU time, so that
// the rest of a busy machine shifts both alike, and the figures printed are medians over repetitions.
#include <cstdio>
#include <utility>
#include <vector>

#include "bench_clock.h"

namespace bench {

struct PairedFigure {
    double ratio = 0;        // median over the repetitions of (path time / reference time)
    double pathMs = 0;       // median time of one run of the path
    double referenceMs = 0;  // median time of one run of the reference
    int repetitions = 0;
};

// Each repetition runs `prepare` (untimed), the path and the reference `runs` times in alternation.
template <class Prepare, class Path, class Reference>
PairedFigure MeasurePaired(int repetitions, int runs, Prepare&& prepare, Path&& path, Reference&& reference) {
    std::vector<double> ratios, pathMs, referenceMs;
    for (int r = 0; r < repetitions; ++r) {
        double pathSeconds = 0, referenceSeconds = 0;
        for (int i = 0; i < runs; ++i) {
            prepare();
            const double t0 = ThreadCpuNs() * 1e-9;
            path();
            const double t1 = ThreadCpuNs() * 1e-9;
            reference();
            const double t2 = ThreadCpuNs() * 1e-9;
            pathSeconds += t1 - t0;
            referenceSeconds += t2 - t1;
        }
        ratios.push_back(referenceSeconds > 0 ? pathSeconds / referenceSeconds : 0);
        pathMs.push_back(pathSeconds * 1e3 / runs);
        referenceMs.push_back(referenceSeconds * 1e3 / runs);
    }
    return {::Median(std::move(ratios)), ::Median(std::move(pathMs)), ::Median(std::move(referenceMs)), repetitions};
}

// "<what>: 1.23x <reference> (0.45 ms vs 0.37 ms CPU, medians of 7; goal <= 1.15)", and a second
// line when the figure is over its goal.
inline void PrintAgainstGoal(const char* what, const char* reference, const PairedFigure& f, double goal) {
    std::printf("%s: %.2fx %s (%.3f ms vs %.3f ms thread CPU, medians of %d; goal <= %.2fx)\n", what, f.ratio,
                reference, f.pathMs, f.referenceMs, f.repetitions, goal);
    if (f.ratio > goal) std::printf("  OVER THE GOAL: %.2fx > %.2fx\n", f.ratio, goal);
}

}  // namespace bench
