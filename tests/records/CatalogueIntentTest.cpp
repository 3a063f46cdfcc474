// What opening the catalogue does, by intent, on both engines: a reader neither creates nor
// writes anything, a writer completes a catalogue but leaves a database of other tables alone, a
// creator makes the catalogue wherever it is asked to.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ostrel/ADODatabase.h"
#include "records/VODiduvor.h"
#include "ostrel/ADORecordset.h"
#include "records/WeatherProvenance.h"
#include "support/BackendTest.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/WeatherColumns.h"

namespace {

using Intent = CQVDBGlobalSetting::Intent;
using Refusal = CQVDBGlobalSetting::Refusal;

class CatalogueIntentTest : public vdv_test::BackendTest {
 protected:
  static CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }

  // Tables of the database, as a raw connection sees them.
  long long TableCount() {
    return IsSQLite() ? Db().Integer("select count(*) from sqlite_master where type='table' and name not like 'sqlite%'")
                      : Db().Integer("select count(*) from information_schema.tables where table_schema = current_schema()");
  }

  // The catalogue's five tables and the module's three beside them.
  static std::vector<std::string> ModuleTables() {
    CQVDBGlobalSetting* settings = Settings();
    return {settings->GetProvenanceTableName().str(), settings->GetRecycleTableName().str(),
            settings->GetRecycleRowTableName().str()};
  }
  void DropCatalogue() {
    Settings()->CloseDatabase();
    for (const std::string& table : {Db().CountryTable(), Db().ProvinceTable(), Db().CityTable(), Db().WeatherTable(),
                                     Db().WeatherNewTable()})
      ASSERT_TRUE(Db().Exec("drop table " + table));
    for (const std::string& table : ModuleTables()) ASSERT_TRUE(Db().Exec("drop table " + table));
  }

  // Opens the settings' connection with that intent; whether it opened.
  bool OpenWith(Intent intent) {
    Settings()->CloseDatabase();
    Settings()->SetIntent(intent);
    return Settings()->GetUserDatabase()->IsOpen() != 0;
  }
};

TEST_P(CatalogueIntentTest, ADatabaseOfOtherTablesIsTakenOverOnlyByACreator) {
  DropCatalogue();
  ASSERT_TRUE(Db().Exec("create table Invoice (Id integer primary key, Total real)"));
  for (Intent intent : {Intent::Read, Intent::Write}) {
    SCOPED_TRACE(intent == Intent::Read ? "reader" : "writer");
    EXPECT_FALSE(OpenWith(intent));
    EXPECT_EQ(Settings()->GetRefusal(), Refusal::OtherTables);
    EXPECT_NE(Settings()->GetLastErrorText().Find("none of the weather catalogue's"), -1)
        << Settings()->GetLastErrorText().GetString();
    // Every later use says why.
    EXPECT_FALSE(Settings()->GetUserDatabase()->RunStatement("select 1"));
    EXPECT_NE(Settings()->GetUserDatabase()->LastErrorText().Find("none of the weather catalogue's"), -1);
    EXPECT_EQ(TableCount(), 1);
  }
  EXPECT_TRUE(OpenWith(Intent::Create));
  EXPECT_EQ(Settings()->GetRefusal(), Refusal::None);
  EXPECT_EQ(TableCount(), 9);
}

TEST_P(CatalogueIntentTest, AnEmptyDatabaseIsRefusedByAReaderAndMadeACatalogueByAWriter) {
  DropCatalogue();
  EXPECT_FALSE(OpenWith(Intent::Read));
  EXPECT_EQ(Settings()->GetRefusal(), Refusal::NoCatalogue);
  EXPECT_EQ(TableCount(), 0);
  EXPECT_TRUE(OpenWith(Intent::Write));
  EXPECT_EQ(TableCount(), 8);
}

