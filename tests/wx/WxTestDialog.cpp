/*
 * Builds a small dialog from an in-memory resource script and fills it with a tree, a radio pair,
 * an icon button and a property grid. The resource guard makes the script's instance current, so
 * it has to exist before a CWxTestDlg is run. Initialisation then attaches the controls, prepares
 * the menu, fills the tree and places the grid, in that order. From there the message-map handlers
 * append what they receive to the dialog's public vectors, which a test reads after the dialog has
 * closed.
 */
#include "WxTestDialog.h"

#include <string_view>

#include "afx/afxresource.h"

namespace {

// Serves purely as a key: registering, making current and unregistering must all use this same
// value.
const HINSTANCE kTestInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7E570077));

// The quoted icon file names must match the names in the constructor's file table, and the numbers
// must match the IDC_ and IDI_ constants. Control 9306 is created hidden, because only its
// rectangle is used, to place the grid.
constexpr std::string_view kScript = R"rc(
9310 ICON "dialog.xpm"
9311 ICON "ask.xpm"
9300 DIALOGEX 0, 0, 300, 200
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "窗口测试"
FONT 9, "宋体"
BEGIN
    DEFPUSHBUTTON   "确定", 1, 180, 180, 50, 14
    PUSHBUTTON      "取消", 2, 240, 180, 50, 14
    PUSHBUTTON      "", 9301, 10, 178, 18, 16
    CONTROL         "", 9302, "SysTreeView32", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 10, 10, 120, 160
    CONTROL         "甲", 9303, "Button", BS_AUTORADIOBUTTON | WS_GROUP, 142, 12, 60, 10
    CONTROL         "乙", 9304, "Button", BS_AUTORADIOBUTTON, 142, 26, 60, 10
    GROUPBOX        "组", -1, 136, 2, 156, 38
    LTEXT           "注意：这是一段很长的中文说明文字，用来检查换行与红色文字。", 9305, 140, 44, 150, 20
    CONTROL         "", 9306, "Static", SS_BLACKFRAME | NOT WS_VISIBLE, 140, 68, 152, 106
END
)rc";

// 16 by 16 pixels: a blue square, and a green cross.
constexpr std::string_view kDialogIcon = R"xpm(/* XPM */
static char* dialog[] = {
"16 16 2 1",
". c #FFFFFF",
"b c #1040C0",
"bbbbbbbbbbbbbbbb",
"b..............b",
"b.bbbbbbbbbbbb.b",
"b.b..........b.b",
"b.b.bbbbbbbb.b.b",
"b.b.b......b.b.b",
"b.b.b.bbbb.b.b.b",
"b.b.b.b..b.b.b.b",
"b.b.b.b..b.b.b.b",
"b.b.b.bbbb.b.b.b",
"b.b.b......b.b.b",
"b.b.bbbbbbbb.b.b",
"b.b..........b.b",
"b.bbbbbbbbbbbb.b",
"b..............b",
"bbbbbbbbbbbbbbbb"};
)xpm";

// The colour None is transparent in XPM, so the button face shows around the cross, unlike the
// white background of the other icon.
constexpr std::string_view kAskIcon = R"xpm(/* XPM */
static char* ask[] = {
"16 16 2 1",
". c None",
"g c #00A000",
"................",
".......gg.......",
".......gg.......",
".......gg.......",
".......gg.......",
".......gg.......",
".......gg.......",
".gggggggggggggg.",
".gggggggggggggg.",
".......gg.......",
".......gg.......",
".......gg.......",
".......gg.......",
".......gg.......",
".......gg.......",
"................"};
)xpm";

}  // namespace

// The handle that was current is saved in the initialiser, before the body replaces it, so the
// destructor can put it back.
WxTestResources::WxTestResources() : m_hSaved(AfxGetResourceHandle()) {
  const AfxResourceFile files[] = {
      {"dialog.xpm", reinterpret_cast<const unsigned char*>(kDialogIcon.data()), kDialogIcon.size()},
      {"ask.xpm", reinterpret_cast<const unsigned char*>(kAskIcon.data()), kAskIcon.size()},
  };
  // A failed registration does not throw. The test has to check Registered() and can report
  // Error(), since the handle is switched either way.
  m_bRegistered = AfxRegisterResources(kTestInstance, "wx-test.rc", kScript, files, &m_strError);
  AfxSetResourceHandle(kTestInstance);
}

