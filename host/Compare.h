#pragma once
// A city's rows of the two weather tables side by side: which values differ and which values a
// table lacks (it has no row for the city, or the cell is empty). Values are compared in the
// tables' units at 15 significant digits, as export writes them.

#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/CatalogueLevels.h"
#include "host/CompareColumns.h"

namespace host {

// A city's first row (lowest ID) of one table; the Parts read that one.
struct ComparedRow {
  bool exists = false;
  std::vector<std::optional<double>> values;  // per ComparedColumns(), in the table's units; none: empty
};

// Each false with error set to one line when a query failed or a cell does not read as its column's
// type.
bool ReadComparedRow(long cityId, int source, ComparedRow& row, std::string& error);
// The first row of every city that has one, by city id.
bool ReadComparedRows(int source, std::unordered_map<long, ComparedRow>& rows, std::string& error);

enum class ColumnAgreement { Same, Differs, MissingInDesignCode, MissingInHandbook, MissingInBoth };

struct CityComparison {
  CityPath city;
  ComparedRow rows[2];                       // design-code (0) and handbook (1)
  std::vector<ColumnAgreement> agreements;   // per ComparedColumns()

  // Whether compare --all lists the city: its rows differ, or it has a row in one table only.
  bool Listed() const;
};

CityComparison CompareRows(const CityPath& city, ComparedRow designCode, ComparedRow handbook);

// The comparison as a table for a person: one line per column with its unit, both values and a
// mark for a difference or a missing value.
void WriteComparison(const CityComparison& comparison, std::ostream& out);
nlohmann::ordered_json ComparisonJson(const CityComparison& comparison);

// One line for compare --all: "ID<TAB>COUNTRY/PROVINCE/CITY<TAB>what differs".
std::string ComparisonSummary(const CityComparison& comparison);
nlohmann::ordered_json ComparisonSummaryJson(const CityComparison& comparison);

}  // namespace host
