#include "records/CatalogueRowStore.h"

#include <array>
#include <functional>
#include <string_view>

#include "records/DBStatusCode.h"
#include "records/MessageText.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "records/WeatherProvenance.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace records_detail {
namespace {

std::string LineText(const Quelmor::WeatherCsvRow& row) { return "line " + std::to_string(row.line); }

std::string CityPath(const Quelmor::WeatherCsvRow& row) {
  return Quelmor::QuotedForMessage(row.country + "/" + row.province + "/" + row.city);
}

// The database's reason, or a generic one when it gave none.
std::string Reason(const Ostrel::CADODatabase& db, const CString& recordError) {
  if (!recordError.IsEmpty()) return recordError.str();
  if (!db.LastErrorText().IsEmpty()) return db.LastErrorText().str();
  return "the database refused the write";
}

// A location row of that name found, or added when missing (added tells), in the caller's
// transaction.
template <class Record>
int FoundOrAddedId(Record& record, Ostrel::CADODatabase& db, std::string& reason, bool* added = nullptr) {
  const Quelmor::DBStatusCode status = record.AddIfNotExist(&db, 1);
  if (status == Quelmor::DBS_ERROR || record.ID < 1) {
    reason = Reason(db, record.ErrorText);
    return 0;
  }
  if (added) *added = status == Quelmor::DBS_ADDED;
  return record.ID;
}

// Two independent hashes of a city's key, for the filter's bit positions.
std::pair<std::uint64_t, std::uint64_t> KeyHashes(int provinceId, const std::string& name) {
  const std::uint64_t h = std::hash<std::string_view>()(name) ^ (static_cast<std::uint64_t>(provinceId) * 0x9E3779B97F4A7C15ull);
  std::uint64_t mixed = h;  // splitmix64's finaliser: a second hash from the first
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
  return {h, (mixed ^ (mixed >> 31)) | 1};
}

constexpr int kFilterHashes = 3;

}  // namespace

