#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "vurorozod/CtrlMenumGlobalSetting.h"

namespace {

// A location tree with two countries of the same name, and a grid with the duplicate caption.
class UiDriverTest : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    GetCtrlMenumGlobalSetting().Attach("气象参数");
    dlg.onInit = [this](CControlsTestDlg& d) {
      CTreeCtrl& t = d.m_tree;
      HTREEITEM root = t.InsertItem("*全部地区*");
      HTREEITEM china = t.InsertItem("中国", root);
      t.SetItemData(china, 1);
      HTREEITEM guangdong = t.InsertItem("广东", china);
      t.SetItemData(t.InsertItem("广州", guangdong), 11);
      t.SetItemData(t.InsertItem("中国", root), 2);  // the same name again
      d.m_tree.AttachMenItemAry(GetCtrlMenumGlobalSetting().GetBSListMenuAry());

      d.CreateGridOverHolder();
      CPropertyGrid& g = d.m_grid;
      CPropertyGridItem* location = g.AppendCategory("地理位置");
      CPropertyGridItem* city = g.AppendChild(location, new TextItem("城市", "广州"));
      g.SetItemStyle(city, ItemDropDownList);
      g.AddChoice(city, "广州");
      g.AddChoice(city, "深圳");
      CPropertyGridItem* summer = g.AppendCategory("夏季参数");
      g.AppendChild(summer, new RealItem("室外平均风速(m/s)", 2.0, "%.2f"));
      CPropertyGridItem* winter = g.AppendCategory("冬季参数");
      d.m_grid.LinkReal(g.AppendChild(winter, new RealItem("室外平均风速(m/s)", 3.0, "%.2f")), &d.m_dLinked);
      g.SetItemStyle(g.AppendChild(winter, new RealItem("冬季大气压(Pa)", 100000.0, "%.2f")), ItemViewOnly);
    };
  }
  void TearDown() override {
    GetCtrlMenumGlobalSetting().ResumeDefult();
    ControlsFixture::TearDown();
  }
  CControlsTestDlg dlg;
};

TEST_F(UiDriverTest, TreePathsSelectByNamesBelowTheRootAndReadBack) {
  RunOpen(dlg, [&] {
    EXPECT_FALSE(ui.SelectedTreePath()) << "nothing selected yet";
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/广州");
    EXPECT_EQ(dlg.selectionChanges.back().action, TVC_BYMOUSE) << "selected as by a click";
    EXPECT_EQ(ui.TreeItemData("中国/广东/广州").Value(), 11u);
    ASSERT_TRUE(ui.SelectTreePath("/"));
    EXPECT_EQ(ui.SelectedTreePath().Value(), "/");
    ASSERT_TRUE(ui.SelectTreePath("/中国"));
    EXPECT_EQ(ui.TreeItemData("中国").Value(), 1u) << "the first of two equal names";
    EXPECT_EQ(ui.TreeChildren("/").Value(), (std::vector<CString>{"中国", "中国"}));

    ActionResult missing = ui.SelectTreePath("中国/湖南");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Reason(), "no tree item \"湖南\" below \"中国\" (path \"中国/湖南\")");
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国") << "a refused selection changes nothing";
    ASSERT_FALSE(ui.Errors().empty());
    EXPECT_EQ(ui.Errors().back(), missing.Reason()) << "refusals are recorded as script errors";

    EXPECT_TRUE(ui.ExpandTreePath("中国", true));
    EXPECT_TRUE(ui.IsTreePathExpanded("中国").Value());
    EXPECT_FALSE(ui.IsTreePathExpanded("中国/广东").Value());
    EXPECT_TRUE(ui.DoubleClickTreePath("中国/广东"));
    EXPECT_EQ(dlg.doubleClicks, 1);
  });
}

