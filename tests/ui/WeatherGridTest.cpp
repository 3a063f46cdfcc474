// The parameter grid as the user sees it in both dialogs: layout, styles, choices, values and
// units, the hemisphere rows, and the manager's city choices.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiTestSupport.h"
#include "res/resource.h"
#include "toolkitpro/PropertyGrid.h"
#include "ui/QvUiWeatherChildDlg.h"
#include "ui/QvUiWeatherManagerDlg.h"

namespace {

using ui_test::DialogTest;

struct ExpectedRow {
  const char* category;
  const char* caption;
  PropertyItemKind kind;
  PropertyItemStyle editor;
  PropertyItemStyle manager;
  UINT id;
};

constexpr PropertyItemKind T = PropertyItemKind::Text;
constexpr PropertyItemKind R = PropertyItemKind::Real;
constexpr PropertyItemKind I = PropertyItemKind::Integer;
constexpr PropertyItemStyle E = ItemEditable;
constexpr PropertyItemStyle V = ItemViewOnly;
constexpr PropertyItemStyle L = ItemDropDownList;

const ExpectedRow kLayout[] = {
    {"地理位置", "国家", T, E, V, 5622},
    {"地理位置", "省份", T, E, V, 5623},
    {"地理位置", "城市", T, E, L, 5624},
    {"地理位置", "建筑气候分区", T, L, V, 0},
    {"经纬度", "东西经", T, L, V, 0},
    {"经纬度", "经度", R, E, V, 0},
    {"经纬度", "南北纬", T, L, V, 0},
    {"经纬度", "纬度", R, E, V, 0},
    {"夏季参数", "夏季大气压(Pa)", R, E, V, 0},
    {"夏季参数", "空调室外干球温度(℃)", R, E, V, 0},
    {"夏季参数", "通风室外干球温度(℃)", R, E, V, 0},
    {"夏季参数", "空调室外湿球温度(℃)", R, E, V, 0},
    {"夏季参数", "空调室外日平均温度(℃)", R, E, V, 0},
    {"夏季参数", "通风室外相对湿度(0.*)", R, E, V, 0},
    {"夏季参数", "室外平均风速(m/s)", R, E, V, 0},
    {"夏季参数", "大气透明度等级", I, E, V, 0},
    {"冬季参数", "冬季大气压(Pa)", R, E, V, 0},
    {"冬季参数", "冬季室外供暖计算干球温度(℃)", R, E, V, 0},
    {"冬季参数", "冬季通风计算温度(℃)", R, E, V, 0},
    {"冬季参数", "冬季室外空调计算干球温度(℃)", R, E, V, 0},
    {"冬季参数", "空调相对湿度(0.*)", R, E, V, 0},
    {"冬季参数", "室外平均风速(m/s)", R, E, V, 0},
    {"冬季参数", "最多风向平均风速(m/s)", R, E, V, 0},
    {"地表面温度", "地表面年平均温度(℃)", R, E, V, 0},
    {"地表面温度", "地表面最冷月平均温度(℃)", R, E, V, 0},
    {"地表面温度", "地表面最热月平均温度(℃)", R, E, V, 0},
    {"冬季冷风渗透朝向修正", "北", R, E, V, 0},
    {"冬季冷风渗透朝向修正", "东北", R, E, V, 0},
    {"冬季冷风渗透朝向修正", "东", R, E, V, 0},
    {"冬季冷风渗透朝向修正", "东南", R, E, V, 0},
    {"冬季冷风渗透朝向修正", "南", R, E, V, 0},
    {"冬季冷风渗透朝向修正", "西南", R, E, V, 0},
    {"冬季冷风渗透朝向修正", "西", R, E, V, 0},
    {"冬季冷风渗透朝向修正", "西北", R, E, V, 0},
};

// Checks the open dialog's grid against the layout table, in order.
void ExpectLayout(CUiDriver& ui, bool editor) {
  CString reason;
  CPropertyGrid* grid = ui.FindGrid(IDC_WEATHER_GRID, &reason);
  ASSERT_NE(grid, nullptr) << reason.GetString();
  EXPECT_FALSE(grid->IsExtraPaneShown());
  std::size_t index = 0;
  ASSERT_EQ(grid->GetCategories().GetCount(), 6);
  for (CPropertyGridItem* category : grid->GetCategories()) {
    EXPECT_TRUE(category->IsExpanded()) << category->GetCaption().GetString();
    for (CPropertyGridItem* row : category->ChildItems()) {
      ASSERT_LT(index, std::size(kLayout)) << "more rows than the layout has";
      const ExpectedRow& expected = kLayout[index++];
      SCOPED_TRACE(expected.caption);
      EXPECT_EQ(category->GetCaption(), expected.category);
      EXPECT_EQ(row->GetCaption(), expected.caption);
      EXPECT_EQ(row->GetKind(), expected.kind);
      EXPECT_EQ(row->GetStyle(), editor ? expected.editor : expected.manager);
      EXPECT_EQ(row->GetID(), expected.id);
    }
  }
  EXPECT_EQ(index, std::size(kLayout));
}

class WeatherGridTest : public DialogTest {};

TEST_F(WeatherGridTest, BothDialogsLayTheGridOutFromOneTableWithTheirOwnStyles) {
  auto c = SeedCatalogue();
  CQvUiWeatherManagerDlg manager;
  manager.m_country = Country(c.china);
  manager.m_province = Province(c.beijingProvince);
  manager.m_city = City(c.beijing);
  ui.QueueStep([&](CDialog&) {
    ExpectLayout(ui, false);
    // The grid covers the hidden frame, which stays hidden, but for the foot of it, where the line
    // of where the values come from lies.
    auto holder = ui.ReadControl(IDC_GRID_HOLDER);
    auto grid = ui.ReadControl(IDC_WEATHER_GRID);
    auto line = ui.ReadControl(IDC_PROVENANCE);
    ASSERT_TRUE(holder && grid && line);
    EXPECT_FALSE(holder->visible);
    EXPECT_EQ(CRect(grid->rect.left, grid->rect.top, grid->rect.right, holder->rect.bottom), holder->rect);
    EXPECT_LT(grid->rect.bottom, line->rect.top);
    EXPECT_EQ(line->rect.left, holder->rect.left);
    EXPECT_EQ(line->rect.right, holder->rect.right);
    EXPECT_EQ(line->rect.bottom, holder->rect.bottom);
    ui.Click(IDC_BTN_MODIFY);  // opens the editor, which takes the next step
  });
  ui.QueueStep([&](CDialog&) {
    ExpectLayout(ui, true);
    EXPECT_EQ(ui.GridChoices("建筑气候分区").Value(),
              (std::vector<CString>{"严寒地区A区", "严寒地区B区", "寒冷地区", "夏热冬冷地区", "夏热冬暖地区"}));
    EXPECT_EQ(ui.GridChoices("东西经").Value(), (std::vector<CString>{"东经", "西经"}));
    EXPECT_EQ(ui.GridChoices("南北纬").Value(), (std::vector<CString>{"南纬", "北纬"}));
    EXPECT_TRUE(ui.GridChoices("城市").Value().empty()) << "the editor's city row is typed";
    ui.Click(IDCANCEL);
  });
  ui.QueueStep([&](CDialog&) { ui.Click(IDCANCEL); });
  EXPECT_EQ(manager.DoModal(), IDCANCEL);
  ExpectCleanScript();
}

TEST_F(WeatherGridTest, ValuesAreShownInTheRecordsUnitsWithTwoDecimals) {
  auto c = SeedCatalogue();
  CQvUiWeatherManagerDlg manager;
  manager.m_country = Country(c.china);
  manager.m_province = Province(c.beijingProvince);
  manager.m_city = City(c.beijing);
  ui.QueueStep([&](CDialog&) {
    struct Shown {
      const char* row;
      const char* text;
    };
    const Shown shown[] = {
        {"国家", "中国"},
        {"省份", "北京"},
        {"城市", "北京"},
        {"建筑气候分区", "寒冷地区"},       // code 3
        {"东西经", "东经"},
        {"经度", "116.47"},
        {"南北纬", "北纬"},
        {"纬度", "39.80"},
        {"夏季大气压(Pa)", "99860.00"},     // 998.6 hPa
        {"冬季大气压(Pa)", "102040.00"},    // 1020.4 hPa
        {"通风室外相对湿度(0.*)", "0.61"},  // 61 percent
        {"空调相对湿度(0.*)", "0.44"},      // 44 percent
        {"夏季参数/室外平均风速(m/s)", "2.10"},
        {"冬季参数/室外平均风速(m/s)", "2.60"},
        {"最多风向平均风速(m/s)", "4.70"},
        {"大气透明度等级", "5"},
        {"冬季室外供暖计算干球温度(℃)", "-7.60"},
        {"地表面最冷月平均温度(℃)", "-5.10"},
        {"东北", "0.70"},
        {"西北", "1.00"},
    };
    for (const Shown& s : shown) EXPECT_EQ(ui.GridText(s.row).Value(), s.text) << s.row;
    ui.Click(IDCANCEL);
  });
  manager.DoModal();
  ExpectCleanScript();
}

// The moist air of the design points is read-only text outside the rows: the tool tips of the
// rows it comes from. Beijing: 33.5 and 26.4 °C at 998.6 hPa; -9.9 °C and 44 % at 1020.4 hPa.
TEST_F(WeatherGridTest, TheManagersRowsOfTheDesignPointsCarryTheirMoistAirAsToolTips) {
  auto c = SeedCatalogue();
  CQvUiWeatherManagerDlg manager;
  manager.m_country = Country(c.china);
  manager.m_province = Province(c.beijingProvince);
  manager.m_city = City(c.beijing);
  auto tip = [&](const char* category, const char* caption) {
    CPropertyGridItem* row = ui.FindGridRow(CString(category) + "/" + caption);
    return row ? row->GetToolTip() : CString("(no row)");
  };
  const CString summer =
      "夏季空调室外计算点：含湿量 19.18 g/kg干空气，焓 82.87 kJ/kg干空气，露点温度 24.01 ℃"
      "（由空调室外干球温度、湿球温度和夏季大气压算得）";
  const CString winter =
      "冬季空调室外计算点：含湿量 0.78 g/kg干空气，焓 -8.03 kJ/kg干空气（由冬季室外空调计算干球温度、空调相对湿度和冬季大气压算得）";
  ui.QueueStep([&](CDialog&) {
    for (const char* caption : {"夏季大气压(Pa)", "空调室外干球温度(℃)", "空调室外湿球温度(℃)"})
      EXPECT_EQ(tip("夏季参数", caption), summer) << caption;
    for (const char* caption : {"冬季大气压(Pa)", "冬季室外空调计算干球温度(℃)", "空调相对湿度(0.*)"})
      EXPECT_EQ(tip("冬季参数", caption), winter) << caption;
    // The rows keep their values; the other rows have no tool tip.
    EXPECT_EQ(ui.GridText("空调室外湿球温度(℃)").Value(), "26.40");
    EXPECT_EQ(tip("夏季参数", "通风室外干球温度(℃)"), "");
    // Guangzhou's row gives only a pressure: no moist air, no tool tip.
    ui.SelectTreePath("中国/广东/广州");
    EXPECT_EQ(tip("夏季参数", "夏季大气压(Pa)"), "");
    EXPECT_EQ(tip("冬季参数", "冬季大气压(Pa)"), "");
    ui.Click(IDCANCEL);
  });
  manager.DoModal();
  ExpectCleanScript();
}

TEST_F(WeatherGridTest, SignedCoordinatesShowAsMagnitudeAndHemisphere) {
  const long long country = Db().AddCountry("测试国");
  const long long province = Db().AddProvince(country, "测试省");
  struct Case {
    const char* city;
    double jd;  // degrees
    double wd;  // degrees
    const char* eastWest;
    const char* longitude;
    const char* northSouth;
    const char* latitude;
  };
  const Case cases[] = {
      {"西北城", -116.5, 39.9, "西经", "116.50", "北纬", "39.90"},
      {"零点城", 0.0, 0.0, "东经", "0.00", "北纬", "0.00"},  // zero counts as east and north
      {"东南城", 151.21, -33.87, "东经", "151.21", "南纬", "33.87"},
  };
  for (const Case& c : cases) Db().AddWeather(Db().AddCity(province, c.city), {{"JD", c.jd}, {"WD", c.wd}});

  CQvUiWeatherManagerDlg manager;
  ui.QueueStep([&](CDialog&) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.city);
      ASSERT_TRUE(ui.SelectTreePath(CString("测试国/测试省/") + c.city));
      EXPECT_EQ(ui.GridText("东西经").Value(), c.eastWest);
      EXPECT_EQ(ui.GridText("经度").Value(), c.longitude);
      EXPECT_EQ(ui.GridText("南北纬").Value(), c.northSouth);
      EXPECT_EQ(ui.GridText("纬度").Value(), c.latitude);
    }
    ui.Click(IDCANCEL);
  });
  manager.DoModal();
  ExpectCleanScript();
}

