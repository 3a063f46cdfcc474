#include "vurorozod/QVDBGlobalSetting.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "os/DataFolder.h"
#include "os/Environment.h"
#include "os/File.h"
#include "ostrel/ADOTransaction.h"
#include "ostrel/ConnectionUri.h"
#include "zovo/WeatherColumns.h"

namespace {

constexpr int kTableCount = CQVDBGlobalSetting::kTableCount;
constexpr int kCatalogueTableCount = CQVDBGlobalSetting::kCatalogueTableCount;

const char* const kDefaultNames[kTableCount] = {"Country", "Province", "City", "Weather", "WeatherNew",
                                                "WeatherProvenance", "Recycle", "RecycleRow"};
const char* const kEnvironmentNames[kTableCount] = {
    "VODIDUVOR_TABLE_COUNTRY", "VODIDUVOR_TABLE_PROVINCE", "VODIDUVOR_TABLE_CITY",
    "VODIDUVOR_TABLE_WEATHER", "VODIDUVOR_TABLE_WEATHER_NEW", "VODIDUVOR_TABLE_PROVENANCE",
    "VODIDUVOR_TABLE_RECYCLE", "VODIDUVOR_TABLE_RECYCLE_ROW",
};
const char* const kRoleNames[kTableCount] = {"country", "province", "city", "design-code weather",
                                             "handbook weather", "provenance", "recycle", "recycled rows"};

enum class ColumnType { Integer, Real, Text };

constinit CQVDBGlobalSetting::NewStoreFiller g_newStoreFiller = nullptr;
constinit CQVDBGlobalSetting::OlderCatalogueUpgrader g_olderCatalogueUpgrader = nullptr;

}  // namespace

void CQVDBGlobalSetting::SetNewStoreFiller(NewStoreFiller filler) { g_newStoreFiller = filler; }

CQVDBGlobalSetting::NewStoreFiller CQVDBGlobalSetting::GetNewStoreFiller() { return g_newStoreFiller; }

void CQVDBGlobalSetting::SetOlderCatalogueUpgrader(OlderCatalogueUpgrader upgrader) {
  g_olderCatalogueUpgrader = upgrader;
}

CQVDBGlobalSetting::OlderCatalogueUpgrader CQVDBGlobalSetting::GetOlderCatalogueUpgrader() {
  return g_olderCatalogueUpgrader;
}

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

namespace {
CString& NoteName() {
  static CString name("VODiduvor");
  return name;
}
}  // namespace

void CQVDBGlobalSetting::SetNoteName(const CString& name) { NoteName() = name; }
CString CQVDBGlobalSetting::GetNoteName() { return NoteName(); }

