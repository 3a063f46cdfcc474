// What a window backend hears from the controls: the view of a tree or a grid is kept in step
// with the model through these changes alone.

#include <gtest/gtest.h>

#include <algorithm>

#include "ControlsFixture.h"

namespace {

class ViewChangesTest : public ControlsFixture {
 protected:
  // The changes recorded for the window with this id since the last call.
  std::vector<WindowChangeRecord> Take(int id) {
    std::vector<WindowChangeRecord> mine;
    const auto& all = ui.Backend().Changes();
    for (std::size_t i = m_nSeen; i < all.size(); ++i)
      if (all[i].id == id) mine.push_back(all[i]);
    m_nSeen = all.size();
    return mine;
  }
  static bool Has(const std::vector<WindowChangeRecord>& changes, WindowChange change, UINT_PTR item) {
    return std::any_of(changes.begin(), changes.end(),
                       [&](const WindowChangeRecord& r) { return r.change == change && r.item == item; });
  }

 private:
  std::size_t m_nSeen = 0;
};

TEST_F(ViewChangesTest, TreeAndGridTellTheirViewWhatChanged) {
  CControlsTestDlg dlg;
  dlg.onInit = [](CControlsTestDlg& d) { d.CreateGridOverHolder(); };
  RunOpen(dlg, [&] {
    ui.Backend().RecordChanges(true);
    Take(0);
    auto key = [](const void* p) { return reinterpret_cast<UINT_PTR>(p); };

    CTreeCtrl& tree = dlg.m_tree;
    HTREEITEM root = tree.InsertItem("*全部地区*");
    HTREEITEM china = tree.InsertItem("中国", root);
    std::vector<WindowChangeRecord> changes = Take(IDC_TEST_TREE);
    EXPECT_TRUE(Has(changes, WindowChange::Items, key(root)));
    EXPECT_TRUE(Has(changes, WindowChange::Items, key(china)));
    tree.Expand(root, TVE_EXPAND);
    tree.SetItemText(china, "中华");
    tree.SelectItem(china);
    changes = Take(IDC_TEST_TREE);
    EXPECT_TRUE(Has(changes, WindowChange::ItemState, key(root)));
    EXPECT_TRUE(Has(changes, WindowChange::ItemState, key(china)));
    EXPECT_TRUE(Has(changes, WindowChange::Selection, key(china)));
    tree.DeleteAllItems();
    changes = Take(IDC_TEST_TREE);
    EXPECT_TRUE(Has(changes, WindowChange::Items, 0));
    EXPECT_TRUE(Has(changes, WindowChange::Selection, 0));

    CPropertyGrid& grid = dlg.m_grid;
    CPropertyGridItem* category = grid.AppendCategory("经纬度");
    CPropertyGridItem* row = grid.AppendChild(category, new RealItem("经度", 1.0, "%.2f"));
    changes = Take(IDC_TEST_GRID);
    EXPECT_TRUE(Has(changes, WindowChange::Items, key(category)));
    EXPECT_TRUE(Has(changes, WindowChange::Items, key(row)));
    grid.SetItemReal(row, 2.0);
    changes = Take(IDC_TEST_GRID);
    EXPECT_TRUE(Has(changes, WindowChange::ItemState, key(row)));
    grid.SetItemReal(row, 2.0);
    EXPECT_TRUE(Take(IDC_TEST_GRID).empty()) << "the same value is no change";
    grid.UserEdit(row, "3");
    grid.SelectItem(row);
    grid.ExpandItem(category);
    grid.Refresh();
    changes = Take(IDC_TEST_GRID);
    EXPECT_TRUE(Has(changes, WindowChange::ItemState, key(row)));
    EXPECT_TRUE(Has(changes, WindowChange::Selection, key(row)));
    EXPECT_TRUE(Has(changes, WindowChange::ItemState, key(category)));
    EXPECT_TRUE(Has(changes, WindowChange::Repaint, 0));
    ui.Backend().RecordChanges(false);
  });
}

}  // namespace
