// docs/weather-columns.md is written from the table of weather columns: this test writes the page
// again and compares it with the committed one. With VDV_WRITE_GLOSSARY=1 it writes the file
// instead (cmake --build --preset default --target glossary).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "records/Csv.h"
#include "records/NewCatalogue.h"
#include "records/WeatherCsv.h"
#include "ui/WeatherGridLayout.h"
#include "zovo/WeatherColumns.h"

namespace {

using Quelmor::WeatherColumn;
using Quelmor::WeatherUnit;

const std::string kPage = std::string(VDV_SOURCE_DIR) + "/docs/weather-columns.md";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

const char* CategoryCaption(Quelmor::WeatherGridCategory category) {
  using G = Quelmor::WeatherGridCategory;
  switch (category) {
    case G::None: return "";
    case G::Location: return weather_grid::kCategoryLocation;
    case G::Coordinates: return weather_grid::kCategoryCoordinates;
    case G::Summer: return weather_grid::kCategorySummer;
    case G::Winter: return weather_grid::kCategoryWinter;
    case G::Ground: return weather_grid::kCategoryGround;
    case G::Infiltration: return weather_grid::kCategoryInfiltration;
  }
  return "";
}

std::string TableUnit(const WeatherColumn& column) {
  switch (column.unit) {
    case WeatherUnit::Pascal: return "hPa";
    case WeatherUnit::Fraction: return "%";
    case WeatherUnit::Celsius: return "°C";
    case WeatherUnit::MetresPerSecond: return "m/s";
    case WeatherUnit::Degrees: return "degrees, signed";
    case WeatherUnit::Grade: return "grade (whole number)";
    case WeatherUnit::ZoneCode: return "code 1 to 5; files: the zone's text";
    case WeatherUnit::Factor: return "factor";
  }
  return "";
}

std::string HostUnit(const WeatherColumn& column) {
  switch (column.unit) {
    case WeatherUnit::Pascal: return "Pa";
    case WeatherUnit::Fraction: return "fraction, 0 to 1";
    case WeatherUnit::Degrees: return "radians, signed";  // the manager converts on OK
    case WeatherUnit::ZoneCode: return "code 1 to 5";
    default: return TableUnit(column);
  }
}

std::string Range(const Quelmor::WeatherRange& range, const WeatherColumn& column) {
  std::string unit = TableUnit(column);
  if (column.unit == WeatherUnit::Factor) unit.clear();
  if (column.unit == WeatherUnit::Degrees) unit = "°";
  return Number(range.low) + " to " + Number(range.high) + (unit.empty() ? "" : " " + unit);
}

std::string Accepted(const WeatherColumn& column) {
  if (column.unit == WeatherUnit::ZoneCode) return "one of the five zone texts";
  if (column.editorRange) return Range(*column.editorRange, column) + " (the editor's range)";
  if (column.plausibleRange) return Range(*column.plausibleRange, column);
  return column.IsInteger() ? "any whole number" : "any number";
}

// The columns the national catalogue file has, from its header.
std::set<std::string> CatalogueColumns() {
  const std::string text = ReadAll(std::string(VDV_SOURCE_DIR) + "/data/" + Quelmor::kNationalCatalogueFile);
  std::vector<Quelmor::CsvRecord> records;
  Quelmor::CsvError error;
  EXPECT_TRUE(Quelmor::ParseCsv(text, records, error)) << error.message;
  std::set<std::string> columns;
  if (!records.empty()) columns.insert(records[0].fields.begin(), records[0].fields.end());
  return columns;
}

std::string Glossary() {
  const std::set<std::string> inCatalogue = CatalogueColumns();
  std::string mustHoldValue;
  for (const WeatherColumn& column : Quelmor::WeatherColumns())
    if (!column.nullable) mustHoldValue += std::string(mustHoldValue.empty() ? "" : ", ") + "`" + column.name + "`";
  std::string page =
      "# The weather columns\n"
      "\n"
      "<!-- Written by tests/docs/GlossaryTest.cpp from the table in platform/zovo/WeatherColumns.cpp;\n"
      "     `cmake --build --preset default --target glossary` writes it again. -->\n"
      "\n"
      "Both weather tables have these columns after `ID` (the row) and `CId` (the city), named as the\n"
      "fields of the weather record. Files (`import`, `export`) use the tables' units; the host's\n"
      "record and the JSON of `show` and `manage` use the record's. Every column" +
      (mustHoldValue.empty() ? std::string() : " but " + mustHoldValue) + " may hold no value\n"
      "(NULL) where the source gave none: `export` leaves the cell empty, `show` prints `null`, and\n"
      "the dialogs and the host's record read the record's default (0; climate zone 1, " +
      CVODiduvorData::DistrictCodeToStr(CVODiduvorData::kDistrictSevereColdA).str() +
      ").\n"
      "\n"
      "*Grid* is the row of the parameter grid that shows the column (category / caption); longitude\n"
      "and latitude show as a magnitude with a hemisphere row beside them. *Import accepts* is what\n"
      "`import` lets into the tables: the range the city editor checks, else the range in which every\n"
      "station's value lies; anything else refuses the file. *National catalogue*: whether\n"
      "`data/design-code-stations.csv`, which a new default database is filled with, gives the column.\n"
      "\n"
      "| Column | Meaning | Tables | Host's record | Grid | Import accepts | National catalogue |\n"
      "|---|---|---|---|---|---|---|\n";
  for (const WeatherColumn* column : Quelmor::WeatherColumnsInFieldOrder()) {
    const std::string grid = column->InGrid() ? std::string(CategoryCaption(column->grid.category)) + " / " +
                                                    column->grid.caption
                                              : "not shown";
    page += std::string("| `") + column->name + "` | " + column->meaning + " | " + TableUnit(*column) + " | " +
            HostUnit(*column) + " | " + grid + " | " + Accepted(*column) + " | " +
            (inCatalogue.count(column->name) ? "yes" : "no") + " |\n";
  }
  page +=
      "\n"
      "## Values that contradict each other\n"
      "\n"
      "Where a row gives both columns of a pair and they are in the unusual order, `import` warns,\n"
      "naming the file and the line, and stores the row: the pair can be real, but is most often a\n"
      "typing error. The city editor asks before it stores such a pair where one of the two values was\n"
      "typed in that edit (\"以下数值相互矛盾，实际气象站几乎不会如此：\" with each pair and its values; OK stores,\n"
      "Cancel goes back to the typed value's row); a row stored so before is not asked about again.\n"
      "\n"
      "| Usually | Warning |\n"
      "|---|---|\n";
  for (const Quelmor::WeatherRelation& relation : Quelmor::WeatherRelations())
    page += std::string("| `") + relation.lower->name + "` ≤ `" + relation.higher->name + "` | " + relation.warning + " |\n";
  return page;
}

TEST(Glossary, TheCommittedPageIsTheOneTheColumnTableGives) {
  const std::string page = Glossary();
  if (const char* write = std::getenv("VDV_WRITE_GLOSSARY"); write && std::string(write) == "1") {
    std::ofstream(kPage, std::ios::binary) << page;
    GTEST_SKIP() << "wrote " << kPage;
  }
  EXPECT_EQ(ReadAll(kPage), page) << "docs/weather-columns.md is out of date: cmake --build --preset default --target glossary";
  // Every column is on it once.
  for (const WeatherColumn& column : Quelmor::WeatherColumns())
    EXPECT_NE(page.find(std::string("| `") + column.name + "` |"), std::string::npos) << column.name;
}

}  // namespace
