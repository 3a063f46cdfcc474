#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ControlsFixture.h"
#include "afx/afxblockcache.h"
#include "afx/afxtree.h"

namespace {

// *全部地区* ─ 中国 ─ 广东 ─ 广州, 深圳
//                 └ 北京 ─ 北京
//          └ 美国
struct SampleTree {
  HTREEITEM root, china, guangdong, guangzhou, shenzhen, beijingProvince, beijing, usa;

  explicit SampleTree(CTreeCtrl& tree) {
    root = tree.InsertItem("*全部地区*", TVI_ROOT, TVI_LAST);
    china = tree.InsertItem("中国", root);
    usa = tree.InsertItem("美国", root);
    guangdong = tree.InsertItem("广东", china);
    beijingProvince = tree.InsertItem("北京", china);
    guangzhou = tree.InsertItem("广州", guangdong);
    shenzhen = tree.InsertItem("深圳", guangdong);
    beijing = tree.InsertItem("北京", beijingProvince);
    tree.SetItemData(root, static_cast<DWORD_PTR>(-1));
    tree.SetItemData(guangzhou, 440100);
  }
};

std::vector<CString> ChildTexts(const CTreeCtrl& tree, HTREEITEM parent) {
  std::vector<CString> texts;
  for (HTREEITEM h = tree.GetChildItem(parent); h; h = tree.GetNextSiblingItem(h)) texts.push_back(tree.GetItemText(h));
  return texts;
}

TEST(TreeCtrlTest, NavigatesParentsChildrenAndSiblingsInInsertionOrder) {
  CTreeCtrl tree;
  SampleTree t(tree);

  EXPECT_EQ(tree.GetCount(), 8u);
  EXPECT_EQ(tree.GetRootItem(), t.root);
  EXPECT_EQ(tree.GetItemText(t.root), "*全部地区*");
  EXPECT_EQ(tree.GetParentItem(t.root), nullptr);
  EXPECT_EQ(tree.GetNextSiblingItem(t.root), nullptr);
  EXPECT_EQ(ChildTexts(tree, t.root), (std::vector<CString>{"中国", "美国"}));
  EXPECT_EQ(ChildTexts(tree, t.china), (std::vector<CString>{"广东", "北京"}));
  EXPECT_EQ(tree.GetParentItem(t.guangzhou), t.guangdong);
  EXPECT_EQ(tree.GetParentItem(tree.GetParentItem(t.guangzhou)), t.china);
  EXPECT_EQ(tree.GetPrevSiblingItem(t.shenzhen), t.guangzhou);
  EXPECT_TRUE(tree.ItemHasChildren(t.guangdong));
  EXPECT_FALSE(tree.ItemHasChildren(t.usa));
  EXPECT_EQ(tree.GetChildItem(t.usa), nullptr);
  EXPECT_EQ(tree.GetItemData(t.root), static_cast<DWORD_PTR>(-1));
  EXPECT_EQ(tree.GetItemData(t.guangzhou), 440100u);
  EXPECT_EQ(tree.GetItemData(t.shenzhen), 0u);

  // The same steps through GetNextItem.
  EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_ROOT), t.root);
  EXPECT_EQ(tree.GetNextItem(t.root, TVGN_CHILD), t.china);
  EXPECT_EQ(tree.GetNextItem(t.china, TVGN_NEXT), t.usa);
  EXPECT_EQ(tree.GetNextItem(t.usa, TVGN_PREVIOUS), t.china);
  EXPECT_EQ(tree.GetNextItem(t.beijing, TVGN_PARENT), t.beijingProvince);
}

