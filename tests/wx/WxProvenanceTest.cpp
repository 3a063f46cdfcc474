// Where the values come from, on real windows with real input: the line under the grid names the
// code's edition, period and station, a value typed in the editor is marked in the manager's grid
// and the line says a user changed it, and the tree's menu gives the code's values back. On the
// national catalogue (over the fixture's sample).

#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

#include "WxManagerFixture.h"
#include "ostrel/ADOTransaction.h"
#include "records/NewCatalogue.h"

namespace {

using vdv_test::kEditor;
using vdv_test::kManager;
using vdv_test::UiScript;

constexpr const char* kSummerDryBulb = "空调室外干球温度(℃)";  // XjKtSwGqWd
constexpr const char* kCodeLine = "来源：GB 50736-2012，1971-2000\n气象台站：霸州（54518）\n";

class WxProvenanceTest : public vdv_test::WxManagerTest {
 protected:
  void SetUp() override {
    vdv_test::WxManagerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Ostrel::CADODatabase& db = *CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
    Ostrel::CADOTransaction transaction(db);
    ASSERT_TRUE(transaction.IsActive());
    CString notice, error;
    ASSERT_TRUE(Quelmor::FillNewCatalogue(db, "the test's database", notice, error)) << error.GetString();
    ASSERT_TRUE(transaction.Commit());
  }
  // The line under the grid as the window shows it.
  wxStaticText* Line() {
    afxwx::CWxControlView* view = vdv_test::FindControlView(Manager(), IDC_PROVENANCE);
    return view ? dynamic_cast<wxStaticText*>(view->Window()) : nullptr;
  }
  // Its text without the breaks and blanks where the window wraps it.
  std::string LineText() {
    if (!Line()) return "<no line>";
    std::string text(Line()->GetLabel().utf8_str());
    std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
    return text;
  }
  // What a line should read, as LineText gives it.
  static std::string Says(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
    return text;
  }
  // Whether the window has room for every line of its text as it wraps it.
  bool LineFits() {
    wxClientDC dc(Line());
    dc.SetFont(Line()->GetFont());
    wxCoord width = 0, height = 0;
    dc.GetMultiLineTextExtent(Line()->GetLabel(), &width, &height);
    const wxSize room = Line()->GetClientSize();
    if (width > room.GetWidth() || height > room.GetHeight())
      ADD_FAILURE() << "text " << width << " x " << height << " in " << room.GetWidth() << " x " << room.GetHeight();
    return width <= room.GetWidth() && height <= room.GetHeight();
  }
  bool Marked(const char* caption) {
    CPropertyGridItem* row = Row(Manager(), caption);
    wxPGProperty* property = row ? Grid(Manager())->FindViewRow(row) : nullptr;
    return property && Grid(Manager())->Grid()->GetPropertyTextColour(property) == afxwx::CWxGridView::MarkedRowColour();
  }
  bool Typing() {
    return Editor() != nullptr && dynamic_cast<wxTextCtrl*>(Grid(Editor())->Grid()->GetEditorControl()) != nullptr;
  }
  vdv_test::ImageStats m_shot;
  double StoredDryBulb() {
    return m_db->Real("select XjKtSwGqWd from " + vdv_test::TempDatabase::WeatherTable() + " where CId = " +
                      std::to_string(CityId("廊坊（霸州）")));
  }
};

TEST_F(WxProvenanceTest, TheLineNamesTheStationATypedValueIsMarkedAndTheMenuRestoresTheCode) {
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Bazhou",
              [&] { return script.DialogShown(kManager) && Line() != nullptr && Line()->IsShownOnScreen(); }, [&] {
                EXPECT_EQ(LineText(), Says(std::string(kCodeLine) + "规范原值，未经用户修改。"));
                EXPECT_FALSE(Marked(kSummerDryBulb));
                // The line lies under the grid, inside the frame of the parameters, and holds its text.
                const wxRect grid = Grid(Manager())->Window()->GetRect();
                const wxRect line = Line()->GetRect();
                EXPECT_LE(grid.GetBottom(), line.GetTop());
                EXPECT_EQ(line.GetLeft(), grid.GetLeft());
                EXPECT_TRUE(LineFits()) << std::string(Line()->GetLabel().utf8_str());
                SaveShot(Manager()->Window(), "manager-provenance.png", &m_shot);
                script.ClickControl(kManager, IDC_BTN_MODIFY);
              });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kSummerDryBulb)); });
  script.Then("the cell can be typed", [&] { return Typing(); }, [&] {
    script.TypeText("35.5");
    script.PressKey("Return");
  });
  script.Then("the value is in the row", [&] { return Shown(Editor(), kSummerDryBulb) == "35.50"; },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the manager marks the changed value",
              [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor) && Marked(kSummerDryBulb); }, [&] {
                EXPECT_EQ(Shown(Manager(), kSummerDryBulb), "35.50");
                EXPECT_FALSE(Marked("空调室外湿球温度(℃)"));
                const std::string line = LineText();
                EXPECT_EQ(line.rfind(Says(std::string(kCodeLine) + "用户修改于20"), 0), 0u) << line;
                EXPECT_NE(line.find("蓝色的值与规范值不同。"), std::string::npos) << line;
                EXPECT_TRUE(LineFits()) << std::string(Line()->GetLabel().utf8_str());
                SaveShot(Manager()->Window(), "manager-provenance-changed.png", &m_shot);
                script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国", "河北", "廊坊（霸州）"}), 3);
              });
  script.Then("the tree's menu is open", [&] { return Tree()->OpenContextMenu() != nullptr; }, [&] {
    wxMenu* menu = Tree()->OpenContextMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 6u);
    EXPECT_EQ(menu->FindItemByPosition(4)->GetItemLabelText(), wxString::FromUTF8("撤销删除"));
    EXPECT_EQ(menu->FindItemByPosition(5)->GetItemLabelText(), wxString::FromUTF8("恢复规范值"));
    EXPECT_TRUE(menu->FindItemByPosition(5)->IsEnabled());
    for (int k = 0; k < 6; ++k) script.PressKey("Down");
    script.PressKey("Return");
  });
  script.Then("the question is asked",
              [&] { return BoxShown(script, "确定要将城市 [中国]/[河北]/[廊坊（霸州）] 的气象参数恢复为 GB 50736-2012 的规范值吗？\n"
                                            "用户修改的值和规范未给出的值都将被清除。"); },
              [&] { script.ClickMessageBoxButton(IDOK); });
  script.Then("the restore is told",
              [&] { return BoxShown(script, "城市 [中国/河北/廊坊（霸州）] 的设计规范数据已恢复为 GB 50736-2012 的值（气象台站 霸州，54518）。"); },
              [&] {
                EXPECT_EQ(Shown(Manager(), kSummerDryBulb), "34.40");
                EXPECT_FALSE(Marked(kSummerDryBulb));
                EXPECT_EQ(LineText(), Says(std::string(kCodeLine) + "规范原值，未经用户修改。"));
                script.ClickMessageBoxButton(IDOK);
              });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager) && !script.MessageBoxShown(); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgByName("中国", "河北", "廊坊（霸州）", data);
  script.ExpectFinished();
  EXPECT_DOUBLE_EQ(StoredDryBulb(), 34.4);
}

