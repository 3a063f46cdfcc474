#pragma once
// A program run as a child process, timed from its start to its exit, with its peak memory: what a
// user waits for and what the system lends it when they run a command.

#include <string>
#include <vector>

namespace vdvbench {

struct ChildRun {
  double seconds = 0;         // wall time, from the spawn to the exit
  double peakMegabytes = -1;  // the program's peak resident memory, in MB (2^20 bytes); -1: not measured
  int status = -1;            // its exit status; -1 when it did not start or was killed
};

// Runs program with args, its standard output to outPath and its standard error to /dev/null.
// Times it; does not measure its memory (see RunChildMeasuringPeak).
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& outPath = "/dev/null");

// The same, with the program's peak memory. A child's ru_maxrss counts the memory of the process
// it was forked from until its exec (Linux keeps the high-water mark across exec), so a child of a
// benchmark that holds a large catalogue would report the benchmark's memory. The program is
// started by GNU time (VDV_TIME_PROGRAM, Debian package time) instead, whose own process is small
// (about 2 MB, which the figure then includes). seconds include GNU time's start.
ChildRun RunChildMeasuringPeak(const std::string& program, const std::vector<std::string>& args,
                               const std::string& outPath = "/dev/null");

// The median of values (the upper one of an even count); 0 for none.
double Median(std::vector<double> values);

}  // namespace vdvbench