void CatalogueRowStore::AddedCities::Add(int provinceId, const std::string& name) {
  if (m_bits.empty()) m_bits.assign(kBits / 64, 0);
  const auto [h1, h2] = KeyHashes(provinceId, name);
  for (int k = 0; k < kFilterHashes; ++k) {
    const std::uint64_t bit = (h1 + static_cast<std::uint64_t>(k) * h2) % kBits;
    m_bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

bool CatalogueRowStore::AddedCities::MayHold(int provinceId, const std::string& name) const {
  if (m_bits.empty()) return false;
  const auto [h1, h2] = KeyHashes(provinceId, name);
  for (int k = 0; k < kFilterHashes; ++k) {
    const std::uint64_t bit = (h1 + static_cast<std::uint64_t>(k) * h2) % kBits;
    if (!(m_bits[bit / 64] & (std::uint64_t{1} << (bit % 64)))) return false;
  }
  return true;
}

CatalogueRowStore::CatalogueRowStore(Ostrel::CADODatabase& db, int source)
    : m_db(db), m_source(source), m_cityRows(&db) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  m_weatherTable = source == 0 ? settings->GetWeatherTableName() : settings->GetWeatherNewTableName();
  m_cityTable = settings->GetCityTableName();
  m_findCitySql.Format("select ID from %s where PId=? and Name=?", m_cityTable);
}

int CatalogueRowStore::CountryId(const std::string& name, std::string& reason) {
  if (const auto found = m_countryIds.find(name); found != m_countryIds.end()) return found->second;
  CQVCountry country;
  country.Name = name;
  const int id = FoundOrAddedId(country, m_db, reason);
  if (id > 0) m_countryIds.emplace(name, id);
  return id;
}

int CatalogueRowStore::ProvinceId(int countryId, const std::string& name, std::string& reason) {
  auto key = std::make_pair(countryId, name);
  if (const auto found = m_provinceIds.find(key); found != m_provinceIds.end()) return found->second;
  CQVProvince province;
  province.Name = name;
  province.CId = countryId;
  bool added = false;
  const int id = FoundOrAddedId(province, m_db, reason, &added);
  if (id > 0) m_provinceIds.emplace(std::move(key), id);
  if (id > 0 && added) m_addedProvinces.insert(id);
  return id;
}

int CatalogueRowStore::CityId(int provinceId, const std::string& name, bool& added, std::string& reason) {
  added = false;
  // Only this import's transaction can have added cities to a province it added.
  const bool provinceAdded = m_addedProvinces.count(provinceId) != 0;
  if (!provinceAdded || m_addedCities.MayHold(provinceId, name)) {
    Ostrel::CADORecordset found(&m_db);
    if (!found.Open(m_findCitySql, {Ostrel::Value(provinceId), Ostrel::Value(name)})) {
      reason = Reason(m_db, CString());
      return 0;
    }
    if (!found.IsEOF()) {
      long id = 0;
      if (!found.ReadField("ID", id) || id < 1) {
        reason = Reason(m_db, found.LastErrorText());
        return 0;
      }
      return static_cast<int>(id);
    }
    if (!found.LastErrorText().IsEmpty()) {  // the look-up failed while running
      reason = found.LastErrorText().str();
      return 0;
    }
  }
  // Opening does not read the table: each new row is added to the unread result.
  if (!m_cityRows.IsOpen() && !m_cityRows.Open("select * from " + m_cityTable)) {
    reason = Reason(m_db, m_cityRows.LastErrorText());
    return 0;
  }
  long id = 0;
  if (!m_cityRows.AddRow() || !m_cityRows.WriteField("Name", CString(name)) ||
      !m_cityRows.WriteField("PId", provinceId) || !m_cityRows.CommitRow() || !m_cityRows.ReadField("ID", id) ||
      id < 1) {
    reason = Reason(m_db, m_cityRows.LastErrorText());
    return 0;
  }
  if (provinceAdded) m_addedCities.Add(provinceId, name);
  added = true;
  return static_cast<int>(id);
}

bool CatalogueRowStore::TableHasColumns(const Quelmor::WeatherCsvRow& row, std::string& error) {
  if (!m_bColumnsKnown) {
    Ostrel::CADORecordset rs(&m_db);
    if (!rs.Open("select * from " + m_weatherTable) || rs.GetFieldCount() == 0) {
      error = "could not read the weather table " + m_weatherTable.str() + ": " + Reason(m_db, rs.LastErrorText());
      return false;
    }
    for (int k = 0; k < rs.GetFieldCount(); ++k)
      if (const Quelmor::WeatherColumn* column = Quelmor::FindWeatherColumn(rs.GetFieldName(k).str()))
        m_tableColumns.set(Quelmor::WeatherColumnIndex(*column));
    m_bColumnsKnown = true;
  }
  // A value for a column the table lacks would be dropped while the import says it was stored.
  for (const Quelmor::WeatherCsvValue& value : row.values) {
    if (!m_tableColumns.test(Quelmor::WeatherColumnIndex(*value.column))) {
      error = "the table " + m_weatherTable.str() + " has no column " + value.column->name;
      return false;
    }
  }
  return true;
}

const CString& CatalogueRowStore::InsertSql(const Quelmor::WeatherColumnSet& columns) {
  CString& sql = m_insertSql[columns.to_ullong()];
  if (sql.IsEmpty()) {
    std::string names = "CId", marks = "?";
    for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
      if (!columns.test(Quelmor::WeatherColumnIndex(column))) continue;
      names += std::string(",") + column.name;
      marks += ",?";
    }
    sql = CString("insert into " + m_weatherTable.str() + " (" + names + ") values (" + marks + ")");
  }
  return sql;
}

bool CatalogueRowStore::InsertWeatherRow(int cityId, const Quelmor::WeatherCsvRow& row) {
  // The row's values in the table's column order, which the statement names them in.
  std::array<const Quelmor::WeatherCsvValue*, Quelmor::kWeatherColumnCount> byColumn{};
  Quelmor::WeatherColumnSet given;
  for (const Quelmor::WeatherCsvValue& value : row.values) {
    const std::size_t index = Quelmor::WeatherColumnIndex(*value.column);
    byColumn[index] = &value;
    given.set(index);
  }
  m_values.clear();
  m_values.emplace_back(cityId);
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
    const Quelmor::WeatherCsvValue* value = byColumn[Quelmor::WeatherColumnIndex(column)];
    if (!value) continue;
    // As the weather record writes it: into the record's units (Quelmor::SetFromTableValue) and
    // back, so that the stored number is the one every other way in stores.
    if (column.IsInteger()) {
      m_values.emplace_back(static_cast<int>(value->tableValue));
    } else {
      const Quelmor::WeatherUnitInfo units = column.Units();
      m_values.emplace_back(value->tableValue * units.tableToRecord * units.recordToTable);
    }
  }
  return m_db.RunStatement(InsertSql(given), m_values) != 0;
}

