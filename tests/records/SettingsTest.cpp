// The settings singleton: table names, where the connection comes from, and the schema it
// creates; connection URIs and their redaction.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/ConnectionUri.h"
#include "records/QVCountry.h"
#include "support/TempDatabase.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

using Table = CQVDBGlobalSetting::Table;
using vdv_test::TempDatabase;
namespace fs = std::filesystem;

CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }

const Table kAllTables[] = {Table::Country, Table::Province, Table::City, Table::Weather, Table::WeatherNew};

// Sets (or, with nullopt, unsets) an environment variable for the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

std::string SqliteMasterCount(TempDatabase& db, const std::string& where) {
  return db.Text("select count(*) from sqlite_master where " + where).value_or("?");
}

TEST(SettingsTest, TableNamesMustBePlainIdentifiers) {
  TempDatabase db;
  const std::vector<std::string> refused = {
      "", "City; drop table Country", "1City", "two words", "名字", "a-b", "T\"", "Country.City", "x'--", "0",
      std::string(64, 'a'),
  };
  for (Table table : kAllTables) {
    const CString before = Settings()->GetTableName(table);
    for (const std::string& name : refused) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Settings()->SetTableName(table, CString(name)), 0);
      EXPECT_EQ(Settings()->GetTableName(table), before);
      EXPECT_NE(Settings()->GetLastErrorText().Find("plain SQL identifier"), -1)
          << Settings()->GetLastErrorText().GetString();
    }
  }
  for (const std::string& name : {std::string("Town"), std::string("_t1"), std::string(63, 'c')}) {
    EXPECT_EQ(Settings()->SetCityTableName(CString(name)), 1) << name;
    EXPECT_EQ(Settings()->GetCityTableName(), CString(name));
  }
}

TEST(SettingsTest, TwoTablesCannotShareAName) {
  TempDatabase db;
  EXPECT_EQ(Settings()->SetWeatherNewTableName("weather"), 0);  // names are case-insensitive in SQL
  EXPECT_EQ(Settings()->GetWeatherNewTableName(), "WeatherNew");
  EXPECT_NE(Settings()->GetLastErrorText().Find("design-code weather"), -1);
}

TEST(SettingsTest, ANewTableNameGetsItsTableAndIndexAtOnce) {
  TempDatabase db;
  ASSERT_EQ(Settings()->SetCityTableName("Town"), 1);
  EXPECT_EQ(SqliteMasterCount(db, "type='table' and name='Town'"), "1");
  EXPECT_EQ(SqliteMasterCount(db, "type='index' and tbl_name='Town' and sql like '%(PId)%'"), "1");
  CQVCountry country;  // the other tables are unaffected
  country.Name = "中国";
  EXPECT_EQ(country.AddIfNotExist(nullptr, 1), Quelmor::DBS_ADDED);
}

TEST(SettingsTest, TableNamesComeFromTheEnvironmentWhenPlain) {
  TempDatabase db;
  {
    ScopedEnvironment city("VODIDUVOR_TABLE_CITY", "Town");
    ScopedEnvironment weather("VODIDUVOR_TABLE_WEATHER_NEW", "Handbook; drop table City");
    Settings()->ResetTableNames();
    EXPECT_EQ(Settings()->GetCityTableName(), "Town");
    EXPECT_EQ(Settings()->GetWeatherNewTableName(), "WeatherNew");
    EXPECT_NE(Settings()->GetLastErrorText().Find("VODIDUVOR_TABLE_WEATHER_NEW"), -1);
  }
  Settings()->ResetTableNames();
  for (Table table : kAllTables) EXPECT_EQ(Settings()->GetTableName(table), CQVDBGlobalSetting::GetDefaultTableName(table));
}

TEST(SettingsTest, TheFirstUseCreatesTablesIndexesAndAWalJournal) {
  TempDatabase db;
  for (Table table : kAllTables) {
    EXPECT_EQ(SqliteMasterCount(db, "type='table' and name='" + Settings()->GetTableName(table).str() + "'"), "1");
  }
  struct Indexed {
    std::string table;
    const char* column;
  };
  for (const Indexed& i : {Indexed{db.ProvinceTable(), "CId"}, Indexed{db.CityTable(), "PId"},
                           Indexed{db.WeatherTable(), "CId"}, Indexed{db.WeatherNewTable(), "CId"}}) {
    EXPECT_EQ(SqliteMasterCount(db, "type='index' and tbl_name='" + i.table + "' and sql like '%(" + i.column + ")%'"),
              "1")
        << i.table;
  }
  EXPECT_EQ(db.Text("pragma journal_mode"), "wal");
}

