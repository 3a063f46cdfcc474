// Deletions that can be undone, on both engines: what a deletion takes is kept in the recycle
// tables within its own transaction, and a restore brings every row back with its id, or nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdminTest.h"
#include "admin/RecycleBin.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

using admin_test::AdminTest;
using admin_test::Box;
using admin_test::CityKey;
using admin_test::CountryKey;
using admin_test::ProvinceKey;
using vdv_test::TempDatabase;

class RecycleTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_country = Db().AddCountry("中国");
    m_province = Db().AddProvince(m_country, "四川");
    m_chengdu = Db().AddCity(m_province, "成都");
    m_mianyang = Db().AddCity(m_province, "绵阳");
    // Values a restore must bring back exactly: a real that needs all 17 digits, no value, a
    // negative number, and in the provenance a text with a quote, a tab and a line break.
    Db().AddWeather(m_chengdu, {{"DjDqy", 963.7}, {"XjKtSwGqWd", 31.8}, {"DjCnSwGqWd", -1.0}});
    ASSERT_TRUE(Db().Exec("update " + TempDatabase::WeatherTable() + " set XjJsRJC=0.30000000000000004, DjSwPjFs=null"));
    Db().AddWeather(m_chengdu, {{"XjKtSwGqWd", 32.5}}, true);
    Db().AddWeather(m_mianyang, {{"DjDqy", 967.3}});
    ASSERT_TRUE(Db().Exec("insert into " + Provenance() +
                              " (CId, Source, Title, Edition, Period, StationId, StationName, Changed, ChangedAt) values (" +
                              std::to_string(m_chengdu) + ", 0, ?, 'GB 50736-2012', '1971-2000', 56294, ?, 1, "
                              "'2027-01-02T08:00:00Z')",
                          {"民用建筑\"供暖\"", "成都\t温江\n站"}));
    Db().AddCity(Db().AddProvince(m_country, "重庆"), "重庆");  // untouched by everything here
  }

  static std::string Provenance() { return CQVDBGlobalSetting::GetGlobalSetting()->GetProvenanceTableName().str(); }
  static std::string Recycle() { return CQVDBGlobalSetting::GetGlobalSetting()->GetRecycleTableName().str(); }
  static std::string RecycleRows() { return CQVDBGlobalSetting::GetGlobalSetting()->GetRecycleRowTableName().str(); }

  // Every row of the catalogue and the provenance, as text, in id order.
  std::vector<std::vector<std::optional<std::string>>> Catalogue() {
    std::vector<std::vector<std::optional<std::string>>> all;
    for (const std::string& table : {TempDatabase::CountryTable(), TempDatabase::ProvinceTable(),
                                     TempDatabase::CityTable(), TempDatabase::WeatherTable(),
                                     TempDatabase::WeatherNewTable(), Provenance()}) {
      all.push_back({table});
      for (auto& row : Db().Rows("select * from " + table + " order by 1")) all.push_back(row);
    }
    return all;
  }

  std::vector<Quelmor::tagRecycledDeletion> Listed() {
    std::vector<Quelmor::tagRecycledDeletion> deletions;
    CString error;
    EXPECT_EQ(Quelmor::ListRecycledDeletions(deletions, error), 1) << error.GetString();
    return deletions;
  }

  bool DeleteProvince() {
    m_admin.GetCityNodes(1);
    CQVCountry country = CountryKey("中国", static_cast<int>(m_country));
    CQVProvince province = ProvinceKey("四川", static_cast<int>(m_province));
    return m_admin.DeleteWeatherOfProvince(country, province) == 1;
  }
  bool DeleteCity(long long id) {
    CQVCity city = CityKey("", static_cast<int>(id));
    return m_admin.DeleteWeatherofCity(city) == 1;
  }

  CVODiduvorDataAdmin m_admin;
  long long m_country = 0, m_province = 0, m_chengdu = 0, m_mianyang = 0;
};

