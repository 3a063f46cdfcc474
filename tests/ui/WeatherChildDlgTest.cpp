// The city editor, driven as a user would, on real SQLite files: adding, modifying, the checks and
// their messages, and what stays written after each failure.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ostrel/ADODatabase.h"
#include "res/resource.h"
#include "ui/QvUiWeatherChildDlg.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

using ui_test::DialogTest;
using vdv_test::TempDatabase;

class WeatherChildDlgTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    c = SeedCatalogue();
  }

  // An editor on a location as the manager hands it in.
  void Prepare(CQvUiWeatherChildDlg& dlg, int mode, long long country, long long province, long long city,
               int source = 0) {
    dlg.m_nMode = mode;
    if (country) dlg.m_country = Country(country);
    if (province) dlg.m_province = Province(province);
    if (city) dlg.m_city = City(city);
    dlg.m_nDataSource = source;
  }

  long long Cities() { return Db().Count(TempDatabase::CityTable()); }
  long long Provinces() { return Db().Count(TempDatabase::ProvinceTable()); }
  long long Countries() { return Db().Count(TempDatabase::CountryTable()); }

  const MessageBoxRecord* LastBox() const {
    return ui.MessageBoxes().empty() ? nullptr : &ui.MessageBoxes().back();
  }

  ui_test::Catalogue c;
};

TEST_F(WeatherChildDlgTest, AddUnderAnExistingCountryAndProvinceStartsFromTheCurrentCity) {
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeAdd, c.china, c.beijingProvince, c.beijing);
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.TopDialogTitle(), "添加城市气象参数");
    EXPECT_EQ(ui.ReadControl(IDOK)->text, "添加");
    EXPECT_EQ(ui.GridText("国家").Value(), "中国");
    EXPECT_EQ(ui.GridText("省份").Value(), "北京");
    EXPECT_EQ(ui.GridText("城市").Value(), "") << "a new city starts without a name";
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "99860.00") << "and with the current city's parameters";
    ASSERT_TRUE(ui.SetGridValue("城市", "延庆"));
    ASSERT_TRUE(ui.SetGridValue("夏季参数/室外平均风速(m/s)", "3.25"));
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  EXPECT_TRUE(ui.MessageBoxes().empty()) << Boxes();

  EXPECT_EQ(Countries(), 2);
  EXPECT_EQ(Provinces(), 3);
  const long long yanqing = CityId(c.beijingProvince, "延庆");
  ASSERT_GT(yanqing, 0);
  EXPECT_EQ(dlg.m_city.ID, yanqing);
  EXPECT_EQ(dlg.m_city.PId, c.beijingProvince);
  EXPECT_EQ(dlg.m_bChanged, 1) << "set by the weather row";
  // The new row: the current city's values with the edit, in table units.
  ASSERT_EQ(WeatherRows(yanqing), 1);
  EXPECT_DOUBLE_EQ(WeatherValue(yanqing, "XjSwPjFs"), 3.25);
  EXPECT_NEAR(WeatherValue(yanqing, "XjDqy"), 998.6, 1e-9);
  EXPECT_NEAR(WeatherValue(yanqing, "XjTfSwXdSd"), 61.0, 1e-9);
  EXPECT_DOUBLE_EQ(WeatherValue(yanqing, "JD"), 116.47);
  EXPECT_DOUBLE_EQ(WeatherValue(yanqing, "XjJsRJC"), 8.8) << "columns outside the grid travel with the row";
  EXPECT_EQ(WeatherRows(yanqing, true), 0);
  // The city it started from is untouched.
  EXPECT_EQ(WeatherRows(c.beijing), 1);
  EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "XjSwPjFs"), 2.1);
}

TEST_F(WeatherChildDlgTest, AddWithANewCountryInsertsCountryProvinceCityAndWeatherRow) {
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeAdd, c.china, c.guangdong, c.shenzhen);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("国家", "日本"));
    ASSERT_TRUE(ui.SetGridValue("省份", "东京都"));
    ASSERT_TRUE(ui.SetGridValue("城市", "东京"));
    ASSERT_TRUE(ui.SetGridValue("建筑气候分区", "夏热冬冷地区"));
    ASSERT_TRUE(ui.SetGridValue("经度", "139.69"));
    ASSERT_TRUE(ui.SetGridValue("夏季大气压(Pa)", "100500"));
    ASSERT_TRUE(ui.SetGridValue("通风室外相对湿度(0.*)", "0.7"));
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();

  const long long japan = Db().Integer("select Id from " + TempDatabase::CountryTable() + " where Name=?", {"日本"});
  const long long tokyoPref =
      Db().Integer("select Id from " + TempDatabase::ProvinceTable() + " where Name=? and CId=" + std::to_string(japan),
                   {"东京都"});
  const long long tokyo = CityId(tokyoPref, "东京");
  ASSERT_GT(tokyo, 0);
  EXPECT_EQ(dlg.m_country.ID, japan);
  EXPECT_EQ(dlg.m_province.ID, tokyoPref);
  EXPECT_EQ(dlg.m_city.ID, tokyo);
  ASSERT_EQ(WeatherRows(tokyo), 1);
  EXPECT_DOUBLE_EQ(WeatherValue(tokyo, "JD"), 139.69);
  EXPECT_NEAR(WeatherValue(tokyo, "XjDqy"), 1005.0, 1e-9);     // hPa
  EXPECT_NEAR(WeatherValue(tokyo, "XjTfSwXdSd"), 70.0, 1e-9);  // percent
  EXPECT_EQ(WeatherValue(tokyo, "DistrictCode"), 4);
  EXPECT_EQ(Countries(), 3);
}

