#include "host/Compare.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "host/MoistAirValues.h"
#include "host/NumberText.h"
#include "host/OutputFormat.h"
#include "ostrel/ADORecordset.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/VODiduvorData.h"

namespace host {
namespace {

constexpr const char* kTableNames[2] = {"design-code", "handbook"};
constexpr const char* kJsonTableNames[2] = {"DesignCode", "Handbook"};
constexpr const char* kNoValue = "—";

CString WeatherTable(int source) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  return source == 0 ? settings->GetWeatherTableName() : settings->GetWeatherNewTableName();
}

// "select ID,CId,<column>,<1 when it is empty>,… from <table> <tail>": an empty cell would read
// as 0, so the query tells it apart.
CString RowQuery(int source, const char* tail) {
  std::string columns = "ID,CId";
  for (const ComparedColumn& compared : ComparedColumns()) {
    const std::string name = compared.column->name;
    columns += "," + name + ",case when " + name + " is null then 1 else 0 end";
  }
  CString sql;
  sql.Format("select %s from %s %s", columns.c_str(), WeatherTable(source), tail);
  return sql;
}

// The current row's values; false with error when a cell does not read.
bool ReadValues(Ostrel::CADORecordset& rs, int source, long cityId, ComparedRow& row, std::string& error) {
  row.exists = true;
  row.values.clear();
  int index = 2;
  for (const ComparedColumn& compared : ComparedColumns()) {
    int empty = 0;
    rs.ReadFieldAt(index + 1, empty);
    bool read = true;
    double value = 0.0;
    if (!empty) {
      if (CsvKindOf(*compared.column) == CsvValueKind::Real) {
        read = rs.ReadFieldAt(index, value) != 0;
      } else {
        int whole = 0;
        read = rs.ReadFieldAt(index, whole) != 0;
        value = whole;
      }
    }
    if (!read) {
      error = "cannot read the weather row of the city " + std::to_string(cityId) + " in " + WeatherTable(source).str() +
              ": the column " + compared.column->name + ": " + rs.LastErrorText().str();
      return false;
    }
    row.values.push_back(empty ? std::nullopt : std::optional<double>(value));
    index += 2;
  }
  return true;
}

bool QueryFailed(const Ostrel::CADORecordset& rs, int source, std::string& error) {
  const std::string reason = rs.LastErrorText().str();
  error = "cannot read the weather table " + WeatherTable(source).str() + ": " +
          (reason.empty() ? std::string("the database gave no reason") : reason);
  return false;
}

bool SameValue(const ComparedColumn& compared, double a, double b) {
  if (CsvKindOf(*compared.column) != CsvValueKind::Real) return a == b;
  return FormatTableNumber(a) == FormatTableNumber(b);
}

std::string ValueText(const ComparedColumn& compared, const std::optional<double>& value) {
  if (!value) return kNoValue;
  if (CsvKindOf(*compared.column) == CsvValueKind::ClimateZoneText)
    return CVODiduvorData::DistrictCodeToStr(static_cast<int>(*value)).str();
  return FormatTableNumber(*value);
}

nlohmann::ordered_json ValueJson(const ComparedColumn& compared, const std::optional<double>& value) {
  if (!value) return nullptr;
  if (CsvKindOf(*compared.column) == CsvValueKind::ClimateZoneText)
    return CVODiduvorData::DistrictCodeToStr(static_cast<int>(*value)).str();
  if (CsvKindOf(*compared.column) == CsvValueKind::Integer) return static_cast<long long>(*value);
  return RoundedToTableDigits(*value);
}

const char* AgreementText(ColumnAgreement agreement) {
  switch (agreement) {
    case ColumnAgreement::Same: return "";
    case ColumnAgreement::Differs: return "differs";
    case ColumnAgreement::MissingInDesignCode: return "missing in design-code";
    case ColumnAgreement::MissingInHandbook: return "missing in handbook";
    case ColumnAgreement::MissingInBoth: return "missing in both";
  }
  return "";
}

ColumnAgreement AgreementOf(const std::optional<double>& a, const std::optional<double>& b, bool same) {
  if (!a && !b) return ColumnAgreement::MissingInBoth;
  if (!a) return ColumnAgreement::MissingInDesignCode;
  if (!b) return ColumnAgreement::MissingInHandbook;
  return same ? ColumnAgreement::Same : ColumnAgreement::Differs;
}

// The moist-air values of a row's design points, from its values in the tables' units.
std::vector<MoistAirValue> MoistAirOfRow(const ComparedRow& row) {
  CVODiduvorData record;
  Quelmor::WeatherColumnSet missing;
  const auto columns = ComparedColumns();
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const WeatherColumn& column = *columns[k].column;
    if (k < row.values.size() && row.values[k]) Quelmor::SetFromTableValue(record, column, *row.values[k]);
    else missing.set(Quelmor::WeatherColumnIndex(column));
  }
  return MoistAirValues(Quelmor::DesignMoistAirOf(record, missing));
}

