// The five entry points, linked: the manager opens on the city handed in, OK hands the chosen city
// back in the host's units, Cancel leaves every output untouched, and the module's resources are
// current only while the dialog runs.
#include <gtest/gtest.h>

#include <cmath>

#include "afx/afxmodule.h"
#include "driver/UiDriver.h"
#include "entry/ShowWeatherDlg.h"
#include "os/Library.h"
#include "os/ModuleFile.h"
#include "support/TempDatabase.h"

namespace {

constexpr double kDegree = 0.017453292519943295;  // radians

// Beijing (with a handbook row too), Shanghai, and Guangzhou without any weather row. Beijing's
// and Shanghai's rows hold the values a load calculation needs, so that OK hands them over
// without asking.
class EntryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.IsReady());
    const long long china = db_.AddCountry("中国");
    const long long beijingProvince = db_.AddProvince(china, "北京");
    beijing_ = db_.AddCity(beijingProvince, "北京");
    db_.AddWeather(beijing_, {{"JD", 116.41}, {"WD", 39.90}, {"XjDqy", 998.6}, {"DjDqy", 1020.4},
                              {"XjKtSwGqWd", 33.5}, {"ZRYPjXdSd", 78}, {"DjKtSwGqWd", -9.9},
                              {"DjCnSwGqWd", -7.6}, {"DjKtSwXdSd", 45}, {"DistrictCode", 3}});
    db_.AddWeather(beijing_, {{"JD", 116.5}, {"WD", 39.8}, {"XjDqy", 1000.0}, {"DjDqy", 1021.0},
                              {"XjKtSwGqWd", 33.2}, {"DjKtSwGqWd", -9.8}, {"DjCnSwGqWd", -7.6}}, true);
    const long long shanghaiProvince = db_.AddProvince(china, "上海");
    shanghai_ = db_.AddCity(shanghaiProvince, "上海");
    db_.AddWeather(shanghai_, {{"JD", 121.47}, {"WD", 31.23}, {"XjDqy", 1005.3}, {"DjDqy", 1025.1},
                               {"XjKtSwGqWd", 34.4}, {"DjKtSwGqWd", -2.2}, {"DjCnSwGqWd", -0.3}});
    const long long guangdong = db_.AddProvince(china, "广东");
    guangzhou_ = db_.AddCity(guangdong, "广州");
    ui_.Backend().Reset();
  }
  void TearDown() override {
    EXPECT_EQ(ui_.Backend().PendingSteps(), 0u) << "steps left over";
    ui_.Backend().Reset();
  }

  void Step(std::function<void()> action) { ui_.QueueStep([action](CDialog&) { action(); }); }

  vdv_test::TempDatabase db_;
  CUiDriver ui_;
  long long beijing_ = 0, shanghai_ = 0, guangzhou_ = 0;
};

TEST_F(EntryPoints, ByIdOpensOnTheCityAndOkFillsTheRecordInHostUnits) {
  CVODiduvorData data;
  data.DataSource = 0;
  Step([&] {
    EXPECT_EQ(ui_.SelectedTreePath().Value(), "中国/北京/北京");
    EXPECT_EQ(ui_.GridText("城市").Value(), "北京");
    EXPECT_EQ(ui_.GridText("夏季大气压(Pa)").Value(), "99860.00");
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data), 1);
  EXPECT_EQ(data.CId, beijing_);
  EXPECT_EQ(data.CountryName, "中国");
  EXPECT_EQ(data.ProvinceName, "北京");
  EXPECT_EQ(data.CityName, "北京");
  EXPECT_NEAR(data.JD, 116.41 * kDegree, 1e-12);
  EXPECT_NEAR(data.WD, 39.90 * kDegree, 1e-12);
  EXPECT_NEAR(data.XjDqy, 99860.0, 1e-6);
  EXPECT_NEAR(data.DjKtSwXdSd, 0.45, 1e-12);
  EXPECT_EQ(data.DistrictCode, 3);
  EXPECT_EQ(data.DataSource, 0);
  EXPECT_TRUE(ui_.Errors().empty());
}