TEST_F(UiDriverTest, MenuCommandsReachTheDialogAndDisabledEntriesAreRefused) {
  RunOpen(dlg, [&] {
    EXPECT_FALSE(ui.ChooseTreeMenuCommand(30001)) << "nothing selected";
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
    (*GetCtrlMenumGlobalSetting().GetBSListMenuAry())[2].bEnabled = FALSE;
    EXPECT_TRUE(ui.TreeMenuEntryEnabled(1).Value());
    EXPECT_FALSE(ui.TreeMenuEntryEnabled(2).Value());
    EXPECT_FALSE(ui.TreeMenuEntryEnabled(9)) << "no entry 9";

    ActionResult refused = ui.ChooseTreeMenuCommand(30002);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.Reason(), "the context menu entry \"修改\" (30002) is disabled");
    EXPECT_FALSE(dlg.m_tree.IsContextMenuOpen()) << "the driver dismisses the menu";
    EXPECT_FALSE(ui.ChooseTreeMenuCommand(39999));
    EXPECT_TRUE(dlg.commands.empty());

    EXPECT_TRUE(ui.ChooseTreeMenuCommand(30003));
    EXPECT_TRUE(ui.ChooseTreeMenuCommandAt("中国/广东", 30001));
    EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东") << "the right click selected the item";
    EXPECT_EQ(dlg.commands, (std::vector<UINT>{30003, 30001}));
  });
}

TEST_F(UiDriverTest, GridRowsByCaptionOrCategoryAndCaption) {
  RunOpen(dlg, [&] {
    EXPECT_EQ(ui.GridText("冬季参数/室外平均风速(m/s)").Value(), "3.00");
    EXPECT_EQ(ui.GridText("夏季参数/室外平均风速(m/s)").Value(), "2.00");
    DriverRead<CString> ambiguous = ui.GridText("室外平均风速(m/s)");
    EXPECT_FALSE(ambiguous);
    EXPECT_NE(ambiguous.Reason().Find("CATEGORY/CAPTION"), -1) << ambiguous.Reason().GetString();
    EXPECT_FALSE(ui.GridText("冬季参数/城市")) << "not in that category";

    ASSERT_TRUE(ui.SetGridValue("冬季参数/室外平均风速(m/s)", "3.5"));
    EXPECT_EQ(dlg.m_dLinked, 3.5);
    ASSERT_EQ(dlg.gridNotifications.size(), 1u);
    EXPECT_EQ(ui.GridSelectedRow().Value(), "冬季参数/室外平均风速(m/s)");

    ASSERT_TRUE(ui.SetGridValue("城市", "深圳"));
    EXPECT_EQ(ui.GridSelectedRow().Value(), "城市");
    EXPECT_EQ(ui.GridChoices("城市").Value(), (std::vector<CString>{"广州", "深圳"}));
    EXPECT_EQ(dlg.gridNotifications.size(), 2u);

    struct Refusal {
      const char* row;
      const char* value;
      const char* reason;
    };
    const Refusal refusals[] = {
        {"城市", "北京", "grid row \"城市\" refused \"北京\": the text is not one of the row's choices"},
        {"冬季大气压(Pa)", "1", "grid row \"冬季大气压(Pa)\" refused \"1\": the row is view-only"},
        {"冬季参数/室外平均风速(m/s)", "fast",
         "grid row \"冬季参数/室外平均风速(m/s)\" refused \"fast\": the text is not a number of the row's kind"},
        {"海拔", "1", "no grid row \"海拔\""},
    };
    for (const Refusal& r : refusals) {
      ActionResult result = ui.SetGridValue(r.row, r.value);
      EXPECT_FALSE(result) << r.row;
      EXPECT_EQ(result.Reason(), r.reason);
    }
    EXPECT_EQ(dlg.gridNotifications.size(), 2u);
    EXPECT_EQ(ui.GridText("城市").Value(), "深圳");
  });
}

TEST_F(UiDriverTest, ReadsFailClearlyWithoutADialog) {
  DriverRead<CString> path = ui.SelectedTreePath();
  EXPECT_FALSE(path);
  EXPECT_EQ(path.Reason(), "no dialog is open");
  EXPECT_FALSE(ui.SetGridValue("城市", "x"));
  EXPECT_EQ(ui.GridText("城市").Reason(), "no dialog is open");
}

}  // namespace
