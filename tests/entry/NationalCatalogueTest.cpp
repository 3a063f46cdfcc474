// A host that opens the manager through an entry point on a fresh default database: the first use
// fills it with the national catalogue, and the manager's tree holds every station under its
// province.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "driver/UiDriver.h"
#include "entry/ShowWeatherDlg.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDatabase.h"

namespace {

using vdv_test::ScopedEnvironment;

// (province, city) of every line of the shipped catalogue; its cells hold no commas or quotes.
std::set<std::pair<std::string, std::string>> ShippedStations() {
  std::ifstream in(std::string(VDV_SOURCE_DIR) + "/data/design-code-stations.csv");
  std::set<std::pair<std::string, std::string>> stations;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string country, province, city;
    std::getline(cells, country, ',');
    std::getline(cells, province, ',');
    std::getline(cells, city, ',');
    stations.emplace(province, city);
  }
  return stations;
}

TEST(NationalCatalogue, TheManagerOnAFreshDefaultDatabaseShowsEveryStationUnderItsProvince) {
  vdv_test::TempDatabase scratch;  // for its folder; the settings are pointed elsewhere below
  // The module sets its own loader (hidden in it) when it is loaded.
  ASSERT_NE(CQVDBGlobalSetting::GetNewStoreFiller(), nullptr) << "the module sets its loader";
  ScopedEnvironment noUri("VODIDUVOR_DB", std::nullopt);
  ScopedEnvironment dataHome("XDG_DATA_HOME", scratch.Folder() + "/home");
  ASSERT_EQ(CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri(""), 1);

  CUiDriver ui;
  ui.Backend().Reset();
  std::set<std::pair<std::string, std::string>> shown;
  std::size_t provinces = 0;
  ui.QueueStep([&](CDialog&) {
    const auto countries = ui.TreeChildren("/");
    ASSERT_TRUE(countries) << countries.Reason().GetString();
    ASSERT_EQ(countries.Value().size(), 1u);
    EXPECT_EQ(countries.Value()[0], "中国");
    const auto provinceNames = ui.TreeChildren("中国");
    ASSERT_TRUE(provinceNames) << provinceNames.Reason().GetString();
    provinces = provinceNames.Value().size();
    for (const CString& province : provinceNames.Value()) {
      const auto cities = ui.TreeChildren("中国/" + province);
      ASSERT_TRUE(cities) << cities.Reason().GetString();
      for (const CString& city : cities.Value()) shown.emplace(province.str(), city.str());
    }
    EXPECT_TRUE(ui.SelectTreePath("中国/黑龙江/哈尔滨"));
    EXPECT_EQ(ui.GridText("冬季室外供暖计算干球温度(℃)").Value(), "-24.20");
    EXPECT_TRUE(ui.Click(IDOK));
  });
  CVODiduvorData data;
  testing::internal::CaptureStderr();
  const int result = Quelmor::ShowWeatherDlgById(1, data);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 1);
  EXPECT_NE(said.find("holds the 294 stations of the national design code"), std::string::npos) << said;
  EXPECT_EQ(shown.size(), 294u);
  EXPECT_EQ(shown, ShippedStations());
  EXPECT_GE(provinces, 30u);
  EXPECT_EQ(data.CityName, "哈尔滨");
  EXPECT_DOUBLE_EQ(data.DjCnSwGqWd, -24.2);
  EXPECT_EQ(data.DjSwPjFs, 0.0) << "the host's record has the record's default where the source gives nothing";
  EXPECT_TRUE(ui.Errors().empty());
  ui.Backend().Reset();
  CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri("sqlite::memory:");
}

}  // namespace