TEST_F(WeatherChildDlgTest, ANameTakenInTheProvinceIsRefusedAndNothingIsWritten) {
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeAdd, c.china, c.guangdong, c.guangzhou);
  const long long citiesBefore = Cities();
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("城市", "深圳"));
    ASSERT_TRUE(ui.SetGridValue("夏季大气压(Pa)", "90000"));
    ui.Click(IDOK);
    const MessageBoxRecord* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "该名称的城市已经存在！\r\n[广东] - [深圳]");
    EXPECT_EQ(box->icon, MessageBoxIcon::Warning);
    EXPECT_EQ(box->buttons, std::vector<int>{IDOK});
    EXPECT_EQ(ui.GridSelectedRow().Value(), "城市");
    ASSERT_NE(ui.TopDialogTitle(), "") << "the dialog stays open";
    ui.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ExpectCleanScript();
  EXPECT_EQ(dlg.m_bChanged, 0);
  EXPECT_EQ(Cities(), citiesBefore);
  EXPECT_EQ(WeatherRows(c.shenzhen), 0) << "the other city got no weather row";
  EXPECT_EQ(WeatherRows(c.guangzhou), 1);
  EXPECT_NEAR(WeatherValue(c.guangzhou, "XjDqy"), 1004.0, 1e-9);
}

TEST_F(WeatherChildDlgTest, ARenameOntoAnotherCityRefusedTwiceWritesNeitherCity) {
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.guangdong, c.shenzhen);
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.TopDialogTitle(), "修改:[中国][广东][深圳]");
    EXPECT_EQ(ui.ReadControl(IDOK)->text, "修改");
    ASSERT_TRUE(ui.SetGridValue("城市", "广州"));
    ASSERT_TRUE(ui.SetGridValue("夏季大气压(Pa)", "88000"));
    ui.Click(IDOK);
    ui.Click(IDOK);  // again, without changing the name
    ASSERT_EQ(ui.MessageBoxes().size(), 2u) << Boxes();
    for (const MessageBoxRecord& box : ui.MessageBoxes()) {
      EXPECT_EQ(box.text, "该名称的城市已经存在！\r\n[广东] - [广州]");
      EXPECT_EQ(box.icon, MessageBoxIcon::Warning);
    }
    EXPECT_EQ(ui.GridSelectedRow().Value(), "城市");
    ui.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ExpectCleanScript();
  // The country and province steps wrote their own rows back (unchanged), so the caller refreshes.
  EXPECT_EQ(dlg.m_bChanged, 1);
  EXPECT_EQ(dlg.m_city.ID, c.shenzhen) << "the record still stands for the city being edited";
  EXPECT_EQ(CityId(c.guangdong, "深圳"), c.shenzhen);
  EXPECT_EQ(CityId(c.guangdong, "广州"), c.guangzhou);
  EXPECT_EQ(WeatherRows(c.shenzhen), 0);
  ASSERT_EQ(WeatherRows(c.guangzhou), 1);
  EXPECT_NEAR(WeatherValue(c.guangzhou, "XjDqy"), 1004.0, 1e-9);
}

TEST_F(WeatherChildDlgTest, ModifyRenamesTheCityAndUpdatesItsOwnRow) {
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("城市", "北京市"));
    ASSERT_TRUE(ui.SetGridValue("冬季大气压(Pa)", "102500"));
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  EXPECT_EQ(CityId(c.beijingProvince, "北京市"), c.beijing);
  ASSERT_EQ(WeatherRows(c.beijing), 1);
  EXPECT_NEAR(WeatherValue(c.beijing, "DjDqy"), 1025.0, 1e-9);
  EXPECT_NEAR(WeatherValue(c.beijing, "XjDqy"), 998.6, 1e-9) << "values read are written back unchanged";
  EXPECT_NEAR(WeatherValue(c.beijing, "ZRYPjXdSd"), 78.0, 1e-9);
  EXPECT_NEAR(WeatherValue(c.beijing, "JD", true), 116.28, 1e-9) << "the handbook row is another source";
}

TEST_F(WeatherChildDlgTest, RenamingTheCountryOntoAnotherAttachesTheProvinceToIt) {
  CQVCountry usa = Country(c.usa);
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.guangdong, c.guangzhou);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("国家", "美国"));
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  EXPECT_EQ(dlg.m_country.ID, usa.ID);
  EXPECT_EQ(Db().Integer("select CId from " + TempDatabase::ProvinceTable() + " where Id=" + std::to_string(c.guangdong)),
            c.usa);
  EXPECT_EQ(*Db().Text("select Name from " + TempDatabase::CountryTable() + " where Id=" + std::to_string(c.china)),
            "中国")
      << "the other country is not renamed";
}