bool CatalogueRowStore::WriteExistingCityRow(int cityId, const Quelmor::WeatherCsvRow& row, bool& updated,
                                             std::string& error) {
  updated = false;
  CVODiduvor weather;
  weather.CId = cityId;
  Ostrel::CADORecordset rs(&m_db);
  CString sql;
  sql.Format("select * from %s where CId=? order by ID", m_weatherTable);
  if (!rs.Open(sql, {Ostrel::Value(cityId)})) {
    error = LineText(row) + ": could not read the weather row of " + CityPath(row) + ": " + rs.LastErrorText().str();
    return false;
  }
  if (rs.IsEOF()) {
    if (!rs.LastErrorText().IsEmpty()) {
      error = LineText(row) + ": could not read the weather row of " + CityPath(row) + ": " + rs.LastErrorText().str();
      return false;
    }
    rs.CloseRecordset();
    if (!InsertWeatherRow(cityId, row)) {
      error = LineText(row) + ": could not store the weather row of " + Quelmor::QuotedForMessage(row.city) + ": " +
              Reason(m_db, CString());
      return false;
    }
    return true;
  }
  Quelmor::WeatherRowState state;
  if (!weather.MakeObjectFromRS(rs, state)) {
    error = LineText(row) + ": could not read the weather row of " + CityPath(row) + ": " + rs.LastErrorText().str();
    return false;
  }
  // A row that does not read is never written over.
  if (!state.Readable()) {
    error = LineText(row) + ": the weather row of " + CityPath(row) + " in " + m_weatherTable.str() +
            " cannot be read: " + state.UnreadableMessage().str();
    return false;
  }
  rs.CloseRecordset();
  const CVODiduvor stored = weather;
  row.ApplyTo(weather);  // over the stored values, which the write leaves as they are
  if (!weather.WriteColumns(row.Given(), true, &m_db, m_source)) {
    error = LineText(row) + ": could not store the weather row of " + Quelmor::QuotedForMessage(row.city) + ": " +
            Reason(m_db, weather.ErrorText);
    return false;
  }
  // A row the file changed is the user's now; one it gives again as it was keeps its provenance.
  bool changed = false;
  for (const Quelmor::WeatherCsvValue& value : row.values) {
    const Quelmor::WeatherColumn& column = *value.column;
    changed = changed || state.missing.test(Quelmor::WeatherColumnIndex(column)) ||
              (column.IsInteger() ? stored.*column.integer != weather.*column.integer
                                  : stored.*column.real != weather.*column.real);
  }
  if (changed && !Quelmor::MarkWeatherRowChanged(m_db, cityId, m_source)) {
    error = LineText(row) + ": could not mark the weather row of " + Quelmor::QuotedForMessage(row.city) +
            " changed: " + Reason(m_db, CString());
    return false;
  }
  updated = true;
  return true;
}

bool CatalogueRowStore::Store(const Quelmor::WeatherCsvRow& row, Quelmor::CatalogueImportCounts& counts,
                              std::string& error) {
  std::string reason;
  const int countryId = CountryId(row.country, reason);
  if (countryId < 1) {
    error = LineText(row) + ": could not store the country " + Quelmor::QuotedForMessage(row.country) + ": " + reason;
    return false;
  }
  const int provinceId = ProvinceId(countryId, row.province, reason);
  if (provinceId < 1) {
    error = LineText(row) + ": could not store the province " + Quelmor::QuotedForMessage(row.province) + ": " + reason;
    return false;
  }
  bool cityAdded = false;
  const int cityId = CityId(provinceId, row.city, cityAdded, reason);
  if (cityId < 1) {
    error = LineText(row) + ": could not store the city " + Quelmor::QuotedForMessage(row.city) + ": " + reason;
    return false;
  }
  std::string lacking;
  if (!TableHasColumns(row, lacking)) {
    error = LineText(row) + ": " + lacking;
    return false;
  }
  bool updated = false;
  if (cityAdded) {
    // A city added now has no weather row yet.
    if (!InsertWeatherRow(cityId, row)) {
      error = LineText(row) + ": could not store the weather row of " + Quelmor::QuotedForMessage(row.city) + ": " +
              Reason(m_db, CString());
      return false;
    }
  } else if (!WriteExistingCityRow(cityId, row, updated, error)) {
    return false;
  }
  if (cityAdded) ++counts.citiesAdded;
  ++(updated ? counts.rowsUpdated : counts.rowsAdded);
  return true;
}

}  // namespace records_detail