struct MoistAirComparison {
  std::vector<MoistAirValue> values[2];
  std::vector<ColumnAgreement> agreements;
};

MoistAirComparison CompareMoistAir(const CityComparison& comparison) {
  MoistAirComparison compared{{MoistAirOfRow(comparison.rows[0]), MoistAirOfRow(comparison.rows[1])}, {}};
  for (std::size_t k = 0; k < compared.values[0].size(); ++k) {
    const auto& a = compared.values[0][k].value;
    const auto& b = compared.values[1][k].value;
    compared.agreements.push_back(AgreementOf(a, b, a && b && *a == *b));
  }
  return compared;
}

nlohmann::ordered_json PathJson(const CityPath& city) {
  nlohmann::ordered_json json;
  json["CId"] = city.cityId;
  json["CountryName"] = city.country;
  json["ProvinceName"] = city.province;
  json["CityName"] = city.city;
  return json;
}

}  // namespace

bool ReadComparedRow(long cityId, int source, ComparedRow& row, std::string& error) {
  row = {};
  Ostrel::CADORecordset rs(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase());
  if (!rs.Open(RowQuery(source, "where CId=? order by ID"), {Ostrel::Value(cityId)})) return QueryFailed(rs, source, error);
  if (rs.IsEOF()) return rs.LastErrorText().IsEmpty() || QueryFailed(rs, source, error);
  return ReadValues(rs, source, cityId, row, error);
}

bool ReadComparedRows(int source, std::unordered_map<long, ComparedRow>& rows, std::string& error) {
  rows.clear();
  Ostrel::CADORecordset rs(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase());
  if (!rs.Open(RowQuery(source, "order by CId,ID"))) return QueryFailed(rs, source, error);
  for (; !rs.IsEOF(); rs.MoveToNext()) {
    long cityId = 0;
    rs.ReadFieldAt(1, cityId);
    if (rows.contains(cityId)) continue;  // a later row of the city
    if (!ReadValues(rs, source, cityId, rows[cityId], error)) return false;
  }
  if (!rs.LastErrorText().IsEmpty()) return QueryFailed(rs, source, error);
  return true;
}

bool CityComparison::Listed() const {
  return std::any_of(agreements.begin(), agreements.end(), [](ColumnAgreement a) {
    return a == ColumnAgreement::Differs || a == ColumnAgreement::MissingInDesignCode ||
           a == ColumnAgreement::MissingInHandbook;
  });
}

CityComparison CompareRows(const CityPath& city, ComparedRow designCode, ComparedRow handbook) {
  CityComparison comparison{city, {std::move(designCode), std::move(handbook)}, {}};
  const auto columns = ComparedColumns();
  for (ComparedRow& row : comparison.rows) row.values.resize(columns.size());  // no row: no values
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const std::optional<double>& a = comparison.rows[0].values[k];
    const std::optional<double>& b = comparison.rows[1].values[k];
    comparison.agreements.push_back(AgreementOf(a, b, a && b && SameValue(columns[k], *a, *b)));
  }
  return comparison;
}

void WriteComparison(const CityComparison& comparison, std::ostream& out) {
  const auto columns = ComparedColumns();
  out << comparison.city.Text() << " (city " << comparison.city.cityId << ")\n";
  for (int source : {0, 1}) {
    if (!comparison.rows[source].exists) out << "the " << kTableNames[source] << " table has no row for this city\n";
  }
  std::vector<std::vector<std::string>> lines = {{"column", "unit", kTableNames[0], kTableNames[1], ""}};
  for (std::size_t k = 0; k < columns.size(); ++k) {
    lines.push_back({columns[k].column->name, columns[k].unit, ValueText(columns[k], comparison.rows[0].values[k]),
                     ValueText(columns[k], comparison.rows[1].values[k]), AgreementText(comparison.agreements[k])});
  }
  // The moist-air values below the columns, aligned with them, after a line that says what they are.
  const MoistAirComparison moistAir = CompareMoistAir(comparison);
  auto text = [](const std::optional<double>& value) { return value ? FormatTableNumber(*value) : std::string(kNoValue); };
  const std::size_t columnLines = lines.size();
  for (std::size_t k = 0; k < moistAir.agreements.size(); ++k) {
    const MoistAirValue& value = moistAir.values[0][k];
    lines.push_back({value.name, value.unit, text(value.value), text(moistAir.values[1][k].value),
                     AgreementText(moistAir.agreements[k])});
  }
  std::ostringstream aligned;
  WriteAligned(aligned, lines);
  std::istringstream in(aligned.str());
  std::string line;
  for (std::size_t k = 0; std::getline(in, line); ++k) {
    if (k == columnLines) out << "moist air of the design points, from the values above:\n";
    out << line << '\n';
  }
}