// A reader of a catalogue that lacks a table or an index reads what is there and adds nothing;
// the next writer adds what is missing, indexes of an older catalogue included.
TEST_P(CatalogueIntentTest, AReaderAddsNothingAndAWriterCompletesTheCatalogue) {
  Settings()->CloseDatabase();
  const std::string nameIndex = IsSQLite() ? "City_PId_Name_idx" : "city_pid_name_idx";
  ASSERT_TRUE(Db().Exec("drop index " + nameIndex));
  ASSERT_TRUE(Db().Exec("drop table " + Db().WeatherNewTable()));
  const long long country = Db().AddCountry("中国");
  auto indexes = [&] {
    return IsSQLite() ? Db().Integer("select count(*) from sqlite_master where type='index' and name=?", {nameIndex})
                      : Db().Integer("select count(*) from pg_indexes where schemaname = current_schema() and indexname=?",
                                     {nameIndex});
  };

  ASSERT_TRUE(OpenWith(Intent::Read));
  Ostrel::CADODatabase* db = Settings()->GetUserDatabase();
  EXPECT_EQ(TableCount(), 7);
  EXPECT_EQ(indexes(), 0);
  // Nothing can be written through it either.
  EXPECT_FALSE(db->RunStatement(CString("insert into " + Db().CountryTable() + " (Name) values (?)"), {"日本"}));
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Id=" + std::to_string(country)), 1);

  ASSERT_TRUE(OpenWith(Intent::Write));
  EXPECT_EQ(TableCount(), 8);
  EXPECT_EQ(indexes(), 1);
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
}

// A catalogue made by an older version has the five tables alone, as made here with the
// statements of that version. A reader uses it as it is; the first writer adds the module's own
// tables beside it and changes nothing that was there.
TEST_P(CatalogueIntentTest, AnOlderCatalogueKeepsEveryRowAndGainsTheModulesTables) {
  DropCatalogue();
  const std::string id = IsSQLite() ? "integer primary key autoincrement" : "integer generated by default as identity primary key";
  const std::string real = IsSQLite() ? "real" : "double precision";
  ASSERT_TRUE(Db().Exec("create table " + Db().CountryTable() + " (Id " + id + ", Name text not null default '')"));
  ASSERT_TRUE(Db().Exec("create table " + Db().ProvinceTable() + " (Id " + id + ", CId integer not null default 0, Name text not null default '')"));
  ASSERT_TRUE(Db().Exec("create table " + Db().CityTable() + " (Id " + id + ", PId integer not null default 0, Name text not null default '')"));
  std::string weatherColumns = "(ID " + id + ", CId integer not null default 0";
  for (const Quelmor::WeatherColumn& column : Quelmor::WeatherColumns())
    weatherColumns += ", " + std::string(column.name) + (column.IsInteger() ? " integer" : " " + real);
  weatherColumns += ")";
  ASSERT_TRUE(Db().Exec("create table " + Db().WeatherTable() + " " + weatherColumns));
  ASSERT_TRUE(Db().Exec("create table " + Db().WeatherNewTable() + " " + weatherColumns));
  const long long city = Db().AddCity(Db().AddProvince(Db().AddCountry("中国"), "河北"), "廊坊（霸州）");
  Db().AddWeather(city, {{"DjDqy", 1026.3}, {"XjKtSwGqWd", 34.4}});

  ASSERT_TRUE(OpenWith(Intent::Read));
  EXPECT_EQ(TableCount(), 5);
  CVODiduvor weather;
  Quelmor::WeatherRowState state;
  bool found = false;
  ASSERT_TRUE(weather.ReadRowOfCity(static_cast<long>(city), 0, state, found));
  EXPECT_TRUE(found);
  EXPECT_DOUBLE_EQ(weather.XjKtSwGqWd, 34.4);
  // Where its rows come from is not known there, which is no failure.
  Quelmor::tagWeatherProvenance origin;
  EXPECT_EQ(Quelmor::ReadWeatherProvenance(static_cast<long>(city), 0, origin), 1);
  EXPECT_FALSE(origin.Known);

  ASSERT_TRUE(OpenWith(Intent::Write));
  EXPECT_EQ(TableCount(), 8);
  for (const std::string& table : ModuleTables()) EXPECT_EQ(Db().Count(table), 0) << table;
  EXPECT_EQ(Db().Count(Db().CityTable(), "Id=" + std::to_string(city)), 1);
  EXPECT_DOUBLE_EQ(Db().Real("select DjDqy from " + Db().WeatherTable() + " where CId=" + std::to_string(city)), 1026.3);
}

VDV_INSTANTIATE_BACKENDS(CatalogueIntentTest);

}  // namespace

