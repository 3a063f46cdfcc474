/*
 * Opens, holds and closes the tree's context menu as plain data, drawing nothing itself. A right
 * click copies the attached array into m_menu, and the two choose methods read that copy, so a
 * later change to the array does not reach a menu already open. m_bMenuOpen and m_menu are set and
 * cleared together, and both choose methods refuse while the flag is false.
 */
#include "dezivorureradu/MutiTreeCtrl.h"

IMPLEMENT_DYNAMIC(CMutiTreeCtrl, CTreeCtrl)

void CMutiTreeCtrl::AttachMenItemAry(CArray<stuMenuItem>* pItems) {
  // The new array is stored first, then a menu still showing entries copied from the old one is
  // closed.
  m_pMenuItems = pItems;
  CloseContextMenu();
}

void CMutiTreeCtrl::PostNcDestroy() {
  m_menu.clear();
  m_bMenuOpen = false;
  CTreeCtrl::PostNcDestroy();
}

ActionResult CMutiTreeCtrl::OnRightClickItem(HTREEITEM hItem) {
  // Entries are appended below, so an open menu has to be emptied first; it also stays closed if
  // the selection is refused.
  CloseContextMenu();
  // The item under the pointer becomes the selection, so the menu acts on what was clicked.
  if (!SelectItem(hItem) || GetSelectedItem() != hItem)
    return ActionResult::Refused("the tree's parent kept the old selection");
  if (!m_pMenuItems || m_pMenuItems->GetSize() == 0) return ActionResult::Done();  // no menu to show
  for (const stuMenuItem& item : *m_pMenuItems)
    m_menu.push_back({item.strText, item.nCommandID, item.bEnabled != FALSE, item.bSeparator != FALSE});
  m_bMenuOpen = true;
  NotifyViewChanged(WindowChange::Repaint);
  return ActionResult::Done();
}

void CMutiTreeCtrl::CloseContextMenu() {
  if (!m_bMenuOpen) return;
  m_bMenuOpen = false;
  m_menu.clear();
  NotifyViewChanged(WindowChange::Repaint);
}

ActionResult CMutiTreeCtrl::ChooseContextMenuEntry(int index) {
  if (!m_bMenuOpen) return ActionResult::Refused("no context menu is open");
  if (index < 0 || index >= static_cast<int>(m_menu.size()))
    return ActionResult::Refused(FormatString("the context menu has no entry %d", index));
  // Taken by value because CloseContextMenu clears m_menu while the entry is still needed for the
  // command.
  ContextMenuEntry entry = m_menu[static_cast<std::size_t>(index)];
  if (entry.separator) return ActionResult::Refused(FormatString("entry %d of the context menu is a separator", index));
  if (!entry.enabled)
    return ActionResult::Refused(
        FormatString("the context menu entry \"%s\" (%u) is disabled", entry.text, entry.nCommandID));
  // SendMessage returns only after the handler has run, so closing first lets the handler find no
  // open menu.
  CloseContextMenu();
  CWnd* parent = GetParent();
  if (!parent) return ActionResult::Refused("the tree has no parent to send the command to");
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(entry.nCommandID, 0), 0);
  return ActionResult::Done();
}

ActionResult CMutiTreeCtrl::ChooseContextMenuCommand(UINT nCommandID) {
  if (!m_bMenuOpen) return ActionResult::Refused("no context menu is open");
  // The first match decides: if it is disabled the call is refused, even when a later entry has
  // the same command.
  for (std::size_t i = 0; i < m_menu.size(); ++i)
    if (!m_menu[i].separator && m_menu[i].nCommandID == nCommandID) return ChooseContextMenuEntry(static_cast<int>(i));
  return ActionResult::Refused(FormatString("the context menu has no command %u", nCommandID));
}
