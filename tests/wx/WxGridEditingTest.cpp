// Typing values into the editor's grid on real windows, as an engineer does with keyboard and
// mouse: what is typed into a cell replaces what it showed, the grid shows what is stored, a
// value can be cleared again, and a refused value says why.

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>
#include <map>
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
  // Clicks a row's caption: the row is selected and the keyboard stays with the grid, not in
  // the row's typing.
  void ClickCaption(UiScript& script, const char* caption) {
    wxPropertyGrid* grid = Grid(Editor())->Grid();
    wxPGProperty* property = Grid(Editor())->FindViewRow(Row(Editor(), caption));
    if (property == nullptr) {
      script.Fail(std::string("no row ") + caption);
      return;
    }
    grid->EnsureVisible(property);
    wxRect rect = grid->GetPropertyRect(property, property);
    wxPoint centre = grid->CalcScrolledPosition(rect.GetTopLeft()) +
                     wxPoint((grid->GetMarginWidth() + grid->GetSplitterPosition()) / 2, rect.height / 2);
    wxPoint point = grid->ClientToScreen(centre);
    script.Input().Click(point.x, point.y);
  }
  bool Selected(const char* caption) {
    return Editor() != nullptr &&
           Grid(Editor())->Grid()->GetSelection() == Grid(Editor())->FindViewRow(Row(Editor(), caption));
  }
  // The strip below the editor's list that says why a typed value was refused; empty when hidden.
  std::string RefusalShown() {
    for (wxWindow* child : Grid(Editor())->Window()->GetChildren()) {
      auto* text = dynamic_cast<wxStaticText*>(child);
      if (text != nullptr && text->IsShown() && !text->GetLabel().empty()) return std::string(text->GetLabel().utf8_str());
    }
    return std::string();
  }
  // The contrast (WCAG ratio) between the darkest pixel of the open typing and its commonest
  // colour, its background, as the screen shows them.
  double TypingContrast() {
    wxWindow* typing = Grid(Editor())->Grid()->GetEditorControl();
    wxImage shot = vdv_test::CaptureWindow(Editor()->Window());
    if (typing == nullptr || !shot.IsOk()) return 0.0;
    auto luminance = [](unsigned char r, unsigned char g, unsigned char b) {
      auto channel = [](unsigned char v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const wxPoint origin = typing->GetScreenPosition() - Editor()->Window()->ClientToScreen(wxPoint(0, 0));
    std::map<double, int> counts;
    double darkest = 1.0;
    for (int y = origin.y + 2; y < origin.y + typing->GetSize().y - 2; ++y) {
      for (int x = origin.x + 2; x < origin.x + typing->GetSize().x - 2; ++x) {
        const double l = luminance(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
        ++counts[l];
        darkest = std::min(darkest, l);
      }
    }
    if (counts.empty()) return 0.0;
    const double face = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    return (face + 0.05) / (darkest + 0.05);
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

// The same from the keyboard: a row selected without its typing open (its caption clicked) and
// typed into takes what is typed in place of its value.
TEST_F(WxGridEditingTest, TypingIntoASelectedRowFromTheKeyboardReplacesItsValue) {
  UiScript script(*m_wx);
  OpenEditor(script);
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { ClickCaption(script, kSummerDryBulb); });
  script.Then("the row is selected", [&] { return Selected(kSummerDryBulb); }, [&] {
    script.TypeText("33");
    script.PressKey("Return");
  });
  script.Then("the typed value is in the row", [&] { return Shown(Editor(), kSummerDryBulb) != "34.20"; }, [&] {
    EXPECT_EQ(Shown(Editor(), kSummerDryBulb), "33.00");
    script.ClickControl(kEditor, IDCANCEL);
  });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  Run(script);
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

// A value typed by mistake can be set back to no value: Delete in the typing then Enter, or Delete
// on a selected row; both are stored as no value (NULL) and shown empty.
TEST_F(WxGridEditingTest, ClearingACellStoresNoValue) {
  constexpr const char* kWetBulb = "空调室外湿球温度(℃)";  // XjKtSwSqWd
  UiScript script(*m_wx);
  OpenEditor(script);
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kSummerDryBulb)); });
  script.Then("the dry bulb is being typed", [&] { return Typing(); }, [&] {
    script.PressKey("Delete");
    script.PressKey("Return");
  });
  script.Then("the dry bulb is empty", [&] { return Shown(Editor(), kSummerDryBulb).empty(); },
              [&] { ClickCaption(script, kWetBulb); });
  script.Then("the wet bulb is selected", [&] { return Selected(kWetBulb); }, [&] {
    EXPECT_EQ(Shown(Editor(), kWetBulb), "27.70");
    script.PressKey("Delete");
  });
  script.Then("Delete cleared the wet bulb", [&] { return Shown(Editor(), kWetBulb).empty(); },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the manager shows both empty", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); }, [&] {
    EXPECT_EQ(Shown(Manager(), kSummerDryBulb), "");
    EXPECT_EQ(Shown(Manager(), kWetBulb), "");
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "100450.00");
    script.ClickControl(kManager, IDCANCEL);
  });
  Run(script);
  EXPECT_FALSE(m_db->Text(WeatherSql("XjKtSwGqWd")).has_value()) << "stored as no value";
  EXPECT_FALSE(m_db->Text(WeatherSql("XjKtSwSqWd")).has_value()) << "stored as no value";
  EXPECT_DOUBLE_EQ(m_db->Real(WeatherSql("XjDqy")), 1004.5) << "the other values stay";
}