TEST(SettingsTest, RowIdsAreNeverReused) {
  TempDatabase db;
  std::vector<int> ids;
  for (const char* name : {"甲", "乙", "丙"}) {
    CQVCountry c;
    c.Name = name;
    ASSERT_EQ(c.AddIfNotExist(nullptr, 1), Quelmor::DBS_ADDED);
    ids.push_back(c.ID);
  }
  db.Exec("delete from " + db.CountryTable() + " where Id=" + std::to_string(ids.back()));
  CQVCountry next;
  next.Name = "丁";
  ASSERT_EQ(next.AddIfNotExist(nullptr, 1), Quelmor::DBS_ADDED);
  EXPECT_GT(next.ID, ids.back());
}

TEST(SettingsTest, TheConnectionComesFromTheApiThenTheEnvironmentThenTheDefaultFile) {
  TempDatabase db;  // for its scratch folder
  const std::string folder = db.Folder();
  const std::string fromApi = folder + "/api.db", fromEnvironment = folder + "/env.db";
  ScopedEnvironment dataHome("XDG_DATA_HOME", folder + "/data");
  ScopedEnvironment home("HOME", folder + "/home");
  {
    ScopedEnvironment env("VODIDUVOR_DB", "sqlite:" + fromEnvironment);
    ASSERT_EQ(Settings()->SetConnectionUri(CString("sqlite:" + fromApi)), 1);
    EXPECT_EQ(Settings()->GetConnectionUri(), CString("sqlite:" + fromApi));
    ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
    EXPECT_TRUE(fs::exists(fromApi));

    ASSERT_EQ(Settings()->SetConnectionUri(""), 1);
    EXPECT_EQ(Settings()->GetConnectionUri(), CString("sqlite:" + fromEnvironment));
    ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
    EXPECT_TRUE(fs::exists(fromEnvironment));
  }
  {
    ScopedEnvironment env("VODIDUVOR_DB", std::nullopt);
    Settings()->CloseDatabase();
    const std::string expected = folder + "/data/vodiduvor/weather.db";
    EXPECT_EQ(Settings()->GetConnectionUri(), CString("sqlite:" + expected));
    ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen()) << Settings()->GetLastErrorText().GetString();
    EXPECT_TRUE(fs::exists(expected));
  }
  {
    ScopedEnvironment env("VODIDUVOR_DB", std::nullopt);
    ScopedEnvironment noDataHome("XDG_DATA_HOME", std::nullopt);
    Settings()->CloseDatabase();
    const std::string expected = folder + "/home/.local/share/vodiduvor/weather.db";
    EXPECT_EQ(Settings()->GetConnectionUri(), CString("sqlite:" + expected));
    ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen()) << Settings()->GetLastErrorText().GetString();
    EXPECT_TRUE(fs::exists(expected));
  }
  Settings()->SetConnectionUri("sqlite::memory:");
}

// Fillers of a new default store for the test: each adds a country in the transaction it is
// given; the failing one then fails.
int g_fills = 0;
bool FillingFiller(Ostrel::CADODatabase& db, const CString&, CString& notice, CString&) {
  ++g_fills;
  notice = "filled for the test";
  return db.RunStatement("insert into " + Settings()->GetCountryTableName() + " (Name) values ('甲')") != 0;
}
bool FailingFiller(Ostrel::CADODatabase& db, const CString&, CString&, CString& error) {
  ++g_fills;
  db.RunStatement("insert into " + Settings()->GetCountryTableName() + " (Name) values ('乙')");
  error = "broken for the test";
  return false;
}

// Restores the module's filler, a writer's intent and an in-memory connection.
struct FillerScope {
  CQVDBGlobalSetting::NewStoreFiller saved = CQVDBGlobalSetting::GetNewStoreFiller();
  ~FillerScope() {
    CQVDBGlobalSetting::SetNewStoreFiller(saved);
    Settings()->SetIntent(CQVDBGlobalSetting::Intent::Write);
    Settings()->SetConnectionUri("sqlite::memory:");
  }
};

TEST(SettingsTest, ANewDefaultStoreIsFilledOnceInTheTransactionThatMakesItsTables) {
  TempDatabase db;  // for its scratch folder
  const FillerScope restore;
  ScopedEnvironment noUri("VODIDUVOR_DB", std::nullopt);
  ScopedEnvironment dataHome("XDG_DATA_HOME", db.Folder() + "/filled");
  const std::string file = db.Folder() + "/filled/vodiduvor/weather.db";
  CQVDBGlobalSetting::SetNewStoreFiller(&FillingFiller);
  g_fills = 0;
  ASSERT_EQ(Settings()->SetConnectionUri(""), 1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "VODiduvor: filled for the test\n");
  EXPECT_EQ(g_fills, 1);
  CQVCountry country;
  country.Name = "甲";
  EXPECT_EQ(country.IsExist(nullptr), Quelmor::DBS_EXIST);

  // Opened again, the store has its tables: it is not filled again.
  Settings()->CloseDatabase();
  ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
  EXPECT_EQ(g_fills, 1);
}

