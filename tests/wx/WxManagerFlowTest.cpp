// The weather manager and its editor on real windows, driven with real input on a sample database:
// select a city in the tree, switch the data source, open the editor, change a value, confirm,
// answer the message boxes, then check what the database holds.

#include "WxManagerFixture.h"

namespace {

using vdv_test::UiScript;
class WxManagerFlowTest : public vdv_test::WxManagerTest {};
using vdv_test::kManager;
using vdv_test::kEditor;

TEST_F(WxManagerFlowTest, BrowseSwitchSourceEditDeleteAndConfirmWithRealInput) {
  UiScript script(*m_wx);
  auto managerUp = [&] { return script.DialogShown(kManager); };
  auto editorUp = [&] { return script.DialogShown(kEditor); };

  script.Then("the manager is on the screen at Beijing",
              [&] { return managerUp() && script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国", "广东"})); }, [&] {
    EXPECT_EQ(SelectedText(), CString("北京"));
    EXPECT_EQ(Shown(Manager(), "城市"), "北京");
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "99860.00");
    EXPECT_EQ(Manager()->Window()->GetTitle(), wxString::FromUTF8("气象参数管理器"));
    EXPECT_GT(Manager()->Window()->GetIcons().GetIconCount(), 0u) << "the module's icon 5125 is the window's icon";
    // The module's four button icons and their tips.
    for (int id : {IDC_BTN_ADD, IDC_BTN_MODIFY, IDC_BTN_DELETE, IDC_BTN_COPY}) {
      auto* button = dynamic_cast<wxButton*>(vdv_test::FindControlView(Manager(), id)->Window());
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->GetBitmap().IsOk()) << "button " << id << " shows its icon";
    }
    EXPECT_EQ(vdv_test::FindControlView(Manager(), IDC_BTN_ADD)->Window()->GetToolTipText(), wxString::FromUTF8("添加"));
    EXPECT_EQ(vdv_test::FindControlView(Manager(), IDC_BTN_DELETE)->Window()->GetToolTipText(), wxString::FromUTF8("删除"));
    vdv_test::ImageStats stats;
    SaveShot(Manager()->Window(), "manager.png", &stats);
    CRect client;
    ManagerModel()->GetClientRect(&client);
    EXPECT_EQ(stats.width, client.Width());
    EXPECT_EQ(stats.height, client.Height());
    EXPECT_GT(stats.distinctColours, 50) << "the screenshot is not blank";
    EXPECT_LT(stats.dominantShare, 0.9);
    EXPECT_GT(stats.redPixels, 200) << "the note and the radio texts are red";
    script.ClickTreeButton(kManager, IDC_TREE_CITY, Item({"中国", "广东"}));
  });
  script.Then("Guangdong unfolds",
              [&] {
                return managerUp() && TreeModel()->IsExpanded(Item({"中国", "广东"})) &&
                       script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国", "广东", "广州"}));
              },
              [&] { script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国", "广东", "广州"})); });
  script.Then("Guangzhou is shown", [&] { return Shown(Manager(), "城市") == "广州"; }, [&] {
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "100450.00");
    EXPECT_EQ(Shown(Manager(), "建筑气候分区"), "夏热冬暖地区");
    script.ClickControl(kManager, IDC_RAD_TWO);
  });
  script.Then("the handbook's row is shown", [&] { return Shown(Manager(), "夏季大气压(Pa)") == "101000.00"; }, [&] {
    EXPECT_EQ(ManagerModel()->m_nDataSource, 1);
    EXPECT_EQ(SelectedText(), CString("广州")) << "switching the source keeps the selection";
    script.ClickControl(kManager, IDC_BTN_MODIFY);
  });
  script.Then("the editor is open on Guangzhou", editorUp, [&] {
    EXPECT_EQ(Editor()->Window()->GetTitle(), wxString::FromUTF8("修改:[中国][广东][广州]"));
    EXPECT_EQ(Shown(Editor(), "夏季大气压(Pa)"), "101000.00");
    vdv_test::ImageStats stats;
    SaveShot(Editor()->Window(), "editor.png", &stats);
    CRect client;
    Editor()->Model()->GetClientRect(&client);
    EXPECT_EQ(stats.width, client.Width());
    EXPECT_EQ(stats.height, client.Height());
    EXPECT_GT(stats.distinctColours, 50);
    EXPECT_LT(stats.dominantShare, 0.9);
    script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), "夏季大气压(Pa)"));
  });
  script.Then("the pressure can be typed", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("101234.5");
    script.PressKey("Return");
  });
  script.Then("the new pressure is in the editor's row", [&] { return Shown(Editor(), "夏季大气压(Pa)") == "101234.50"; },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the editor closed and the manager shows the stored row",
              [&] {
                return managerUp() && Shown(Manager(), "夏季大气压(Pa)") == "101234.50" &&
                       script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国", "广东", "深圳"}));
              },
              [&] {
                EXPECT_EQ(SelectedText(), CString("广州"));
                script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国", "广东", "深圳"}));
              });
  script.Then("Shenzhen is selected", [&] { return SelectedText() == "深圳"; },
              [&] { script.ClickControl(kManager, IDC_BTN_DELETE); });
  script.Then("the deletion is asked", [&] { return BoxShown(script, "确定要删除城市 [中国]/[广东]/[深圳] 的气象资料吗？"); }, [&] {
    EXPECT_EQ(wxWindow::FindFocus(), script.TopMessageBox()->ButtonFor(IDCANCEL));
    vdv_test::ImageStats stats;
    SaveShot(script.TopMessageBox()->Window(), "question.png", &stats);
    EXPECT_GT(stats.distinctColours, 20);
    script.PressKey("Return");  // the default button: Cancel
  });
  script.Then("nothing was deleted", [&] { return managerUp(); }, [&] {
    EXPECT_EQ(m_db->Count(vdv_test::TempDatabase::CityTable(), "Name = '深圳'"), 1);
    script.ClickControl(kManager, IDC_BTN_DELETE);
  });
  script.Then("asked again", [&] { return BoxShown(script, "确定要删除城市 [中国]/[广东]/[深圳] 的气象资料吗？"); },
              [&] { script.ClickMessageBoxButton(IDOK); });
  script.Then("the deletion is told", [&] { return BoxShown(script, "删除成功！"); }, [&] {
    // Behind the box the manager already shows the catalogue without the city.
    EXPECT_EQ(Item({"中国", "广东", "深圳"}), nullptr);
    EXPECT_EQ(SelectedText(), CString("广东"));
    EXPECT_EQ(Shown(Manager(), "城市"), "");
    script.PressKey("Return");
  });
  script.Then("the province is selected", [&] { return managerUp() && SelectedText() == "广东"; },
              [&] { script.ClickControl(kManager, IDOK); });
  script.Then("OK asks for a city", [&] { return BoxShown(script, "请选择某一城市！"); }, [&] { script.PressKey("Escape"); });
  // The refresh after the deletion keeps Guangdong unfolded, as the user left it.
  script.Then("the manager stays open with Guangdong still unfolded",
              [&] {
                return managerUp() && !script.MessageBoxShown() && TreeModel()->IsExpanded(Item({"中国", "广东"})) &&
                       script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国", "广东", "广州"}));
              },
              [&] {
                EXPECT_TRUE(Tree()->IsExpandedInView(Item({"中国", "广东"})));
                script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国", "广东", "广州"}));
              });
  script.Then("Guangzhou again", [&] { return SelectedText() == "广州"; }, [&] { script.PressKey("Return"); });
  // Its handbook row holds four values: OK asks before the host gets zeros for the others, and
  // Enter answers Cancel.
  const char* question = "《实用供热空调设计手册》第二版中城市 [中国]/[广东]/[广州] 缺少负荷计算所需的以下数值：";
  auto asked = [&] { return script.MessageBoxShown() && script.TopMessageBox()->Request().text.Find(question) == 0; };
  script.Then("OK asks about the values the handbook row lacks", asked, [&] { script.PressKey("Return"); });
  script.Then("Cancel keeps the manager open", [&] { return managerUp() && !script.MessageBoxShown(); },
              [&] { script.ClickControl(kManager, IDOK); });
  script.Then("asked again", asked, [&] { script.ClickMessageBoxButton(IDOK); });
  script.Start();

  CVODiduvorData data;
  data.DataSource = 0;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_beijing), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.CId, m_guangzhou);
  EXPECT_EQ(data.CityName, CString("广州"));
  EXPECT_EQ(data.DataSource, 1);
  EXPECT_DOUBLE_EQ(data.XjDqy, 101234.5);  // Pa
  EXPECT_DOUBLE_EQ(HandbookValue(m_guangzhou, "XjDqy"), 1012.345);  // hPa in the table
  EXPECT_EQ(m_db->Count(vdv_test::TempDatabase::CityTable(), "Name = '深圳'"), 0);
  EXPECT_EQ(m_db->Count(vdv_test::TempDatabase::CityTable()), 12);
  ASSERT_EQ(m_wx->MessageBoxes().size(), 6u);
  EXPECT_EQ(m_wx->MessageBoxes()[0].answer, IDCANCEL);
  EXPECT_EQ(m_wx->MessageBoxes()[0].defaultButton, IDCANCEL);
  EXPECT_EQ(m_wx->MessageBoxes()[1].answer, IDOK);
  EXPECT_EQ(m_wx->MessageBoxes()[2].icon, MessageBoxIcon::Information);
  EXPECT_EQ(m_wx->MessageBoxes()[3].icon, MessageBoxIcon::Warning);
  EXPECT_EQ(m_wx->MessageBoxes()[4].defaultButton, IDCANCEL);
  EXPECT_EQ(m_wx->MessageBoxes()[4].answer, IDCANCEL);
  EXPECT_EQ(m_wx->MessageBoxes()[5].answer, IDOK);
}