void CQVDBGlobalSetting::ResetTableNames() {
  for (int i = 0; i < kTableCount; ++i) {
    m_tableNames[i] = kDefaultNames[i];
    const auto fromEnvironment = VdvOs::GetNonEmptyEnvironment(kEnvironmentNames[i]);
    if (!fromEnvironment) continue;
    if (IsPlainIdentifier(CString(*fromEnvironment))) {
      m_tableNames[i] = CString(*fromEnvironment);
    } else {
      m_strLastError.Format("%s=\"%s\" is not a plain SQL identifier; the %s table keeps the name %s",
                            kEnvironmentNames[i], fromEnvironment->c_str(), kRoleNames[i], kDefaultNames[i]);
      std::fprintf(stderr, "%s: %s\n", GetNoteName().GetString(), m_strLastError.GetString());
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
  if (const auto fromEnvironment = VdvOs::GetNonEmptyEnvironment("VODIDUVOR_DB")) return CString(*fromEnvironment);
  const std::string folder = VdvOs::UserDataFolder();
  if (folder.empty()) return CString();
  return CString("sqlite:" + VdvOs::Utf8FromPath(VdvOs::PathFromUtf8(folder) / "weather.db"));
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

void CQVDBGlobalSetting::SetIntent(Intent intent) {
  if (intent == m_intent) return;
  // A connection opened for reading is read-only: a writer needs a new one, and a reader should
  // not keep a writer's.
  m_database.Close();
  m_intent = intent;
}

bool CQVDBGlobalSetting::IsModuleTable(std::string_view name) const {
  for (int i = kCatalogueTableCount; i < kTableCount; ++i)
    if (AfxEqualNoCase(name, m_tableNames[i].view())) return true;
  return false;
}

bool CQVDBGlobalSetting::EnsureOpen() {
  if (m_database.IsOpen()) return true;
  m_refusal = Refusal::None;
  CString uri = ResolveConnectionUri();
  if (uri.IsEmpty()) {
    m_strLastError.Format("no folder for the default database: set VODIDUVOR_DB, %s", VdvOs::UserDataFolderSettings());
    return false;
  }
  const bool defaultStore = m_strUri.IsEmpty() && !VdvOs::GetNonEmptyEnvironment("VODIDUVOR_DB");
  if (defaultStore) {
    // The default file is made, with its folder, on its first use, whatever the intent. A file
    // that exists is opened as the intent says, like any other.
    const std::string path = Ostrel::ParseConnectionUri(uri.view()).path;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(VdvOs::PathFromUtf8(path), ec)) &&
        !CreateDefaultStore(path))
      return false;
  }
  // A server connection lost, or not made, a moment ago is not tried again at once: every
  // statement of what the user is doing would wait for the server once more (a stalled one for
  // its whole time-out). They fail with the reason instead; a later use tries again.
  const auto now = std::chrono::steady_clock::now();
  if (m_database.LostAt() > m_serverFailedAt) {
    m_serverFailedAt = m_database.LostAt();
    m_strServerFailedUri = m_strOpenedUri;
  }
  if (m_strServerFailedUri == uri && now - m_serverFailedAt < kReconnectPause) {
    m_strLastError = m_database.LastErrorText();
    return false;
  }
  // A writer's file gets its WAL journal only once it is known to be a catalogue.
  const auto access = m_intent == Intent::Read ? Ostrel::CADODatabase::Access::ReadOnly
                                               : Ostrel::CADODatabase::Access::ReadWriteAsItIs;
  if (!m_database.Open(uri, access)) {
    m_strLastError = m_database.LastErrorText();
    using Failure = Ostrel::CADODatabase::Failure;
    const Failure failure = Ostrel::CADODatabase::KindOfFailure(m_strLastError);
    if (failure == Failure::CannotConnect || failure == Failure::TimedOut) {
      m_serverFailedAt = std::chrono::steady_clock::now();
      m_strServerFailedUri = uri;
    }
    return false;
  }
  m_strOpenedUri = uri;
  ++m_nOpenCount;
  m_strLastError.Empty();
  return PrepareCatalogue(defaultStore);
}

namespace {

// The file and the journal files SQLite may keep beside it.
void RemoveDatabaseFiles(const std::string& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) VdvOs::RemoveFile(path + suffix);
}

}  // namespace