nlohmann::ordered_json ComparisonJson(const CityComparison& comparison) {
  const auto columns = ComparedColumns();
  nlohmann::ordered_json json = PathJson(comparison.city);
  json["DesignCodeRow"] = comparison.rows[0].exists;
  json["HandbookRow"] = comparison.rows[1].exists;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < columns.size(); ++k) {
    nlohmann::ordered_json column;
    column["Column"] = columns[k].column->name;
    column["Unit"] = columns[k].unit;
    for (int source : {0, 1}) column[kJsonTableNames[source]] = ValueJson(columns[k], comparison.rows[source].values[k]);
    const char* agreement = AgreementText(comparison.agreements[k]);
    column["Agreement"] = *agreement ? agreement : "same";
    list.push_back(std::move(column));
  }
  json["Columns"] = std::move(list);
  const MoistAirComparison moistAir = CompareMoistAir(comparison);
  nlohmann::ordered_json derived = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < moistAir.agreements.size(); ++k) {
    nlohmann::ordered_json value;
    value["Value"] = moistAir.values[0][k].name;
    value["Unit"] = moistAir.values[0][k].unit;
    for (int source : {0, 1}) {
      const auto& number = moistAir.values[source][k].value;
      value[kJsonTableNames[source]] = number ? nlohmann::ordered_json(*number) : nlohmann::ordered_json(nullptr);
    }
    const char* agreement = AgreementText(moistAir.agreements[k]);
    value["Agreement"] = *agreement ? agreement : "same";
    derived.push_back(std::move(value));
  }
  json["MoistAir"] = std::move(derived);
  return json;
}

namespace {

// The names of the columns with that agreement.
std::vector<std::string> ColumnsWith(const CityComparison& comparison, ColumnAgreement agreement) {
  std::vector<std::string> names;
  const auto columns = ComparedColumns();
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (comparison.agreements[k] == agreement) names.emplace_back(columns[k].column->name);
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

std::string ComparisonSummary(const CityComparison& comparison) {
  std::string what;
  if (!comparison.rows[1].exists) {
    what = "only in the design-code table";
  } else if (!comparison.rows[0].exists) {
    what = "only in the handbook table";
  } else {
    const std::vector<std::string> differs = ColumnsWith(comparison, ColumnAgreement::Differs);
    const std::vector<std::string> noDesignCode = ColumnsWith(comparison, ColumnAgreement::MissingInDesignCode);
    const std::vector<std::string> noHandbook = ColumnsWith(comparison, ColumnAgreement::MissingInHandbook);
    auto add = [&what](const std::string& part) { what += (what.empty() ? "" : "; ") + part; };
    if (!differs.empty()) add("differs in " + Joined(differs));
    if (!noDesignCode.empty()) add("missing in design-code: " + Joined(noDesignCode));
    if (!noHandbook.empty()) add("missing in handbook: " + Joined(noHandbook));
  }
  return std::to_string(comparison.city.cityId) + "\t" + comparison.city.Text() + "\t" + what;
}

nlohmann::ordered_json ComparisonSummaryJson(const CityComparison& comparison) {
  nlohmann::ordered_json json = PathJson(comparison.city);
  json["DesignCodeRow"] = comparison.rows[0].exists;
  json["HandbookRow"] = comparison.rows[1].exists;
  const bool both = comparison.rows[0].exists && comparison.rows[1].exists;
  auto list = [&](ColumnAgreement agreement) {
    return both ? nlohmann::ordered_json(ColumnsWith(comparison, agreement)) : nlohmann::ordered_json::array();
  };
  json["Differs"] = list(ColumnAgreement::Differs);
  json["MissingInDesignCode"] = list(ColumnAgreement::MissingInDesignCode);
  json["MissingInHandbook"] = list(ColumnAgreement::MissingInHandbook);
  return json;
}

}  // namespace host
