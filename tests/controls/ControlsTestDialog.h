#pragma once
// A small dialog for the control tests: a tree with a context menu, an icon button, a push button
// and a frame where the tests create a property grid. Its template is registered under a test
// instance that is the current resource handle while a ControlsTestResources object lives. It
// records what reaches its message map.

#include <functional>
#include <vector>

#include "afx/afxtooltip.h"
#include "afx/afxwin.h"
#include "dezivorureradu/MutiTreeCtrl.h"
#include "toolkitpro/IconPushButton.h"
#include "toolkitpro/PropertyGrid.h"

constexpr UINT IDD_CONTROLS_TEST = 9100;
constexpr int IDC_TEST_TREE = 9101;
constexpr int IDC_TEST_ICON_BUTTON = 9102;
constexpr int IDC_TEST_PLAIN_BUTTON = 9103;
constexpr int IDC_TEST_GRID_HOLDER = 9104;
constexpr int IDC_TEST_GRID = 9105;
constexpr UINT IDI_TEST_ICON = 9200;

// Registers the template (and the icon IDI_TEST_ICON) and makes them current; undoes both.
class ControlsTestResources {
 public:
  ControlsTestResources();
  ~ControlsTestResources();
  ControlsTestResources(const ControlsTestResources&) = delete;
  ControlsTestResources& operator=(const ControlsTestResources&) = delete;
  bool Registered() const { return m_bRegistered; }
  const CString& Error() const { return m_strError; }

 private:
  HINSTANCE m_hSaved;
  bool m_bRegistered = false;
  CString m_strError;
};

struct SelectionChange {
  HTREEITEM oldItem;
  HTREEITEM newItem;
  UINT action;
};

struct GridNotification {
  WPARAM code;
  CPropertyGridItem* row;
  CString textSeen;  // the row's text as the handler read it
  double linkedSeen;  // the linked real variable as the handler read it
};

class CControlsTestDlg : public CDialog {
 public:
  CControlsTestDlg() : CDialog(IDD_CONTROLS_TEST) {}

  // Runs at the end of OnInitDialog, after the controls are bound.
  std::function<void(CControlsTestDlg&)> onInit;
  // Runs inside TVN_SELCHANGED with the new item, as a dialog's handler would.
  std::function<void(HTREEITEM)> onSelChanged;
  // Answer to TVN_SELCHANGING: TRUE keeps the old selection.
  BOOL vetoSelection = FALSE;

  CMutiTreeCtrl m_tree;
  CIconPushButton m_btnIcon;
  CPropertyGrid m_grid;
  CToolTipCtrl m_toolTip;
  double m_dLinked = 0.0;  // linked to a grid row by tests

  std::vector<SelectionChange> selectionChanges;
  std::vector<HTREEITEM> selectedDuringNotify;  // GetSelectedItem() inside TVN_SELCHANGED
  int doubleClicks = 0;
  std::vector<UINT> commands;
  std::vector<GridNotification> gridNotifications;

  // Creates the grid over the holder frame, as the weather dialogs do.
  BOOL CreateGridOverHolder();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  void OnAdd() { commands.push_back(30001); }
  void OnModify() { commands.push_back(30002); }
  void OnDelete() { commands.push_back(30003); }
  void OnCopy() { commands.push_back(30004); }
  LRESULT OnGridNotify(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
