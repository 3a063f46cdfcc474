#pragma once
// CQVDBGlobalSetting: the process-wide settings of the record store: the connection and the
// names of the five tables.
//
// Connection, in this order: the URI given to SetConnectionUri(), else the environment variable
// VODIDUVOR_DB, else "sqlite:" + $XDG_DATA_HOME/vodiduvor/weather.db (~/.local/share/… when
// XDG_DATA_HOME is unset; the folder is created). The user database and the load-parameter
// database are one connection, opened on first use. What the opening does with the tables
// depends on the intent (SetIntent): a writer (the default) creates the missing tables and
// indexes, a reader only reads, a creator makes the tables in any database. Whatever the intent,
// the default file is made on its first use (when it does not exist), with its tables and the
// new store's filling (SetNewStoreFiller); a file that exists is opened as the intent says.
//
// Table names: the name given to a setter, else the environment variable
// (VODIDUVOR_TABLE_COUNTRY, _PROVINCE, _CITY, _WEATHER, _WEATHER_NEW, _PROVENANCE, _RECYCLE,
// _RECYCLE_ROW, read once at start-up), else the default (Country, Province, City, Weather,
// WeatherNew, WeatherProvenance, Recycle, RecycleRow). Only plain SQL identifiers are accepted.
//
// The first five are the catalogue: whether a database holds one is told by them alone. The
// other three are the module's own beside it (where a weather row comes from, and what a deletion
// took, to be restored); a writer adds them to a catalogue that lacks them (one made by an older
// version), which changes nothing else in it.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"

class CQVDBGlobalSetting {
 public:
  enum class Table { Country, Province, City, Weather, WeatherNew, Provenance, Recycle, RecycleRow };
  static constexpr int kCatalogueTableCount = 5;  // Country … WeatherNew
  static constexpr int kTableCount = 8;

  // What the program means to do with the catalogue, which decides how it is opened:
  // - Read: the connection is read-only (a SQLite file is never created, its journal mode never
  //   changed); a database without any table of the catalogue is refused. The one exception is
  //   the default file before its first use, which is made first (see above).
  // - Write (default): missing tables and indexes of a catalogue are created, and a new (empty)
  //   database gets all of them; a database that holds other tables and none of the
  //   catalogue's is refused rather than taken over.
  // - Create: missing tables and indexes are created in whatever database it is.
  enum class Intent { Read, Write, Create };
  // Why the last opening refused the database.
  enum class Refusal { None, NoCatalogue, OtherTables };

  // The singleton; never null.
  static CQVDBGlobalSetting* GetGlobalSetting();

  // The name the module's notes on standard error begin with ("VODiduvor: the new database …"),
  // unless the host names itself: a command-line host gives its own program's name, so that every
  // line it prints begins alike. Set it before the first GetGlobalSetting, whose notes use it too.
  static void SetNoteName(const CString& name);
  static CString GetNoteName();

  CQVDBGlobalSetting(const CQVDBGlobalSetting&) = delete;
  CQVDBGlobalSetting& operator=(const CQVDBGlobalSetting&) = delete;

  CString GetCountryTableName() const { return m_tableNames[0]; }
  CString GetProvinceTableName() const { return m_tableNames[1]; }
  CString GetCityTableName() const { return m_tableNames[2]; }
  CString GetWeatherTableName() const { return m_tableNames[3]; }
  CString GetWeatherNewTableName() const { return m_tableNames[4]; }
  CString GetProvenanceTableName() const { return m_tableNames[5]; }
  CString GetRecycleTableName() const { return m_tableNames[6]; }
  CString GetRecycleRowTableName() const { return m_tableNames[7]; }
  CString GetTableName(Table table) const { return m_tableNames[static_cast<int>(table)]; }

  // Non-zero on success; a name that is not a plain SQL identifier is refused (see
  // GetLastErrorText()) and the old name kept. With the database open, a missing table of the
  // new name is created at once; when it cannot be, the name is refused too.
  int SetCountryTableName(const CString& name) { return SetTableName(Table::Country, name); }
  int SetProvinceTableName(const CString& name) { return SetTableName(Table::Province, name); }
  int SetCityTableName(const CString& name) { return SetTableName(Table::City, name); }
  int SetWeatherTableName(const CString& name) { return SetTableName(Table::Weather, name); }
  int SetWeatherNewTableName(const CString& name) { return SetTableName(Table::WeatherNew, name); }
  int SetTableName(Table table, const CString& name);
  // Back to the names from the environment or the defaults.
  void ResetTableNames();
  static CString GetDefaultTableName(Table table);
  // A letter or "_", then letters, digits or "_", at most 63 characters.
  static bool IsPlainIdentifier(const CString& name);