WxTestResources::~WxTestResources() {
  // Restoring comes before unregistering, so the current handle never names an instance whose
  // resources are gone.
  AfxSetResourceHandle(m_hSaved);
  AfxUnregisterResources(kTestInstance);
}

BEGIN_MESSAGE_MAP(CWxTestDlg, CDialog)
  ON_BN_CLICKED(IDC_WX_ASK, &CWxTestDlg::OnAsk)
  ON_NOTIFY(TVN_SELCHANGED, IDC_WX_TREE, &CWxTestDlg::OnSelChanged)
  ON_COMMAND(ID_WX_MENU_ADD, &CWxTestDlg::OnMenuAdd)
  ON_COMMAND(ID_WX_MENU_MODIFY, &CWxTestDlg::OnMenuModify)
  ON_BN_CLICKED(IDC_WX_RAD_ONE, &CWxTestDlg::OnRadio)
  ON_BN_CLICKED(IDC_WX_RAD_TWO, &CWxTestDlg::OnRadio)
  ON_MESSAGE(WM_GRIDNOTIFY, &CWxTestDlg::OnGridNotify)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CWxTestDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WX_TREE, m_tree);
  DDX_Control(pDX, IDC_WX_ASK, m_btnAsk);
  // Takes the first button of the group, the one with WS_GROUP, and exchanges a zero-based index:
  // 0 for the first button, 1 for the second.
  DDX_Radio(pDX, IDC_WX_RAD_ONE, m_nRadio);
}

BOOL CWxTestDlg::OnInitDialog() {
  // Must come first: it runs the data exchange that attaches m_tree and m_btnAsk, which the lines
  // below use.
  CDialog::OnInitDialog();
  SetIcon(AfxLoadIcon(IDI_WX_DIALOG), FALSE);
  m_btnAsk.SetIcon(CSize(16, 16), IDI_WX_ASK);
  m_btnAsk.SetXButtonStyle(BS_XT_SEMIFLAT);
  m_toolTip.Create(this, TTS_ALWAYSTIP);
  m_toolTip.Activate(TRUE);
  m_toolTip.AddTool(&m_btnAsk, "提问");
  // The order of the entries matters, since OnSelChanged addresses the second as m_menu[1]. Both
  // must be present before FillTree, whose SelectItem can raise that notification.
  m_menu.RemoveAll();
  m_menu.Add(stuMenuItem{"添加", ID_WX_MENU_ADD, TRUE, FALSE});
  m_menu.Add(stuMenuItem{"修改", ID_WX_MENU_MODIFY, FALSE, FALSE});
  m_tree.AttachMenItemAry(&m_menu);
  FillTree();
  DrawGrid();
  return TRUE;
}

// With the default counts this inserts 30 provinces and 30 x 200 = 6000 cities, besides the root
// and two countries. Handles needed later are kept in members.
void CWxTestDlg::FillTree() {
  m_hRoot = m_tree.InsertItem("*全部*");
  m_hFirstCountry = m_tree.InsertItem("甲国", m_hRoot);
  for (int p = 0; p < m_nProvinces; ++p) {
    HTREEITEM province = m_tree.InsertItem(FormatString("省%d", p), m_hFirstCountry);
    m_provinces.push_back(province);
    for (int c = 0; c < m_nCitiesPerProvince; ++c) m_tree.InsertItem(FormatString("省%d市%d", p, c), province);
  }
  m_tree.InsertItem("乙国", m_hRoot);
  // Expanding follows the insertions because an item without children has nothing to unfold.
  m_tree.Expand(m_hRoot, TVE_EXPAND);
  m_tree.Expand(m_hFirstCountry, TVE_EXPAND);
  m_tree.SelectItem(m_hRoot);
}