TEST_P(RecycleTest, ADeletedProvinceComesBackWithItsCitiesAndEveryValue) {
  const auto before = Catalogue();
  ASSERT_TRUE(DeleteProvince());
  EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "PId=" + std::to_string(m_province)), 0);
  EXPECT_EQ(Db().Count(Provenance()), 0);

  const std::vector<Quelmor::tagRecycledDeletion> listed = Listed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Kind, "province");
  EXPECT_EQ(listed[0].Label, "中国/四川");
  EXPECT_EQ(listed[0].Cities, 2);
  EXPECT_EQ(listed[0].DeletedAt.GetLength(), 20) << listed[0].DeletedAt.GetString();

  const Quelmor::tagRestoreOutcome restored = Quelmor::RestoreRecycledDeletion(listed[0].ID);
  ASSERT_EQ(restored.result, Quelmor::RestoreResult::Restored) << restored.message.GetString();
  EXPECT_EQ(restored.message.Find("restored the province 中国/四川 with 2 cities (deleted 20"), 0) << restored.message.GetString();
  EXPECT_EQ(restored.userMessage, "已恢复省份 [中国/四川]及其 2 个城市。");
  EXPECT_EQ(restored.provinceId, m_province);
  EXPECT_EQ(restored.countryId, m_country);
  EXPECT_EQ(Catalogue(), before);
  EXPECT_EQ(Db().Count(TempDatabase::WeatherTable(), "XjJsRJC=0.30000000000000004 and DjSwPjFs is null"), 1);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(Db().Count(RecycleRows()), 0);
  EXPECT_TRUE(Boxes().empty());

  // Restored once: the id is gone.
  EXPECT_EQ(Quelmor::RestoreRecycledDeletion(listed[0].ID).result, Quelmor::RestoreResult::NotFound);
  // The tree reads it as before.
  EXPECT_NE(admin_test::Dump(m_admin.GetCityNodes(1)).find("四川(" + std::to_string(m_province) + ")-{成都"),
            std::string::npos);
}

// A name taken since the deletion, or a parent deleted since, refuses the restore whole.
TEST_P(RecycleTest, ARestoreThatCannotBeWholeRestoresNothing) {
  ASSERT_TRUE(DeleteCity(m_chengdu));
  const long cityDeletion = Listed().at(0).ID;
  EXPECT_EQ(Listed().at(0).Label, "中国/四川/成都");

  const long long again = Db().AddCity(m_province, "成都");
  const auto withNewCity = Catalogue();
  Quelmor::tagRestoreOutcome outcome = Quelmor::RestoreRecycledDeletion(cityDeletion);
  EXPECT_EQ(outcome.result, Quelmor::RestoreResult::NameTaken);
  EXPECT_EQ(outcome.message, "中国/四川/成都 cannot be restored: its province has a city named 成都 again");
  EXPECT_EQ(outcome.userMessage, "无法恢复 [中国/四川/成都]：所属省份中已有名为 [成都] 的城市，请先将其改名或删除！");
  EXPECT_EQ(Catalogue(), withNewCity);
  EXPECT_EQ(Listed().size(), 1u);

  // The province goes too (with the new 成都 and 绵阳): the city's restore now lacks its province.
  ASSERT_TRUE(DeleteCity(again));
  ASSERT_TRUE(DeleteProvince());
  outcome = Quelmor::RestoreRecycledDeletion(cityDeletion);
  EXPECT_EQ(outcome.result, Quelmor::RestoreResult::ParentGone);
  EXPECT_NE(outcome.message.Find("restore that first"), -1) << outcome.message.GetString();
  EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "Id=" + std::to_string(m_chengdu)), 0);

  // Province first, then the city: both come back.
  const std::vector<Quelmor::tagRecycledDeletion> listed = Listed();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].Kind, "province");
  EXPECT_EQ(listed[0].Cities, 1);
  EXPECT_EQ(Quelmor::RestoreRecycledDeletion(listed[0].ID).result, Quelmor::RestoreResult::Restored);
  EXPECT_EQ(Quelmor::RestoreRecycledDeletion(cityDeletion).result, Quelmor::RestoreResult::Restored);
  EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "PId=" + std::to_string(m_province)), 2);
  EXPECT_DOUBLE_EQ(Db().Real("select DjDqy from " + TempDatabase::WeatherTable() + " where CId=" + std::to_string(m_chengdu)),
                   963.7);
  EXPECT_EQ(Db().Text("select StationName from " + Provenance() + " where CId=" + std::to_string(m_chengdu)),
            "成都\t温江\n站");
}