  // The shared connection, opened (and its tables created) on first use; never null. When it
  // cannot be opened, the object is returned closed: its operations fail and say why.
  Ostrel::CADODatabase* GetUserDatabase();
  Ostrel::CADODatabase* GetLoadParamDatabase();

  // Chooses the connection ("sqlite:PATH", "sqlite::memory:", "postgresql://…"); an open one is
  // closed, and the next use opens the new one. An empty URI returns to the environment or the
  // default. Non-zero when the URI has a known form.
  int SetConnectionUri(const CString& uri);
  // The URI the next (or current) connection uses.
  CString GetConnectionUri() const;
  // The same with any password replaced by "***", for messages and logs.
  CString GetConnectionDisplayText() const;
  // Closes the shared connection; the next use opens it again.
  void CloseDatabase();
  // Sets the intent of the next opening; an open connection of another intent is closed.
  void SetIntent(Intent intent);
  Intent GetIntent() const { return m_intent; }
  Refusal GetRefusal() const { return m_refusal; }
  // Creates the missing tables and indexes on the open connection, whatever else the database
  // holds. Non-zero on success.
  int EnsureTables();

  // What fills a new default database: the default file (no URI set, no VODIDUVOR_DB) when it
  // does not exist yet (any intent), or when a writer or creator finds none of the five tables in
  // it. It runs inside the transaction that creates the tables, and its notice goes to standard
  // error once, however many processes start at once; when it fails, tables and rows are rolled
  // back, the database is created empty and standard error says why. Null (the default): a new
  // store stays empty. The module sets its catalogue loader when it is loaded. storeName is how
  // messages name the new store: db may be the file it is made in before it is moved into place.
  using NewStoreFiller = bool (*)(Ostrel::CADODatabase& db, const CString& storeName, CString& notice, CString& error);
  static void SetNewStoreFiller(NewStoreFiller filler);
  static NewStoreFiller GetNewStoreFiller();

  // What a writer's opening runs after it added the provenance table to a catalogue that lacked it
  // (one made by an older version), in a transaction of its own: the module gives the rows it
  // knows to be the national code's their provenance. Null (the default): nothing.
  using OlderCatalogueUpgrader = void (*)(Ostrel::CADODatabase& db);
  static void SetOlderCatalogueUpgrader(OlderCatalogueUpgrader upgrader);
  static OlderCatalogueUpgrader GetOlderCatalogueUpgrader();

  // How many times the shared connection has been opened: a failure on a connection opened since
  // another was told is news (Quelmor::MarkStoreFailureTold). Opens nothing.
  long long GetOpenCount() const { return m_nOpenCount; }

  // Why the connection could not be opened, or why the last setter refused its argument.
  CString GetLastErrorText() const { return m_strLastError; }

 private:
  CQVDBGlobalSetting();
  ~CQVDBGlobalSetting();
  struct IndexDefinition {
    CString name;
    CString columns;  // "PId, Name"
  };

  bool EnsureOpen();
  // One of the module's own tables beside the catalogue (provenance, recycle).
  bool IsModuleTable(std::string_view name) const;
  bool PrepareCatalogue(bool defaultStore);
  bool CreateMissing(const std::vector<Ostrel::SchemaObject>& schema);
  bool CreateTable(Table table);
  CString CreateTableSql(Table table) const;
  std::vector<IndexDefinition> IndexesOf(Table table) const;
  // The first use of the default file: the store is made and filled beside it, then moved into
  // place whole, so that every other process sees either no file or a filled catalogue.
  bool CreateDefaultStore(const std::string& path);
  // Makes the missing tables of the open store and fills them, in one transaction that re-checks
  // under the writer lock that no table is there yet. What to say on standard error is returned
  // in said (nothing when another process made the tables meanwhile).
  void CreateFilledStore(NewStoreFiller filler, const CString& storeName, CString& said);
  CString ResolveConnectionUri() const;

  CString m_tableNames[kTableCount];
  CString m_strUri;  // set through the API; empty: environment or default
  CString m_strLastError;
  // When a server connection was last lost or could not be made, and the URI it was for: uses
  // within kReconnectPause of it fail at once with that reason instead of waiting for the server
  // again, so that one loss costs one wait, not one per statement of what the user does.
  static constexpr std::chrono::seconds kReconnectPause{2};
  std::chrono::steady_clock::time_point m_serverFailedAt{};
  CString m_strServerFailedUri;
  CString m_strOpenedUri;  // the URI of the connection last opened
  long long m_nOpenCount = 0;
  Intent m_intent = Intent::Write;
  Refusal m_refusal = Refusal::None;
  Ostrel::CADODatabase m_database;
};
