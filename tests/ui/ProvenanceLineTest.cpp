// The manager says where the shown values come from: the line under the grid names the source,
// edition, period and station, a user's change and when; the rows a user changed are marked; the
// handbook source of a fresh catalogue says it has no rows; the tree's menu restores the code's
// values. On the national catalogue, headless.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ostrel/ADOTransaction.h"
#include "records/NewCatalogue.h"
#include "res/resource.h"
#include "toolkitpro/PropertyGrid.h"
#include "ui/QvUiWeatherManagerDlg.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

using ui_test::DialogTest;

constexpr const char* kSummerDryBulb = "夏季参数/空调室外干球温度(℃)";
constexpr const char* kCodeLine = "来源：GB 50736-2012，1971-2000\n气象台站：霸州（54518）\n";

class ProvenanceLineTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Ostrel::CADODatabase& db = *CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
    Ostrel::CADOTransaction transaction(db);
    ASSERT_TRUE(transaction.IsActive());
    CString notice, error;
    ASSERT_TRUE(Quelmor::FillNewCatalogue(db, "the test's database", notice, error)) << error.GetString();
    ASSERT_TRUE(transaction.Commit());
    dlg.m_country.Name = "中国";
    dlg.m_province.Name = "河北";
    dlg.m_city.Name = "廊坊（霸州）";
  }

  std::string Line() const { return ui.ReadControl(IDC_PROVENANCE).value_or(ControlState{}).text.str(); }
  // The captions of the marked rows.
  std::vector<std::string> Marked() const {
    std::vector<std::string> marked;
    CPropertyGrid* grid = ui.FindGrid(0, nullptr);
    if (!grid) return {"no grid"};
    for (CPropertyGridItem* category : grid->GetCategories())
      for (CPropertyGridItem* row : category->ChildItems())
        if (row->IsMarked()) marked.push_back(category->GetCaption().str() + "/" + row->GetCaption().str());
    return marked;
  }

  CQvUiWeatherManagerDlg dlg;
};

TEST_F(ProvenanceLineTest, TheLineNamesTheCodeAndAUsersChangeIsMarkedUntilTheCodesValuesComeBack) {
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/河北/廊坊（霸州）");
    EXPECT_EQ(Line(), std::string(kCodeLine) + "规范原值，未经用户修改。");
    EXPECT_TRUE(Marked().empty());
    ui.Click(IDC_BTN_MODIFY);
  });
  ui.QueueStep([&](CDialog&) {  // the editor
    ASSERT_TRUE(ui.SetGridValue(kSummerDryBulb, "35.5"));
    ui.Click(IDOK);
  });
  ui.QueueStep([&](CDialog&) {
    const std::string line = Line();
    EXPECT_EQ(line.rfind(std::string(kCodeLine) + "用户修改于20", 0), 0u) << line;
    EXPECT_NE(line.find(" UTC\n蓝色的值与规范值不同。"), std::string::npos) << line;
    EXPECT_EQ(Marked(), std::vector<std::string>{kSummerDryBulb});
    ui.Click(IDC_BTN_MODIFY);
  });
  ui.QueueStep([&](CDialog&) {  // the editor marks the same value
    EXPECT_EQ(Marked(), std::vector<std::string>{kSummerDryBulb});
    ui.Click(IDCANCEL);
  });
  ui.QueueStep([&](CDialog&) {
    // Another city of the code is unchanged; the line follows the selection.
    ASSERT_TRUE(ui.SelectTreePath("中国/河北/石家庄"));
    EXPECT_EQ(Line(), "来源：GB 50736-2012，1971-2000\n气象台站：石家庄（53698）\n规范原值，未经用户修改。");
    EXPECT_TRUE(Marked().empty());

    ASSERT_TRUE(ui.SelectTreePath("中国/河北/廊坊（霸州）"));
    ui.QueueAnswer(IDOK);
    ASSERT_TRUE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_RESTORE_CODE));
    ASSERT_EQ(ui.MessageBoxes().size(), 2u) << Boxes();
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              "确定要将城市 [中国]/[河北]/[廊坊（霸州）] 的气象参数恢复为 GB 50736-2012 的规范值吗？\n"
              "用户修改的值和规范未给出的值都将被清除。");
    EXPECT_EQ(ui.MessageBoxes()[0].defaultButton, IDCANCEL);
    EXPECT_EQ(ui.MessageBoxes()[1].text, "城市 [中国/河北/廊坊（霸州）] 的设计规范数据已恢复为 GB 50736-2012 的值（气象台站 霸州，54518）。");
    EXPECT_EQ(ui.GridText(kSummerDryBulb).Value(), "34.40");
    EXPECT_EQ(Line(), std::string(kCodeLine) + "规范原值，未经用户修改。");
    EXPECT_TRUE(Marked().empty());
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
}

