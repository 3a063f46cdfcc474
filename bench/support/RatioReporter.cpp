#include "support/RatioReporter.h"

#include <cstdio>

namespace vdvbench {

RatioReporter::RatioReporter(std::string title, std::vector<std::pair<std::string, std::string>> pairs)
    : m_title(std::move(title)), m_pairs(std::move(pairs)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") || runs.size() == 1)
      m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
}

double RatioReporter::Ratio(const std::string& measured) const {
  for (const auto& [name, floor] : m_pairs) {
    if (name != measured) continue;
    auto m = m_median.find(name), f = m_median.find(floor);
    if (m == m_median.end() || f == m_median.end() || f->second <= 0) return 0;
    return m->second / f->second;
  }
  return 0;
}

void RatioReporter::PrintRatios() const {
  std::printf("\n%s, medians of this run:\n", m_title.c_str());
  for (const auto& [measured, floor] : m_pairs) {
    auto m = m_median.find(measured), f = m_median.find(floor);
    if (m == m_median.end() || f == m_median.end() || f->second <= 0) continue;
    std::printf("  %-36s %10.2f us  vs %10.2f us  ratio %.2f\n", measured.c_str(), m->second, f->second,
                m->second / f->second);
  }
}

}  // namespace vdvbench
