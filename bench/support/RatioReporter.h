#pragma once
// A console reporter that keeps the median real time of each benchmark of the run (or its one
// run) and, after the report, prints each measured benchmark's time against its floor's and
// their ratio.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vdvbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // pairs: (measured, floor) benchmark names; title heads the ratio lines.
  RatioReporter(std::string title, std::vector<std::pair<std::string, std::string>> pairs);

  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints "measured  T us  vs  F us  ratio R" for each pair that ran.
  void PrintRatios() const;
  // The ratio of a pair that ran, else 0.
  double Ratio(const std::string& measured) const;

 private:
  std::string m_title;
  std::vector<std::pair<std::string, std::string>> m_pairs;
  std::map<std::string, double> m_median;  // microseconds (the benchmarks' unit)
};

}  // namespace vdvbench
