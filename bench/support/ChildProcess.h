#pragma once
// A program run as a child process, timed from its start to its exit, with its peak memory: what a
// user waits for and what the system lends it when they run a command.

#include <string>
#include <vector>

namespace vdvbench {

struct ChildRun {
  double seconds = 0;        // wall time, from the spawn to the exit
  double peakMegabytes = 0;  // the child's ru_maxrss, in MB (2^20 bytes)
  int status = -1;           // its exit status; -1 when it did not start or was killed
};

// Runs program with args, its standard output to outPath and its standard error to /dev/null.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& outPath = "/dev/null");

// The median of values (the upper one of an even count); 0 for none.
double Median(std::vector<double> values);

}  // namespace vdvbench
