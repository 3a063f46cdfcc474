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
                script.TypeText("-1.5");
                script.PressKey("Return");
              });
  script.Then("the typed value is in the row", [&] { return Shown(Editor(), kWinterVentilation) == "-1.50"; },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kSummerVentilation)); });
  // Enter in a row left untouched presses the default button (修改).
  script.Then("the other empty row is being edited", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; },
              [&] { script.PressKey("Return"); });
  script.Then("the manager shows what was stored", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(Shown(Manager(), kWinterVentilation), "-1.50");
    EXPECT_EQ(Shown(Manager(), kSummerVentilation), "");
    script.ClickControl(kManager, IDCANCEL);
  });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();

  const std::string row = " from " + vdv_test::TempDatabase::WeatherTable() + " where CId = " + std::to_string(m_guangzhou);
  EXPECT_FALSE(m_db->Text("select XjTfSwGqWd" + row).has_value()) << "Enter on an empty row stored a value";
  EXPECT_DOUBLE_EQ(m_db->Real("select DjTfSwGqWd" + row), -1.5);
  EXPECT_DOUBLE_EQ(m_db->Real("select XjDqy" + row), 1004.5) << "the values given are kept";
  EXPECT_EQ(stderrText.Text(), "");
}

}  // namespace
