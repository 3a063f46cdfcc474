#include "ostrel/ADORecordset.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "ostrel/StatementTrace.h"
#include "ostrel/detail/Backend.h"

namespace Ostrel {

namespace detail {

std::string RealToText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

bool OpensQuoted(char ch) { return ch == '\'' || ch == '"' || ch == '`' || ch == '['; }

std::size_t AfterQuoted(std::string_view sql, std::size_t at) {
  const char close = sql[at] == '[' ? ']' : sql[at];
  std::size_t end = sql.find(close, at + 1);
  while (end != std::string_view::npos && end + 1 < sql.size() && sql[end + 1] == close && close != ']')
    end = sql.find(close, end + 2);
  return end == std::string_view::npos ? sql.size() : end + 1;
}

}  // namespace detail

struct CADORecordset::Cell {
  detail::CellKind kind = detail::CellKind::Null;
  long long integer = 0;
  double real = 0.0;
  std::string_view text;
};

namespace {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// ASCII case folding: column names are SQL identifiers, and the locale must not matter.
inline char FoldCase(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool EqualsLower(const std::string& lower, const char* name) {
  const std::size_t size = lower.size();
  const char* folded = lower.data();
  std::size_t i = 0;
  for (; name[i]; ++i) {
    if (i >= size || FoldCase(name[i]) != folded[i]) return false;
  }
  return i == size;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool ParseDouble(std::string_view text, double& out) {
  text = TrimBlanks(text);
  if (text.empty()) return false;
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

bool ParseInteger(std::string_view text, long long& out) {
  std::string_view trimmed = TrimBlanks(text);
  if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (ec == std::errc() && end == trimmed.data() + trimmed.size() && !trimmed.empty()) {
    out = value;
    return true;
  }
  double real = 0.0;
  if (!ParseDouble(text, real) || !std::isfinite(real) || real < -9.2e18 || real > 9.2e18) return false;
  out = static_cast<long long>(real);
  return true;
}

// Words that make a query read more than one table or a derived result.
bool IsMultiTableWord(std::string_view word) {
  static const char* const words[] = {"join", "union", "intersect", "except", "group", "distinct"};
  for (const char* w : words) {
    if (word.size() == std::char_traits<char>::length(w)) {
      bool same = true;
      for (std::size_t i = 0; i < word.size() && same; ++i)
        same = std::tolower(static_cast<unsigned char>(word[i])) == w[i];
      if (same) return true;
    }
  }
  return false;
}

bool IsIdentifierStart(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_'; }
bool IsIdentifierChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// The table a single-table query reads, or empty when the query is not of that kind.
std::string FindBaseTable(const std::string& sql, std::string& why) {
  struct Word {
    std::string_view text;
    int depth;
    bool identifier;
  };
  std::vector<Word> words;
  int depth = 0;
  for (std::size_t i = 0; i < sql.size();) {
    char ch = sql[i];
    if (detail::OpensQuoted(ch)) {
      const std::size_t end = detail::AfterQuoted(sql, i);
      words.push_back({std::string_view(sql).substr(i, end - i), depth, false});
      i = end;
    } else if (ch == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      std::size_t end = sql.find('\n', i);
      i = end == std::string::npos ? sql.size() : end + 1;
    } else if (ch == '(') {
      ++depth;
      ++i;
    } else if (ch == ')') {
      --depth;
      ++i;
    } else if (IsIdentifierStart(ch)) {
      std::size_t end = i;
      while (end < sql.size() && (IsIdentifierChar(sql[end]) || sql[end] == '.')) ++end;
      words.push_back({std::string_view(sql).substr(i, end - i), depth, true});
      i = end;
    } else if (ch == ',') {
      words.push_back({std::string_view(sql).substr(i, 1), depth, false});
      ++i;
    } else {
      ++i;
    }
  }
  std::string table;
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (words[w].depth != 0) continue;
    if (IsMultiTableWord(words[w].text)) {
      why = "the query does not read a single table";
      return {};
    }
    if (table.empty() && words[w].identifier && words[w].text.size() == 4 &&
        std::tolower(static_cast<unsigned char>(words[w].text[0])) == 'f' &&
        std::tolower(static_cast<unsigned char>(words[w].text[1])) == 'r' &&
        std::tolower(static_cast<unsigned char>(words[w].text[2])) == 'o' &&
        std::tolower(static_cast<unsigned char>(words[w].text[3])) == 'm') {
      if (w + 1 >= words.size() || !words[w + 1].identifier || words[w + 1].depth != 0) {
        why = "the query does not read a plain table";
        return {};
      }
      table = std::string(words[w + 1].text);
      // "from T, U" or "from T alias, U": more than one table.
      for (std::size_t k = w + 2; k < words.size() && k <= w + 3; ++k) {
        if (words[k].depth == 0 && words[k].text == ",") {
          why = "the query does not read a single table";
          return {};
        }
      }
    }
  }
  if (table.empty()) why = "the query reads no table";
  return table;
}

}  // namespace

CADORecordset::CADORecordset() = default;

CADORecordset::CADORecordset(CADODatabase* database) : m_pDatabase(database) {}

CADORecordset::~CADORecordset() { CloseRecordset(); }

BOOL CADORecordset::Open(const CString& sql, const Params& params) { return Open(nullptr, sql, params); }

BOOL CADORecordset::Open(CADODatabase* database, const CString& sql, const Params& params) {
  CloseRecordset();
  m_strLastError.Empty();
  if (!database) database = m_pDatabase;
  if (!database) {
    SetError("the recordset has no database");
    return FALSE;
  }
  if (!database->GetConnection()) {
    database->SetError(database->NotOpenText());
    m_strLastError = database->LastErrorText();
    return FALSE;
  }
  std::string error;
  std::unique_ptr<detail::Cursor> cursor = database->GetConnection()->Prepare(sql.str(), params, error);
  if (!cursor) {
    database->SetError(std::move(error));
    m_strLastError = database->LastErrorText();
    return FALSE;
  }
  m_cursor = std::move(cursor);
  m_nColumnCount = 0;
  m_bDescribed = false;
  m_pOpenedOn = database;
  database->Register(this);
  return TRUE;
}

BOOL CADORecordset::RunTogether(std::initializer_list<CADORecordset*> recordsets) {
  CADODatabase* database = nullptr;
  std::vector<detail::Cursor*> cursors;
  for (CADORecordset* recordset : recordsets) {
    if (!recordset || !recordset->m_cursor) continue;
    if (database && recordset->m_pOpenedOn != database) {
      for (CADORecordset* other : recordsets)
        if (other) other->SetError("queries on different databases cannot run together");
      return FALSE;
    }
    database = recordset->m_pOpenedOn;
    cursors.push_back(recordset->m_cursor.get());
  }
  if (!database || !database->GetConnection()) return TRUE;
  std::string error;
  if (database->GetConnection()->RunTogether(cursors, error)) return TRUE;
  database->SetError(std::move(error));
  database->CloseIfLost();
  for (CADORecordset* recordset : recordsets)
    if (recordset) recordset->m_strLastError = database->LastErrorText();
  return FALSE;
}

void CADORecordset::CloseRecordset() {
  if (m_pOpenedOn) m_pOpenedOn->Unregister(this);
  m_cursor.reset();  // returns the statement to the connection's cache
  m_pOpenedOn = nullptr;
  m_baseTable.clear();
  ClearWrites();
  m_rowState = RowState::None;
  m_bCursorStarted = false;
  m_bEOF = false;
  m_bStepFailed = false;
  m_nNameHint = 0;
  m_nColumnCount = 0;
  m_bDescribed = false;
}

bool CADORecordset::EnsureColumns() {
  if (m_bDescribed) return true;
  if (!m_cursor) {
    SetError("the recordset is not open");
    return false;
  }
  std::string error;
  if (!m_cursor->Describe(error)) {
    SetError(std::move(error));
    return false;
  }
  m_nColumnCount = m_cursor->ColumnCount();
  m_bDescribed = true;
  return true;
}

void CADORecordset::Detach(const std::string& reason) {
  CloseRecordset();
  m_strLastError = CString(reason);
}

void CADORecordset::SetError(std::string text) {
  if (m_pOpenedOn) {
    m_pOpenedOn->SetError(std::move(text));  // scrubbed there, and kept as the connection's last error
    m_strLastError = m_pOpenedOn->LastErrorText();
  } else {
    m_strLastError = CString(std::move(text));
  }
}

void CADORecordset::ClearWrites() {
  if (m_bAnyWritten) {
    for (auto& value : m_written) value.reset();
    for (auto& dirty : m_dirty) dirty = 0;
  }
  m_bAnyWritten = false;
}

int CADORecordset::FetchedRowCount() const { return m_cursor ? m_cursor->FetchedRows() : 0; }

// The column names may still have to come from the server: learning them changes no row.
int CADORecordset::GetFieldCount() const {
  return m_cursor && const_cast<CADORecordset*>(this)->EnsureColumns() ? m_nColumnCount : 0;
}

CString CADORecordset::GetFieldName(int index) const {
  if (index < 0 || index >= GetFieldCount()) return CString();
  return CString(m_cursor->LowerColumnNames()[static_cast<std::size_t>(index)]);
}

int CADORecordset::RowCount() {
  if (!m_cursor) {
    SetError("the recordset is not open");
    return -1;
  }
  std::string error;
  int count = m_cursor->RowCount(error);
  if (count < 0) SetError(std::move(error));
  return count;
}

bool CADORecordset::EnsureRow() {
  if (!m_cursor) {
    SetError("the recordset is not open");
    return false;
  }
  if (m_rowState == RowState::Adding || m_rowState == RowState::Inserted) return true;
  if (m_bEOF) return false;
  if (m_rowState == RowState::Fetched) return true;
  std::string error;
  int rc = m_cursor->Step(error);
  m_bCursorStarted = true;
  if (rc == 1) {
    m_rowState = RowState::Fetched;
    return true;
  }
  m_bEOF = true;
  if (rc < 0) {
    m_bStepFailed = true;
    SetError(std::move(error));
  }
  return false;
}

BOOL CADORecordset::IsEOF() {
  if (!m_cursor) return TRUE;
  if (m_rowState == RowState::Fetched && !m_bEOF) [[likely]] return FALSE;  // a row of the query is current
  return EnsureRow() ? FALSE : TRUE;
}

int CADORecordset::MoveToNext() {
  if (!m_cursor) {
    SetError("the recordset is not open");
    return 0;
  }
  // The usual forward read (on a row of the query, nothing written to it) goes straight to the step.
  if (m_rowState != RowState::Fetched || m_bEOF || m_bAnyWritten) [[unlikely]] {
    const bool onAddedRow = m_rowState == RowState::Adding || m_rowState == RowState::Inserted;
    ClearWrites();
    if (onAddedRow) {
      // An added row stands before the query's rows: go on with them.
      if (!m_bCursorStarted) {
        m_rowState = RowState::None;
        EnsureRow();
        return m_bStepFailed ? 0 : 1;
      }
      m_rowState = RowState::Fetched;
      if (m_bEOF) return 1;
    } else {
      if (m_rowState == RowState::None && !EnsureRow()) {  // the first row becomes current first
        if (!m_bStepFailed) SetError("no more rows");
        return 0;
      }
      if (m_bEOF) {
        SetError("no more rows");
        return 0;
      }
    }
  }
  std::string error;
  int rc = m_cursor->Step(error);
  if (rc == 1) return 1;
  m_bEOF = true;
  if (rc < 0) {
    m_bStepFailed = true;
    SetError(std::move(error));
    return 0;
  }
  return 1;
}

int CADORecordset::FindColumn(const char* name) {
  if (!m_cursor || !name) return -1;
  if (!EnsureColumns()) return kColumnsUnknown;  // why is in LastErrorText()
  const std::vector<std::string>& names = m_cursor->ColumnNames();
  const std::vector<std::string>& lowerNames = m_cursor->LowerColumnNames();
  const int count = static_cast<int>(names.size());
  const std::size_t length = std::strlen(name);
  // Reads usually follow the column order, so the column after the last one found comes first;
  // the name as the engine spells it is tried before the case-folded comparison.
  int index = m_nNameHint < count ? m_nNameHint : 0;
  for (int step = 0; step < count; ++step, index = index + 1 < count ? index + 1 : 0) {
    const std::string& exact = names[static_cast<std::size_t>(index)];
    if (exact.size() != length) continue;
    if (std::memcmp(exact.data(), name, length) == 0 || EqualsLower(lowerNames[static_cast<std::size_t>(index)], name)) {
      m_nNameHint = index + 1 < count ? index + 1 : 0;
      return index;
    }
  }
  return -1;
}

bool CADORecordset::GetCell(int index, Cell& cell) {
  if (!EnsureRow()) {
    if (m_cursor && !m_bStepFailed) SetError("no current row");
    return false;
  }
  if (!EnsureColumns()) return false;
  if (index < 0 || index >= m_nColumnCount) {
    SetError("column " + std::to_string(index) + " is not in the query");
    return false;
  }
  if (m_bAnyWritten && m_written[static_cast<std::size_t>(index)]) {
    const Value& value = *m_written[static_cast<std::size_t>(index)];
    switch (value.GetKind()) {
      case Value::Kind::Null: cell.kind = detail::CellKind::Null; break;
      case Value::Kind::Integer: cell.kind = detail::CellKind::Integer; cell.integer = value.AsInteger(); break;
      case Value::Kind::Real: cell.kind = detail::CellKind::Real; cell.real = value.AsReal(); break;
      case Value::Kind::Text: cell.kind = detail::CellKind::Text; cell.text = value.AsText(); break;
    }
    return true;
  }
  if (m_rowState != RowState::Fetched) {
    SetError("column \"" + m_cursor->LowerColumnNames()[static_cast<std::size_t>(index)] +
             "\" has not been set on the new row");
    return false;
  }
  cell.kind = m_cursor->Read(index, cell.integer, cell.real, cell.text);
  return true;
}

namespace {

bool CellToInteger(detail::CellKind kind, long long integer, double real, std::string_view text,
                   long long& out) {
  switch (kind) {
    case detail::CellKind::Null: out = 0; return true;
    case detail::CellKind::Integer: out = integer; return true;
    case detail::CellKind::Real:
      if (!std::isfinite(real) || real < -9.2e18 || real > 9.2e18) return false;
      out = static_cast<long long>(real);
      return true;
    case detail::CellKind::Text: return ParseInteger(text, out);
  }
  return false;
}

}  // namespace

// The current row's value at index. A fetched row with nothing written, the case of every
// plain read, goes straight to the cursor.
inline bool CADORecordset::ReadCell(int index, Cell& cell) {
  if (m_rowState == RowState::Fetched && !m_bEOF && !m_bAnyWritten && index >= 0 && index < m_nColumnCount)
      [[likely]] {
    cell.kind = m_cursor->Read(index, cell.integer, cell.real, cell.text);
    return true;
  }
  return GetCell(index, cell);
}

// A whole number of type T (int, long): an integer cell as it is, a real or a text that holds a
// whole number converted; refused, unchanged, when it is none or lies outside T.
template <typename T>
int CADORecordset::ReadWholeNumberAt(int index, T& value) {
  Cell cell;
  if (!ReadCell(index, cell)) return 0;
  long long integer = 0;
  if (cell.kind == detail::CellKind::Integer) [[likely]] {
    integer = cell.integer;
  } else if (!CellToInteger(cell.kind, cell.integer, cell.real, cell.text, integer)) {
    SetError("column " + std::to_string(index) + " does not hold a whole number");
    return 0;
  }
  if constexpr (sizeof(T) < sizeof(long long)) {
    if (integer < std::numeric_limits<T>::min() || integer > std::numeric_limits<T>::max()) {
      SetError("column " + std::to_string(index) + " holds a number too large for " +
               (std::is_same_v<T, int> ? "an int" : "a long"));
      return 0;
    }
  }
  value = static_cast<T>(integer);
  return 1;
}

int CADORecordset::ReadFieldAt(int index, long& value) { return ReadWholeNumberAt(index, value); }
int CADORecordset::ReadFieldAt(int index, int& value) { return ReadWholeNumberAt(index, value); }

int CADORecordset::ReadFieldAt(int index, double& value) {
  Cell cell;
  if (!ReadCell(index, cell)) return 0;
  switch (cell.kind) {
    case detail::CellKind::Null: value = 0.0; return 1;
    case detail::CellKind::Integer: value = static_cast<double>(cell.integer); return 1;
    case detail::CellKind::Real: value = cell.real; return 1;
    case detail::CellKind::Text: {
      double parsed = 0.0;
      if (!ParseDouble(cell.text, parsed)) {
        SetError("column " + std::to_string(index) + " does not hold a number");
        return 0;
      }
      value = parsed;
      return 1;
    }
  }
  return 0;
}

int CADORecordset::ReadFieldAt(int index, CString& value, const CString& defaultText) {
  Cell cell;
  if (!ReadCell(index, cell)) return 0;
  switch (cell.kind) {
    case detail::CellKind::Text: value = CString(cell.text); break;
    case detail::CellKind::Null: value = defaultText; break;
    case detail::CellKind::Integer: value = CString(std::to_string(cell.integer)); break;
    case detail::CellKind::Real: value = CString(detail::RealToText(cell.real)); break;
  }
  return 1;
}

int CADORecordset::ReadValueAt(int index, Value& value) {
  Cell cell;
  if (!ReadCell(index, cell)) return 0;
  switch (cell.kind) {
    case detail::CellKind::Null: value = Value(); break;
    case detail::CellKind::Integer: value = Value(cell.integer); break;
    case detail::CellKind::Real: value = Value(cell.real); break;
    case detail::CellKind::Text: value = Value(cell.text); break;
  }
  return 1;
}

template <typename T, typename... Default>
int CADORecordset::ReadNamedField(const char* name, T& value, const Default&... defaultText) {
  const int index = FindColumn(name);
  if (index == kColumnsUnknown) return 0;
  if (index < 0) {
    SetError(std::string("no column named \"") + (name ? name : "") + "\" in the query");
    return 0;
  }
  if constexpr (IsOptional<T>::value) {
    // NULL is no value; anything else reads as the plain type does.
    Cell cell;
    if (!ReadCell(index, cell)) return 0;
    if (cell.kind == detail::CellKind::Null) {
      value.reset();
      return 1;
    }
    typename T::value_type number{};
    if (!ReadFieldAt(index, number)) return 0;
    value = number;
    return 1;
  } else {
    return ReadFieldAt(index, value, defaultText...);
  }
}

int CADORecordset::ReadField(const char* name, int& value) { return ReadNamedField(name, value); }
int CADORecordset::ReadField(const char* name, long& value) { return ReadNamedField(name, value); }
int CADORecordset::ReadField(const char* name, double& value) { return ReadNamedField(name, value); }
int CADORecordset::ReadField(const char* name, CString& value, const CString& defaultText) {
  return ReadNamedField(name, value, defaultText);
}
int CADORecordset::ReadField(const char* name, std::optional<int>& value) { return ReadNamedField(name, value); }
int CADORecordset::ReadField(const char* name, std::optional<double>& value) { return ReadNamedField(name, value); }

int CADORecordset::WriteField(const char* name, int value) { return Write(name, Value(value)); }
int CADORecordset::WriteField(const char* name, long value) { return Write(name, Value(value)); }
int CADORecordset::WriteField(const char* name, double value) { return Write(name, Value(value)); }
int CADORecordset::WriteField(const char* name, const CString& value) { return Write(name, Value(value)); }
int CADORecordset::WriteNull(const char* name) { return Write(name, Value()); }

int CADORecordset::Write(const char* name, Value value) {
  if (!m_cursor) {
    SetError("the recordset is not open");
    return 0;
  }
  int index = FindColumn(name);
  if (index == kColumnsUnknown) return 0;
  if (index < 0) {
    SetError(std::string("no column named \"") + (name ? name : "") + "\" in the query");
    return 0;
  }
  if (!EnsureRow()) {
    SetError("no current row to write to");
    return 0;
  }
  const std::size_t columns = static_cast<std::size_t>(m_nColumnCount);
  if (m_written.size() != columns) {
    m_written.assign(columns, std::nullopt);
    m_dirty.assign(columns, 0);
  }
  m_written[static_cast<std::size_t>(index)] = std::move(value);
  m_dirty[static_cast<std::size_t>(index)] = 1;
  m_bAnyWritten = true;
  return 1;
}

bool CADORecordset::EnsureBaseTable() {
  if (!m_baseTable.empty()) return true;
  std::string why;
  m_baseTable = FindBaseTable(m_cursor->Sql(), why);
  if (m_baseTable.empty()) {
    SetError("rows of this query cannot be stored: " + why + " (statement: " + m_cursor->Sql() + ")");
    return false;
  }
  return true;
}

int CADORecordset::FindIdColumn() const {
  const std::vector<std::string>& names = m_cursor->LowerColumnNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "id") return static_cast<int>(i);
  }
  return -1;
}

int CADORecordset::AddRow() {
  if (!m_cursor) {
    SetError("the recordset is not open");
    return 0;
  }
  if (!EnsureBaseTable()) return 0;
  ClearWrites();
  m_rowState = RowState::Adding;
  return 1;
}

int CADORecordset::CommitRow() {
  if (!m_cursor) {
    SetError("the recordset is not open");
    return 0;
  }
  if (m_rowState == RowState::None && !m_bAnyWritten) return 1;  // nothing to store
  if (m_rowState != RowState::Adding && !m_bAnyWritten) return 1;
  if (!EnsureBaseTable() || !EnsureColumns()) return 0;
  const std::vector<std::string>& names = m_cursor->LowerColumnNames();
  std::vector<std::string> columns;
  Params values;
  for (std::size_t i = 0; i < m_dirty.size(); ++i) {
    if (!m_dirty[i]) continue;
    columns.push_back(names[i]);
    values.push_back(*m_written[i]);
  }
  const int idColumn = FindIdColumn();
  detail::Connection* connection = m_pOpenedOn->GetConnection();
  std::string error;

  if (m_rowState == RowState::Adding) {
    long long newId = 0;
    const std::string idName = idColumn >= 0 ? names[static_cast<std::size_t>(idColumn)] : std::string("id");
    if (!connection->Insert(m_baseTable, columns, values, idName, newId, error)) {
      SetError(std::move(error));
      return 0;
    }
    if (idColumn >= 0) {
      if (m_written.size() != names.size()) {
        m_written.assign(names.size(), std::nullopt);
        m_dirty.assign(names.size(), 0);
      }
      m_written[static_cast<std::size_t>(idColumn)].emplace(newId);
      m_bAnyWritten = true;
    }
    for (auto& dirty : m_dirty) dirty = 0;
    m_rowState = RowState::Inserted;
    return 1;
  }

  if (columns.empty()) return 1;
  if (idColumn < 0) {
    SetError("the query has no ID column, so its row cannot be updated (statement: " + m_cursor->Sql() + ")");
    return 0;
  }
  Cell idCell;
  long long id = 0;
  if (!GetCell(idColumn, idCell) ||
      !CellToInteger(idCell.kind, idCell.integer, idCell.real, idCell.text, id)) {
    SetError("the current row has no readable ID, so it cannot be updated");
    return 0;
  }
  std::string sql = "update " + m_baseTable + " set ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += ',';
    sql += columns[i] + "=?";
  }
  sql += " where " + names[static_cast<std::size_t>(idColumn)] + "=?";
  values.emplace_back(id);
  long long affected = 0;
  if (!connection->Execute(sql, values, affected, error)) {
    SetError(std::move(error));
    return 0;
  }
  if (affected < 1) {
    SetError("no row of " + m_baseTable + " has the ID " + std::to_string(id) + " any more");
    return 0;
  }
  for (auto& dirty : m_dirty) dirty = 0;
  return 1;
}

}  // namespace Ostrel