bool CQVDBGlobalSetting::CreateDefaultStore(const std::string& path) {
  const std::filesystem::path folder = VdvOs::PathFromUtf8(path).parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    m_strLastError.Format("cannot create the folder of the database \"%s\": %s", CString(VdvOs::Utf8FromPath(folder)),
                          CString(ec.message()));
    return false;
  }
  const CString storeName = CString(Ostrel::RedactUri(ResolveConnectionUri().view()));
  // A name of this process's own beside the file (the same file system, so that it can be linked
  // into place); a new file: never one someone left there.
  std::random_device entropy;
  std::string building;
  std::string createError = "every name tried was taken";
  VdvOs::NewFileResult created = VdvOs::NewFileResult::Exists;
  for (int attempt = 0; attempt < 8 && created == VdvOs::NewFileResult::Exists; ++attempt) {
    building = path + ".new-" + std::to_string(VdvOs::ProcessId()) + "-" + std::to_string(entropy() % 1000000u);
    created = VdvOs::CreateNewFile(building, createError);
  }
  if (created != VdvOs::NewFileResult::Created) {
    m_strLastError.Format("cannot create the database \"%s\": %s", CString(path), CString(createError));
    return false;
  }

  CString said;
  if (!m_database.Open(CString("sqlite:" + building), Ostrel::CADODatabase::Access::ReadWriteAsItIs) ||
      !m_database.UseWriteAheadLog()) {
    m_strLastError.Format("cannot create the database \"%s\": %s", CString(path), m_database.LastErrorText());
    m_database.Close();
    RemoveDatabaseFiles(building);
    return false;
  }
  CreateFilledStore(g_newStoreFiller, storeName, said);
  const bool made = EnsureTables() != 0;
  const CString reason = m_strLastError;
  // The last connection's close writes the WAL into the file and removes it: the file alone is
  // then the whole store.
  m_database.Close();
  std::error_code walEc;
  if (!made || std::filesystem::exists(VdvOs::PathFromUtf8(building + "-wal"), walEc)) {
    m_strLastError.Format("cannot create the database \"%s\": %s", CString(path),
                          made ? CString("its journal could not be written into it") : reason);
    RemoveDatabaseFiles(building);
    return false;
  }
  // Moved into place whole, unless another process's first use was quicker: then its store is
  // the one, and this one is dropped unsaid. Neither call ever replaces a file.
  std::string moveError;
  const VdvOs::MoveResult moved = VdvOs::MoveWithoutReplacing(building, path, moveError);
  RemoveDatabaseFiles(building);
  if (moved == VdvOs::MoveResult::Moved) {
    if (!said.IsEmpty()) std::fprintf(stderr, "%s: %s\n", GetNoteName().GetString(), said.GetString());
    return true;
  }
  if (moved == VdvOs::MoveResult::TargetExists) return true;
  // A file system with neither: the store is made in the file itself, under the writer lock. A
  // reader that comes in meanwhile may find it empty and refuse it.
  if (!m_database.Open(ResolveConnectionUri(), Ostrel::CADODatabase::Access::ReadWriteAsItIs) ||
      !m_database.UseWriteAheadLog()) {
    m_strLastError.Format("cannot create the database \"%s\": %s", CString(path), m_database.LastErrorText());
    m_database.Close();
    return false;
  }
  said.Empty();
  CreateFilledStore(g_newStoreFiller, storeName, said);
  m_database.Close();
  if (!said.IsEmpty()) std::fprintf(stderr, "%s: %s\n", GetNoteName().GetString(), said.GetString());
  return true;
}