// Type-to-find, as every window backend runs it: each piece typed from the item found before.
TEST(TreeCtrlTest, TypedTextFindsTheNextItemThatStartsWithItElseOneThatContainsIt) {
  CTreeCtrl tree;
  SampleTree t(tree);
  tree.SelectItem(t.root);
  CTreeTypeToFind find;
  const struct {
    const char* piece;
    unsigned long long atMs;
    HTREEITEM expected;  // null: nothing found, the selection stays
    const char* why;
  } steps[] = {
      {"广", 0, t.guangdong, "the first item after the selection that starts with it"},
      {"广", 200, t.guangzhou, "the same character again goes on to the next such item"},
      {"北", 5000, t.beijingProvince, "after a pause the typing starts again"},
      {"京", 5300, t.beijingProvince, "a longer text first tries the item found so far"},
      {"圳", 9000, t.shenzhen, "no item starts with it: the next that contains it"},
      {"x", 12000, nullptr, "nothing matches"},
  };
  for (const auto& step : steps) {
    HTREEITEM found = find.Type(tree, step.piece, step.atMs);
    EXPECT_EQ(found, step.expected) << step.piece << ": " << step.why;
    if (found != nullptr) tree.SelectItem(found);
  }
  EXPECT_EQ(tree.GetSelectedItem(), t.shenzhen);
}

TEST(TreeCtrlTest, InsertPlacesFirstSortedAfterAnItemAndRefusesAForeignPlace) {
  CTreeCtrl tree;
  HTREEITEM root = tree.InsertItem("root");
  HTREEITEM b = tree.InsertItem("b", root);
  HTREEITEM d = tree.InsertItem("d", root);
  tree.InsertItem("a", root, TVI_FIRST);
  tree.InsertItem("c", root, TVI_SORT);
  tree.InsertItem("e", root, TVI_SORT);
  tree.InsertItem("b2", root, b);
  EXPECT_EQ(ChildTexts(tree, root), (std::vector<CString>{"a", "b", "b2", "c", "d", "e"}));

  HTREEITEM other = tree.InsertItem("other");
  EXPECT_EQ(tree.InsertItem("x", other, d), nullptr) << "d is not a child of other";
  EXPECT_TRUE(ChildTexts(tree, other).empty());
}

TEST(TreeCtrlTest, DeletedAndClearedHandlesAreRefusedNotReused) {
  CTreeCtrl tree;
  SampleTree t(tree);

  EXPECT_TRUE(tree.DeleteItem(t.guangdong));
  EXPECT_EQ(tree.GetCount(), 5u);
  EXPECT_EQ(ChildTexts(tree, t.china), (std::vector<CString>{"北京"}));
  for (HTREEITEM gone : {t.guangdong, t.guangzhou, t.shenzhen}) {
    EXPECT_FALSE(tree.IsValidItem(gone));
    EXPECT_EQ(tree.GetItemText(gone), "");
    EXPECT_EQ(tree.GetParentItem(gone), nullptr);
    EXPECT_FALSE(tree.SetItemData(gone, 1));
    EXPECT_EQ(tree.InsertItem("x", gone), nullptr);
  }
  // A new item may take a freed slot; the old handle still does not name it.
  HTREEITEM fresh = tree.InsertItem("新", t.china);
  EXPECT_NE(fresh, t.guangzhou);
  EXPECT_FALSE(tree.IsValidItem(t.guangzhou));

  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(tree.GetRootItem(), nullptr);
  EXPECT_FALSE(tree.IsValidItem(t.root));
  HTREEITEM again = tree.InsertItem("*全部地区*");
  EXPECT_NE(again, t.root);
  EXPECT_FALSE(tree.IsValidItem(t.root));
}

