// What opening the catalogue does, by intent, on both engines: a reader neither creates nor
// writes anything, a writer completes a catalogue but leaves a database of other tables alone, a
// creator makes the catalogue wherever it is asked to.

#include <gtest/gtest.h>

#include <string>

#include "ostrel/ADODatabase.h"
#include "support/BackendTest.h"
#include "vurorozod/QVDBGlobalSetting.h"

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

  void DropCatalogue() {
    Settings()->CloseDatabase();
    for (const std::string& table : {Db().CountryTable(), Db().ProvinceTable(), Db().CityTable(), Db().WeatherTable(),
                                     Db().WeatherNewTable()})
      ASSERT_TRUE(Db().Exec("drop table " + table));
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
  EXPECT_EQ(TableCount(), 6);
}

TEST_P(CatalogueIntentTest, AnEmptyDatabaseIsRefusedByAReaderAndMadeACatalogueByAWriter) {
  DropCatalogue();
  EXPECT_FALSE(OpenWith(Intent::Read));
  EXPECT_EQ(Settings()->GetRefusal(), Refusal::NoCatalogue);
  EXPECT_EQ(TableCount(), 0);
  EXPECT_TRUE(OpenWith(Intent::Write));
  EXPECT_EQ(TableCount(), 5);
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
  EXPECT_EQ(TableCount(), 4);
  EXPECT_EQ(indexes(), 0);
  // Nothing can be written through it either.
  EXPECT_FALSE(db->RunStatement(CString("insert into " + Db().CountryTable() + " (Name) values (?)"), {"日本"}));
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Id=" + std::to_string(country)), 1);

  ASSERT_TRUE(OpenWith(Intent::Write));
  EXPECT_EQ(TableCount(), 5);
  EXPECT_EQ(indexes(), 1);
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
}

VDV_INSTANTIATE_BACKENDS(CatalogueIntentTest);

}  // namespace