// What the opening does with the tables, by intent: a reader only looks, a writer completes a
// catalogue (or makes one in an empty database), a creator makes one wherever it is. A default
// store that has none of the tables yet is filled as it gets them.
bool CQVDBGlobalSetting::PrepareCatalogue(bool defaultStore) {
  std::vector<Ostrel::SchemaObject> schema;
  if (!m_database.GetSchema(schema)) {
    m_strLastError.Format("cannot list the tables: %s", m_database.LastErrorText());
    // A server that stopped answering closed the connection; otherwise reads of the tables may
    // still work (and say why they do not).
    return m_database.IsOpen();
  }
  int ours = 0;
  bool others = false;
  for (const Ostrel::SchemaObject& object : schema) {
    if (object.kind != Ostrel::SchemaObject::Kind::Table) continue;
    bool isOurs = false;
    for (int i = 0; i < kCatalogueTableCount; ++i) isOurs = isOurs || AfxEqualNoCase(object.name, m_tableNames[i].view());
    if (isOurs) ++ours;
    // The module's own tables beside a catalogue are neither a catalogue nor another program's.
    else if (!IsModuleTable(object.name)) others = true;
  }
  if (ours == 0 && m_intent != Intent::Create && (others || m_intent == Intent::Read)) {
    m_refusal = others ? Refusal::OtherTables : Refusal::NoCatalogue;
    CString names;
    for (int i = 0; i < kCatalogueTableCount; ++i) names += (names.IsEmpty() ? "" : ", ") + m_tableNames[i];
    if (others) {
      m_strLastError.Format("it holds other tables and none of the weather catalogue's (%s), so it is left as it is",
                            names);
    } else {
      m_strLastError.Format("it holds no weather catalogue (none of the tables %s)", names);
    }
    m_database.CloseBecause(m_strLastError);
    return false;
  }
  if (m_intent == Intent::Read) return true;
  if (!m_database.UseWriteAheadLog()) {
    m_strLastError = m_database.LastErrorText();
    m_database.CloseBecause(m_strLastError);
    return false;
  }
  if (defaultStore && ours == 0 && g_newStoreFiller != nullptr) {
    CString said;
    CreateFilledStore(g_newStoreFiller, m_database.GetConnectionText(), said);
    if (!said.IsEmpty()) std::fprintf(stderr, "%s: %s\n", GetNoteName().GetString(), said.GetString());
    return true;
  }
  CreateMissing(schema);  // a failure is kept in GetLastErrorText(); reads of existing tables still work
  return true;
}

void CQVDBGlobalSetting::CreateFilledStore(NewStoreFiller filler, const CString& storeName, CString& said) {
  said.Empty();
  CString notice, error;
  {
    Ostrel::CADOTransaction transaction(m_database);
    std::vector<Ostrel::SchemaObject> schema;
    if (!transaction.IsActive()) {
      error = m_database.LastErrorText();
    } else if (!m_database.GetSchema(schema)) {
      error.Format("cannot list the tables: %s", m_database.LastErrorText());
    } else if (std::any_of(schema.begin(), schema.end(), [&](const Ostrel::SchemaObject& object) {
                 return object.kind == Ostrel::SchemaObject::Kind::Table &&
                        std::any_of(std::begin(m_tableNames), std::begin(m_tableNames) + kCatalogueTableCount,
                                    [&](const CString& name) { return AfxEqualNoCase(object.name, name.view()); });
               })) {
      // Another process's first use filled it while this one waited for the writer lock.
      transaction.Commit();
      EnsureTables();
      return;
    } else if (!CreateMissing(schema)) {
      error = m_strLastError;
    } else if (filler == nullptr) {
      if (transaction.Commit()) return;  // tables only
      error = m_database.LastErrorText();
    } else if (filler(m_database, storeName, notice, error)) {
      if (transaction.Commit()) {
        said = notice;
        return;
      }
      error = m_database.LastErrorText();
    }
  }  // rolled back
  EnsureTables();
  said.Format("the new database %s was created empty: %s", storeName, error);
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
  std::vector<Ostrel::SchemaObject> schema;
  if (!m_database.GetSchema(schema)) {
    m_strLastError.Format("cannot list the tables: %s", m_database.LastErrorText());
    return 0;
  }
  return CreateMissing(schema) ? 1 : 0;
}

namespace {

bool HasObject(const std::vector<Ostrel::SchemaObject>& schema, Ostrel::SchemaObject::Kind kind, const CString& name) {
  for (const Ostrel::SchemaObject& object : schema) {
    if (object.kind == kind && AfxEqualNoCase(object.name, name.view())) return true;
  }
  return false;
}

}  // namespace