// The holder's rectangle arrives in screen coordinates and is converted, since a child window is
// placed in its parent's client coordinates. Each row starts with a member's value and is then
// linked to that member's address, so the members must outlive the grid's use of them.
void CWxTestDlg::DrawGrid() {
  CRect rect;
  GetDlgItem(IDC_WX_GRID_HOLDER)->GetWindowRect(rect);
  ScreenToClient(rect);
  m_grid.CreateGrid(rect, this, IDC_WX_GRID);
  m_grid.ShowExtraPane(FALSE);
  CPropertyGridItem* place = m_grid.AppendCategory("位置");
  m_pNameRow = m_grid.AppendChild(place, new TextItem("名称", m_strName));
  m_grid.LinkText(m_pNameRow, &m_strName);
  m_pDirectionRow = m_grid.AppendChild(place, new TextItem("方向", m_strDirection));
  m_grid.LinkText(m_pDirectionRow, &m_strDirection);
  m_grid.SetItemStyle(m_pDirectionRow, ItemDropDownList);
  m_grid.AddChoice(m_pDirectionRow, "东");
  m_grid.AddChoice(m_pDirectionRow, "西");
  CPropertyGridItem* numbers = m_grid.AppendCategory("数值");
  m_pValueRow = m_grid.AppendChild(numbers, new RealItem("数值一", m_dValue, "%.2f"));
  m_grid.LinkReal(m_pValueRow, &m_dValue);
  m_pGradeRow = m_grid.AppendChild(numbers, new IntegerItem("等级", m_nGrade));
  m_grid.LinkInteger(m_pGradeRow, &m_nGrade);
  m_pFixedRow = m_grid.AppendChild(numbers, new RealItem("只读", m_dFixed, "%.2f"));
  m_grid.LinkReal(m_pFixedRow, &m_dFixed);
  m_grid.SetItemStyle(m_pFixedRow, ItemViewOnly);
  m_grid.ExpandItem(place);
  m_grid.ExpandItem(numbers);
}

BOOL CWxTestDlg::PreTranslateMessage(MSG* pMsg) {
  // Messages can pass through here before OnInitDialog has created the tip, hence the handle test.
  // Relaying precedes the base call, which may consume the message.
  if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CWxTestDlg::OnOK() {
  ++m_nOk;
  CDialog::OnOK();
}

HBRUSH CWxTestDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Set after the base call so that the base cannot overwrite it. It applies to every control
  // reported as static, not to the note alone.
  if (nCtlColor == CTLCOLOR_STATIC) pDC->SetTextColor(RGB(255, 0, 0));
  return brush;
}

// The box is modal, so the answer is stored only once it has closed. MB_DEFBUTTON2 makes Cancel
// the default button.
void CWxTestDlg::OnAsk() { m_answers.push_back(AfxMessageBox("确定要删除吗？", MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2)); }

void CWxTestDlg::OnSelChanged(NMHDR* header, LRESULT* result) {
  (void)header;
  HTREEITEM item = m_tree.GetSelectedItem();
  // A lost selection is recorded as an empty text, so there is one entry for each notification.
  m_selections.push_back(item ? m_tree.GetItemText(item) : CString());
  // The context menu's second entry is enabled only on cities (the fourth level... here the third).
  int level = 0;
  // The item itself counts: the root gives 1, a country 2, a province 3 and a city 4. No selection
  // gives 0, which disables the entry.
  for (HTREEITEM h = item; h; h = m_tree.GetParentItem(h)) ++level;
  m_menu[1].bEnabled = level == 4 ? TRUE : FALSE;
  *result = 0;
}

void CWxTestDlg::OnMenuAdd() { m_commands.push_back(ID_WX_MENU_ADD); }
void CWxTestDlg::OnMenuModify() { m_commands.push_back(ID_WX_MENU_MODIFY); }

void CWxTestDlg::OnRadio() {
  // Copies the button state into m_nRadio through DoDataExchange; without it the old index would
  // be recorded.
  UpdateData(TRUE);
  m_radioSeen.push_back(m_nRadio);
}

LRESULT CWxTestDlg::OnGridNotify(WPARAM code, LPARAM row) {
  // The row pointer is used only after the code has been checked, so the LPARAM of other
  // notifications is never read as a row.
  if (code == GRID_VALUE_CHANGED) m_gridChanges.push_back(reinterpret_cast<CPropertyGridItem*>(row)->GetCaption());
  return 0;
}