TEST(SettingsTest, AFillerThatFailsLeavesANewDefaultStoreEmptyAndSaysWhy) {
  TempDatabase db;
  const FillerScope restore;
  ScopedEnvironment noUri("VODIDUVOR_DB", std::nullopt);
  ScopedEnvironment dataHome("XDG_DATA_HOME", db.Folder() + "/failed");
  CQVDBGlobalSetting::SetNewStoreFiller(&FailingFiller);
  g_fills = 0;
  ASSERT_EQ(Settings()->SetConnectionUri(""), 1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_fills, 1);
  EXPECT_NE(said.find("VODiduvor: the new database sqlite:" + db.Folder() + "/failed/vodiduvor/weather.db was created "
                      "empty: broken for the test"),
            std::string::npos)
      << said;
  // Its tables are there, without the row the filler wrote before it failed.
  for (Table table : kAllTables) EXPECT_TRUE(Settings()->GetUserDatabase()->TableExists(Settings()->GetTableName(table)));
  CQVCountry country;
  country.Name = "乙";
  EXPECT_EQ(country.IsExist(nullptr), Quelmor::DBS_NOT_EXIST);
}

TEST(SettingsTest, OnlyTheDefaultStoreIsFilled) {
  TempDatabase db;
  const FillerScope restore;
  CQVDBGlobalSetting::SetNewStoreFiller(&FillingFiller);
  g_fills = 0;
  // A new file named by the environment, and one named through the API, stay empty.
  {
    ScopedEnvironment fromEnvironment("VODIDUVOR_DB", "sqlite:" + db.Folder() + "/env.db");
    ASSERT_EQ(Settings()->SetConnectionUri(""), 1);
    ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
  }
  ASSERT_EQ(Settings()->SetConnectionUri(CString("sqlite:" + db.Folder() + "/api.db")), 1);
  ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
  EXPECT_EQ(g_fills, 0);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* IntentName(CQVDBGlobalSetting::Intent intent) {
  switch (intent) {
    case CQVDBGlobalSetting::Intent::Read: return "reader";
    case CQVDBGlobalSetting::Intent::Write: return "writer";
    case CQVDBGlobalSetting::Intent::Create: return "creator";
  }
  return "?";
}

TEST(SettingsTest, TheDefaultFileIsMadeAndFilledOnItsFirstUseWhateverTheIntent) {
  using Intent = CQVDBGlobalSetting::Intent;
  TempDatabase db;
  const FillerScope restore;
  ScopedEnvironment noUri("VODIDUVOR_DB", std::nullopt);
  CQVDBGlobalSetting::SetNewStoreFiller(&FillingFiller);
  for (Intent intent : {Intent::Read, Intent::Write, Intent::Create}) {
    SCOPED_TRACE(IntentName(intent));
    const std::string home = db.Folder() + "/" + IntentName(intent);
    ScopedEnvironment dataHome("XDG_DATA_HOME", home);
    g_fills = 0;
    Settings()->SetIntent(intent);
    ASSERT_EQ(Settings()->SetConnectionUri(""), 1);
    testing::internal::CaptureStderr();
    Ostrel::CADODatabase* store = Settings()->GetUserDatabase();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VODiduvor: filled for the test\n");
    ASSERT_TRUE(store->IsOpen()) << Settings()->GetLastErrorText().GetString();
    EXPECT_EQ(g_fills, 1);
    CQVCountry country;
    country.Name = "甲";
    EXPECT_EQ(country.IsExist(nullptr), Quelmor::DBS_EXIST);
    // Nothing is left of the file the store was made in.
    for (const fs::directory_entry& entry : fs::directory_iterator(home + "/vodiduvor")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "weather.db" || name == "weather.db-wal" || name == "weather.db-shm") << name;
    }
    // Made, it is opened as the intent says: a reader's connection does not write.
    EXPECT_EQ(store->RunStatement("insert into " + Settings()->GetCountryTableName() + " (Name) values ('丙')") != 0,
              intent != Intent::Read);
    Settings()->CloseDatabase();
    ASSERT_TRUE(Settings()->GetUserDatabase()->IsOpen());
    EXPECT_EQ(g_fills, 1) << "filled once";
  }
}

