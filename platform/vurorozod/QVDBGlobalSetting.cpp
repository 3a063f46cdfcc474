#include "vurorozod/QVDBGlobalSetting.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ostrel/ADOTransaction.h"
#include "ostrel/ConnectionUri.h"
#include "zovo/WeatherColumns.h"

namespace {

constexpr int kTableCount = 5;

const char* const kDefaultNames[kTableCount] = {"Country", "Province", "City", "Weather", "WeatherNew"};
const char* const kEnvironmentNames[kTableCount] = {
    "VODIDUVOR_TABLE_COUNTRY", "VODIDUVOR_TABLE_PROVINCE", "VODIDUVOR_TABLE_CITY",
    "VODIDUVOR_TABLE_WEATHER", "VODIDUVOR_TABLE_WEATHER_NEW",
};
const char* const kRoleNames[kTableCount] = {"country", "province", "city", "design-code weather",
                                             "handbook weather"};

enum class ColumnType { Integer, Real, Text };

constinit CQVDBGlobalSetting::NewStoreFiller g_newStoreFiller = nullptr;

}  // namespace

void CQVDBGlobalSetting::SetNewStoreFiller(NewStoreFiller filler) { g_newStoreFiller = filler; }

CQVDBGlobalSetting::NewStoreFiller CQVDBGlobalSetting::GetNewStoreFiller() { return g_newStoreFiller; }

CQVDBGlobalSetting* CQVDBGlobalSetting::GetGlobalSetting() {
  static CQVDBGlobalSetting setting;
  return &setting;
}

CQVDBGlobalSetting::CQVDBGlobalSetting() { ResetTableNames(); }

CQVDBGlobalSetting::~CQVDBGlobalSetting() = default;

bool CQVDBGlobalSetting::IsPlainIdentifier(const CString& name) {
  if (name.IsEmpty() || name.GetLength() > 63) return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    unsigned char ch = static_cast<unsigned char>(name.GetAt(i));
    bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
    bool digit = ch >= '0' && ch <= '9';
    if (!(letter || (digit && i > 0))) return false;
  }
  return true;
}

CString CQVDBGlobalSetting::GetDefaultTableName(Table table) {
  return CString(kDefaultNames[static_cast<int>(table)]);
}

void CQVDBGlobalSetting::ResetTableNames() {
  for (int i = 0; i < kTableCount; ++i) {
    m_tableNames[i] = kDefaultNames[i];
    const char* fromEnvironment = std::getenv(kEnvironmentNames[i]);
    if (!fromEnvironment || !*fromEnvironment) continue;
    if (IsPlainIdentifier(fromEnvironment)) {
      m_tableNames[i] = fromEnvironment;
    } else {
      m_strLastError.Format("%s=\"%s\" is not a plain SQL identifier; the %s table keeps the name %s",
                            kEnvironmentNames[i], fromEnvironment, kRoleNames[i], kDefaultNames[i]);
      std::fprintf(stderr, "VODiduvor: %s\n", m_strLastError.GetString());
    }
  }
}

int CQVDBGlobalSetting::SetTableName(Table table, const CString& name) {
  const int index = static_cast<int>(table);
  if (!IsPlainIdentifier(name)) {
    m_strLastError.Format(
        "\"%s\" is not a plain SQL identifier (a letter or _, then letters, digits or _, at most "
        "63 characters); the %s table keeps the name %s",
        name, kRoleNames[index], m_tableNames[index]);
    return 0;
  }
  for (int i = 0; i < kTableCount; ++i) {
    if (i != index && AfxEqualNoCase(m_tableNames[i].view(), name.view())) {
      m_strLastError.Format("\"%s\" is already the name of the %s table", name, kRoleNames[i]);
      return 0;
    }
  }
  const CString previous = m_tableNames[index];
  m_tableNames[index] = name;
  m_strLastError.Empty();
  if (m_database.IsOpen() && !CreateTable(table)) {
    // A name the database cannot take (a key word, a reserved prefix) is refused like any other.
    m_tableNames[index] = previous;
    return 0;
  }
  return 1;
}

