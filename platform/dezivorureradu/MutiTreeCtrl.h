#pragma once
// CMutiTreeCtrl: the host's tree control with a context menu. The menu's entries come from an
// item array that the tree only references (usually the array of CCtrlMenumGlobalSetting), read
// each time the menu opens, so the entries show the enabled flags of that moment.
//
// A right click on an item selects it (as a click does: TVN_SELCHANGED reaches the parent first,
// which may switch entries on or off) and opens the menu. Choosing an enabled entry closes the
// menu and sends its command to the tree's parent as WM_COMMAND (wParam MAKEWPARAM(command, 0),
// lParam 0); a disabled entry is refused and changes nothing. A window backend shows the open
// menu after UserRightClickItem returns (IsContextMenuOpen) and calls ChooseContextMenuEntry or
// CloseContextMenu with the user's answer.

#include <vector>

#include "afx/afxcoll.h"
#include "afx/afxtree.h"
#include "vurorozod/CtrlMenumGlobalSetting.h"

// One entry of an open context menu, as the user sees it.
struct ContextMenuEntry {
  CString text;
  UINT nCommandID = 0;
  bool enabled = true;
  bool separator = false;
};

class CMutiTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CMutiTreeCtrl)

 public:
  CMutiTreeCtrl() = default;

  // pItems is not owned and must outlive the tree's use of it; null removes the menu.
  void AttachMenItemAry(CArray<stuMenuItem>* pItems);
  CArray<stuMenuItem>* GetMenItemAry() const { return m_pMenuItems; }

  bool IsContextMenuOpen() const { return m_bMenuOpen; }
  // The entries of the open menu; empty when none is open.
  const std::vector<ContextMenuEntry>& GetContextMenu() const { return m_menu; }
  // The user chooses the entry at index of the open menu.
  ActionResult ChooseContextMenuEntry(int index);
  // The user chooses the first entry with this command.
  ActionResult ChooseContextMenuCommand(UINT nCommandID);
  // The user dismisses the menu without choosing.
  void CloseContextMenu();

 protected:
  ActionResult OnRightClickItem(HTREEITEM hItem) override;
  void PostNcDestroy() override;

 private:
  CArray<stuMenuItem>* m_pMenuItems = nullptr;  // not owned
  std::vector<ContextMenuEntry> m_menu;
  bool m_bMenuOpen = false;
};