// The indexes of a table: its parent column, and the name within its parent (the look-up of
// every name-keyed write). Not unique: a catalogue that holds two rows of one name stays
// readable. PostgreSQL keeps 63 bytes of a name: the table's part of an index name is shortened
// so that the whole stays within them.
std::vector<CQVDBGlobalSetting::IndexDefinition> CQVDBGlobalSetting::IndexesOf(Table table) const {
  const CString& name = m_tableNames[static_cast<int>(table)];
  std::vector<IndexDefinition> indexes;
  auto add = [&](const char* columns, const char* suffix) {
    const int kept = std::min(name.GetLength(), 63 - static_cast<int>(std::strlen(suffix)) - 1);
    indexes.push_back({FormatString("%s_%s", name.Left(kept), CString(suffix)), CString(columns)});
  };
  switch (table) {
    case Table::Country: add("Name", "Name_idx"); break;
    case Table::Province:
      add("CId", "CId_idx");
      add("CId, Name", "CId_Name_idx");
      break;
    case Table::City:
      add("PId", "PId_idx");
      add("PId, Name", "PId_Name_idx");
      break;
    case Table::Weather:
    case Table::WeatherNew: add("CId", "CId_idx"); break;
    case Table::Provenance: add("CId, Source", "CId_Source_idx"); break;
    case Table::Recycle: break;
    case Table::RecycleRow: add("RecycleId", "RecycleId_idx"); break;
  }
  return indexes;
}

CString CQVDBGlobalSetting::CreateTableSql(Table table) const {
  const CString& name = m_tableNames[static_cast<int>(table)];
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

  // "if not exists": another process may have made it since the schema was listed.
  CString create;
  switch (table) {
    case Table::Country:
      create.Format("create table if not exists %s (Id %s, Name %s)", name, idType, typeText(ColumnType::Text));
      break;
    case Table::Province:
      create.Format("create table if not exists %s (Id %s, CId %s, Name %s)", name, idType,
                    typeText(ColumnType::Integer), typeText(ColumnType::Text));
      break;
    case Table::City:
      create.Format("create table if not exists %s (Id %s, PId %s, Name %s)", name, idType,
                    typeText(ColumnType::Integer), typeText(ColumnType::Text));
      break;
    case Table::Weather:
    case Table::WeatherNew:
      // The weather record reads the columns in this order. A column that may hold no value has
      // no default either: a row written without it holds none.
      create.Format("create table if not exists %s (ID %s, CId %s", name, idType, typeText(ColumnType::Integer));
      for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns()) {
        if (column.nullable) create.AppendFormat(", %s %s", column.name, column.IsInteger() ? "integer" : realType);
        else create.AppendFormat(", %s %s", column.name, typeText(column.IsInteger() ? ColumnType::Integer : ColumnType::Real));
      }
      create += ")";
      break;
    case Table::Provenance:
      // Where the weather row of a city (CId) in a table (Source: 0 design code, 1 handbook) comes
      // from. StationId: the national station number, none for a row of no station. ChangedAt: UTC,
      // ISO 8601, empty while Changed is 0.
      create.Format(
          "create table if not exists %s (ID %s, CId %s, Source %s, Title %s, Edition %s, Period %s, StationId integer, "
          "StationName %s, Changed %s, ChangedAt %s)",
          name, idType, typeText(ColumnType::Integer), typeText(ColumnType::Integer), typeText(ColumnType::Text),
          typeText(ColumnType::Text), typeText(ColumnType::Text), typeText(ColumnType::Text),
          typeText(ColumnType::Integer), typeText(ColumnType::Text));
      break;
    case Table::Recycle:
      // One deletion that can be undone. DeletedAt: UTC, ISO 8601; Kind: city, province or country;
      // Label: the deleted place's path of names; Cities: how many cities it took.
      create.Format("create table if not exists %s (ID %s, DeletedAt %s, Kind %s, Label %s, Cities %s)", name, idType,
                    typeText(ColumnType::Text), typeText(ColumnType::Text), typeText(ColumnType::Text),
                    typeText(ColumnType::Integer));
      break;
    case Table::RecycleRow:
      // One row a deletion took: the role of its table (country, province, city, weather, handbook,
      // provenance) and its columns as one JSON object, each value as the engine held it.
      create.Format("create table if not exists %s (ID %s, RecycleId %s, TableRole %s, RowData %s)", name, idType,
                    typeText(ColumnType::Integer), typeText(ColumnType::Text), typeText(ColumnType::Text));
      break;
  }
  return create;
}