TEST(TreeCtrlTest, ExpandCollapseAndToggleKeepTheExpandedState) {
  CTreeCtrl tree;
  SampleTree t(tree);
  EXPECT_FALSE(tree.IsExpanded(t.china));
  EXPECT_TRUE(tree.Expand(t.china, TVE_EXPAND));
  EXPECT_EQ(tree.GetItemState(t.china, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_FALSE(tree.IsExpanded(t.guangdong)) << "expanding an item leaves its children as they were";
  EXPECT_TRUE(tree.Expand(t.china, TVE_COLLAPSE));
  EXPECT_FALSE(tree.IsExpanded(t.china));
  EXPECT_TRUE(tree.Expand(t.china, TVE_TOGGLE));
  EXPECT_TRUE(tree.IsExpanded(t.china));
  tree.DeleteItem(t.usa);
  EXPECT_FALSE(tree.Expand(t.usa, TVE_EXPAND));
}

TEST(TreeCtrlTest, InsertWithAMaskSetsOnlyWhatTheMaskNames) {
  struct Case {
    UINT mask;
    UINT state;
    UINT stateMask;
    const char* text;
    DWORD_PTR data;
    bool expanded;
  };
  const Case cases[] = {
      {TVIF_TEXT | TVIF_PARAM | TVIF_STATE, TVIS_EXPANDED, TVIS_EXPANDED, "广州", static_cast<DWORD_PTR>(-1), true},
      {TVIF_TEXT | TVIF_STATE, TVIS_EXPANDED, 0, "广州", 0, false},                  // not in the state mask
      {TVIF_TEXT | TVIF_PARAM, TVIS_EXPANDED, TVIS_EXPANDED, "广州", 440100, false},  // no TVIF_STATE
      {TVIF_PARAM | TVIF_STATE, TVIS_EXPANDED | TVIS_SELECTED, ~0u, "", 7, true},    // no TVIF_TEXT
  };
  for (const Case& c : cases) {
    CTreeCtrl tree;
    HTREEITEM root = tree.InsertItem("root");
    HTREEITEM first = tree.InsertItem("first", root);
    HTREEITEM item = tree.InsertItem(c.mask, "广州", 0, 0, c.state, c.stateMask, static_cast<LPARAM>(c.data), root, TVI_FIRST);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree.GetChildItem(root), item);
    EXPECT_EQ(tree.GetNextSiblingItem(item), first);
    EXPECT_EQ(tree.GetItemText(item), c.text);
    EXPECT_EQ(tree.GetItemData(item), c.data);
    EXPECT_EQ(tree.IsExpanded(item), c.expanded);
    EXPECT_EQ(tree.GetItemState(item, TVIS_SELECTED), 0u) << "inserting selects nothing";
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  }
  CTreeCtrl tree;
  HTREEITEM gone = tree.InsertItem("gone");
  tree.DeleteItem(gone);
  EXPECT_EQ(tree.InsertItem(TVIF_TEXT, "x", 0, 0, 0, 0, 0, gone, TVI_LAST), nullptr) << "a parent that was deleted";
  EXPECT_EQ(tree.GetCount(), 0u);
}

// The items live in blocks of the block cache: a tree larger than one block, cleared and filled
// again, reads back whole from reused blocks, and the handles of before the clear stay refused.
CString CountryName(int c) {
  CString text;
  text.Format("国家%d", c);
  return text;
}

CString CityName(int c, int k) {
  CString text;
  text.Format("城市%d-%d", c, k);
  return text;
}

TEST(TreeCtrlTest, ATreeOfManyBlocksFilledAgainReusesItsBlocks) {
  constexpr int kCountries = 30;
  constexpr int kCitiesPerCountry = 100;  // 3,031 items: several blocks
  auto fill = [&](CTreeCtrl& tree, std::vector<HTREEITEM>& items) {
    items.clear();
    HTREEITEM root = tree.InsertItem("*全部地区*");
    items.push_back(root);
    for (int c = 0; c < kCountries; ++c) {
      HTREEITEM country = tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, CountryName(c), 0, 0,
                                          TVIS_EXPANDED, TVIS_EXPANDED, c, root, TVI_LAST);
      items.push_back(country);
      for (int k = 0; k < kCitiesPerCountry; ++k) {
        items.push_back(tree.InsertItem(TVIF_TEXT | TVIF_PARAM, CityName(c, k), 0, 0, 0, 0,
                                        c * 1000 + k, country, TVI_LAST));
      }
    }
  };
  auto check = [&](const CTreeCtrl& tree) {
    ASSERT_EQ(tree.GetCount(), static_cast<UINT>(1 + kCountries * (1 + kCitiesPerCountry)));
    int c = 0;
    for (HTREEITEM country = tree.GetChildItem(tree.GetRootItem()); country; country = tree.GetNextSiblingItem(country), ++c) {
      EXPECT_EQ(tree.GetItemText(country), CountryName(c));
      EXPECT_TRUE(tree.IsExpanded(country));
      int k = 0;
      for (HTREEITEM city = tree.GetChildItem(country); city; city = tree.GetNextSiblingItem(city), ++k) {
        EXPECT_EQ(tree.GetItemText(city), CityName(c, k));
        EXPECT_EQ(tree.GetItemData(city), static_cast<DWORD_PTR>(c * 1000 + k));
        EXPECT_EQ(tree.GetParentItem(city), country);
      }
      EXPECT_EQ(k, kCitiesPerCountry);
    }
    EXPECT_EQ(c, kCountries);
  };

  CTreeCtrl tree;
  std::vector<HTREEITEM> before;
  fill(tree, before);
  check(tree);
  const std::size_t cachedWhileFull = AfxCachedBlockCount();
  tree.DeleteAllItems();
  const std::size_t released = AfxCachedBlockCount() - cachedWhileFull;
  EXPECT_GE(released, 2u) << "the items filled more than one block, and the clear gave them back";

  std::vector<HTREEITEM> after;
  fill(tree, after);
  check(tree);
  EXPECT_EQ(AfxCachedBlockCount(), cachedWhileFull) << "the new items took the blocks given back";
  for (HTREEITEM old : before) EXPECT_FALSE(tree.IsValidItem(old));
}