// The handbook table of a fresh catalogue has no rows: a click on its radio button says so in the
// line (the fixture's one handbook row is taken out first).
TEST_F(WxProvenanceTest, AClickOnTheHandbookRadioOfAFreshCatalogueSaysItHasNoRows) {
  ASSERT_TRUE(m_db->Exec("delete from " + vdv_test::TempDatabase::WeatherNewTable()));
  UiScript script(*m_wx);
  script.Then("the manager is on the screen", [&] { return script.DialogShown(kManager) && Line() != nullptr; },
              [&] { script.ClickControl(kManager, IDC_RAD_TWO); });
  script.Then("the line says the table is empty",
              [&] { return LineText() == Says("《实用供热空调设计手册》第二版的数据表中还没有任何城市的数据。"); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgByName("中国", "河北", "廊坊（霸州）", data);
  script.ExpectFinished();
}

// A province deleted with the delete button comes back through the tree's menu, with its cities
// and their rows, and is selected.
TEST_F(WxProvenanceTest, ADeletedProvinceComesBackThroughTheTreesMenu) {
  const long long hebeiCities = m_db->Count(vdv_test::TempDatabase::CityTable(),
                                            "PId=(select Id from " + vdv_test::TempDatabase::ProvinceTable() +
                                                " where Name='河北')");
  ASSERT_GT(hebeiCities, 5);
  const std::string question = "确定要恢复省份 [中国/河北] 及其 " + std::to_string(hebeiCities) + " 个城市吗？";
  const std::string told = "已恢复省份 [中国/河北]及其 " + std::to_string(hebeiCities) + " 个城市。";
  UiScript script(*m_wx);
  script.Then("the manager shows Hebei",
              [&] { return script.DialogShown(kManager) && script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国", "河北"})); },
              [&] { script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国", "河北"})); });
  script.Then("Hebei is selected", [&] { return SelectedText() == "河北"; },
              [&] { script.ClickControl(kManager, IDC_BTN_DELETE); });
  script.Then("the deletion is asked", [&] { return BoxShown(script, "确定要删除省份 [中国]/[河北] 所属的城市气象资料吗？"); },
              [&] { script.ClickMessageBoxButton(IDOK); });
  script.Then("the deletion is told", [&] { return BoxShown(script, "删除成功！"); }, [&] {
    EXPECT_EQ(Item({"中国", "河北"}), nullptr);
    script.ClickMessageBoxButton(IDOK);
  });
  script.Then("China is selected",
              [&] { return !script.MessageBoxShown() && SelectedText() == "中国" && script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国"})); },
              [&] { script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国"}), 3); });
  script.Then("the tree's menu is open", [&] { return Tree()->OpenContextMenu() != nullptr; }, [&] {
    wxMenu* menu = Tree()->OpenContextMenu();
    EXPECT_EQ(menu->FindItemByPosition(4)->GetItemLabelText(), wxString::FromUTF8("撤销删除"));
    // The keys pass over the greyed entries (on a country: modify, copy, the code's values).
    for (int k = 0; k <= 4; ++k)
      if (menu->FindItemByPosition(static_cast<std::size_t>(k))->IsEnabled()) script.PressKey("Down");
    script.PressKey("Return");
  });
  script.Then("the restore is asked", [&] { return BoxShown(script, question.c_str()); },
              [&] { script.ClickMessageBoxButton(IDOK); });
  script.Then("the restore is told", [&] { return BoxShown(script, told.c_str()); }, [&] {
    EXPECT_EQ(SelectedText(), "河北");
    EXPECT_NE(Item({"中国", "河北", "廊坊（霸州）"}), nullptr);
    script.ClickMessageBoxButton(IDOK);
  });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager) && !script.MessageBoxShown(); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgByName("中国", "河北", "廊坊（霸州）", data);
  script.ExpectFinished();
  EXPECT_EQ(m_db->Count(vdv_test::TempDatabase::CityTable(), "PId=(select Id from " +
                                                                 vdv_test::TempDatabase::ProvinceTable() + " where Name='河北')"),
            hebeiCities);
  EXPECT_DOUBLE_EQ(StoredDryBulb(), 34.4);
}

}  // namespace