// A refused OK may leave the country or province record holding another row of the typed name
// (the level below is attached to it). A further OK with other names must still act on the
// location being edited, never rename that other row.
TEST_F(WeatherChildDlgTest, AFurtherOkAfterARefusalRenamesTheEditedLocationNotTheRowOfTheFirstTry) {
  struct Case {
    const char* name;
    const char* row;        // the level renamed
    const char* firstName;  // another row's name at that level
    const char* firstCity;  // a name taken among the cities it leads to
    const char* newName;    // the name of the second try
  };
  const Case cases[] = {
      {"country", "国家", "美国", "广州", "中华"},
      {"province", "省份", "北京", "北京", "广东省"},
  };
  for (const Case& attempt : cases) {
    SCOPED_TRACE(attempt.name);
    ui.Backend().Reset();
    CQvUiWeatherChildDlg dlg;
    Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.guangdong, c.shenzhen);
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SetGridValue(attempt.row, attempt.firstName));
      ASSERT_TRUE(ui.SetGridValue("城市", attempt.firstCity));
      ui.Click(IDOK);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
      EXPECT_EQ(ui.MessageBoxes()[0].text.Find("该名称的城市已经存在！"), 0);
      ASSERT_TRUE(ui.SetGridValue(attempt.row, attempt.newName));
      ASSERT_TRUE(ui.SetGridValue("城市", "深圳"));
      ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK) << Boxes();
    ExpectCleanScript();

    // The rows of the first try keep their names and their places.
    EXPECT_EQ(*Db().Text("select Name from " + TempDatabase::CountryTable() + " where Id=" + std::to_string(c.usa)),
              "美国");
    EXPECT_EQ(*Db().Text("select Name from " + TempDatabase::ProvinceTable() + " where Id=" +
                         std::to_string(c.beijingProvince)),
              "北京");
    EXPECT_EQ(Db().Integer("select CId from " + TempDatabase::ProvinceTable() + " where Id=" +
                           std::to_string(c.newYorkState)),
              c.usa);
    EXPECT_EQ(CityId(c.beijingProvince, "北京"), c.beijing);
    // The edited location took the new name and is where it was.
    EXPECT_EQ(Db().Integer("select CId from " + TempDatabase::ProvinceTable() + " where Id=" +
                           std::to_string(c.guangdong)),
              c.china);
    EXPECT_EQ(CityId(c.guangdong, "深圳"), c.shenzhen);
    if (attempt.row == std::string("国家")) {
      EXPECT_EQ(*Db().Text("select Name from " + TempDatabase::CountryTable() + " where Id=" + std::to_string(c.china)),
                attempt.newName);
    } else {
      EXPECT_EQ(*Db().Text("select Name from " + TempDatabase::ProvinceTable() + " where Id=" +
                           std::to_string(c.guangdong)),
                attempt.newName);
    }
  }
}

struct CorrectionCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> values;  // row, typed text
  const char* message;  // empty: accepted
  const char* selected;
};

void PrintTo(const CorrectionCase& param, std::ostream* os) { *os << param.name; }


class CorrectionBoundsTest : public WeatherChildDlgTest, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CorrectionBoundsTest, OnlyValuesFromZeroToOneIncludedPassAndTheFirstBadOneIsReported) {
  const CorrectionCase& param = GetParam();
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing);
  ui.QueueStep([&](CDialog&) {
    for (const auto& [row, text] : param.values) ASSERT_TRUE(ui.SetGridValue(row, text)) << row;
    ui.Click(IDOK);
    if (*param.message) {
      ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
      EXPECT_EQ(ui.MessageBoxes()[0].text, param.message);
      EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Warning);
      EXPECT_EQ(ui.GridSelectedRow().Value(), param.selected);
      ui.Click(IDCANCEL);
    }
  });
  const INT_PTR result = dlg.DoModal();
  ExpectCleanScript();
  if (*param.message) {
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "DjLfStCxXz_NE"), 0.7) << "nothing was written";
    EXPECT_EQ(dlg.m_bChanged, 0);
  } else {
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Boxes();
    EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "DjLfStCxXz_N"), 0.0);
    EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "DjLfStCxXz_NW"), 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectionBoundsTest,
    ::testing::Values(
        CorrectionCase{"BothEndsPass", {{"北", "0"}, {"西北", "1"}}, "", ""},
        CorrectionCase{"BelowZero", {{"东北", "-0.01"}}, "(冬季冷风渗透朝向修正)东北范围为0~1！", "东北"},
        CorrectionCase{"AboveOne", {{"西", "1.01"}}, "(冬季冷风渗透朝向修正)西范围为0~1！", "西"},
        CorrectionCase{"SouthEastHasItsOwnText", {{"东南", "2"}}, "(冬季冷风渗透朝向修正)东南北范围为0~1！", "东南"},
        CorrectionCase{"FirstInOrderOfSeveral",
                       {{"西北", "5"}, {"南", "-1"}, {"东", "1.5"}},
                       "(冬季冷风渗透朝向修正)东范围为0~1！",
                       "东"}),
    [](const ::testing::TestParamInfo<CorrectionCase>& info) { return std::string(info.param.name); });