// The editor's OK without a changed value (here a rename of the city) stores the row again as it
// was: it stays the code's.
TEST_F(ProvenanceLineTest, ARenameKeepsTheRowTheCodes) {
  ui.QueueStep([&](CDialog&) { ui.Click(IDC_BTN_MODIFY); });
  ui.QueueStep([&](CDialog&) {  // the editor
    ASSERT_TRUE(ui.SetGridValue("城市", "霸州"));
    ui.Click(IDOK);
  });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/河北/霸州");
    EXPECT_EQ(Line(), std::string(kCodeLine) + "规范原值，未经用户修改。");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
}

// A fresh catalogue has no handbook rows, and the line says so; a row the user adds there is the
// user's; the code's values cannot be restored into the handbook table.
TEST_F(ProvenanceLineTest, TheHandbookSourceOfAFreshCatalogueSaysItHasNoRows) {
  ui.QueueStep([&](CDialog&) {
    // The handbook radio says it before it is clicked.
    EXPECT_EQ(ui.ToolTipText(IDC_RAD_TWO).Value(), "手册的数据表中还没有任何城市的数据");
    ui.Click(IDC_RAD_TWO);
    EXPECT_EQ(Line(), "《实用供热空调设计手册》第二版的数据表中还没有任何城市的数据。");
    ASSERT_TRUE(ui.ChooseTreeMenuCommand(ID_MENU_WEATHER_RESTORE_CODE));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << Boxes();
    EXPECT_EQ(ui.MessageBoxes()[0].text, "只有设计规范的数据表可以恢复规范值，请先选择《采暖通风与空气调节设计规范》。");

    ui.Click(IDC_BTN_MODIFY);
  });
  ui.QueueStep([&](CDialog&) {  // the editor, on the handbook table
    ASSERT_TRUE(ui.SetGridValue(kSummerDryBulb, "34.0"));
    ui.Click(IDOK);
  });
  ui.QueueStep([&](CDialog&) {
    const std::string line = Line();
    EXPECT_EQ(line.rfind("来源：用户输入\n用户修改于20", 0), 0u) << line;
    EXPECT_TRUE(Marked().empty()) << "the handbook row has no code values to differ from";
    EXPECT_EQ(ui.ToolTipText(IDC_RAD_TWO).Value(), "《实用供热空调设计手册》第二版的数据");
    ASSERT_TRUE(ui.SelectTreePath("中国/河北/石家庄"));
    EXPECT_EQ(Line(), "该城市在《实用供热空调设计手册》第二版的数据表中没有数据。");
    ui.Click(IDC_RAD_ONE);
    EXPECT_EQ(Line(), "来源：GB 50736-2012，1971-2000\n气象台站：石家庄（53698）\n规范原值，未经用户修改。");
    ASSERT_TRUE(ui.SelectTreePath("中国/河北"));
    EXPECT_EQ(Line(), "");
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  ExpectCleanScript();
}

}  // namespace
