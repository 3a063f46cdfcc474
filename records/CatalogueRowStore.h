#pragma once
// records_detail::CatalogueRowStore: stores the checked rows of a catalogue file, one at a time,
// inside one transaction that the caller holds (and with it the store's writer lock, so that no
// other writer adds a name between a look-up and its write). Internal to the module.
//
// A row costs few statements: the country's and the province's ids are looked up (or added) once
// per import and kept, the city is looked up by name within its province and added when missing,
// and the weather row of a city the import has just added is inserted without an existence test
// (a new city has none). A province the import has added holds only the cities it added since, so
// a city there that a filter of those names has not seen is added without a look-up. An existing
// city's row is read first, as the import must not write over a row that does not read, and is
// then updated or added.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "records/CatalogueImport.h"
#include "records/WeatherCsv.h"

namespace records_detail {

class CatalogueRowStore {
 public:
  CatalogueRowStore(Ostrel::CADODatabase& db, int source);  // db not owned; outlives the store
  CatalogueRowStore(const CatalogueRowStore&) = delete;
  CatalogueRowStore& operator=(const CatalogueRowStore&) = delete;

  // Stores one row and counts it. False with error naming the row's line and the step that failed;
  // the caller then rolls the transaction back.
  bool Store(const Quelmor::WeatherCsvRow& row, Quelmor::CatalogueImportCounts& counts, std::string& error);

 private:
  // The id of the country or province of that name (added when missing); 0 when the step failed.
  int CountryId(const std::string& name, std::string& reason);
  int ProvinceId(int countryId, const std::string& name, std::string& reason);
  // The city's id within its province, added when missing (added tells); 0 when the step failed.
  int CityId(int provinceId, const std::string& name, bool& added, std::string& reason);
  // Whether the table has every column the row gives; error names the first it lacks.
  bool TableHasColumns(const Quelmor::WeatherCsvRow& row, std::string& error);
  // Inserts the weather row of a city that has none: its id and the columns the row gives.
  bool InsertWeatherRow(int cityId, const Quelmor::WeatherCsvRow& row);
  // The city's stored row read, then updated with the row's columns (or added).
  bool WriteExistingCityRow(int cityId, const Quelmor::WeatherCsvRow& row, bool& updated, std::string& error);
  // The insert of a weather row with those columns, in the table's order.
  const CString& InsertSql(const Quelmor::WeatherColumnSet& columns);

  // The cities this import added to provinces it added, as a Bloom filter of fixed size: a city it
  // has not seen is surely not there; one it has seen may be (then it is looked up).
  class AddedCities {
   public:
    void Add(int provinceId, const std::string& name);
    bool MayHold(int provinceId, const std::string& name) const;

   private:
    static constexpr std::size_t kBits = std::size_t{1} << 25;  // 4 MB, whatever the file's size
    std::vector<std::uint64_t> m_bits;
  };

  Ostrel::CADODatabase& m_db;
  int m_source;
  CString m_weatherTable;
  CString m_cityTable;
  CString m_findCitySql;
  std::unordered_map<std::string, int> m_countryIds;          // by name
  std::map<std::pair<int, std::string>, int> m_provinceIds;   // by country id and name
  Ostrel::CADORecordset m_cityRows;                           // the city table, for inserts
  std::unordered_map<std::uint64_t, CString> m_insertSql;  // by the columns' bits
  Ostrel::Params m_values;                                // of the weather insert, kept for their room
  std::unordered_set<int> m_addedProvinces;  // ids of the provinces this import added
  AddedCities m_addedCities;
  bool m_bColumnsKnown = false;
  Quelmor::WeatherColumnSet m_tableColumns;  // the weather columns the table has
};

}  // namespace records_detail
