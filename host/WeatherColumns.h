#pragma once
// The weather columns as files and JSON name them (the table's column names), with the record
// field each one fills and the factor between the table's units and the record's.

#include <span>
#include <string_view>

#include "zovo/VODiduvorData.h"

namespace host {

struct WeatherColumn {
  enum class Kind { Real, Integer, DistrictText };

  const char* name;
  Kind kind;
  // record value = table value × tableToRecord; table value = record value × recordToTable.
  // Pressures: hPa in the table, Pa in the record. Relative humidities: percent and fraction.
  double tableToRecord;
  double recordToTable;
  double CVODiduvorData::*real;   // Real columns
  int CVODiduvorData::*integer;   // Integer and DistrictText columns
};

// Every weather column of the tables, in the order of the record's fields.
std::span<const WeatherColumn> WeatherColumns();

// The column of that name, ignoring case as the record store does; null when there is none.
const WeatherColumn* FindWeatherColumn(std::string_view name);

// Table value of a record's field, and the record's field from a table value.
double TableValue(const CVODiduvorData& record, const WeatherColumn& column);
void SetFromTableValue(CVODiduvorData& record, const WeatherColumn& column, double tableValue);

}  // namespace host