TEST_F(WeatherGridTest, ManagerRowsTakeNoInputButTheCitysChoicesEditorChoiceRowsOnlyTheirTexts) {
  auto c = SeedCatalogue();
  CQvUiWeatherManagerDlg manager;
  manager.m_country = Country(c.china);
  manager.m_province = Province(c.guangdong);
  manager.m_city = City(c.guangzhou);
  ui.QueueStep([&](CDialog&) {
    CPropertyGrid* grid = ui.FindGrid(0, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->UserEdit(ui.FindGridRow("经度"), "100"), GridEditResult::ViewOnly);
    EXPECT_EQ(grid->UserEdit(ui.FindGridRow("国家"), "美国"), GridEditResult::ViewOnly);
    EXPECT_EQ(grid->UserEdit(ui.FindGridRow("城市"), "北京"), GridEditResult::NotAChoice)
        << "only the cities of the shown province are offered";
    EXPECT_EQ(ui.GridText("经度").Value(), "113.33");
    ui.Click(IDC_BTN_MODIFY);
  });
  ui.QueueStep([&](CDialog&) {
    CPropertyGrid* grid = ui.FindGrid(0, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->UserEdit(ui.FindGridRow("东西经"), "东"), GridEditResult::NotAChoice);
    EXPECT_EQ(grid->UserEdit(ui.FindGridRow("建筑气候分区"), "温和地区"), GridEditResult::NotAChoice);
    EXPECT_EQ(grid->UserEdit(ui.FindGridRow("南北纬"), "南纬"), GridEditResult::Changed);
    EXPECT_EQ(grid->UserEdit(ui.FindGridRow("经度"), "东经"), GridEditResult::NotANumber);
    EXPECT_EQ(grid->UserEdit(ui.FindGridRow("城市"), "新广州"), GridEditResult::Changed);
    ui.Click(IDCANCEL);
  });
  ui.QueueStep([&](CDialog&) { ui.Click(IDCANCEL); });
  manager.DoModal();
  ExpectCleanScript();
  EXPECT_EQ(CityId(c.guangdong, "广州"), c.guangzhou) << "Cancel stores nothing";
}