TEST_F(WxManagerFlowTest, ContextMenuGreysTheCityCommandsOnAProvinceAndEscapeCancels) {
  UiScript script(*m_wx);
  script.Then("the manager is on the screen",
              [&] { return script.DialogShown(kManager) && script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国", "广东"})); },
              [&] { script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国", "广东"}), 3); });
  script.Then("the menu is open", [&] { return Tree()->OpenContextMenu() != nullptr; }, [&] {
    wxMenu* menu = Tree()->OpenContextMenu();
    ASSERT_GE(menu->GetMenuItemCount(), 4u);
    // Entry 0 (add) and entry 1 (delete) stay; entries 2 and 3 (modify, copy) are greyed.
    EXPECT_TRUE(menu->FindItemByPosition(0)->IsEnabled());
    EXPECT_TRUE(menu->FindItemByPosition(1)->IsEnabled());
    EXPECT_FALSE(menu->FindItemByPosition(2)->IsEnabled());
    EXPECT_FALSE(menu->FindItemByPosition(3)->IsEnabled());
    EXPECT_FALSE(vdv_test::FindControlView(Manager(), IDC_BTN_MODIFY)->Window()->IsEnabled());
    script.PressKey("Escape");
  });
  script.Then("the menu closed", [&] { return Tree()->OpenContextMenu() == nullptr && script.DialogShown(kManager); },
              [&] { script.PressKey("Escape"); });
  script.Start();
  CVODiduvorData data;
  data.CId = 77;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_beijing), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(data.CId, 77) << "Cancel writes nothing";
}

}  // namespace
