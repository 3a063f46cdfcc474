#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "vurorozod/CtrlMenumGlobalSetting.h"

namespace {

class ContextMenuTest : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    GetCtrlMenumGlobalSetting().Attach("气象参数");
  }
  void TearDown() override {
    GetCtrlMenumGlobalSetting().ResumeDefult();
    ControlsFixture::TearDown();
  }
  CArray<stuMenuItem>* Items() { return GetCtrlMenumGlobalSetting().GetBSListMenuAry(); }
};

TEST_F(ContextMenuTest, RightClickSelectsTheItemThenShowsTheEntriesAsTheParentLeftThem) {
  CControlsTestDlg dlg;
  HTREEITEM root = nullptr, city = nullptr;
  dlg.onInit = [&](CControlsTestDlg& d) {
    root = d.m_tree.InsertItem("*全部地区*");
    city = d.m_tree.InsertItem("广州", d.m_tree.InsertItem("广东", d.m_tree.InsertItem("中国", root)));
    d.m_tree.AttachMenItemAry(Items());
  };
  // Like the weather manager: modify and copy only for a leaf.
  dlg.onSelChanged = [&](HTREEITEM item) {
    BOOL leaf = item && !dlg.m_tree.ItemHasChildren(item);
    (*Items())[2].bEnabled = leaf;
    (*Items())[3].bEnabled = leaf;
  };
  RunOpen(dlg, [&] {
    CMutiTreeCtrl& tree = dlg.m_tree;
    ASSERT_TRUE(tree.UserRightClickItem(root));
    EXPECT_EQ(tree.GetSelectedItem(), root);
    ASSERT_TRUE(tree.IsContextMenuOpen());
    const std::vector<ContextMenuEntry>& menu = tree.GetContextMenu();
    ASSERT_EQ(menu.size(), 6u);
    const char* texts[] = {"添加", "删除", "修改", "复制", "撤销删除", "恢复规范值"};
    const UINT commands[] = {30001, 30003, 30002, 30004, 30005, 30006};
    const bool enabled[] = {true, true, false, false, true, true};
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(menu[i].text, texts[i]) << i;
      EXPECT_EQ(menu[i].nCommandID, commands[i]) << i;
      EXPECT_EQ(menu[i].enabled, enabled[i]) << i;
    }

    // A disabled entry does nothing; the menu stays open.
    ActionResult refused = tree.ChooseContextMenuEntry(2);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Reason().Find("disabled"), -1) << refused.Reason().GetString();
    EXPECT_TRUE(dlg.commands.empty());
    EXPECT_TRUE(tree.IsContextMenuOpen());
    // An enabled one sends its command to the parent and closes the menu.
    EXPECT_TRUE(tree.ChooseContextMenuEntry(1));
    EXPECT_EQ(dlg.commands, (std::vector<UINT>{30003}));
    EXPECT_FALSE(tree.IsContextMenuOpen());
    EXPECT_FALSE(tree.ChooseContextMenuEntry(0)) << "no menu is open";

    ASSERT_TRUE(tree.UserRightClickItem(city));
    EXPECT_EQ(tree.GetSelectedItem(), city);
    EXPECT_TRUE(tree.GetContextMenu()[2].enabled);
    EXPECT_TRUE(tree.ChooseContextMenuCommand(30004));
    EXPECT_EQ(dlg.commands, (std::vector<UINT>{30003, 30004}));

    ASSERT_TRUE(tree.UserRightClickItem(city));
    tree.CloseContextMenu();
    EXPECT_FALSE(tree.IsContextMenuOpen());
    EXPECT_EQ(dlg.commands.size(), 2u) << "dismissing sends nothing";
  });
}

TEST_F(ContextMenuTest, TreeWithoutEntriesOpensNoMenu) {
  CControlsTestDlg dlg;
  HTREEITEM root = nullptr;
  dlg.onInit = [&](CControlsTestDlg& d) { root = d.m_tree.InsertItem("*全部地区*"); };
  RunOpen(dlg, [&] {
    EXPECT_TRUE(dlg.m_tree.UserRightClickItem(root));
    EXPECT_FALSE(dlg.m_tree.IsContextMenuOpen()) << "no array attached";
    GetCtrlMenumGlobalSetting().ResumeDefult();
    dlg.m_tree.AttachMenItemAry(Items());
    EXPECT_TRUE(dlg.m_tree.UserRightClickItem(root));
    EXPECT_FALSE(dlg.m_tree.IsContextMenuOpen()) << "the default set has no entries";
  });
}

}  // namespace
