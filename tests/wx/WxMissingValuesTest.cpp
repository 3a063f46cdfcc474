// Values a city's row does not hold, on real windows: the rows are empty on the screen, a value
// typed into one is stored, and a row left untouched (Enter there presses 修改) stays without one.

#include "WxManagerFixture.h"

namespace {

using vdv_test::kEditor;
using vdv_test::kManager;
using vdv_test::UiScript;

using WxMissingValuesTest = vdv_test::WxManagerTest;

// Guangzhou's sample row gives neither ventilation temperature.
constexpr const char* kSummerVentilation = "通风室外干球温度(℃)";
constexpr const char* kWinterVentilation = "冬季通风计算温度(℃)";

TEST_F(WxMissingValuesTest, EmptyRowsStayEmptyUnlessAValueIsTyped) {
  vdv_test::CapturedStderr stderrText;
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "100450.00");
    EXPECT_EQ(Shown(Manager(), kSummerVentilation), "");
    EXPECT_EQ(Shown(Manager(), kWinterVentilation), "");
    script.ClickControl(kManager, IDC_BTN_MODIFY);
  });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); }, [&] {
    EXPECT_EQ(Shown(Editor(), kSummerVentilation), "");
    EXPECT_EQ(Shown(Editor(), kWinterVentilation), "");
    script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kWinterVentilation));
  });
  script.Then("the empty row can be typed", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; },
              [&] {
                script.TypeText("13.6");  // above the heating temperature, as at every station
                script.PressKey("Return");
              });
  script.Then("the typed value is in the row", [&] { return Shown(Editor(), kWinterVentilation) == "13.60"; },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kSummerVentilation)); });
  // Enter in a row left untouched presses the default button (修改).
  script.Then("the other empty row is being edited", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; },
              [&] { script.PressKey("Return"); });
  script.Then("the manager shows what was stored", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(Shown(Manager(), kWinterVentilation), "13.60");
    EXPECT_EQ(Shown(Manager(), kSummerVentilation), "");
    script.ClickControl(kManager, IDCANCEL);
  });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();

  const std::string row = " from " + vdv_test::TempDatabase::WeatherTable() + " where CId = " + std::to_string(m_guangzhou);
  EXPECT_FALSE(m_db->Text("select XjTfSwGqWd" + row).has_value()) << "Enter on an empty row stored a value";
  EXPECT_DOUBLE_EQ(m_db->Real("select DjTfSwGqWd" + row), 13.6);
  EXPECT_DOUBLE_EQ(m_db->Real("select XjDqy" + row), 1004.5) << "the values given are kept";
  EXPECT_EQ(stderrText.Text(), "");
}

// OK on a city that has no row in the table shown asks before the host gets zeros, naming the
// table and the missing rows; Enter answers Cancel, which keeps the manager open on the first
// missing row, and the host's record is untouched.
TEST_F(WxMissingValuesTest, OkOnACityWithoutTheLoadValuesAsksFirst) {
  CVODiduvorData data;
  data.CId = 77;
  data.DataSource = 1;  // Chengdu has no handbook row
  const long long chengdu = CityId("成都");
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Chengdu", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(Shown(Manager(), "冬季室外供暖计算干球温度(℃)"), "");
    script.PressKey("Return");
  });
  script.Then("OK asks first", [&] { return script.MessageBoxShown(); }, [&] {
    const CString& text = script.TopMessageBox()->Request().text;
    EXPECT_EQ(text,
              "《实用供热空调设计手册》第二版中城市 [中国]/[四川]/[成都] 缺少负荷计算所需的以下数值：\r\n"
              "  冬季室外供暖计算干球温度(℃)\r\n  冬季室外空调计算干球温度(℃)\r\n  空调室外干球温度(℃)\r\n"
              "  冬季大气压(Pa)\r\n  夏季大气压(Pa)\r\n选用该城市时，这些数值将按0交给负荷计算。仍要选用吗？");
    script.PressKey("Return");
  });
  script.Then("the manager stays open on the first missing row", [&] { return !script.MessageBoxShown() && script.DialogShown(kManager); },
              [&] {
                wxPGProperty* heating = Grid(Manager())->FindViewRow(Row(Manager(), "冬季室外供暖计算干球温度(℃)"));
                EXPECT_EQ(Grid(Manager())->Grid()->GetSelection(), heating);
                script.PressKey("Escape");
              });
  script.Start();
  const int result = Quelmor::ShowWeatherDlgById(static_cast<long>(chengdu), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(data.CId, 77) << "nothing was handed over";
}

}  // namespace