// A deleted province goes back into its country only: refused whole while its country has a
// province of its name again, or after its country was deleted, with both messages saying which.
TEST_P(RecycleTest, AProvinceNeedsItsCountryAndItsName) {
  ASSERT_TRUE(DeleteProvince());
  const long deletion = Listed().at(0).ID;

  const long long again = Db().AddProvince(m_country, "四川");
  Quelmor::tagRestoreOutcome outcome = Quelmor::RestoreRecycledDeletion(deletion);
  EXPECT_EQ(outcome.result, Quelmor::RestoreResult::NameTaken);
  EXPECT_EQ(outcome.message, "中国/四川 cannot be restored: its country has a province named 四川 again");
  EXPECT_EQ(outcome.userMessage, "无法恢复 [中国/四川]：所属国家中已有名为 [四川] 的省份，请先将其改名或删除！");
  EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "PId=" + std::to_string(m_province)), 0);

  // Another program deletes the country with its provinces.
  ASSERT_TRUE(Db().Exec("delete from " + TempDatabase::CityTable() + " where PId in (select Id from " +
                        TempDatabase::ProvinceTable() + " where CId=" + std::to_string(m_country) + ")"));
  ASSERT_TRUE(Db().Exec("delete from " + TempDatabase::ProvinceTable() + " where CId=" + std::to_string(m_country)));
  ASSERT_TRUE(Db().Exec("delete from " + TempDatabase::CountryTable() + " where Id=" + std::to_string(m_country)));
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=" + std::to_string(again)), 0);
  outcome = Quelmor::RestoreRecycledDeletion(deletion);
  EXPECT_EQ(outcome.result, Quelmor::RestoreResult::ParentGone);
  EXPECT_EQ(outcome.message, "中国/四川 cannot be restored: its country (id " + std::to_string(m_country) +
                                 ") has been deleted since; restore that first");
  EXPECT_EQ(outcome.userMessage, "无法恢复 [中国/四川]：它所属的国家已被删除，请先恢复该国家！");
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable()), 0);
  EXPECT_EQ(Listed().size(), 1u);
}

// A province kept for a city another writer added after the tree was built: its deleted cities
// can be brought back, as the cities of that province.
TEST_P(RecycleTest, TheCitiesOfAKeptProvinceComeBack) {
  m_admin.GetCityNodes(1);
  const long long later = Db().AddCity(m_province, "后来的城");  // on the test's own connection: another writer
  CQVCountry country = CountryKey("中国", static_cast<int>(m_country));
  CQVProvince province = ProvinceKey("四川", static_cast<int>(m_province));
  EXPECT_EQ(m_admin.DeleteWeatherOfProvince(country, province), 0);
  ASSERT_TRUE(m_admin.LastDeletionStored());
  const std::vector<Quelmor::tagRecycledDeletion> listed = Listed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Kind, "cities");
  EXPECT_EQ(listed[0].Cities, 2);
  const Quelmor::tagRestoreOutcome restored = Quelmor::RestoreRecycledDeletion(listed[0].ID);
  ASSERT_EQ(restored.result, Quelmor::RestoreResult::Restored) << restored.message.GetString();
  EXPECT_EQ(restored.message.Find("restored 2 cities of 中国/四川 (deleted 20"), 0) << restored.message.GetString();
  EXPECT_EQ(restored.userMessage, "已恢复 [中国/四川] 的 2 个城市。");
  EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "PId=" + std::to_string(m_province)), 3);
  EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "Id=" + std::to_string(later)), 1);
  EXPECT_DOUBLE_EQ(Db().Real("select DjDqy from " + TempDatabase::WeatherTable() + " where CId=" + std::to_string(m_mianyang)),
                   967.3);
}

TEST_P(RecycleTest, ACountryComesBackUnlessItsNameIsTaken) {
  const long long japan = Db().AddCountry("日本");
  CQVCountry key = CountryKey("日本", static_cast<int>(japan));
  ASSERT_EQ(m_admin.DeleteCountry(key), 1);
  const long deletion = Listed().at(0).ID;
  Db().AddCountry("日本");
  EXPECT_EQ(Quelmor::RestoreRecycledDeletion(deletion).result, Quelmor::RestoreResult::NameTaken);
  ASSERT_TRUE(Db().Exec("delete from " + TempDatabase::CountryTable() + " where Name='日本'"));
  const Quelmor::tagRestoreOutcome outcome = Quelmor::RestoreRecycledDeletion(deletion);
  EXPECT_EQ(outcome.result, Quelmor::RestoreResult::Restored);
  EXPECT_EQ(outcome.countryId, japan);
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Id=" + std::to_string(japan)), 1);
}

// What cannot be kept is not deleted: the recycle entry is written in the deletion's transaction,
// and when it fails everything is rolled back and the user told once.
TEST_P(RecycleTest, ADeletionThatCannotBeKeptDeletesNothing) {
  ASSERT_TRUE(Db().RefuseWrites(RecycleRows(), "insert", IsSQLite() ? "1" : "true"));
  const auto before = Catalogue();
  EXPECT_FALSE(DeleteProvince());
  EXPECT_EQ(Boxes(), std::vector<Box>{admin_test::ErrorBox("无法保存删除的数据以备恢复，未删除任何数据！")});
  EXPECT_EQ(Catalogue(), before);
  EXPECT_EQ(Db().Count(Recycle()), 0);
}

VDV_INSTANTIATE_BACKENDS(RecycleTest);

}  // namespace
