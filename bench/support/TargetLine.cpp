#include "support/TargetLine.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace vdvbench {

namespace {

struct Target {
  std::string measure;
  double value;
  std::optional<double> limit;  // none: a figure without a target
  std::string unit;
};

std::vector<Target>& Targets() {
  static std::vector<Target> targets;
  return targets;
}

// Ratios keep two decimals; whole counts print without any, other figures with one.
int Decimals(double value, const std::string& unit) {
  if (unit == "x") return 2;
  return std::floor(value) == value ? 0 : 1;
}

void Keep(Target kept) {
  for (Target& target : Targets()) {
    if (target.measure == kept.measure) {
      target = std::move(kept);
      return;
    }
  }
  Targets().push_back(std::move(kept));
}

}  // namespace

void RecordTarget(const std::string& measure, double value, double limit, const std::string& unit) {
  Keep({measure, value, limit, unit});
}

void RecordFigure(const std::string& measure, double value, const std::string& unit) {
  Keep({measure, value, std::nullopt, unit});
}

void PrintTargets() {
  for (const Target& t : Targets()) {
    if (!t.limit) {
      std::printf("TARGET\t%s\t%.*f%s\tno target\treported\n", t.measure.c_str(), Decimals(t.value, t.unit), t.value,
                  t.unit.c_str());
      continue;
    }
    std::printf("TARGET\t%s\t%.*f%s\t<= %.*f%s\t%s\n", t.measure.c_str(), Decimals(t.value, t.unit), t.value,
                t.unit.c_str(), Decimals(*t.limit, t.unit), *t.limit, t.unit.c_str(),
                t.value <= *t.limit ? "met" : "NOT met");
  }
  std::fflush(stdout);
}

}  // namespace vdvbench
