#include "admin/DeletedRows.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "records/UtcTime.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace admin_detail {
namespace {

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

const char* RowRoleName(RowRole role) {
  switch (role) {
    case RowRole::Country: return "country";
    case RowRole::Province: return "province";
    case RowRole::City: return "city";
    case RowRole::Weather: return "weather";
    case RowRole::Handbook: return "handbook";
    case RowRole::Provenance: return "provenance";
  }
  return "";
}

bool RowRoleFromName(const std::string& name, RowRole& role) {
  for (RowRole candidate : kRowRoles) {
    if (name == RowRoleName(candidate)) {
      role = candidate;
      return true;
    }
  }
  return false;
}

CString RowRoleTable(RowRole role) {
  const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  switch (role) {
    case RowRole::Country: return settings->GetCountryTableName();
    case RowRole::Province: return settings->GetProvinceTableName();
    case RowRole::City: return settings->GetCityTableName();
    case RowRole::Weather: return settings->GetWeatherTableName();
    case RowRole::Handbook: return settings->GetWeatherNewTableName();
    case RowRole::Provenance: return settings->GetProvenanceTableName();
  }
  return CString();
}

bool EncodeCurrentRow(Ostrel::CADORecordset& rs, CString& text) {
  std::string out;
  for (int i = 0; i < rs.GetFieldCount(); ++i) {
    Ostrel::Value value;
    if (!rs.ReadValueAt(i, value)) return false;
    out += rs.GetFieldName(i).str();
    switch (value.GetKind()) {
      case Ostrel::Value::Kind::Null: out += "\tN\t"; break;
      case Ostrel::Value::Kind::Integer: out += "\tI\t" + std::to_string(value.AsInteger()); break;
      case Ostrel::Value::Kind::Real: {
        char number[40];
        std::snprintf(number, sizeof number, "%.17g", value.AsReal());
        out += "\tR\t";
        out += number;
        break;
      }
      case Ostrel::Value::Kind::Text:
        out += "\tT\t";
        AppendEscaped(out, value.AsText());
        break;
    }
    out += '\n';
  }
  text = CString(out);
  return true;
}

bool DecodeRow(const std::string& text, RowValues& values) {
  values.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    const std::size_t tab1 = line.find('\t');
    if (tab1 == std::string_view::npos || tab1 + 2 >= line.size() || line[tab1 + 2] != '\t') return false;
    const std::string name(line.substr(0, tab1));
    const char kind = line[tab1 + 1];
    const std::string_view body = line.substr(tab1 + 3);
    Ostrel::Value value;
    switch (kind) {
      case 'N':
        if (!body.empty()) return false;
        break;
      case 'I': {
        long long number = 0;
        const auto parsed = std::from_chars(body.data(), body.data() + body.size(), number);
        if (parsed.ec != std::errc() || parsed.ptr != body.data() + body.size()) return false;
        value = Ostrel::Value(number);
        break;
      }
      case 'R': {
        double number = 0.0;
        const auto parsed = std::from_chars(body.data(), body.data() + body.size(), number);
        if (parsed.ec != std::errc() || parsed.ptr != body.data() + body.size()) return false;
        value = Ostrel::Value(number);
        break;
      }
      case 'T': {
        std::string unescaped;
        if (!Unescape(body, unescaped)) return false;
        value = Ostrel::Value(std::move(unescaped));
        break;
      }
      default: return false;
    }
    values.emplace_back(name, std::move(value));
  }
  return true;
}

bool DeletedRows::Read(RowRole role, const CString& where, const Ostrel::Params& params, const char* keyColumn) {
  CString sql;
  sql.Format("select * from %s where %s", RowRoleTable(role), where);
  Ostrel::CADORecordset rs(&m_db);
  if (!rs.Open(sql, params)) return false;
  while (!rs.IsEOF()) {
    long key = 0;
    CString text;
    if (!rs.ReadField(keyColumn, key) || !EncodeCurrentRow(rs, text)) return false;
    m_read[{role, key}].push_back(std::move(text));
    rs.MoveToNext();
  }
  // A query that failed while fetching ends as if exhausted; its error is kept.
  return rs.LastErrorText().IsEmpty();
}

void DeletedRows::Take(RowRole role, long key) {
  const auto found = m_read.find({role, key});
  if (found == m_read.end()) return;
  for (CString& text : found->second) m_taken.emplace_back(role, std::move(text));
  m_read.erase(found);
}

std::vector<long> DeletedRows::ReadKeys(RowRole role) const {
  std::vector<long> keys;
  for (auto row = m_read.lower_bound({role, std::numeric_limits<long>::min()}); row != m_read.end() && row->first.first == role;
       ++row)
    keys.push_back(row->first.second);
  return keys;
}

int DeletedRows::CityCount() const {
  int cities = 0;
  for (const auto& [role, text] : m_taken) cities += role == RowRole::City ? 1 : 0;
  return cities;
}

bool DeletedRows::Write(const char* kind, const CString& label) {
  const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  CString sql;
  sql.Format("insert into %s (DeletedAt, Kind, Label, Cities) values (?, ?, ?, ?)", settings->GetRecycleTableName());
  if (!m_db.RunStatement(sql, {Quelmor::UtcNowText(), kind, label, CityCount()})) return false;
  // The id of the row just added: the greatest, since the writer lock is held.
  CString lastId;
  lastId.Format("select max(ID) from %s", settings->GetRecycleTableName());
  Ostrel::CADORecordset rs(&m_db);
  long recycleId = 0;
  if (!rs.Open(lastId) || rs.IsEOF() || !rs.ReadFieldAt(0, recycleId) || recycleId < 1) return false;
  rs.CloseRecordset();
  // Many rows a statement: a province's cities are kept in few statements, each one exchange
  // with a server.
  constexpr std::size_t kRowsPerStatement = 64;
  Ostrel::Params values;
  for (std::size_t first = 0; first < m_taken.size(); first += kRowsPerStatement) {
    const std::size_t count = std::min(kRowsPerStatement, m_taken.size() - first);
    sql.Format("insert into %s (RecycleId, TableRole, RowData) values (?, ?, ?)", settings->GetRecycleRowTableName());
    for (std::size_t k = 1; k < count; ++k) sql += ", (?, ?, ?)";
    values.clear();
    for (std::size_t k = first; k < first + count; ++k) {
      values.emplace_back(recycleId);
      values.emplace_back(RowRoleName(m_taken[k].first));
      values.emplace_back(m_taken[k].second);
    }
    if (!m_db.RunStatement(sql, values)) return false;
  }
  return true;
}

}  // namespace admin_detail