// Letters in a number's cell are refused with the reason below the list and in the cell's tool
// tip; Escape drops them with their reason.
TEST_F(WxGridEditingTest, ARefusedValueSaysWhy) {
  UiScript script(*m_wx);
  OpenEditor(script);
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kSummerDryBulb)); });
  script.Then("the dry bulb is being typed", [&] { return Typing(); }, [&] {
    script.TypeText("abc");
    script.PressKey("Return");
  });
  script.Then("the reason is shown", [&] { return !RefusalShown().empty(); }, [&] {
    EXPECT_EQ(RefusalShown(), "请输入数字");
    wxPGProperty* property = Grid(Editor())->FindViewRow(Row(Editor(), kSummerDryBulb));
    EXPECT_EQ(std::string(property->GetHelpString().utf8_str()), "请输入数字") << "the cell's tool tip";
    wxToolTip* tip = Grid(Editor())->Grid()->GetEditorControl()->GetToolTip();
    EXPECT_TRUE(tip != nullptr && tip->GetTip() == wxString::FromUTF8("请输入数字")) << "the typing's tool tip";
    vdv_test::ImageStats stats;
    SaveShot(Editor()->Window(), "editor-refused.png", &stats);
    EXPECT_GE(TypingContrast(), 4.5) << "what was typed stays readable in the marked cell";
    script.PressKey("Escape");
  });
  script.Then("Escape dropped the typing and its reason", [&] { return RefusalShown().empty(); }, [&] {
    EXPECT_TRUE(script.DialogShown(kEditor));
    EXPECT_EQ(Shown(Editor(), kSummerDryBulb), "34.20");
    script.ClickControl(kEditor, IDCANCEL);
  });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  Run(script);
  EXPECT_DOUBLE_EQ(m_db->Real(WeatherSql("XjKtSwGqWd")), 34.2);
}

// A value outside the range every station's value lies in is refused on 修改 with the range, and
// its row is selected again, wherever the selection had gone since.
TEST_F(WxGridEditingTest, AnOutOfRangeMessageSelectsItsRow) {
  constexpr const char* kPressure = "夏季大气压(Pa)";
  UiScript script(*m_wx);
  OpenEditor(script);
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kPressure)); });
  script.Then("the pressure is being typed", [&] { return Typing(); }, [&] {
    script.TypeText("200");
    script.PressKey("Return");
  });
  script.Then("the pressure is in the row", [&] { return Shown(Editor(), kPressure) == "200.00"; },
              [&] { ClickCaption(script, "冬季冷风渗透朝向修正"); });
  script.Then("another row is selected", [&] { return !Selected(kPressure); }, [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the range is refused", [&] { return script.MessageBoxShown(); }, [&] {
    EXPECT_EQ(script.TopMessageBox()->Request().text, "夏季大气压(Pa)范围为30000~110000！");
    script.PressKey("Return");
  });
  script.Then("the pressure row is selected", [&] { return !script.MessageBoxShown() && Selected(kPressure); },
              [&] { script.ClickControl(kEditor, IDCANCEL); });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  Run(script);
  EXPECT_DOUBLE_EQ(m_db->Real(WeatherSql("XjDqy")), 1004.5);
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
