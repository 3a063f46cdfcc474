#pragma once
// CQVDBGlobalSetting: the process-wide settings of the record store: the connection and the
// names of the five tables.
//
// Connection, in this order: the URI given to SetConnectionUri(), else the environment variable
// VODIDUVOR_DB, else "sqlite:" + $XDG_DATA_HOME/vodiduvor/weather.db (~/.local/share/… when
// XDG_DATA_HOME is unset; the folder is created). The user database and the load-parameter
// database are one connection, opened on first use; the tables and their indexes are created
// then where they are missing.
//
// Table names: the name given to a setter, else the environment variable
// (VODIDUVOR_TABLE_COUNTRY, _PROVINCE, _CITY, _WEATHER, _WEATHER_NEW, read once at start-up),
// else the default (Country, Province, City, Weather, WeatherNew). Only plain SQL identifiers
// are accepted.

#include <string>

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"

class CQVDBGlobalSetting {
 public:
  enum class Table { Country, Province, City, Weather, WeatherNew };

  // The singleton; never null.
  static CQVDBGlobalSetting* GetGlobalSetting();

  CQVDBGlobalSetting(const CQVDBGlobalSetting&) = delete;
  CQVDBGlobalSetting& operator=(const CQVDBGlobalSetting&) = delete;

  CString GetCountryTableName() const { return m_tableNames[0]; }
  CString GetProvinceTableName() const { return m_tableNames[1]; }
  CString GetCityTableName() const { return m_tableNames[2]; }
  CString GetWeatherTableName() const { return m_tableNames[3]; }
  CString GetWeatherNewTableName() const { return m_tableNames[4]; }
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
  // Creates the missing tables and indexes on the open connection. Non-zero on success.
  int EnsureTables();

  // What fills a new default database: the default file (no URI set, no VODIDUVOR_DB) when none
  // of the five tables is in it yet. It runs inside the transaction that creates the tables, and
  // its notice goes to standard error once; when it fails, tables and rows are rolled back, the
  // database is created empty and standard error says why. Null (the default): a new store stays
  // empty. The module sets its catalogue loader when it is loaded.
  using NewStoreFiller = bool (*)(Ostrel::CADODatabase& db, CString& notice, CString& error);
  static void SetNewStoreFiller(NewStoreFiller filler);
  static NewStoreFiller GetNewStoreFiller();

  // Why the connection could not be opened, or why the last setter refused its argument.
  CString GetLastErrorText() const { return m_strLastError; }

 private:
  CQVDBGlobalSetting();
  ~CQVDBGlobalSetting();
  bool EnsureOpen();
  bool CreateTable(Table table);
  // Whether none of the five tables exists; false also when that cannot be told.
  bool HasNoTables();
  // Creates the tables of a new default store and fills it, in one transaction.
  void CreateFilledStore(NewStoreFiller filler);
  CString ResolveConnectionUri() const;

  CString m_tableNames[5];
  CString m_strUri;  // set through the API; empty: environment or default
  CString m_strLastError;
  Ostrel::CADODatabase m_database;
};