// A default file that exists is opened as the intent says, like one named by a URI: a reader
// refuses an empty or foreign one and leaves it as it was; a writer fills an empty one, and only
// a creator takes over one that holds other tables.
TEST(SettingsTest, AnExistingDefaultFileIsOpenedAsTheIntentSays) {
  using Intent = CQVDBGlobalSetting::Intent;
  using Refusal = CQVDBGlobalSetting::Refusal;
  struct Case {
    bool foreign;  // holds a table of another program; else an empty (0-byte) file
    Intent intent;
    Refusal refusal;  // None: opened and filled
  };
  const Case cases[] = {
      {false, Intent::Read, Refusal::NoCatalogue}, {false, Intent::Write, Refusal::None},
      {true, Intent::Read, Refusal::OtherTables},  {true, Intent::Write, Refusal::OtherTables},
      {true, Intent::Create, Refusal::None},
  };
  TempDatabase db;
  const FillerScope restore;
  ScopedEnvironment noUri("VODIDUVOR_DB", std::nullopt);
  CQVDBGlobalSetting::SetNewStoreFiller(&FillingFiller);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.foreign ? "foreign file, " : "empty file, ") + IntentName(c.intent));
    const std::string home = db.Folder() + "/existing" + std::to_string(++n);
    const std::string file = home + "/vodiduvor/weather.db";
    fs::create_directories(home + "/vodiduvor");
    std::ofstream(file).close();
    if (c.foreign) {
      Ostrel::CADODatabase other;
      ASSERT_TRUE(other.Open(CString("sqlite:" + file), Ostrel::CADODatabase::Access::ReadWriteAsItIs));
      ASSERT_TRUE(other.RunStatement("create table Drawings (Id integer primary key, Title text)"));
    }
    const std::string before = FileBytes(file);
    ScopedEnvironment dataHome("XDG_DATA_HOME", home);
    g_fills = 0;
    Settings()->SetIntent(c.intent);
    ASSERT_EQ(Settings()->SetConnectionUri(""), 1);
    const bool opened = Settings()->GetUserDatabase()->IsOpen();
    EXPECT_EQ(opened, c.refusal == Refusal::None) << Settings()->GetLastErrorText().GetString();
    EXPECT_EQ(Settings()->GetRefusal(), c.refusal);
    EXPECT_EQ(g_fills, c.refusal == Refusal::None ? 1 : 0);
    Settings()->CloseDatabase();
    if (c.refusal != Refusal::None) {
      EXPECT_EQ(FileBytes(file), before) << "left as it was";
      EXPECT_FALSE(fs::exists(file + "-wal"));
    }
  }
}

TEST(SettingsTest, SwitchingTheConnectionKeepsTheObjectAndChangesTheStore) {
  TempDatabase first;
  Ostrel::CADODatabase* before = Settings()->GetUserDatabase();
  first.AddCountry("甲");
  const std::string second = first.Folder() + "/second.db";
  ASSERT_EQ(Settings()->SetConnectionUri(CString("sqlite:" + second)), 1);
  Ostrel::CADODatabase* after = Settings()->GetUserDatabase();
  EXPECT_EQ(before, after);
  EXPECT_EQ(Settings()->GetLoadParamDatabase(), after);
  CQVCountry c;
  c.Name = "甲";
  EXPECT_EQ(c.IsExist(nullptr), Quelmor::DBS_NOT_EXIST);  // the new store is empty
  EXPECT_EQ(first.Count(first.CountryTable()), 1);        // the first one keeps its row
}

TEST(SettingsTest, AnUnknownConnectionIsRefusedClearly) {
  TempDatabase db;
  EXPECT_EQ(Settings()->SetConnectionUri("mysql://host/db"), 0);
  EXPECT_NE(Settings()->GetLastErrorText().Find("unsupported"), -1);
  Ostrel::CADODatabase* store = Settings()->GetUserDatabase();
  EXPECT_FALSE(store->IsOpen());
  CQVCountry c;
  c.Name = "甲";
  EXPECT_EQ(c.AddIfNotExist(nullptr, 1), Quelmor::DBS_ERROR);
  EXPECT_NE(store->LastErrorText().Find("unsupported"), -1) << store->LastErrorText().GetString();
}

TEST(SettingsTest, ThePasswordOfAConnectionIsNeverShown) {
  TempDatabase db;
  Settings()->SetConnectionUri("postgresql://planner:Tr0ub4dor%26x@127.0.0.1:1/weather");
  EXPECT_EQ(Settings()->GetConnectionDisplayText(), "postgresql://planner:***@127.0.0.1:1/weather");
  Settings()->SetConnectionUri("sqlite::memory:");
}

