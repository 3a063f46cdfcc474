#pragma once
// A benchmark's stated targets as lines that scripts/bench gathers from every benchmark into one
// table:
//   TARGET<TAB>measure<TAB>value<TAB><= limit<TAB>met | NOT met
// Lower is better for every target (time ratios, megabytes, round trips). A figure that is shown
// beside the targets without one of its own prints "no target" and "reported" in their place.

#include <benchmark/benchmark.h>

#include <string>

namespace vdvbench {

// Keeps a target's figure; a later call for the same measure replaces it, so that a benchmark
// function that Google Benchmark runs several times (to find its iteration count) leaves the
// figure of its last, measured run. value and limit are printed with `unit` after them ("x" for
// ratios, " MB", " round trips").
void RecordTarget(const std::string& measure, double value, double limit, const std::string& unit = "x");

// Keeps a figure for the table that has no target (a comparison shown for what it tells); as
// RecordTarget otherwise.
void RecordFigure(const std::string& measure, double value, const std::string& unit = "x");

// Prints the kept targets in the order they were first recorded.
void PrintTargets();

}  // namespace vdvbench

// BENCHMARK_MAIN that prints the recorded targets after the runs.
#define VDV_BENCHMARK_MAIN()                     \
  int main(int argc, char** argv) {              \
    benchmark::Initialize(&argc, argv);          \
    benchmark::RunSpecifiedBenchmarks();         \
    vdvbench::PrintTargets();                    \
    benchmark::Shutdown();                       \
    return 0;                                    \
  }