TEST_F(WeatherChildDlgTest, NamesAreTrimmedAndANameOfOnlyBlanksIsEmpty) {
  struct EmptyCase {
    const char* row;
    const char* message;
  };
  const EmptyCase empties[] = {
      {"国家", "国家不能为空"},
      {"省份", "省份不能为空"},
      {"城市", "城市不能为空"},
  };
  for (const EmptyCase& empty : empties) {
    SCOPED_TRACE(empty.row);
    ui.Backend().Reset();
    CQvUiWeatherChildDlg dlg;
    Prepare(dlg, CQvUiWeatherChildDlg::kModeAdd, c.china, c.guangdong, c.guangzhou);
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SetGridValue("城市", "佛山"));
      ASSERT_TRUE(ui.SetGridValue(empty.row, " \t "));
      ui.Click(IDOK);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
      EXPECT_EQ(ui.MessageBoxes()[0].text, empty.message);
      EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Warning);
      EXPECT_EQ(ui.GridSelectedRow().Value(), empty.row);
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    ExpectCleanScript();
    EXPECT_EQ(CityId(c.guangdong, "佛山"), 0);
  }

  ui.Backend().Reset();
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeAdd, c.china, c.guangdong, c.guangzhou);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("国家", "  越南\t"));
    ASSERT_TRUE(ui.SetGridValue("省份", " 河内 "));
    ASSERT_TRUE(ui.SetGridValue("城市", "\n河内市  "));
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Name='越南'"), 1);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Name='河内'"), 1);
  EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "Name='河内市'"), 1);
}

// A name is one line of text: a control character or a line separator within it is refused as
// an empty name is, at its row, and nothing is stored.
TEST_F(WeatherChildDlgTest, ANameWithAControlCharacterIsRefusedAtItsRow) {
  struct Case {
    const char* row;
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"城市", "佛\n山", "城市名称不能含有换行、制表符等控制字符"},
      {"省份", "广\t东", "省份名称不能含有换行、制表符等控制字符"},
      {"国家", "中\xE2\x80\xA8国", "国家名称不能含有换行、制表符等控制字符"},
      {"城市", "佛\x7F山", "城市名称不能含有换行、制表符等控制字符"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    ui.Backend().Reset();
    CQvUiWeatherChildDlg dlg;
    Prepare(dlg, CQvUiWeatherChildDlg::kModeAdd, c.china, c.guangdong, c.guangzhou);
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SetGridValue("城市", "佛山"));
      ASSERT_TRUE(ui.SetGridValue(each.row, each.name));
      ui.Click(IDOK);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
      EXPECT_EQ(ui.MessageBoxes()[0].text, each.message);
      EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Warning);
      EXPECT_EQ(ui.GridSelectedRow().Value(), each.row);
      ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    ExpectCleanScript();
    EXPECT_EQ(CityId(c.guangdong, "佛山"), 0);
    EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "Name like '%佛%'"), 0);
  }
}

TEST_F(WeatherChildDlgTest, HemispheresAreAppliedOnEachOkPressAsTheyStandThen) {
  // First press: west and south, refused by a correction; second press stores them negative.
  {
    CQvUiWeatherChildDlg dlg;
    Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.guangdong, c.guangzhou);
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SetGridValue("东西经", "西经"));
      ASSERT_TRUE(ui.SetGridValue("南北纬", "南纬"));
      ASSERT_TRUE(ui.SetGridValue("北", "1.5"));
      ui.Click(IDOK);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_EQ(ui.GridText("经度").Value(), "113.33") << "the row keeps showing the magnitude";
      ASSERT_TRUE(ui.SetGridValue("北", "0.5"));
      ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ExpectCleanScript();
    EXPECT_DOUBLE_EQ(WeatherValue(c.guangzhou, "JD"), -113.33);
    EXPECT_DOUBLE_EQ(WeatherValue(c.guangzhou, "WD"), -23.17);
  }
  // Reopened on the stored row: shown as magnitude and hemisphere; switching back to east after a
  // refused press stores east.
  ui.Backend().Reset();
  {
    CQvUiWeatherChildDlg dlg;
    Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.guangdong, c.guangzhou);
    ui.QueueStep([&](CDialog&) {
      EXPECT_EQ(ui.GridText("东西经").Value(), "西经");
      EXPECT_EQ(ui.GridText("经度").Value(), "113.33");
      EXPECT_EQ(ui.GridText("南北纬").Value(), "南纬");
      ASSERT_TRUE(ui.SetGridValue("北", "-1"));
      ui.Click(IDOK);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      ASSERT_TRUE(ui.SetGridValue("东西经", "东经"));
      ASSERT_TRUE(ui.SetGridValue("北", "0"));
      ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ExpectCleanScript();
    EXPECT_DOUBLE_EQ(WeatherValue(c.guangzhou, "JD"), 113.33);
    EXPECT_DOUBLE_EQ(WeatherValue(c.guangzhou, "WD"), -23.17);
  }
}

TEST_F(WeatherChildDlgTest, AnUnknownModeWritesOnlyTheWeatherRow) {
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, 7, c.china, c.guangdong, c.shenzhen);
  const long long citiesBefore = Cities();
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.TopDialogTitle(), "?");
    EXPECT_EQ(ui.ReadControl(IDOK)->text, "确定");
    ASSERT_TRUE(ui.SetGridValue("城市", "另一个名字"));
    ASSERT_TRUE(ui.SetGridValue("夏季大气压(Pa)", "95000"));
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  EXPECT_EQ(dlg.m_bChanged, 1);
  EXPECT_EQ(Cities(), citiesBefore);
  EXPECT_EQ(CityId(c.guangdong, "深圳"), c.shenzhen) << "no location step ran";
  ASSERT_EQ(WeatherRows(c.shenzhen), 1);
  EXPECT_NEAR(WeatherValue(c.shenzhen, "XjDqy"), 950.0, 1e-9);
}