namespace {

std::vector<std::string> FilesBeside(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A reader of a SQLite file in WAL mode that nobody has open makes no -wal or -shm file beside it
// (another user's writer could not write those), and a writer that puts its changes into the file
// while the reader reads makes the read fail with the reason instead of giving rows of two states.
TEST(SQLiteReader, MakesNoFileBesideTheDatabaseAndFailsWhenTheFileChangesUnderIt) {
  vdv_test::TempDatabase db;
  ASSERT_TRUE(db.IsReady());
  const long long country = db.AddCountry("中国");
  for (int k = 0; k < 100; ++k) db.AddProvince(country, "省" + std::to_string(k));
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->CloseDatabase();
  ASSERT_EQ(FilesBeside(db.Folder()), std::vector<std::string>{"weather.db"});

  settings->SetIntent(Intent::Read);
  Ostrel::CADODatabase* reader = settings->GetUserDatabase();
  ASSERT_TRUE(reader->IsOpen()) << settings->GetLastErrorText().GetString();
  Ostrel::CADORecordset rs(reader);
  ASSERT_TRUE(rs.Open(CString("select * from " + db.ProvinceTable() + " order by Id")));
  ASSERT_FALSE(rs.IsEOF()) << rs.LastErrorText().GetString();
  EXPECT_EQ(FilesBeside(db.Folder()), std::vector<std::string>{"weather.db"});

  // Another connection writes, and on closing puts its log into the file.
  ASSERT_TRUE(db.Exec("update " + db.ProvinceTable() + " set Name = Name || '·'"));
  int rows = 1;
  while (rs.MoveToNext() && !rs.IsEOF()) ++rows;
  EXPECT_NE(rs.LastErrorText().Find("the file changed while it was read: another program wrote to it"), -1)
      << rows << " rows, " << rs.LastErrorText().GetString();

  // Read again, it reads the new rows.
  settings->CloseDatabase();
  Ostrel::CADORecordset again(settings->GetUserDatabase());
  ASSERT_TRUE(again.Open(CString("select count(*) from " + db.ProvinceTable() + " where Name like '%·'")));
  int changed = 0;
  ASSERT_TRUE(again.ReadFieldAt(0, changed)) << again.LastErrorText().GetString();
  EXPECT_EQ(changed, 100);
  settings->CloseDatabase();
  settings->SetIntent(Intent::Write);
}

// A reader that goes on after a writer has been at the file (a show beside an import) reads its
// next statement on the same connection, with the writer's rows, and still leaves no file beside
// the database; only a statement the change falls into fails.
TEST(SQLiteReader, ItsNextStatementAfterAWriterReadsTheWritersRows) {
  vdv_test::TempDatabase db;
  ASSERT_TRUE(db.IsReady());
  const long long country = db.AddCountry("中国");
  for (int k = 0; k < 10; ++k) db.AddProvince(country, "省" + std::to_string(k));
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->CloseDatabase();
  settings->SetIntent(Intent::Read);
  Ostrel::CADODatabase* reader = settings->GetUserDatabase();
  ASSERT_TRUE(reader->IsOpen()) << settings->GetLastErrorText().GetString();
  auto namesLike = [&](const std::string& pattern) {
    Ostrel::CADORecordset rs(reader);
    int changed = -1;
    EXPECT_TRUE(rs.Open(CString("select count(*) from " + db.ProvinceTable() + " where Name like '" + pattern + "'")))
        << rs.LastErrorText().GetString();
    EXPECT_TRUE(rs.ReadFieldAt(0, changed)) << rs.LastErrorText().GetString();
    return changed;
  };
  EXPECT_EQ(namesLike("%·"), 0);

  // A file's times move in the kernel's clock ticks (a few ms): a write within the tick of the
  // reader's opening looks like none, as a read begun before a commit sees the state before it.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(db.Exec("update " + db.ProvinceTable() + " set Name = Name || '·'"));
  EXPECT_EQ(namesLike("%·"), 10);
  EXPECT_EQ(FilesBeside(db.Folder()), std::vector<std::string>{"weather.db"});
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(db.Exec("update " + db.ProvinceTable() + " set Name = '·' || Name where Id > 5"));
  EXPECT_EQ(namesLike("·%"), 5);
  settings->CloseDatabase();
  settings->SetIntent(Intent::Write);
}

}  // namespace
