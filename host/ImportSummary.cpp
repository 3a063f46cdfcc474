#include "host/ImportSummary.h"

namespace host {

const char* WeatherTableText(int source) { return source == 0 ? "design-code" : "handbook"; }

std::string ImportSummaryLine(std::size_t rows, int source, const ImportCounts& counts) {
  return "imported " + std::to_string(rows) + (rows == 1 ? " row" : " rows") + " into the " + WeatherTableText(source) +
         " table (" + std::to_string(counts.rowsAdded) + " added, " + std::to_string(counts.rowsUpdated) + " updated, " +
         std::to_string(counts.citiesAdded) + (counts.citiesAdded == 1 ? " new city)" : " new cities)");
}

std::string StationSummaryLine(int source, bool rowUpdated, bool cityAdded) {
  ImportCounts counts;
  (rowUpdated ? counts.rowsUpdated : counts.rowsAdded) = 1;
  counts.citiesAdded = cityAdded ? 1 : 0;
  return ImportSummaryLine(1, source, counts);
}

}  // namespace host