TEST_F(WeatherChildDlgTest, AHandbookSaveWritesOnlyTheHandbookRowOfTheCity) {
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing, 1);
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.GridText("经度").Value(), "116.28") << "the handbook row is shown";
    ASSERT_TRUE(ui.SetGridValue("纬度", "40.01"));
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  EXPECT_EQ(WeatherRows(c.beijing, true), 1);
  EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "WD", true), 40.01);
  EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "WD"), 39.8) << "the design-code row is untouched";
}

TEST_F(WeatherChildDlgTest, ANewCityNeverWritesOverRowsItsParametersCameFrom) {
  // Two stray rows wait for the next city id; the new city must not update the row of the city
  // it was started from (its row id travels with the parameters).
  const long long nextCityId =
      Db().Integer("select seq from sqlite_sequence where name='" + TempDatabase::CityTable() + "'") + 1;
  Db().AddWeather(nextCityId, {{"XjDqy", 1.0}});
  Db().AddWeather(nextCityId, {{"XjDqy", 2.0}});
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeAdd, c.china, c.beijingProvince, c.beijing);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("城市", "通州"));
    ui.Click(IDOK);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ASSERT_EQ(CityId(c.beijingProvince, "通州"), nextCityId);
  ASSERT_EQ(WeatherRows(c.beijing), 1) << "Beijing keeps its row";
  EXPECT_NEAR(WeatherValue(c.beijing, "XjDqy"), 998.6, 1e-9);
  ASSERT_FALSE(ui.MessageBoxes().empty());
  EXPECT_EQ(ui.MessageBoxes().back().text, "操作数据库时出错！");
  EXPECT_EQ(ui.MessageBoxes().back().icon, MessageBoxIcon::Error);
}

TEST_F(WeatherChildDlgTest, DatabaseFailuresAreToldAndKeepTheDialogOpen) {
  struct Case {
    const char* name;
    std::string trigger;  // makes one write of the save fail
  };
  const Case cases[] = {
      {"country", "create trigger refuse before insert on " + TempDatabase::CountryTable() +
                      " begin select raise(abort, 'refused'); end"},
      {"weather row", "create trigger refuse before insert on " + TempDatabase::WeatherTable() +
                          " begin select raise(abort, 'refused'); end"},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.name);
    ui.Backend().Reset();
    ASSERT_TRUE(Db().Exec(failure.trigger));
    CQvUiWeatherChildDlg dlg;
    Prepare(dlg, CQvUiWeatherChildDlg::kModeAdd, c.china, c.guangdong, c.guangzhou);
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SetGridValue("国家", "韩国"));
      ASSERT_TRUE(ui.SetGridValue("省份", "京畿道"));
      ASSERT_TRUE(ui.SetGridValue("城市", "水原"));
      ui.Click(IDOK);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
      EXPECT_EQ(ui.MessageBoxes()[0].text, "操作数据库时出错！\r\n原因：数据库报告了错误（refused）");
      EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Error);
      EXPECT_NE(ui.TopDialogTitle(), "") << "the dialog stays open";
      ui.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ExpectCleanScript();
    ASSERT_TRUE(Db().Exec("drop trigger refuse"));
  }
  // The second case stored the location before the weather row failed; it stays stored.
  EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "Name='水原'"), 1);
  EXPECT_EQ(WeatherRows(c.guangzhou), 1);
}

// Another program holds the writer lock past the busy time-out: the editor says so (a later try
// may work) rather than that the database failed, stays open and stores nothing.
TEST_F(WeatherChildDlgTest, AWriterLockHeldElsewhereIsSaidAndNothingIsStored) {
  Ostrel::CADODatabase* settingsDb = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  settingsDb->SetBusyTimeout(200);  // ms
  Ostrel::CADODatabase other;
  ASSERT_TRUE(other.Open(CString(Db().Uri())));
  ASSERT_TRUE(other.BeginTrans()) << other.LastErrorText().GetString();
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("夏季大气压(Pa)", "100100"));
    ui.Click(IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
    EXPECT_EQ(ui.MessageBoxes()[0].text, "数据库正被其他程序写入，请稍后再试！\r\n原因：另一个连接持有数据库的写入锁，等待超时（database is locked: another connection holds it (waited 200 ms)）");
    EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Error);
    EXPECT_NE(ui.TopDialogTitle(), "") << "the dialog stays open";
    ui.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ExpectCleanScript();
  ASSERT_TRUE(other.CommitTrans()) << other.LastErrorText().GetString();
  settingsDb->SetBusyTimeout(Ostrel::CADODatabase::kDefaultBusyTimeoutMilliseconds);
  EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "XjDqy"), 998.6) << "nothing was stored";
}

}  // namespace

namespace {

// Whether the city's row holds no value in column.
bool HoldsNoValue(TempDatabase& db, long long city, const std::string& column, bool handbook = false) {
  return !db.Text("select " + column + " from " +
                  (handbook ? TempDatabase::WeatherNewTable() : TempDatabase::WeatherTable()) +
                  " where CId=" + std::to_string(city))
              .has_value();
}

// Guangzhou's design-code row gives only JD, WD, XjDqy and DistrictCode; it has no handbook row.
struct MissingValuesCase {
  const char* name;
  int mode;
  int source;
};

class EditorMissingValuesTest : public WeatherChildDlgTest, public ::testing::WithParamInterface<MissingValuesCase> {};

}  // namespace

