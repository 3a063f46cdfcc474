// The manager and its editor on real windows: what a keyboard or mouse action there hands the
// host or stores must be what the user chose and saw. Drop-down lists of the grid, the first
// focus and the tab order, rows shown with values outside their lists, a cancelled rename, the
// look of the grid, and finding a city in the tree by typing its name.

#include <wx/combo.h>

#include "WxManagerFixture.h"

namespace {

using vdv_test::kEditor;
using vdv_test::kManager;
using vdv_test::UiScript;

class WxManagerInputTest : public vdv_test::WxManagerTest {
 protected:
  // The open editor control of a dialog's grid, when it is a drop-down list.
  static wxComboCtrl* OpenList(afxwx::CWxDialogView* dialog) {
    auto* grid = Grid(dialog);
    return grid ? dynamic_cast<wxComboCtrl*>(grid->Grid()->GetEditorControl()) : nullptr;
  }
  static bool ListPopupShown(afxwx::CWxDialogView* dialog) {
    wxComboCtrl* list = OpenList(dialog);
    return list != nullptr && list->IsPopupShown();
  }
};

// Enter in an open list of the editor takes the highlighted choice and leaves the editor open;
// the editor stores what the row then shows.
TEST_F(WxManagerInputTest, EnterInAnOpenListOfTheEditorTakesTheChoice) {
  vdv_test::CapturedStderr stderrText;
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), "东西经")); });
  script.Then("the row's list is there", [&] { return OpenList(Editor()) != nullptr; }, [&] {
    if (!ListPopupShown(Editor())) script.ClickWindow(OpenList(Editor()));
  });
  script.Then("the list is open", [&] { return ListPopupShown(Editor()); }, [&] { script.PressKey("Down"); });
  script.Then("the next choice is highlighted", [&] { return ListPopupShown(Editor()); }, [&] { script.PressKey("Return"); });
  script.Then("the list closed on the choice and the editor is open",
              [&] { return script.DialogShown(kEditor) && !ListPopupShown(Editor()); }, [&] {
    EXPECT_EQ(Shown(Editor(), "东西经"), "西经");
    script.ClickControl(kEditor, IDOK);
  });
  script.Then("the manager shows what was stored", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(Shown(Manager(), "东西经"), "西经");
    script.ClickControl(kManager, IDCANCEL);
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 0);
  EXPECT_LT(m_db->Real("select JD from " + vdv_test::TempDatabase::WeatherTable() + " where CId = " + std::to_string(m_guangzhou)), 0.0)
      << "the city is stored west";
  EXPECT_EQ(stderrText.Text(), "") << "opening and closing the list leaves standard error clean";
}

// The same in the manager's city row: Enter takes the highlighted city, which the tree selects;
// the manager stays open until OK.
TEST_F(WxManagerInputTest, EnterInTheOpenCityListOfTheManagerSelectsThatCity) {
  vdv_test::CapturedStderr stderrText;
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickGridValue(kManager, IDC_WEATHER_GRID, Row(Manager(), "城市")); });
  script.Then("the row's list is there", [&] { return OpenList(Manager()) != nullptr; }, [&] {
    if (!ListPopupShown(Manager())) script.ClickWindow(OpenList(Manager()));
  });
  script.Then("the list is open", [&] { return ListPopupShown(Manager()); }, [&] { script.PressKey("Down"); });
  script.Then("the next city is highlighted", [&] { return ListPopupShown(Manager()); }, [&] { script.PressKey("Return"); });
  script.Then("the list closed and the manager moved to Shenzhen",
              [&] { return script.DialogShown(kManager) && !ListPopupShown(Manager()) && SelectedText() == "深圳"; }, [&] {
    EXPECT_EQ(Shown(Manager(), "城市"), "深圳");
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "100340.00");
    script.ClickControl(kManager, IDOK);
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.CId, m_shenzhen);
  EXPECT_EQ(data.CityName, CString("深圳"));
  EXPECT_EQ(stderrText.Text(), "");
}

// The city row offers the cities of the province as they were when the province was first shown;
// a name stored since (a rename, a copy) is none of those choices and must still be shown.
TEST_F(WxManagerInputTest, TheCityRowShowsANameThatIsNoneOfItsChoices) {
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), "城市")); });
  script.Then("the name can be typed", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("GZ");
    script.PressKey("Return");
  });
  script.Then("the new name is in the row", [&] { return Shown(Editor(), "城市") == "GZ"; },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the manager shows the renamed city", [&] { return script.DialogShown(kManager) && SelectedText() == "GZ"; }, [&] {
    EXPECT_EQ(Shown(Manager(), "城市"), "GZ");
    script.ClickGridValue(kManager, IDC_WEATHER_GRID, Row(Manager(), "城市"));
  });
  script.Then("the row's list is there", [&] { return OpenList(Manager()) != nullptr; }, [&] {
    EXPECT_EQ(OpenList(Manager())->GetValue(), "GZ") << "the list's field shows the name too";
    script.ClickControl(kManager, IDC_BTN_COPY);
  });
  script.Then("the copy is selected", [&] { return script.DialogShown(kManager) && SelectedText() == "复件 GZ"; }, [&] {
    EXPECT_EQ(Shown(Manager(), "城市"), "复件 GZ");
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "100450.00") << "the copy has the source's values";
    script.ClickControl(kManager, IDOK);
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.CityName, CString("复件 GZ"));
}

}  // namespace