TEST_F(WeatherGridTest, CityChoicesAreTheShownProvincesCitiesAsTheTreeLastReadThem) {
  auto c = SeedCatalogue();
  CQvUiWeatherManagerDlg manager;
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东"));
    // A province without a chosen city: its cities offered, and no values (the record's zeros,
    // hemispheres and climate zone of code 1 are no data).
    EXPECT_EQ(ui.GridChoices("城市").Value(), (std::vector<CString>{"广州", "深圳"}));
    EXPECT_EQ(ui.GridText("城市").Value(), "");
    EXPECT_EQ(ui.GridText("经度").Value(), "");
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "");
    EXPECT_EQ(ui.GridText("大气透明度等级").Value(), "");
    EXPECT_EQ(ui.GridText("东西经").Value(), "");
    EXPECT_EQ(ui.GridText("南北纬").Value(), "");
    EXPECT_EQ(ui.GridText("建筑气候分区").Value(), "");

    // A city added behind the dialog's back is offered once the tree is read again: here by the
    // copy's refresh, which also offers the copy, the city now shown.
    Db().AddCity(c.guangdong, "佛山");
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    EXPECT_EQ(ui.GridChoices("城市").Value(), (std::vector<CString>{"广州", "深圳"}));
    ui.Click(IDC_BTN_COPY);
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/复件 广州");
    EXPECT_EQ(ui.GridChoices("城市").Value(), (std::vector<CString>{"广州", "深圳", "佛山", "复件 广州"}));
    ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
    EXPECT_EQ(ui.GridChoices("城市").Value(), (std::vector<CString>{"北京"}));
    ASSERT_TRUE(ui.SelectTreePath("中国/广东"));
    EXPECT_EQ(ui.GridChoices("城市").Value(), (std::vector<CString>{"广州", "深圳", "佛山", "复件 广州"}));
    ui.Click(IDCANCEL);
  });
  manager.DoModal();
  ExpectCleanScript();
}

TEST_F(WeatherGridTest, ACityWithoutARowInTheSourceShowsNoValues) {
  auto c = SeedCatalogue();
  CQvUiWeatherManagerDlg manager;
  manager.m_country = Country(c.china);
  manager.m_province = Province(c.guangdong);
  manager.m_city = City(c.shenzhen);
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/深圳");
    EXPECT_EQ(ui.GridText("城市").Value(), "深圳");
    // The record's defaults are no data: the rows are empty, the names stay.
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "");
    EXPECT_EQ(ui.GridText("经度").Value(), "");
    EXPECT_EQ(ui.GridText("东西经").Value(), "");
    EXPECT_EQ(ui.GridText("建筑气候分区").Value(), "");
    EXPECT_EQ(ui.GridText("大气透明度等级").Value(), "");
    EXPECT_EQ(ui.GridText("省份").Value(), "广东");
    ui.Click(IDCANCEL);
  });
  manager.DoModal();
  ExpectCleanScript();
}

}  // namespace
