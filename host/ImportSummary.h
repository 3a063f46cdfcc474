#pragma once
// The line that sums up an import: "imported 13 rows into the design-code table (13 added,
// 0 updated, 13 new cities)".

#include <cstddef>
#include <string>

#include "host/Catalogue.h"

namespace host {

// "design-code" for source 0, else "handbook".
const char* WeatherTableText(int source);

std::string ImportSummaryLine(std::size_t rows, int source, const ImportCounts& counts);

// The line of one station stored: its row added or updated, its city new or not.
std::string StationSummaryLine(int source, bool rowUpdated, bool cityAdded);

}  // namespace host
