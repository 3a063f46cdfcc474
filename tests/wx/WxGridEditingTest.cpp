// Typing values into the editor's grid on real windows, as an engineer does with keyboard and
// mouse: what is typed into a cell replaces what it showed, the grid shows what is stored, a
// value can be cleared again, and a refused value says why.

#include <wx/textctrl.h>

#include <string>

#include "WxManagerFixture.h"

namespace {

using vdv_test::kEditor;
using vdv_test::kManager;
using vdv_test::UiScript;

constexpr const char* kSummerDryBulb = "空调室外干球温度(℃)";  // XjKtSwGqWd

class WxGridEditingTest : public vdv_test::WxManagerTest {
 protected:
  std::string WeatherSql(const std::string& column) const {
    return "select " + column + " from " + vdv_test::TempDatabase::WeatherTable() + " where CId = " +
           std::to_string(m_guangzhou);
  }
  // Whether the editor's grid has a text being typed in.
  bool Typing() {
    return Editor() != nullptr && dynamic_cast<wxTextCtrl*>(Grid(Editor())->Grid()->GetEditorControl()) != nullptr;
  }
  // Opens the editor on Guangzhou (the first steps of a script).
  void OpenEditor(UiScript& script) {
    script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
                [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  }
  // Runs the manager on Guangzhou with the script, which ends with the manager cancelled.
  void Run(UiScript& script) {
    script.Start();
    CVODiduvorData data;
    Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
    script.ExpectFinished();
  }
};

// Clicking a cell and typing replaces its text, also when the cell was the selected one and had
// just been typed into (the typing then started with the caret after the old text).
TEST_F(WxGridEditingTest, TypingIntoACellReplacesItsTextWhetherOrNotItWasSelected) {
  UiScript script(*m_wx);
  OpenEditor(script);
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kSummerDryBulb)); });
  script.Then("the cell can be typed", [&] { return Typing(); }, [&] {
    script.TypeText("32");
    script.PressKey("Return");
  });
  script.Then("the first value is in the row", [&] { return Shown(Editor(), kSummerDryBulb) == "32.00"; },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kSummerDryBulb)); });
  script.Then("the same cell is typed again", [&] { return Typing(); }, [&] {
    script.TypeText("33");
    script.PressKey("Return");
  });
  script.Then("the second value replaced the first", [&] { return Shown(Editor(), kSummerDryBulb) != "32.00"; }, [&] {
    EXPECT_EQ(Shown(Editor(), kSummerDryBulb), "33.00");
    script.ClickControl(kEditor, IDOK);
  });
  script.Then("the manager shows what was stored", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] {
                EXPECT_EQ(Shown(Manager(), kSummerDryBulb), "33.00");
                script.ClickControl(kManager, IDCANCEL);
              });
  Run(script);
  EXPECT_DOUBLE_EQ(m_db->Real(WeatherSql("XjKtSwGqWd")), 33.0);
}

// A stored value with more decimals than the grid's two shows them all, in the manager and in the
// editor, and so does a value typed with them.
TEST_F(WxGridEditingTest, TheGridShowsTheStoredValueWithAllItsDecimals) {
  ASSERT_TRUE(m_db->Exec("update " + vdv_test::TempDatabase::WeatherTable() + " set XjKtSwGqWd = 32.0033 where CId = " +
                         std::to_string(m_guangzhou)));
  constexpr const char* kWinterDryBulb = "冬季室外空调计算干球温度(℃)";  // DjKtSwGqWd
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(Shown(Manager(), kSummerDryBulb), "32.0033");
    EXPECT_EQ(Shown(Manager(), "空调室外湿球温度(℃)"), "27.70") << "two decimals at the least";
    script.ClickControl(kManager, IDC_BTN_MODIFY);
  });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); }, [&] {
    EXPECT_EQ(Shown(Editor(), kSummerDryBulb), "32.0033");
    script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kWinterDryBulb));
  });
  script.Then("the winter value can be typed", [&] { return Typing(); }, [&] {
    script.TypeText("-5.125");
    script.PressKey("Return");
  });
  script.Then("the typed value shows whole", [&] { return Shown(Editor(), kWinterDryBulb) != "5.20"; }, [&] {
    EXPECT_EQ(Shown(Editor(), kWinterDryBulb), "-5.125");
    script.ClickControl(kEditor, IDOK);
  });
  script.Then("the manager shows what was stored", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] {
                EXPECT_EQ(Shown(Manager(), kWinterDryBulb), "-5.125");
                EXPECT_EQ(Shown(Manager(), kSummerDryBulb), "32.0033");
                script.ClickControl(kManager, IDCANCEL);
              });
  Run(script);
  EXPECT_DOUBLE_EQ(m_db->Real(WeatherSql("DjKtSwGqWd")), -5.125);
  EXPECT_DOUBLE_EQ(m_db->Real(WeatherSql("XjKtSwGqWd")), 32.0033);
}

// Enter at the question about contradicting values answers Cancel, as at every question of the
// module: nothing is stored and the editor stays open on the typed value.
TEST_F(WxGridEditingTest, EnterAtTheContradictionQuestionGoesBackToTheValues) {
  constexpr const char* kWetBulb = "空调室外湿球温度(℃)";
  UiScript script(*m_wx);
  OpenEditor(script);
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kWetBulb)); });
  script.Then("the wet bulb can be typed", [&] { return Typing(); }, [&] {
    script.TypeText("40");
    script.PressKey("Return");
  });
  script.Then("the wet bulb is above the dry bulb", [&] { return Shown(Editor(), kWetBulb) == "40.00"; },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the question is asked", [&] { return script.MessageBoxShown(); }, [&] {
    EXPECT_EQ(script.TopMessageBox()->Request().text.Find("以下数值相互矛盾"), 0);
    script.PressKey("Return");
  });
  script.Then("Enter went back to the editor", [&] { return !script.MessageBoxShown() && script.DialogShown(kEditor); }, [&] {
    EXPECT_EQ(Grid(Editor())->Grid()->GetSelection(), Grid(Editor())->FindViewRow(Row(Editor(), kWetBulb)));
    script.ClickControl(kEditor, IDCANCEL);
  });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  Run(script);
  EXPECT_DOUBLE_EQ(m_db->Real(WeatherSql("XjKtSwSqWd")), 27.7) << "nothing was stored";
}

}  // namespace