struct UriCase {
  const char* uri;
  Ostrel::ConnectionUri::Scheme scheme;
  const char* path;
  bool readOnly;
};

TEST(ConnectionUriTest, FormsAreRecognised) {
  using S = Ostrel::ConnectionUri::Scheme;
  const UriCase cases[] = {
      {"sqlite:/tmp/w.db", S::SQLiteFile, "/tmp/w.db", false},
      {"sqlite:///tmp/w.db", S::SQLiteFile, "/tmp/w.db", false},
      {"sqlite:relative/w.db", S::SQLiteFile, "relative/w.db", false},
      {"sqlite:/tmp/w.db?mode=ro", S::SQLiteFile, "/tmp/w.db", true},
      {"SQLITE:/tmp/w.db", S::SQLiteFile, "/tmp/w.db", false},
      {"/plain/path.db", S::SQLiteFile, "/plain/path.db", false},
      {"sqlite::memory:", S::SQLiteMemory, "", false},
      {"postgresql://u:p@h:5432/d", S::PostgreSQL, "", false},
      {"postgres://h/d", S::PostgreSQL, "", false},
      {"", S::Invalid, "", false},
      {"sqlite:", S::Invalid, "", false},
      {"mysql://h/d", S::Invalid, "", false},
      // A misspelt scheme names no new file; a plain name or path without one still does.
      {"sqllite:w.db", S::Invalid, "", false},
      {"postgresq:/h/d", S::Invalid, "", false},
      {"weather.db", S::SQLiteFile, "weather.db", false},
      {"./a:b.db", S::SQLiteFile, "./a:b.db", false},
      {"sqlite:a:b.db", S::SQLiteFile, "a:b.db", false},
      // A Windows path: its drive letter is no scheme.
      {"sqlite:C:\\数据\\w.db", S::SQLiteFile, "C:\\数据\\w.db", false},
      {"C:\\数据\\w.db", S::SQLiteFile, "C:\\数据\\w.db", false},
      {"C:/data/w.db?mode=ro", S::SQLiteFile, "C:/data/w.db", true},
      {"C:w.db", S::Invalid, "", false},  // not a path of a drive's root: a slip, as "x:w.db"
  };
  for (const UriCase& c : cases) {
    SCOPED_TRACE(c.uri);
    Ostrel::ConnectionUri parsed = Ostrel::ParseConnectionUri(c.uri);
    EXPECT_EQ(parsed.scheme, c.scheme);
    EXPECT_EQ(parsed.path, c.path);
    EXPECT_EQ(parsed.readOnly, c.readOnly);
    EXPECT_EQ(parsed.error.empty(), c.scheme != S::Invalid);
  }
}

TEST(ConnectionUriTest, APostgreSQLSchemeReachesLibpqInLowerCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"PostgreSQL://U@H:5432/D?sslmode=disable", "postgresql://U@H:5432/D?sslmode=disable"},
      {"POSTGRES://u@h/d", "postgres://u@h/d"},
  };
  for (const auto& [uri, forLibpq] : cases) {
    const Ostrel::ConnectionUri parsed = Ostrel::ParseConnectionUri(uri);
    EXPECT_EQ(parsed.scheme, Ostrel::ConnectionUri::Scheme::PostgreSQL) << uri;
    EXPECT_EQ(parsed.postgresUri, forLibpq);
  }
}

TEST(ConnectionUriTest, PasswordsAreRedactedAndScrubbed) {
  struct Case {
    const char* uri;
    const char* redacted;
  };
  const Case cases[] = {
      {"postgresql://u:secret@h:5432/d", "postgresql://u:***@h:5432/d"},
      {"postgresql://u:p%40ss@h/d?sslmode=disable", "postgresql://u:***@h/d?sslmode=disable"},
      {"postgresql://u@h/d?password=secret&sslmode=require", "postgresql://u@h/d?password=***&sslmode=require"},
      {"postgresql://h/d", "postgresql://h/d"},
      {"sqlite:/tmp/a:b@c.db", "sqlite:/tmp/a:b@c.db"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ostrel::RedactUri(c.uri), c.redacted) << c.uri;

  const auto secrets = Ostrel::SecretsOfUri("postgresql://u:p%40ss@h/d");
  EXPECT_EQ(Ostrel::ScrubSecrets("auth failed for p%40ss and p@ss", secrets), "auth failed for *** and ***");
}

}  // namespace