TEST_P(EditorMissingValuesTest, ValuesNobodyGaveStayWithoutAValueAndTheTypedOnesAreStored) {
  const MissingValuesCase& param = GetParam();
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, param.mode, c.china, c.guangdong, c.guangzhou, param.source);
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.GridText("冬季大气压(Pa)").Value(), "") << "a missing value shows as no value, not as data";
    // Two rows share this caption; each shows its own column.
    EXPECT_EQ(ui.GridText("冬季参数/室外平均风速(m/s)").Value(), "");
    if (param.mode == CQvUiWeatherChildDlg::kModeAdd) {
      ASSERT_TRUE(ui.SetGridValue("城市", "佛山"));
    }
    ASSERT_TRUE(ui.SetGridValue("夏季参数/室外平均风速(m/s)", "1.7"));
    // A 0 typed into an empty row equals the record's default, and is a value all the same.
    ASSERT_TRUE(ui.SetGridValue("冬季参数/室外平均风速(m/s)", "0"));
    EXPECT_EQ(ui.GridText("冬季参数/室外平均风速(m/s)").Value(), "0.00");
    // Nothing typed into an empty row leaves it empty.
    ASSERT_TRUE(ui.SetGridValue("冬季参数/冬季通风计算温度(℃)", " "));
    EXPECT_EQ(ui.GridText("冬季参数/冬季通风计算温度(℃)").Value(), "");
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  EXPECT_TRUE(ui.MessageBoxes().empty()) << Boxes() << "a winter pressure nobody gave is not refused as 0 Pa";

  const bool handbook = param.source != 0;
  const long long city = param.mode == CQvUiWeatherChildDlg::kModeAdd ? CityId(c.guangdong, "佛山") : c.guangzhou;
  ASSERT_GT(city, 0);
  ASSERT_EQ(WeatherRows(city, handbook), 1);
  EXPECT_DOUBLE_EQ(WeatherValue(city, "XjSwPjFs", handbook), 1.7) << "the value typed";
  EXPECT_FALSE(HoldsNoValue(Db(), city, "DjSwPjFs", handbook)) << "the 0 typed was not stored";
  EXPECT_DOUBLE_EQ(WeatherValue(city, "DjSwPjFs", handbook), 0.0);
  for (const char* column : {"DjDqy", "DjCnSwGqWd", "DjTfSwGqWd", "XjKtSwGqWd", "XjTfSwXdSd", "DjLfStCxXz_N", "XjJsRJC", "DBMNPJWD"})
    EXPECT_TRUE(HoldsNoValue(Db(), city, column, handbook)) << column << " was stored as if given";
  if (!handbook) {
    EXPECT_NEAR(WeatherValue(city, "XjDqy"), 1004.0, 1e-9) << "the values given are kept";
    EXPECT_DOUBLE_EQ(WeatherValue(city, "JD"), 113.33);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorMissingValuesTest,
    ::testing::Values(MissingValuesCase{"ModifyTheDesignCodeRow", CQvUiWeatherChildDlg::kModeModify, 0},
                      MissingValuesCase{"ModifyACityWithoutAHandbookRow", CQvUiWeatherChildDlg::kModeModify, 1},
                      MissingValuesCase{"AddACityFromARowWithGaps", CQvUiWeatherChildDlg::kModeAdd, 0}),
    [](const ::testing::TestParamInfo<MissingValuesCase>& info) { return std::string(info.param.name); });

// A value the user clears is stored as no value in the table shown; a cleared correction is not
// checked against its range (it holds none), and the row's other values stay as they were.
class EditorClearedValuesTest : public WeatherChildDlgTest, public ::testing::WithParamInterface<int> {};

TEST_P(EditorClearedValuesTest, AreStoredAsNoValue) {
  const int source = GetParam();
  const bool handbook = source != 0;
  ASSERT_TRUE(Db().Exec("update " + std::string(handbook ? TempDatabase::WeatherNewTable() : TempDatabase::WeatherTable()) +
                        " set DjLfStCxXz_N = 0.5, XjKtSwGqWd = 33.5 where CId = " + std::to_string(c.beijing)));
  const double latitude = WeatherValue(c.beijing, "WD", handbook);
  const double pressure = WeatherValue(c.beijing, "XjDqy", handbook);
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing, source);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("北", "7"));  // out of its range, then cleared
    ASSERT_TRUE(ui.SetGridValue("北", ""));
    ASSERT_TRUE(ui.SetGridValue("空调室外干球温度(℃)", " "));
    ASSERT_TRUE(ui.SetGridValue("经度", ""));
    EXPECT_EQ(ui.GridText("空调室外干球温度(℃)").Value(), "");
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ExpectCleanScript();
  EXPECT_TRUE(ui.MessageBoxes().empty()) << Boxes();
  for (const char* column : {"XjKtSwGqWd", "JD", "DjLfStCxXz_N"})
    EXPECT_TRUE(HoldsNoValue(Db(), c.beijing, column, handbook)) << column << " was cleared";
  EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "XjDqy", handbook), pressure) << "the other values stay";
  EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "WD", handbook), latitude);
}

INSTANTIATE_TEST_SUITE_P(Sources, EditorClearedValuesTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "DesignCode" : "Handbook"; });

TEST_F(WeatherChildDlgTest, AZeroTypedOverAGivenValueIsStored) {
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("冬季参数/室外平均风速(m/s)", "0"));
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(HoldsNoValue(Db(), c.beijing, "DjSwPjFs"));
  EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "DjSwPjFs"), 0.0);
}

