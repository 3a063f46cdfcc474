// An import is stored whole or not at all: a write the database refuses half way through a file
// leaves every table as it was before the import, on each record-store engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/Catalogue.h"
#include "host/WeatherCsv.h"
#include "records/CatalogueImport.h"
#include "support/BackendTest.h"

namespace {

class ImportRollbackTest : public vdv_test::BackendTest {
 protected:
  // Every table's rows, read apart from the code under test.
  std::map<std::string, std::vector<std::vector<std::optional<std::string>>>> Snapshot() {
    std::map<std::string, std::vector<std::vector<std::optional<std::string>>>> tables;
    for (const std::string& table :
         {Db().CountryTable(), Db().ProvinceTable(), Db().CityTable(), Db().WeatherTable(), Db().WeatherNewTable()})
      tables[table] = Db().Rows("select * from " + table + " order by 1");
    return tables;
  }
};

TEST_P(ImportRollbackTest, AWriteRefusedHalfWayRollsTheWholeFileBack) {
  const long long china = Db().AddCountry("中国");
  const long long beijing = Db().AddCity(Db().AddProvince(china, "北京"), "北京");
  const long long shanghai = Db().AddCity(Db().AddProvince(china, "上海"), "上海");
  for (bool handbook : {false, true}) {
    Db().AddWeather(beijing, {{"XjDqy", 998.6}}, handbook);
    Db().AddWeather(shanghai, {{"XjDqy", 1005.3}}, handbook);
  }
  // Line 2 updates a row, line 3 adds a country, a province, a city and its row, line 4 is refused
  // (its summer pressure is 777 hPa), line 5 is never reached.
  const std::string file =
      "Country,Province,City,XjDqy,DjDqy\n"
      "中国,北京,北京,1000.5,1020.4\n"
      "新国,新省,新城,1001.5,\n"
      "中国,上海,上海,777,1025.1\n"
      "中国,广东,广州,1004.5,1019.6\n";
  std::vector<host::WeatherCsvRow> rows;
  host::WeatherCsvError readError;
  ASSERT_TRUE(host::ReadWeatherCsv(file, rows, readError)) << readError.Text();
  ASSERT_TRUE(Db().RefuseWrites(Db().WeatherTable(), "insert or update", "new.XjDqy = 777"));
  ASSERT_TRUE(Db().RefuseWrites(Db().WeatherNewTable(), "insert or update", "new.XjDqy = 777"));

  for (int source : {0, 1}) {
    SCOPED_TRACE(source);
    const auto before = Snapshot();
    host::ImportCounts counts;
    counts.rowsAdded = 9;
    std::string error;
    EXPECT_FALSE(host::ImportWeatherRows(*CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase(), rows, source,
                                         counts, error));
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
    EXPECT_NE(error.find("refused by the test"), std::string::npos) << error;
    EXPECT_EQ(counts.rowsAdded + counts.rowsUpdated + counts.citiesAdded, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase()->IsInTransaction());
  }
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name='新国'"), 0);

  // Without the refused line the same file is stored.
  rows.erase(rows.begin() + 2);
  host::ImportCounts counts;
  std::string error;
  ASSERT_TRUE(host::ImportWeatherRows(*CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase(), rows, 0, counts,
                                      error))
      << error;
  EXPECT_EQ(counts.rowsUpdated, 1);
  EXPECT_EQ(counts.rowsAdded, 2);
  EXPECT_EQ(counts.citiesAdded, 2);
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name='新国'"), 1);
}

// A file is read twice, for its checks and to store it: a file that changed in between (here to a
// pressure the checks refuse, and to one more row) stores nothing.
TEST_P(ImportRollbackTest, AFileThatChangesBetweenItsCheckAndItsImportStoresNothing) {
  const std::string checked = "Country,Province,City,XjDqy\n中国,北京,北京,1000.5\n中国,上海,上海,1005.1\n";
  const std::string changes[] = {"Country,Province,City,XjDqy\n中国,北京,北京,9000.5\n中国,上海,上海,1005.1\n",
                                 checked + "中国,广东,广州,1004.5\n"};
  for (const std::string& changed : changes) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(checked.data(), 1, checked.size(), file), checked.size());
    Quelmor::CatalogueFileCheck check;
    Quelmor::CatalogueFileError problem;
    ASSERT_TRUE(Quelmor::CheckCatalogueFile(file, check, problem)) << problem.text.Text();
    EXPECT_EQ(check.rows, 2u);

    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(changed.data(), 1, changed.size(), file), changed.size());
    ASSERT_EQ(std::fflush(file), 0);
    const auto before = Snapshot();
    host::ImportCounts counts;
    std::string error;
    Ostrel::CADODatabase& db = *CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
    EXPECT_FALSE(Quelmor::ImportCatalogueFile(db, file, check, 0, counts, error));
    EXPECT_NE(error.find("the file changed since it was read"), std::string::npos) << error;
    EXPECT_EQ(counts.rowsAdded + counts.rowsUpdated + counts.citiesAdded, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(db.IsInTransaction());
    std::fclose(file);
  }
}

VDV_INSTANTIATE_BACKENDS(ImportRollbackTest);

}  // namespace
