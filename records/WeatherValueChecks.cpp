#include "records/WeatherValueChecks.h"

#include <cstdio>

namespace Quelmor {
namespace {

// A value as a person reads it: at most 15 significant digits, so that the round-off of a unit
// conversion does not show.
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string RangeText(const WeatherRange& range, const char* unit) {
  std::string text = NumberText(range.low) + " to " + NumberText(range.high);
  const std::string_view unitText = unit;
  if (unitText == "factor" || unitText == "code" || unitText == "grade") return text;
  if (unitText == "percent") return text + " %";
  return text + " " + std::string(unitText);
}

}  // namespace

std::vector<WeatherValueFinding> CheckWeatherValues(const CVODiduvorData& record, const WeatherColumnSet& given) {
  std::vector<WeatherValueFinding> findings;
  for (const WeatherColumn& column : WeatherColumns()) {
    if (!given.test(WeatherColumnIndex(column))) continue;
    const double tableValue = TableValue(record, column);
    const char* tableUnit = column.Units().tableUnit;
    if (column.editorRange && !column.editorRange->Contains(RecordValue(record, column))) {
      // The editor's ranges are in the record's unit; their columns have the same unit in the table.
      findings.push_back({WeatherValueFinding::Kind::Refused, &column, nullptr,
                          NumberText(tableValue) + " is outside " + RangeText(*column.editorRange, column.Units().recordUnit) +
                              ", the range the city editor accepts"});
      continue;
    }
    if (column.plausibleRange && !column.plausibleRange->Contains(tableValue)) {
      findings.push_back({WeatherValueFinding::Kind::Refused, &column, nullptr,
                          NumberText(tableValue) + " is outside " + RangeText(*column.plausibleRange, tableUnit) +
                              ", where every station's value lies"});
    }
  }
  for (const WeatherRelation& relation : WeatherRelations()) {
    if (!given.test(WeatherColumnIndex(*relation.lower)) || !given.test(WeatherColumnIndex(*relation.higher))) continue;
    const double lower = RecordValue(record, *relation.lower);
    const double higher = RecordValue(record, *relation.higher);
    if (!(lower > higher)) continue;
    findings.push_back({WeatherValueFinding::Kind::Warning, relation.lower, relation.higher,
                        std::string(relation.warning) + " (" + relation.lower->name + " " + NumberText(lower) + " > " +
                            relation.higher->name + " " + NumberText(higher) + " " + relation.lower->Units().tableUnit + ")"});
  }
  return findings;
}

}  // namespace Quelmor