// Creates the tables of the catalogue that schema lacks, and the indexes that their tables
// (new or old) lack, in one transaction that holds the writer lock. A table that cannot be made
// is an error; an index that cannot be made (a read-only store) is not: it only speeds look-ups,
// and the next writer makes it.
bool CQVDBGlobalSetting::CreateMissing(const std::vector<Ostrel::SchemaObject>& schema) {
  std::vector<CString> tableStatements, indexStatements;
  CString firstMissing;
  for (int i = 0; i < kTableCount; ++i) {
    const Table table = static_cast<Table>(i);
    if (!HasObject(schema, Ostrel::SchemaObject::Kind::Table, m_tableNames[i])) {
      tableStatements.push_back(CreateTableSql(table));
      if (firstMissing.IsEmpty()) firstMissing = m_tableNames[i];
    }
    for (const IndexDefinition& index : IndexesOf(table)) {
      if (!HasObject(schema, Ostrel::SchemaObject::Kind::Index, index.name))
        indexStatements.push_back(
            FormatString("create index if not exists %s on %s (%s)", index.name, m_tableNames[i], index.columns));
    }
  }
  if (tableStatements.empty() && indexStatements.empty()) return true;

  const bool tablesMissing = !tableStatements.empty();
  auto fail = [&] {
    if (tablesMissing)
      m_strLastError.Format("cannot create the table %s: %s", firstMissing, m_database.LastErrorText());
    return !tablesMissing;
  };
  // Tables and indexes together, or none of them.
  Ostrel::CADOTransaction transaction(m_database);
  if (!transaction.IsActive()) return fail();
  for (const CString& statement : tableStatements) {
    if (!m_database.RunStatement(statement)) return fail();
  }
  for (const CString& statement : indexStatements) {
    if (!m_database.RunStatement(statement)) return fail();
  }
  if (!transaction.Commit()) return fail();
  // A catalogue of an older version that has just got the provenance table.
  const bool olderCatalogue =
      HasObject(schema, Ostrel::SchemaObject::Kind::Table, m_tableNames[static_cast<int>(Table::Weather)]) &&
      !HasObject(schema, Ostrel::SchemaObject::Kind::Table, m_tableNames[static_cast<int>(Table::Provenance)]);
  if (olderCatalogue && g_olderCatalogueUpgrader != nullptr) g_olderCatalogueUpgrader(m_database);
  return true;
}

bool CQVDBGlobalSetting::CreateTable(Table table) {
  std::vector<Ostrel::SchemaObject> schema;
  if (!m_database.GetSchema(schema)) {
    m_strLastError.Format("cannot look up the table %s: %s", m_tableNames[static_cast<int>(table)],
                          m_database.LastErrorText());
    return false;
  }
  if (HasObject(schema, Ostrel::SchemaObject::Kind::Table, m_tableNames[static_cast<int>(table)])) return true;
  if (m_intent == Intent::Read) return true;  // a reader creates nothing; reads of it say it is missing
  // Only this table is missing as far as this call is concerned: the others are left alone.
  for (int i = 0; i < kTableCount; ++i) {
    if (i == static_cast<int>(table)) continue;
    Ostrel::SchemaObject present;
    present.kind = Ostrel::SchemaObject::Kind::Table;
    present.name = m_tableNames[i].str();
    schema.push_back(present);
    for (const IndexDefinition& index : IndexesOf(static_cast<Table>(i))) {
      present.kind = Ostrel::SchemaObject::Kind::Index;
      present.name = index.name.str();
      schema.push_back(present);
    }
  }
  return CreateMissing(schema);
}