CString CQVDBGlobalSetting::ResolveConnectionUri() const {
  if (!m_strUri.IsEmpty()) return m_strUri;
  const char* fromEnvironment = std::getenv("VODIDUVOR_DB");
  if (fromEnvironment && *fromEnvironment) return CString(fromEnvironment);
  std::filesystem::path folder;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome && dataHome[0] == '/') {
    folder = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return CString();
    folder = std::filesystem::path(home) / ".local" / "share";
  }
  return CString("sqlite:" + (folder / "vodiduvor" / "weather.db").string());
}

CString CQVDBGlobalSetting::GetConnectionUri() const { return ResolveConnectionUri(); }

CString CQVDBGlobalSetting::GetConnectionDisplayText() const {
  if (m_database.IsOpen()) return m_database.GetConnectionText();
  return CString(Ostrel::RedactUri(ResolveConnectionUri().view()));
}

int CQVDBGlobalSetting::SetConnectionUri(const CString& uri) {
  m_database.Close();
  m_strLastError.Empty();
  if (!uri.IsEmpty()) {
    Ostrel::ConnectionUri parsed = Ostrel::ParseConnectionUri(uri.view());
    if (parsed.scheme == Ostrel::ConnectionUri::Scheme::Invalid) {
      m_strLastError = CString(parsed.error);
      m_strUri = uri;  // kept, so that the next use fails with this reason instead of opening another store
      return 0;
    }
  }
  m_strUri = uri;
  return 1;
}

void CQVDBGlobalSetting::CloseDatabase() { m_database.Close(); }

bool CQVDBGlobalSetting::EnsureOpen() {
  if (m_database.IsOpen()) return true;
  CString uri = ResolveConnectionUri();
  if (uri.IsEmpty()) {
    m_strLastError = "no folder for the default database: set VODIDUVOR_DB, XDG_DATA_HOME or HOME";
    return false;
  }
  const bool defaultStore = m_strUri.IsEmpty() && !std::getenv("VODIDUVOR_DB");
  if (defaultStore) {
    // The default file: its folder is created on first use.
    Ostrel::ConnectionUri parsed = Ostrel::ParseConnectionUri(uri.view());
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(parsed.path).parent_path(), ec);
    if (ec) {
      m_strLastError.Format("cannot create the folder of the database \"%s\": %s", CString(parsed.path),
                            CString(ec.message()));
      return false;
    }
  }
  if (!m_database.Open(uri)) {
    m_strLastError = m_database.LastErrorText();
    return false;
  }
  m_strLastError.Empty();
  const NewStoreFiller filler = g_newStoreFiller;
  if (defaultStore && filler != nullptr && HasNoTables()) CreateFilledStore(filler);
  else EnsureTables();  // a failure is kept in GetLastErrorText(); reads of existing tables still work
  return true;
}

bool CQVDBGlobalSetting::HasNoTables() {
  for (const CString& name : m_tableNames) {
    if (m_database.TableExists(name) || !m_database.LastErrorText().IsEmpty()) return false;
  }
  return true;
}

void CQVDBGlobalSetting::CreateFilledStore(NewStoreFiller filler) {
  CString notice, error;
  {
    Ostrel::CADOTransaction transaction(m_database);
    if (!transaction.IsActive()) {
      error = m_database.LastErrorText();
    } else if (!HasNoTables()) {
      // Another process's first use filled it while this one waited for the writer lock.
      transaction.Commit();
      EnsureTables();
      return;
    } else if (!EnsureTables()) {
      error = m_strLastError;
    } else if (filler(m_database, notice, error)) {
      if (transaction.Commit()) {
        std::fprintf(stderr, "VODiduvor: %s\n", notice.GetString());
        return;
      }
      error = m_database.LastErrorText();
    }
  }  // rolled back
  EnsureTables();
  std::fprintf(stderr, "VODiduvor: the new database %s was created empty: %s\n", m_database.GetConnectionText().GetString(),
               error.GetString());
}