TEST_F(EntryPoints, ByIdShowsTheTableThatTheRecordsDataSourceNamesAndHandsBackTheLastShown) {
  CVODiduvorData data;
  data.DataSource = 1;
  Step([&] {
    EXPECT_EQ(ui_.GridText("夏季大气压(Pa)").Value(), "100000.00");  // the handbook row
    EXPECT_TRUE(ui_.Click(5111));                                   // back to the design code
    EXPECT_EQ(ui_.GridText("夏季大气压(Pa)").Value(), "99860.00");
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data), 1);
  EXPECT_EQ(data.DataSource, 0);
  EXPECT_NEAR(data.XjDqy, 99860.0, 1e-6);
}

// A source other than 0 and 1 names the handbook table too: its radio button is checked and the
// host gets 1 back, not a source that no radio button stands for.
TEST_F(EntryPoints, AnyOtherSourceOpensOnTheHandbookRadio) {
  CVODiduvorData data;
  data.DataSource = 7;
  Step([&] {
    EXPECT_EQ(ui_.GridText("夏季大气压(Pa)").Value(), "100000.00");  // the handbook row
    EXPECT_EQ(ui_.ReadControl(5112)->checked, BST_CHECKED);
    EXPECT_EQ(ui_.ReadControl(5111)->checked, BST_UNCHECKED);
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data), 1);
  EXPECT_EQ(data.DataSource, 1);
  EXPECT_NEAR(data.XjDqy, 100000.0, 1e-6);
}

