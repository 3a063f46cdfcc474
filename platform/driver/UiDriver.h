#pragma once
// CUiDriver: the scripted user, for tests and the host's scenario runner. It acts on the dialog
// on top of the headless backend (or on a window set with SetTarget) through the same entries a
// window backend uses for real input, so handlers run as they would for a person:
//
//   tree:  SelectTreePath("中国/广东/广州") clicks the item found by names below the root item
//          ("/" is the root item itself; a leading "/" is optional; of equal names the first is
//          taken; a name holding '/' cannot be named); ChooseTreeMenuCommand(30003) right-clicks the selected
//          item and chooses the context-menu entry of that command.
//   grid:  SetGridValue("经度", "116.5") clicks the row and commits the text as typed (or chosen
//          from a drop-down row); a caption that occurs twice is named "CATEGORY/CAPTION"
//          ("冬季参数/室外平均风速(m/s)").
//   other: Click(IDOK), answers to message boxes, control states: the headless backend's.
//
// Every action returns an ActionResult; a refusal carries a clear reason and is also recorded in
// the backend's Errors(), as the backend's own actions are. Reads return a DriverRead with the
// value or the reason it could not be read.
//
//   CUiDriver ui;
//   ui.Backend().QueueStep([&](CDialog&) {
//     EXPECT_TRUE(ui.SelectTreePath("中国/北京/北京"));
//     EXPECT_EQ(ui.GridText("城市").Value(), "北京");
//     ui.Click(IDOK);
//   });
//   dlg.DoModal();

#include <optional>
#include <utility>
#include <vector>

#include "afx/afxheadless.h"
#include "afx/afxinput.h"
#include "afx/afxstr.h"
#include "afx/afxtree.h"

class CDialog;
class CMutiTreeCtrl;
class CPropertyGrid;
class CPropertyGridItem;
class CToolTipCtrl;

template <class T>
class DriverRead {
 public:
  static DriverRead Ok(T value) { return DriverRead(std::move(value), CString(), true); }
  static DriverRead Failed(CString reason) { return DriverRead(T(), std::move(reason), false); }
  bool IsOk() const { return m_bOk; }
  explicit operator bool() const { return m_bOk; }
  // The value read; a default value when the read failed.
  const T& Value() const { return m_value; }
  const CString& Reason() const { return m_strReason; }

 private:
  DriverRead(T value, CString reason, bool ok) : m_value(std::move(value)), m_strReason(std::move(reason)), m_bOk(ok) {}
  T m_value;
  CString m_strReason;
  bool m_bOk;
};

// What the user sees of an icon push button.
struct IconButtonState {
  UINT iconId = 0;  // 0: no icon
  int iconWidth = 0;   // pixels
  int iconHeight = 0;  // pixels
  DWORD xButtonStyle = 0;
};

class CUiDriver {
 public:
  explicit CUiDriver(CHeadlessBackend& backend = AfxGetHeadlessBackend()) : m_backend(backend) {}

  CHeadlessBackend& Backend() const { return m_backend; }
  // Acts on this window instead of the dialog on top (null: the dialog on top again).
  void SetTarget(CWnd* pWnd) { m_hTarget = pWnd ? pWnd->GetSafeHwnd() : nullptr; }
  // The window the driver acts on now; null when no dialog is open.
  CWnd* Target() const;

  // The location tree. treeId 0: the first tree control of the target.
  ActionResult SelectTreePath(const CString& path, int treeId = 0);
  ActionResult DoubleClickTreePath(const CString& path, int treeId = 0);
  ActionResult ExpandTreePath(const CString& path, bool bExpand, int treeId = 0);
  // The selected item as a path in the form SelectTreePath takes ("/" for the root item).
  DriverRead<CString> SelectedTreePath(int treeId = 0) const;
  // The texts of the children of the item at path, in order.
  DriverRead<std::vector<CString>> TreeChildren(const CString& path, int treeId = 0) const;
  DriverRead<bool> IsTreePathExpanded(const CString& path, int treeId = 0) const;
  DriverRead<DWORD_PTR> TreeItemData(const CString& path, int treeId = 0) const;

  // The tree's context menu. Right-clicks the selected item (or the item at path) and chooses the
  // entry with this command; refused when there is no such entry or it is disabled (the menu is
  // then dismissed).
  ActionResult ChooseTreeMenuCommand(UINT nCommandID, int treeId = 0);
  ActionResult ChooseTreeMenuCommandAt(const CString& path, UINT nCommandID, int treeId = 0);
  // The enabled flag of entry index of the tree's attached item array, as it is now.
  DriverRead<bool> TreeMenuEntryEnabled(int index, int treeId = 0) const;

  // The property grid. gridId 0: the first grid of the target.
  ActionResult SetGridValue(const CString& rowPath, const CString& value, int gridId = 0);
  DriverRead<CString> GridText(const CString& rowPath, int gridId = 0) const;
  DriverRead<std::vector<CString>> GridChoices(const CString& rowPath, int gridId = 0) const;
  // The selected row as a path: its caption, or "CATEGORY/CAPTION" when the caption occurs more
  // than once in the grid; a selected category is its caption. Failed when none is selected.
  DriverRead<CString> GridSelectedRow(int gridId = 0) const;
  // The row at rowPath; null with *reason set when there is none.
  CPropertyGridItem* FindGridRow(const CString& rowPath, CString* reason = nullptr, int gridId = 0) const;

  // Tool tips and icon buttons.
  // The pointer rests on the control: WM_MOUSEMOVE through PreTranslateMessage, as real input.
  ActionResult HoverControl(int controlId);
  // The text of the tip shown now; empty when none shows.
  DriverRead<CString> ShownToolTip() const;
  // The tip text of a control; Failed when it has none.
  DriverRead<CString> ToolTipText(int controlId) const;
  DriverRead<IconButtonState> ReadIconButton(int controlId) const;

  // Pass-throughs to the headless backend.
  ActionResult Click(int controlId);
  ActionResult PressKey(UINT nVirtKey);
  ActionResult CloseTopDialog() { return m_backend.CloseTopDialog(); }
  void QueueAnswer(int answer) { m_backend.QueueAnswer(answer); }
  void QueueStep(CHeadlessBackend::Step step) { m_backend.QueueStep(std::move(step)); }
  std::optional<ControlState> ReadControl(int controlId) const;
  CString TopDialogTitle() const;
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_backend.MessageBoxes(); }
  const std::vector<CString>& Errors() const { return m_backend.Errors(); }

  // The controls of the target, or null (with *reason) when there is none.
  CTreeCtrl* FindTree(int treeId, CString* reason) const;
  CPropertyGrid* FindGrid(int gridId, CString* reason) const;
  CToolTipCtrl* FindToolTip() const;

 private:
  ActionResult Refuse(const CString& reason);
  HTREEITEM FindTreeItem(CTreeCtrl& tree, const CString& path, CString* reason) const;
  // The tree with that id and its item at path; null (with *reason) when either is missing.
  HTREEITEM FindTreePath(const CString& path, int treeId, CTreeCtrl*& tree, CString* reason) const;
  // A user action (a CTreeCtrl::User… entry) on the item at path, refused when the item is missing.
  template <class Action>
  ActionResult ActOnTreePath(const CString& path, int treeId, Action action);
  CString RowPath(const CPropertyGrid& grid, const CPropertyGridItem& row) const;

  CHeadlessBackend& m_backend;
  HWND m_hTarget = nullptr;  // resolved on use, so a destroyed target is noticed
};
