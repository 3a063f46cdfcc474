#pragma once
// A dialog for the backend tests: every kind of control the module's dialogs use (default and
// plain push buttons, an icon button with a tool tip, a tree with a context menu, a radio group, a
// group box, a long note in red, a property grid over a hidden frame), with a tree large enough to
// show that the view fills it lazily. It records what reaches its message map.

#include <string>
#include <vector>

#include "afx/afxcoll.h"
#include "afx/afxgdi.h"
#include "afx/afxtooltip.h"
#include "afx/afxwin.h"
#include "dezivorureradu/MutiTreeCtrl.h"
#include "toolkitpro/IconPushButton.h"
#include "toolkitpro/PropertyGrid.h"

constexpr UINT IDD_WX_TEST = 9300;
constexpr int IDC_WX_ASK = 9301;
constexpr int IDC_WX_TREE = 9302;
constexpr int IDC_WX_RAD_ONE = 9303;
constexpr int IDC_WX_RAD_TWO = 9304;
constexpr int IDC_WX_NOTE = 9305;
constexpr int IDC_WX_GRID_HOLDER = 9306;
constexpr int IDC_WX_GRID = 9307;
constexpr UINT IDI_WX_DIALOG = 9310;
constexpr UINT IDI_WX_ASK = 9311;
constexpr UINT ID_WX_MENU_ADD = 30001;
constexpr UINT ID_WX_MENU_MODIFY = 30002;

// Registers the template and its icons under a test instance and makes it current.
class WxTestResources {
 public:
  WxTestResources();
  ~WxTestResources();
  WxTestResources(const WxTestResources&) = delete;
  WxTestResources& operator=(const WxTestResources&) = delete;
  bool Registered() const { return m_bRegistered; }
  const CString& Error() const { return m_strError; }

 private:
  HINSTANCE m_hSaved;
  bool m_bRegistered = false;
  CString m_strError;
};

class CWxTestDlg : public CDialog {
 public:
  CWxTestDlg() : CDialog(IDD_WX_TEST) {}

  // The tree: root "*全部*", countries "甲国" (provinces 省0 … 省N-1, each with cities 省i市0 …) and
  // "乙国" (no provinces). Provinces start folded.
  int m_nProvinces = 30;
  int m_nCitiesPerProvince = 200;

  CMutiTreeCtrl m_tree;
  CIconPushButton m_btnAsk;
  CToolTipCtrl m_toolTip;
  CPropertyGrid m_grid;
  int m_nRadio = 0;
  CString m_strName = "北京";
  CString m_strDirection = "东";
  double m_dValue = 1.5;
  long m_nGrade = 3;
  double m_dFixed = 7.25;
  CArray<stuMenuItem> m_menu;

  // What happened.
  std::vector<int> m_answers;              // of the question box
  std::vector<CString> m_selections;       // item texts, from TVN_SELCHANGED
  std::vector<UINT> m_commands;            // context-menu commands
  std::vector<CString> m_gridChanges;      // captions of changed rows
  std::vector<int> m_radioSeen;            // m_nRadio after each radio click
  int m_nOk = 0;

  HTREEITEM m_hRoot = nullptr;
  HTREEITEM m_hFirstCountry = nullptr;
  std::vector<HTREEITEM> m_provinces;
  CPropertyGridItem* m_pNameRow = nullptr;
  CPropertyGridItem* m_pDirectionRow = nullptr;
  CPropertyGridItem* m_pValueRow = nullptr;
  CPropertyGridItem* m_pGradeRow = nullptr;
  CPropertyGridItem* m_pFixedRow = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;

 public:
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 private:
  void OnAsk();
  void OnSelChanged(NMHDR* header, LRESULT* result);
  void OnMenuAdd();
  void OnMenuModify();
  void OnRadio();
  LRESULT OnGridNotify(WPARAM code, LPARAM row);
  void FillTree();
  void DrawGrid();

  DECLARE_MESSAGE_MAP()
};