TEST_F(EntryPoints, AnIdWithoutARowOpensAtTheRootAndOkNeedsACity) {
  CVODiduvorData data;
  Step([&] {
    EXPECT_EQ(ui_.SelectedTreePath().Value(), "/");
    EXPECT_TRUE(ui_.Click(IDOK));  // refused by the dialog: no city chosen
    ASSERT_EQ(ui_.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_.MessageBoxes()[0].text, "请选择某一城市！");
  });
  Step([&] {
    EXPECT_TRUE(ui_.SelectTreePath("中国/上海/上海"));
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(9999, data), 1);
  EXPECT_EQ(data.CId, shanghai_);
  EXPECT_EQ(data.CityName, "上海");
}

TEST_F(EntryPoints, CancelWritesNothing) {
  CVODiduvorData data;
  data.CId = -7;
  data.CityName = "untouched";
  data.XjDqy = 12.5;
  data.DataSource = 1;
  Step([&] {
    EXPECT_TRUE(ui_.SelectTreePath("中国/上海/上海"));
    EXPECT_TRUE(ui_.Click(IDCANCEL));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data), 0);
  EXPECT_EQ(data.CId, -7);
  EXPECT_EQ(data.CityName, "untouched");
  EXPECT_EQ(data.XjDqy, 12.5);
  EXPECT_EQ(data.DataSource, 1);

  // By names: 1 after Cancel too, and still nothing written.
  Step([&] { EXPECT_TRUE(ui_.Click(IDCANCEL)); });
  EXPECT_EQ(Quelmor::ShowWeatherDlgByName("中国", "北京", "北京", data), 1);
  EXPECT_EQ(data.CId, -7);
  EXPECT_EQ(data.CityName, "untouched");
}

TEST_F(EntryPoints, ByNameSelectsTheCityAndAMissingCityStopsAtItsProvince) {
  CVODiduvorData data;
  Step([&] {
    EXPECT_EQ(ui_.SelectedTreePath().Value(), "中国/上海/上海");
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgByName("中国", "上海", "上海", data), 1);
  EXPECT_EQ(data.CId, shanghai_);

  CVODiduvorData other;
  Step([&] {
    EXPECT_EQ(ui_.SelectedTreePath().Value(), "中国/广东");
    EXPECT_TRUE(ui_.Click(IDCANCEL));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgByName("中国", "广东", "深圳", other), 1);
  EXPECT_EQ(other.CId, 0);
}

TEST_F(EntryPoints, ById1HandsBackTheChosenCityAndPressuresOnlyOnOk) {
  long cityId = static_cast<long>(beijing_);
  CString name = "before";
  double summer = -1.0, winter = -2.0;
  Step([&] { EXPECT_TRUE(ui_.Click(IDCANCEL)); });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById1(cityId, name, summer, winter), 0);
  EXPECT_EQ(cityId, beijing_);
  EXPECT_EQ(name, "before");
  EXPECT_EQ(summer, -1.0);
  EXPECT_EQ(winter, -2.0);

  Step([&] {
    EXPECT_TRUE(ui_.SelectTreePath("中国/上海/上海"));
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById1(cityId, name, summer, winter), 1);
  EXPECT_EQ(cityId, shanghai_);
  EXPECT_EQ(name, "上海");
  EXPECT_NEAR(summer, 100530.0, 1e-6);  // Pa
  EXPECT_NEAR(winter, 102510.0, 1e-6);
}

TEST_F(EntryPoints, UndecoratedFunctionWritesItsNineOutputsOnlyOnOk) {
  long cityId = static_cast<long>(beijing_);
  CString name = "before";
  double p[6] = {-1, -2, -3, -4, -5, -6};
  int source = 7;
  Step([&] { EXPECT_TRUE(ui_.Click(IDCANCEL)); });
  EXPECT_EQ(ShowWeatherDlg(&cityId, &name, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &source), 0);
  EXPECT_EQ(cityId, beijing_);
  EXPECT_EQ(name, "before");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p[k], -(k + 1)) << "p" << k + 1;
  EXPECT_EQ(source, 7);

  Step([&] {
    EXPECT_TRUE(ui_.Click(5112));
    EXPECT_TRUE(ui_.Click(5111));
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(ShowWeatherDlg(&cityId, &name, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &source), 1);
  EXPECT_EQ(cityId, beijing_);
  EXPECT_EQ(name, "北京");
  EXPECT_NEAR(p[0], 99860.0, 1e-6);   // XjDqy, Pa
  EXPECT_NEAR(p[1], 102040.0, 1e-6);  // DjDqy, Pa
  EXPECT_NEAR(p[2], 33.5, 1e-12);     // XjKtSwGqWd
  EXPECT_NEAR(p[3], 0.78, 1e-12);     // ZRYPjXdSd, fraction
  EXPECT_NEAR(p[4], -9.9, 1e-12);     // DjKtSwGqWd
  EXPECT_NEAR(p[5], 0.45, 1e-12);     // DjKtSwXdSd, fraction
  EXPECT_EQ(source, 0);

  // The chosen city may differ from the one passed in; null outputs are skipped. Shanghai has no
  // handbook row: OK asks first, and is answered OK.
  Step([&] {
    EXPECT_TRUE(ui_.SelectTreePath("中国/上海/上海"));
    EXPECT_TRUE(ui_.Click(5112));
    ui_.Backend().QueueAnswer(IDOK);
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(ShowWeatherDlg(&cityId, nullptr, &p[0], nullptr, nullptr, nullptr, nullptr, nullptr, &source), 1);
  EXPECT_EQ(cityId, shanghai_);
  EXPECT_EQ(p[0], 0.0);  // Shanghai has no handbook row: the reset record
  EXPECT_EQ(source, 1);
}

// OK asks before a city is handed over without a value a load calculation needs, about the values
// the entry point hands on: all five for the record, the pressures for ShowWeatherDlgById1, the
// pressures and the air-conditioning temperatures for the undecorated function, none for the
// browsing function. Cancel, the default, keeps the manager open.
TEST_F(EntryPoints, OkAsksAboutTheMissingLoadValuesThatTheCallHandsOn) {
  const long long shenzhen = db_.AddCity(db_.Integer("select PId from " + vdv_test::TempDatabase::CityTable() +
                                                         " where ID = " + std::to_string(guangzhou_)),
                                         "深圳");
  db_.AddWeather(shenzhen, {{"XjDqy", 1003.4}, {"DjDqy", 1013.0}});
  auto boxes = [&] { return ui_.MessageBoxes().size(); };

  CVODiduvorData data;
  data.CId = -7;
  std::size_t before = boxes();
  Step([&] {
    EXPECT_TRUE(ui_.Click(IDOK));  // Guangzhou has no row: every value is missing
    ASSERT_EQ(boxes(), before + 1);
    const auto& box = ui_.MessageBoxes().back();
    EXPECT_EQ(box.text.Find("《采暖通风与空气调节设计规范》中城市 [中国]/[广东]/[广州] 缺少负荷计算所需的以下数值："), 0) << box.text.GetString();
    for (const char* row : {"冬季室外供暖计算干球温度(℃)", "冬季室外空调计算干球温度(℃)", "空调室外干球温度(℃)", "冬季大气压(Pa)",
                            "夏季大气压(Pa)"})
      EXPECT_GE(box.text.Find(row), 0) << row;
    EXPECT_EQ(box.defaultButton, IDCANCEL);
    EXPECT_EQ(box.icon, MessageBoxIcon::Warning);
    EXPECT_EQ(ui_.GridSelectedRow().Value(), "冬季室外供暖计算干球温度(℃)") << "the first missing row is shown";
    EXPECT_TRUE(ui_.Click(IDCANCEL));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById(static_cast<long>(guangzhou_), data), 0);
  EXPECT_EQ(data.CId, -7) << "nothing was handed over";

  // The pressures alone are there: ShowWeatherDlgById1 asks nothing.
  long cityId = static_cast<long>(shenzhen);
  CString name;
  double summer = 0.0, winter = 0.0;
  before = boxes();
  Step([&] { EXPECT_TRUE(ui_.Click(IDOK)); });
  EXPECT_EQ(Quelmor::ShowWeatherDlgById1(cityId, name, summer, winter), 1);
  EXPECT_EQ(boxes(), before);
  EXPECT_NEAR(summer, 100340.0, 1e-6);

  // The undecorated function asks about the two air-conditioning temperatures only.
  double p[6] = {};
  Step([&] {
    ui_.Backend().QueueAnswer(IDOK);
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  before = boxes();
  EXPECT_EQ(ShowWeatherDlg(&cityId, &name, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], nullptr), 1);
  ASSERT_EQ(boxes(), before + 1);
  const CString& text = ui_.MessageBoxes().back().text;
  EXPECT_GE(text.Find("空调室外干球温度(℃)"), 0);
  EXPECT_GE(text.Find("冬季室外空调计算干球温度(℃)"), 0);
  EXPECT_LT(text.Find("供暖"), 0) << "the heating temperature is not handed on";
  EXPECT_LT(text.Find("大气压"), 0);
  EXPECT_NEAR(p[0], 100340.0, 1e-6);

  // Browsing hands nothing on.
  before = boxes();
  Step([&] {
    EXPECT_TRUE(ui_.SelectTreePath("中国/广东/广州"));
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  EXPECT_EQ(Quelmor::ShowWeatherDlg(), 1);
  EXPECT_EQ(boxes(), before);
}

TEST_F(EntryPoints, NoArgumentFunctionOpensOnCityOne) {
  Step([&] {
    EXPECT_EQ(ui_.SelectedTreePath().Value(), "中国/北京/北京");
    EXPECT_TRUE(ui_.Click(IDOK));
  });
  ASSERT_EQ(beijing_, 1);
  EXPECT_EQ(Quelmor::ShowWeatherDlg(), 1);
  Step([&] { EXPECT_TRUE(ui_.Click(IDCANCEL)); });
  EXPECT_EQ(Quelmor::ShowWeatherDlg(), 0);
}

TEST_F(EntryPoints, TheModulesResourcesAreCurrentOnlyWhileTheDialogRuns) {
  // The module's own address of one of its exports (a function's address taken here could be this
  // program's stub for it, on Windows).
  std::string error;
  void* library = VdvOs::OpenLibrary(VDV_MODULE_FILE, error);
  ASSERT_NE(library, nullptr) << error;
  const auto module = static_cast<HINSTANCE>(VdvOs::ModuleBaseOf(VdvOs::FindSymbol(library, "VODiduvorVersion")));
  ASSERT_NE(module, nullptr);
  const HINSTANCE host = AfxGetResourceHandle();
  ASSERT_NE(host, module);
  HINSTANCE during = nullptr;
  Step([&] {
    during = AfxGetResourceHandle();
    EXPECT_TRUE(ui_.Click(5007));  // the editor, template 5458, opens from the module too
  });
  Step([&] {
    EXPECT_EQ(AfxGetResourceHandle(), module);
    EXPECT_TRUE(ui_.Click(IDCANCEL));
  });
  Step([&] { EXPECT_TRUE(ui_.Click(IDCANCEL)); });
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(beijing_), data);
  EXPECT_EQ(during, module);
  EXPECT_EQ(AfxGetResourceHandle(), host);

  bool inChain = false;
  for (CDynLinkLibrary* library = AfxGetFirstDynLinkLibrary(); library; library = library->m_pNextDLL)
    inChain = inChain || library->m_hModule == module;
  EXPECT_TRUE(inChain);
}

}  // namespace
