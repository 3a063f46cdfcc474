#include "ControlsTestDialog.h"

#include <string_view>

namespace {

const HINSTANCE kTestInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7E570001));

constexpr std::string_view kScript = R"rc(
#define IDD_CONTROLS_TEST 9100
9200 ICON "test.xpm"
IDD_CONTROLS_TEST DIALOGEX 0, 0, 300, 200
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "控件测试"
FONT 9, "宋体"
BEGIN
    DEFPUSHBUTTON   "确定", 1, 190, 180, 50, 14
    PUSHBUTTON      "取消", 2, 245, 180, 50, 14
    CONTROL         "", 9101, "SysTreeView32", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | WS_BORDER | WS_TABSTOP, 5, 5, 100, 150
    PUSHBUTTON      "", 9102, 5, 160, 18, 16
    PUSHBUTTON      "普通", 9103, 30, 160, 40, 16
    CONTROL         "", 9104, "Static", SS_BLACKFRAME | NOT WS_VISIBLE, 110, 5, 185, 170
END
)rc";

constexpr std::string_view kIcon =
    "/* XPM */\nstatic char* test[] = {\"2 2 1 1\", \"a c #FF0000\", \"aa\", \"aa\"};\n";

}  // namespace

ControlsTestResources::ControlsTestResources() : m_hSaved(AfxGetResourceHandle()) {
  const AfxResourceFile files[] = {
      {"test.xpm", reinterpret_cast<const unsigned char*>(kIcon.data()), kIcon.size()},
  };
  m_bRegistered = AfxRegisterResources(kTestInstance, "controls-test.rc", kScript, files, &m_strError);
  AfxSetResourceHandle(kTestInstance);
}

ControlsTestResources::~ControlsTestResources() {
  AfxSetResourceHandle(m_hSaved);
  AfxUnregisterResources(kTestInstance);
}

BEGIN_MESSAGE_MAP(CControlsTestDlg, CDialog)
  ON_NOTIFY(TVN_SELCHANGING, IDC_TEST_TREE, &CControlsTestDlg::OnSelChanging)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TEST_TREE, &CControlsTestDlg::OnSelChanged)
  ON_NOTIFY(NM_DBLCLK, IDC_TEST_TREE, &CControlsTestDlg::OnDblClk)
  ON_COMMAND(30001, &CControlsTestDlg::OnAdd)
  ON_COMMAND(30002, &CControlsTestDlg::OnModify)
  ON_COMMAND(30003, &CControlsTestDlg::OnDelete)
  ON_COMMAND(30004, &CControlsTestDlg::OnCopy)
  ON_MESSAGE(WM_GRIDNOTIFY, &CControlsTestDlg::OnGridNotify)
END_MESSAGE_MAP()

BOOL CControlsTestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (onInit) onInit(*this);
  return TRUE;
}

void CControlsTestDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TEST_TREE, m_tree);
  DDX_Control(pDX, IDC_TEST_ICON_BUTTON, m_btnIcon);
}

BOOL CControlsTestDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CControlsTestDlg::CreateGridOverHolder() {
  CWnd* holder = GetDlgItem(IDC_TEST_GRID_HOLDER);
  if (!holder) return FALSE;
  CRect rect;
  holder->GetWindowRect(rect);
  ScreenToClient(rect);
  return m_grid.CreateGrid(rect, this, IDC_TEST_GRID);
}

void CControlsTestDlg::OnSelChanging(NMHDR*, LRESULT* pResult) { *pResult = vetoSelection; }

void CControlsTestDlg::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* tree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  selectionChanges.push_back({tree->itemOld.hItem, tree->itemNew.hItem, tree->action});
  selectedDuringNotify.push_back(m_tree.GetSelectedItem());
  if (onSelChanged) onSelChanged(tree->itemNew.hItem);
  *pResult = 0;
}

void CControlsTestDlg::OnDblClk(NMHDR*, LRESULT* pResult) {
  ++doubleClicks;
  *pResult = 0;
}

LRESULT CControlsTestDlg::OnGridNotify(WPARAM wParam, LPARAM lParam) {
  auto* row = reinterpret_cast<CPropertyGridItem*>(lParam);
  gridNotifications.push_back({wParam, row, m_grid.GetItemText(row), m_dLinked});
  return 0;
}