TEST(BlockCacheTest, KeepsReleasedBlocksUpToItsCapAndHandsThemOutAgain) {
  constexpr std::size_t kCap = kAfxBlockCacheBytes / kAfxBlockBytes;
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < kCap + 8; ++i) {
    blocks.push_back(AfxTakeBlock());
    static_cast<unsigned char*>(blocks.back())[kAfxBlockBytes - 1] = 0xA5;  // the whole block is usable
  }
  EXPECT_EQ(AfxCachedBlockCount(), 0u) << "every kept block was handed out before new ones were made";
  for (void* block : blocks) AfxGiveBlock(block);
  EXPECT_EQ(AfxCachedBlockCount(), kCap) << "blocks beyond the cap are freed";
  void* reused = AfxTakeBlock();
  EXPECT_EQ(reused, blocks[kCap - 1]) << "the block kept last comes back first";
  EXPECT_EQ(AfxCachedBlockCount(), kCap - 1);
  AfxGiveBlock(reused);
  AfxGiveBlock(nullptr);
  EXPECT_EQ(AfxCachedBlockCount(), kCap);
}

// The helper that makes blocks ahead of a growing tree is a thread of the process: the child of a
// fork has none, and starts one of its own when a tree of its own grows past the kept blocks.
TEST(BlockCacheTest, TheChildOfAForkStartsAHelperOfItsOwn) {
#if defined(_WIN32)
  GTEST_SKIP() << "no fork on Windows";
#else
  std::vector<void*> blocks;
  const auto growPastTheKeptBlocks = [&blocks] {
    for (std::size_t i = AfxCachedBlockCount() + 8; i > 0; --i) blocks.push_back(AfxTakeBlock());
  };
  growPastTheKeptBlocks();  // the parent's helper runs from here on
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto threads = [] {
      std::size_t count = 0;
      for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
      return count;
    };
    if (threads() != 1) _exit(2);
    growPastTheKeptBlocks();
    for (int wait = 0; wait < 200; ++wait) {
      if (threads() == 2) _exit(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    _exit(1);
  }
  int status = 0;
  pid_t done = 0;
  for (int wait = 0; wait < 1000 && done == 0; ++wait) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child of the fork hung taking blocks";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the child started no helper; 2: it had threads after the fork";
  for (void* block : blocks) AfxGiveBlock(block);
#endif
}

TEST(BlockCacheDeathTest, AReleasedBlockCannotBeReadUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
  auto* block = static_cast<volatile unsigned char*>(AfxTakeBlock());
  block[100] = 1;
  AfxGiveBlock(const_cast<unsigned char*>(block));
  EXPECT_DEATH((void)block[100], "AddressSanitizer") << "kept for reuse, the block reads as freed memory";
#else
  GTEST_SKIP() << "only a build with AddressSanitizer tells a released block from a live one";
#endif
}

class TreeNotifyTest : public ControlsFixture {};

TEST_F(TreeNotifyTest, SelectionChangesReachTheParentsMessageMap) {
  CControlsTestDlg dlg;
  SampleTree* t = nullptr;
  dlg.onInit = [&](CControlsTestDlg& d) { t = new SampleTree(d.m_tree); };
  RunOpen(dlg, [&] {
    CTreeCtrl& tree = dlg.m_tree;
    ASSERT_TRUE(tree.SelectItem(t->guangzhou));
    EXPECT_EQ(tree.GetSelectedItem(), t->guangzhou);
    EXPECT_EQ(tree.GetItemState(t->guangzhou, TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_TRUE(tree.SelectItem(t->guangzhou)) << "selecting the selected item";
    ASSERT_TRUE(tree.UserClickItem(t->usa));
    EXPECT_TRUE(tree.UserDoubleClickItem(t->beijing));

    ASSERT_EQ(dlg.selectionChanges.size(), 3u);
    EXPECT_EQ(dlg.selectionChanges[0].oldItem, nullptr);
    EXPECT_EQ(dlg.selectionChanges[0].newItem, t->guangzhou);
    EXPECT_EQ(dlg.selectionChanges[0].action, TVC_UNKNOWN);
    EXPECT_EQ(dlg.selectionChanges[1].oldItem, t->guangzhou);
    EXPECT_EQ(dlg.selectionChanges[1].newItem, t->usa);
    EXPECT_EQ(dlg.selectionChanges[1].action, TVC_BYMOUSE);
    EXPECT_EQ(dlg.selectionChanges[2].newItem, t->beijing);
    // The handler already sees the new selection.
    EXPECT_EQ(dlg.selectedDuringNotify, (std::vector<HTREEITEM>{t->guangzhou, t->usa, t->beijing}));
    EXPECT_EQ(dlg.doubleClicks, 1);

    // A parent that answers TRUE to TVN_SELCHANGING keeps the selection.
    dlg.vetoSelection = TRUE;
    EXPECT_FALSE(tree.SelectItem(t->root));
    EXPECT_EQ(tree.GetSelectedItem(), t->beijing);
    EXPECT_EQ(dlg.selectionChanges.size(), 3u);
    dlg.vetoSelection = FALSE;

    // Deleting everything takes the selection with it, and the parent hears of it.
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    ASSERT_EQ(dlg.selectionChanges.size(), 4u);
    EXPECT_EQ(dlg.selectionChanges[3].oldItem, t->beijing);
    EXPECT_EQ(dlg.selectionChanges[3].newItem, nullptr);
    EXPECT_EQ(dlg.selectedDuringNotify[3], nullptr);
  });
  delete t;
}

TEST_F(TreeNotifyTest, BoundTreeKeepsTheTemplateStyleUntilCheckBoxesAreRemoved) {
  CControlsTestDlg dlg;
  RunOpen(dlg, [&] {
    CTreeCtrl& tree = dlg.m_tree;
    EXPECT_EQ(CWnd::FromHandle(tree.GetSafeHwnd()), &tree) << "DDX_Control binds the member";
    EXPECT_EQ(dlg.GetDlgItem(IDC_TEST_TREE), &tree);
    EXPECT_TRUE(tree.GetStyle() & TVS_CHECKBOXES);
    EXPECT_TRUE(tree.GetStyle() & TVS_HASBUTTONS);
    tree.ModifyStyle(TVS_CHECKBOXES, 0);
    EXPECT_EQ(tree.SetImageList(nullptr, TVSIL_STATE), nullptr);
    EXPECT_FALSE(tree.GetStyle() & TVS_CHECKBOXES);
    EXPECT_TRUE(tree.GetStyle() & TVS_HASBUTTONS);
    EXPECT_EQ(tree.GetImageList(TVSIL_STATE), nullptr);
  });
}

TEST_F(TreeNotifyTest, UserInputOnADisabledTreeIsRefused) {
  CControlsTestDlg dlg;
  SampleTree* t = nullptr;
  dlg.onInit = [&](CControlsTestDlg& d) { t = new SampleTree(d.m_tree); };
  RunOpen(dlg, [&] {
    dlg.m_tree.EnableWindow(FALSE);
    ActionResult click = dlg.m_tree.UserClickItem(t->china);
    EXPECT_FALSE(click);
    EXPECT_NE(click.Reason().Find("disabled"), -1) << click.Reason().GetString();
    EXPECT_EQ(dlg.m_tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(dlg.selectionChanges.empty());
    dlg.m_tree.EnableWindow(TRUE);
    dlg.m_tree.DeleteItem(t->usa);
    EXPECT_FALSE(dlg.m_tree.UserClickItem(t->usa)) << "a deleted item";
  });
  delete t;
}

}  // namespace