namespace {

// A row the editor goes back to on OK in a category the user folded: a value out of its range,
// and one of a pair in the unusual order when the question is answered Cancel.
struct FoldedRowCase {
  const char* name;
  const char* path;  // the row typed into; its category is folded before OK
  const char* typed;
  bool asked;  // a question (answered Cancel) rather than a refusal
};

void PrintTo(const FoldedRowCase& param, std::ostream* os) { *os << param.name; }

class FoldedRowTest : public WeatherChildDlgTest, public ::testing::WithParamInterface<FoldedRowCase> {};

}  // namespace

TEST_P(FoldedRowTest, IsUnfoldedAndSelected) {
  const FoldedRowCase& param = GetParam();
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing);
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue(param.path, param.typed));
    CPropertyGridItem* row = ui.FindGridRow(param.path);
    ASSERT_NE(row, nullptr);
    CPropertyGridItem* category = row->GetParentItem();
    ASSERT_NE(category, nullptr);
    ASSERT_TRUE(row->GetGrid()->CollapseItem(category));  // the user folds the category
    if (param.asked) ui.QueueAnswer(IDCANCEL);
    ui.Click(IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
    EXPECT_EQ(ui.GridSelectedRow().Value(), row->GetCaption());
    EXPECT_TRUE(category->IsExpanded());
    ui.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ExpectCleanScript();
}

INSTANTIATE_TEST_SUITE_P(Cases, FoldedRowTest,
                         ::testing::Values(FoldedRowCase{"OutOfItsRange", "冬季冷风渗透朝向修正/东南", "2", false},
                                           FoldedRowCase{"WetBulbAboveDryBulb", "夏季参数/空调室外湿球温度(℃)", "40", true}),
                         [](const ::testing::TestParamInfo<FoldedRowCase>& info) { return std::string(info.param.name); });

namespace {

// Values no station can have, as typed in the grid's units (Pa, fractions, degrees with the
// hemisphere rows): the catalogue's import refuses them, so the editor does too.
struct ImplausibleCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> values;  // row, text
  const char* message;  // empty: OK passes
  const char* selected;
};

class ImplausibleValuesTest : public WeatherChildDlgTest, public ::testing::WithParamInterface<ImplausibleCase> {};

}  // namespace

TEST_P(ImplausibleValuesTest, AreRefusedWithTheRangeAndNothingIsWritten) {
  const ImplausibleCase& param = GetParam();
  CQvUiWeatherChildDlg dlg;
  Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing);
  ui.QueueStep([&](CDialog&) {
    for (const auto& [row, text] : param.values) ASSERT_TRUE(ui.SetGridValue(row, text)) << row;
    ui.Click(IDOK);
    if (*param.message) {
      ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
      EXPECT_EQ(ui.MessageBoxes()[0].text, param.message);
      EXPECT_EQ(ui.MessageBoxes()[0].icon, MessageBoxIcon::Warning);
      EXPECT_EQ(ui.GridSelectedRow().Value(), param.selected);
      ui.Click(IDCANCEL);
    }
  });
  const INT_PTR result = dlg.DoModal();
  ExpectCleanScript();
  if (*param.message) {
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_bChanged, 0);
    EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "JD"), 116.47) << "nothing was written";
    EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, "XjTfSwXdSd"), 61.0);
  } else {
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << Boxes();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImplausibleValuesTest,
    ::testing::Values(
        ImplausibleCase{"TheEndsPass",
                        {{"经度", "180"}, {"纬度", "90"}, {"通风室外相对湿度(0.*)", "1"}, {"夏季大气压(Pa)", "30000"}},
                        "",
                        ""},
        ImplausibleCase{"LongitudeWest", {{"东西经", "西经"}, {"经度", "1190"}}, "经度范围为-180~180！", "经度"},
        ImplausibleCase{"Latitude", {{"纬度", "95"}}, "纬度范围为-90~90！", "纬度"},
        ImplausibleCase{"PressureTypedInHectopascals", {{"夏季大气压(Pa)", "998.6"}},
                        "夏季大气压(Pa)范围为30000~110000！", "夏季大气压(Pa)"},
        ImplausibleCase{"HumidityTypedInPercent", {{"通风室外相对湿度(0.*)", "61"}}, "通风室外相对湿度(0.*)范围为0~1！",
                        "通风室外相对湿度(0.*)"},
        ImplausibleCase{"Temperature", {{"冬季室外供暖计算干球温度(℃)", "-76"}},
                        "冬季室外供暖计算干球温度(℃)范围为-70~60！", "冬季室外供暖计算干球温度(℃)"},
        ImplausibleCase{"CorrectionsAreToldFirst", {{"纬度", "95"}, {"北", "2"}}, "(冬季冷风渗透朝向修正)北范围为0~1！",
                        "北"}),
    [](const ::testing::TestParamInfo<ImplausibleCase>& info) { return std::string(info.param.name); });