Ostrel::CADODatabase* CQVDBGlobalSetting::GetUserDatabase() {
  EnsureOpen();
  return &m_database;
}

Ostrel::CADODatabase* CQVDBGlobalSetting::GetLoadParamDatabase() { return GetUserDatabase(); }

int CQVDBGlobalSetting::EnsureTables() {
  if (!m_database.IsOpen()) {
    m_strLastError = "the database is not open";
    return 0;
  }
  bool ok = true;
  for (int i = 0; i < kTableCount; ++i) ok = CreateTable(static_cast<Table>(i)) && ok;
  return ok ? 1 : 0;
}

bool CQVDBGlobalSetting::CreateTable(Table table) {
  const CString& name = m_tableNames[static_cast<int>(table)];
  if (m_database.TableExists(name)) return true;
  if (!m_database.LastErrorText().IsEmpty()) {
    m_strLastError.Format("cannot look up the table %s: %s", name, m_database.LastErrorText());
    return false;
  }
  const bool sqlite = m_database.GetEngine() == Ostrel::CADODatabase::Engine::SQLite;
  const char* idType = sqlite ? "integer primary key autoincrement" : "integer generated by default as identity primary key";
  const char* realType = sqlite ? "real" : "double precision";
  auto typeText = [&](ColumnType type) -> CString {
    switch (type) {
      case ColumnType::Integer: return "integer not null default 0";
      case ColumnType::Real: return CString(realType) + " not null default 0";
      case ColumnType::Text: return "text not null default ''";
    }
    return CString();
  };

  CString create;
  CString indexedColumn;
  switch (table) {
    case Table::Country:
      create.Format("create table %s (Id %s, Name %s)", name, idType, typeText(ColumnType::Text));
      break;
    case Table::Province:
      create.Format("create table %s (Id %s, CId %s, Name %s)", name, idType, typeText(ColumnType::Integer),
                    typeText(ColumnType::Text));
      indexedColumn = "CId";
      break;
    case Table::City:
      create.Format("create table %s (Id %s, PId %s, Name %s)", name, idType, typeText(ColumnType::Integer),
                    typeText(ColumnType::Text));
      indexedColumn = "PId";
      break;
    case Table::Weather:
    case Table::WeatherNew:
      // The weather record reads the columns in this order. A column that may hold no value has
      // no default either: a row written without it holds none.
      create.Format("create table %s (ID %s, CId %s", name, idType, typeText(ColumnType::Integer));
      for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
        if (column.nullable) create.AppendFormat(", %s %s", column.name, column.IsInteger() ? "integer" : realType);
        else create.AppendFormat(", %s %s", column.name, typeText(column.IsInteger() ? ColumnType::Integer : ColumnType::Real));
      }
      create += ")";
      indexedColumn = "CId";
      break;
  }

  // Table and index together, or neither.
  Ostrel::CADOTransaction transaction(m_database);
  if (!transaction.IsActive()) {
    m_strLastError.Format("cannot create the table %s: %s", name, m_database.LastErrorText());
    return false;
  }
  bool ok = m_database.RunStatement(create) != 0;
  if (ok && !indexedColumn.IsEmpty()) {
    // PostgreSQL keeps 63 bytes of a name: the index of a table with a long name would be cut to
    // the table's own name, so the table's part of it is shortened instead.
    const int kept = std::min(name.GetLength(), 63 - static_cast<int>(std::strlen("__idx")) - indexedColumn.GetLength());
    ok = m_database.RunStatement(FormatString("create index %s_%s_idx on %s (%s)", name.Left(kept), indexedColumn,
                                              name, indexedColumn)) != 0;
  }
  if (!ok || !transaction.Commit()) {
    m_strLastError.Format("cannot create the table %s: %s", name, m_database.LastErrorText());
    return false;
  }
  return true;
}