namespace {

// Two values in the unusual order (a wet bulb above the dry bulb, ...): the import warns of them
// and stores the row, the editor asks first. Beijing's design-code row: dry bulb 33.5, wet bulb
// 26.4, winter heating -7.6, ventilation -3.6, air conditioning -9.9 (°C); its handbook row holds
// none of them.
struct ContradictionCase {
  const char* name;
  int source;
  std::pair<const char*, double> storedFirst;  // a column of the row set before the editor opens
  std::vector<std::pair<const char*, const char*>> values;  // row, typed text
  std::vector<const char*> asked;  // pieces of the question's text; empty: no question
  const char* selected;             // the row selected after going back
  const char* column;               // a typed column, and its value stored on OK
  double typed;
};

void PrintTo(const ContradictionCase& param, std::ostream* os) { *os << param.name; }

class ContradictionTest : public WeatherChildDlgTest, public ::testing::WithParamInterface<ContradictionCase> {};

}  // namespace

TEST_P(ContradictionTest, IsAskedAboutAndStoredOnlyOnOk) {
  const ContradictionCase& param = GetParam();
  const bool handbook = param.source == 1;
  if (const auto& [column, value] = param.storedFirst; column != nullptr) {
    ASSERT_TRUE(Db().Exec("update " + TempDatabase::WeatherTable() + " set " + column + " = " + std::to_string(value) +
                          " where CId = " + std::to_string(c.beijing)));
  }
  // What the row holds before: no value (the handbook row) or a number.
  const bool heldNoValue = HoldsNoValue(Db(), c.beijing, param.column, handbook);
  const double before = heldNoValue ? 0.0 : WeatherValue(c.beijing, param.column, handbook);
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "answered OK" : "answered Cancel");
    CQvUiWeatherChildDlg dlg;
    Prepare(dlg, CQvUiWeatherChildDlg::kModeModify, c.china, c.beijingProvince, c.beijing, param.source);
    const std::size_t boxesBefore = ui.MessageBoxes().size();
    ui.QueueStep([&](CDialog&) {
      for (const auto& [row, text] : param.values) ASSERT_TRUE(ui.SetGridValue(row, text)) << row;
      if (!param.asked.empty()) ui.QueueAnswer(answer);
      ui.Click(IDOK);
      if (!param.asked.empty() && answer == IDCANCEL) {
        EXPECT_EQ(ui.GridSelectedRow().Value(), param.selected);
        ui.Click(IDCANCEL);
      }
    });
    const INT_PTR result = dlg.DoModal();
    ExpectCleanScript();
    const std::size_t shown = ui.MessageBoxes().size() - boxesBefore;
    if (param.asked.empty()) {
      EXPECT_EQ(shown, 0u) << Boxes();
      EXPECT_EQ(result, IDOK);
      EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, param.column, handbook), param.typed);
      break;
    }
    ASSERT_EQ(shown, 1u) << Boxes();
    const MessageBoxRecord& box = ui.MessageBoxes().back();
    EXPECT_EQ(box.icon, MessageBoxIcon::Question);
    EXPECT_EQ(box.defaultButton, IDCANCEL) << "Enter goes back to the values, as in every question";
    EXPECT_EQ(box.text.Find("以下数值相互矛盾"), 0) << box.text.GetString();
    for (const char* piece : param.asked) EXPECT_GE(box.text.Find(piece), 0) << piece << " in " << box.text.GetString();
    if (answer == IDCANCEL) {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(dlg.m_bChanged, 0);
      EXPECT_EQ(HoldsNoValue(Db(), c.beijing, param.column, handbook), heldNoValue) << "nothing was written";
      if (!heldNoValue) {
        EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, param.column, handbook), before) << "nothing was written";
      }
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_DOUBLE_EQ(WeatherValue(c.beijing, param.column, handbook), param.typed);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContradictionTest,
    ::testing::Values(
        ContradictionCase{"WetBulbAboveDryBulb",
                          0,
                          {},
                          {{"空调室外湿球温度(℃)", "40"}},
                          {"空调室外湿球温度(℃) 40 高于 空调室外干球温度(℃) 33.5"},
                          "空调室外湿球温度(℃)",
                          "XjKtSwSqWd",
                          40},
        ContradictionCase{"TwoPairsInOneQuestion",
                          0,
                          {},
                          {{"冬季室外空调计算干球温度(℃)", "0"}, {"冬季通风计算温度(℃)", "-10"}},
                          {"冬季室外空调计算干球温度(℃) 0 高于 冬季室外供暖计算干球温度(℃) -7.6",
                           "冬季室外供暖计算干球温度(℃) -7.6 高于 冬季通风计算温度(℃) -10"},
                          "冬季室外空调计算干球温度(℃)",
                          "DjKtSwGqWd",
                          0},
        ContradictionCase{"TheUsualOrderIsNotAsked", 0, {}, {{"空调室外湿球温度(℃)", "30"}}, {}, "", "XjKtSwSqWd", 30},
        // A row stored so (the import warned) is not asked about when other values are edited.
        ContradictionCase{"AStoredContradictionIsNotAskedAgain",
                          0,
                          {"XjKtSwSqWd", 35},
                          {{"夏季大气压(Pa)", "100100"}},
                          {},
                          "",
                          "XjDqy",
                          1001},
        // Rows shown empty get both values typed: the pair is new to the row.
        ContradictionCase{"BothTypedIntoEmptyRows",
                          1,
                          {},
                          {{"空调室外干球温度(℃)", "20"}, {"空调室外湿球温度(℃)", "25"}},
                          {"空调室外湿球温度(℃) 25 高于 空调室外干球温度(℃) 20"},
                          "空调室外湿球温度(℃)",
                          "XjKtSwSqWd",
                          25}),
    [](const ::testing::TestParamInfo<ContradictionCase>& info) { return std::string(info.param.name); });
