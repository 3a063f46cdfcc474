#include "ui/QvUiWeatherManagerDlg.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ostrel/ADORecordset.h"
#include "records/StoreFailure.h"
#include "res/resource.h"
#include "toolkitpro/IconPushButton.h"
#include "ui/WeatherGridLayout.h"
#include "vurorozod/QVDBGlobalSetting.h"
#include "zovo/WeatherColumns.h"

namespace {

// Entries of the weather item set whose enabled flag the dialog switches.
constexpr int kMenuEntryDelete = 1;
constexpr int kMenuEntryModify = 2;
constexpr int kMenuEntryCopy = 3;
constexpr int kMenuEntryRestoreCode = 5;

// Room between the grid and the line under it, in dialog units.
constexpr int kProvenanceGap = 2;

// The note at the foot of the template, as it reads there.
constexpr const char* kNote =
    "注意：由于《实用供热空调设计手册》第二版中增加了一些规范中所没有的城市，因此这些城市在规范版的数据中都是0，选用时请注意。\n"
    "2003版的规范沿用2001版的气象参数数据。";

// The data sources as the module names them to the user, by selector.
constexpr const char* kSourceNames[] = {"《采暖通风与空气调节设计规范》", "《实用供热空调设计手册》第二版"};

// The values a heating or cooling load calculation starts from: a city handed to the host without
// one of them would be computed with 0 there.
constexpr const char* kLoadColumns[] = {"DjCnSwGqWd", "DjKtSwGqWd", "XjKtSwGqWd", "DjDqy", "XjDqy"};

constexpr int kButtonIconSize = 16;  // pixels
constexpr int kToolTipAutoPop = 10000;  // ms
constexpr int kToolTipWidth = 150;  // pixels

// A tree item's data holds the node id, which is -1 for the root.
int NodeIdOf(DWORD_PTR data) { return static_cast<int>(static_cast<std::intptr_t>(data)); }

// Whether each item with children is unfolded, by the names on its path from the root item.
using TreeFolds = std::map<std::vector<std::string>, bool>;

// Calls fn(item, path) for every item with children below parent (TVI_ROOT: the whole tree),
// parents first. Items without children (the cities) are not walked into.
template <class Fn>
void ForEachBranch(CTreeCtrl& tree, HTREEITEM parent, std::vector<std::string>& path, Fn fn) {
  HTREEITEM child = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent);
  for (; child; child = tree.GetNextSiblingItem(child)) {
    if (!tree.ItemHasChildren(child)) continue;
    path.emplace_back(tree.GetItemText(child).GetString());
    fn(child, path);
    ForEachBranch(tree, child, path, fn);
    path.pop_back();
  }
}

TreeFolds RecordFolds(CTreeCtrl& tree) {
  TreeFolds folds;
  std::vector<std::string> path;
  ForEachBranch(tree, TVI_ROOT, path,
                [&](HTREEITEM item, const std::vector<std::string>& at) { folds.emplace(at, tree.IsExpanded(item)); });
  return folds;
}

void RestoreFolds(CTreeCtrl& tree, const TreeFolds& folds) {
  if (folds.empty()) return;
  std::vector<std::string> path;
  ForEachBranch(tree, TVI_ROOT, path, [&](HTREEITEM item, const std::vector<std::string>& at) {
    auto found = folds.find(at);
    if (found != folds.end() && found->second != tree.IsExpanded(item))
      tree.Expand(item, found->second ? TVE_EXPAND : TVE_COLLAPSE);
  });
}

// Works on all three selection records, since it needs no more than their Name and ID members.
template <class Record>
void TakeItem(Record& record, const std::pair<CString, int>& item) {
  record.Name = item.first;
  record.ID = item.second;
}

}  // namespace

IMPLEMENT_DYNAMIC(CQvUiWeatherManagerDlg, CDialog)

BEGIN_MESSAGE_MAP(CQvUiWeatherManagerDlg, CDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_TREE_CITY, &CQvUiWeatherManagerDlg::OnDblclkTreeCity)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE_CITY, &CQvUiWeatherManagerDlg::OnSelchangedTreeCity)
  ON_BN_CLICKED(IDC_BTN_ADD, &CQvUiWeatherManagerDlg::OnBtnAdd)
  ON_BN_CLICKED(IDC_BTN_MODIFY, &CQvUiWeatherManagerDlg::OnBtnModify)
  ON_BN_CLICKED(IDC_BTN_DELETE, &CQvUiWeatherManagerDlg::OnBtnDelete)
  ON_BN_CLICKED(IDC_BTN_COPY, &CQvUiWeatherManagerDlg::OnBtnCopy)
  ON_MESSAGE(WM_GRIDNOTIFY, &CQvUiWeatherManagerDlg::OnGridNotify)
  ON_BN_CLICKED(IDC_RAD_ONE, &CQvUiWeatherManagerDlg::OnRadOne)
  ON_BN_CLICKED(IDC_RAD_TWO, &CQvUiWeatherManagerDlg::OnRadTwo)
  ON_WM_CTLCOLOR()
  ON_WM_SIZE()
  ON_COMMAND(ID_MENU_WEATHER_ADD, &CQvUiWeatherManagerDlg::OnBtnAdd)
  ON_COMMAND(ID_MENU_WEATHER_DELETE, &CQvUiWeatherManagerDlg::OnBtnDelete)
  ON_COMMAND(ID_MENU_WEATHER_MODIFY, &CQvUiWeatherManagerDlg::OnBtnModify)
  ON_COMMAND(ID_MENU_WEATHER_COPY, &CQvUiWeatherManagerDlg::OnBtnCopy)
  ON_COMMAND(ID_MENU_WEATHER_UNDO_DELETE, &CQvUiWeatherManagerDlg::OnMenuUndoDelete)
  ON_COMMAND(ID_MENU_WEATHER_RESTORE_CODE, &CQvUiWeatherManagerDlg::OnMenuRestoreCodeValues)
END_MESSAGE_MAP()

CQvUiWeatherManagerDlg::CQvUiWeatherManagerDlg(CWnd* pParent) : CQvUiWeatherGridDlg(IDD_WEATHER_MANAGER, pParent) {
  CCtrlMenumGlobalSetting& menus = GetCtrlMenumGlobalSetting();
  m_pMenuItems = menus.GetBSListMenuAry();
  (void)menus.Attach(kMenuSetName);
}

CQvUiWeatherManagerDlg::~CQvUiWeatherManagerDlg() { GetCtrlMenumGlobalSetting().ResumeDefult(); }

// The first exchange, run by CDialog::OnInitDialog, binds the controls to their members. Later
// UpdateData(TRUE) calls matter for the radio pair: DDX_Radio stores the index of the checked
// button in m_nDataSource, 0 for IDC_RAD_ONE and 1 for the next one in its group.
void CQvUiWeatherManagerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE_CITY, m_treeCity);
  DDX_Control(pDX, IDC_BTN_ADD, m_btnAdd);
  DDX_Control(pDX, IDC_BTN_MODIFY, m_btnModify);
  DDX_Control(pDX, IDC_BTN_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_BTN_COPY, m_btnCopy);
  DDX_Radio(pDX, IDC_RAD_ONE, m_nDataSource);
}

BOOL CQvUiWeatherManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Quelmor::StoreReadAgain();  // a manager opened anew tells a failure of the store, told before or not

  if (HICON icon = AfxLoadIcon(IDI_WEATHER))
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

  const CSize iconSize(kButtonIconSize, kButtonIconSize);
  m_btnAdd.SetIcon(iconSize, IDI_BTN_ADD);
  m_btnAdd.SetXButtonStyle(BS_XT_SEMIFLAT, TRUE);
  m_btnModify.SetXButtonStyle(BS_XT_SEMIFLAT, TRUE);
  m_btnModify.SetIcon(iconSize, IDI_BTN_MODIFY);
  m_btnDelete.SetXButtonStyle(BS_XT_SEMIFLAT, TRUE);
  m_btnDelete.SetIcon(iconSize, IDI_BTN_DELETE);
  m_btnCopy.SetXButtonStyle(BS_XT_SEMIFLAT, TRUE);
  m_btnCopy.SetIcon(iconSize, IDI_BTN_COPY);

  m_toolTip.Create(this, TTS_ALWAYSTIP);
  m_toolTip.Activate(TRUE);
  m_toolTip.SetDelayTime(TTDT_AUTOPOP, kToolTipAutoPop);
  m_toolTip.SetMaxTipWidth(kToolTipWidth);
  m_toolTip.AddTool(GetDlgItem(IDC_BTN_ADD), "添加");
  m_toolTip.AddTool(GetDlgItem(IDC_BTN_DELETE), "删除");
  m_toolTip.AddTool(GetDlgItem(IDC_BTN_MODIFY), "修改");
  m_toolTip.AddTool(GetDlgItem(IDC_BTN_COPY), "复制");

  // So that the first fill builds the city row's choices.
  m_listedProvince.Init();
  DrawUI();

  ShowUIData();

  m_treeCity.AttachMenItemAry(m_pMenuItems);
  m_treeCity.ModifyStyle(TVS_CHECKBOXES, 0);
  m_treeCity.SetImageList(nullptr, TVSIL_STATE);

  // A larger window: the city group and its tree grow downwards with their buttons below them,
  // the parameter group and its grid take the rest, the note and OK and Cancel stay at the foot.
  using A = CDialogAnchors;
  m_anchors.AnchorByText("城市", A::Left | A::Top | A::Bottom);
  m_anchors.Anchor(IDC_TREE_CITY, A::Left | A::Top | A::Bottom);
  for (int id : {IDC_BTN_ADD, IDC_BTN_MODIFY, IDC_BTN_DELETE, IDC_BTN_COPY}) m_anchors.Anchor(id, A::Left | A::Bottom);
  m_anchors.AnchorByText("气象参数", A::All);
  AnchorGridAndButtons();
  m_anchors.Anchor(IDC_PROVENANCE, A::Left | A::Right | A::Bottom);
  m_anchors.AnchorByText(kNote, A::Left | A::Right | A::Bottom);
  m_anchors.Capture(*this);
  RestoreUserSize();
  return TRUE;
}

void CQvUiWeatherManagerDlg::DrawUI() {
  weather_grid::CreateGridOverHolder(m_grid, *this);
  // The line under the grid lies over the foot of the grid's frame: the grid ends above it.
  if (CWnd* line = GetDlgItem(IDC_PROVENANCE); line && m_grid.GetSafeHwnd()) {
    CRect lineRect, gridRect;
    line->GetWindowRect(lineRect);
    ScreenToClient(lineRect);
    m_grid.GetWindowRect(gridRect);
    ScreenToClient(gridRect);
    CRect gap(0, 0, 0, kProvenanceGap);
    MapDialogRect(gap);
    if (lineRect.top - gap.bottom > gridRect.top) {
      gridRect.bottom = lineRect.top - gap.bottom;
      m_grid.MoveWindow(gridRect);
    }
  }
  weather_grid::AppendRows(m_grid, weather_grid::GridOwner::Manager,
                           GridTargets());
}

void CQvUiWeatherManagerDlg::ResetGridCity(CQVCountry& country, CQVProvince& province, CQVCity& city) {
  if (CPropertyGridItem* row = m_grid.FindItemById(ID_ITEM_COUNTRY)) m_grid.SetItemText(row, country.Name);
  if (CPropertyGridItem* row = m_grid.FindItemById(ID_ITEM_PROVINCE)) m_grid.SetItemText(row, province.Name);
  CPropertyGridItem* cityRow = m_grid.FindItemById(ID_ITEM_CITY);
  if (cityRow) m_grid.SetItemText(cityRow, city.Name);

  // The choices belong to one province and are rebuilt only when another one is shown.
  if (cityRow && province.ID != m_listedProvince.ID) {
    m_grid.ClearChoices(cityRow);
    if (CVODiduvorDataAdmin::tagCityNode* node = m_weatherAdmin.FindProvinceNode(country, province))
      for (const CVODiduvorDataAdmin::tagCityNode* child : node->Children) m_grid.AddChoice(cityRow, child->NodeName);
  }

  int handbookRows = -1;
  m_weatherAdmin.GetWeatherOfCity(m_weather, m_city.ID, m_nDataSource, m_missingColumns, m_provenance, &handbookRows);
  if (!m_weatherAdmin.LastReadError().IsEmpty()) TellStoreFailure("读取数据库时出错！", m_weatherAdmin.LastReadError());
  else Quelmor::StoreReadAgain();  // a later failure is news
  if (handbookRows >= 0) m_nHandbookRows = handbookRows;
  m_weather.DataSource = m_nDataSource;
  if (m_city.ID <= 0) RestData(m_weather);
  // A row a user changed: which values are not the code's, while JD and WD still hold their signs.
  m_changedColumns = weather_grid::ColumnsChangedFromCode(m_weather, m_missingColumns, m_provenance, m_nDataSource);

  MakeJWD();
  weather_grid::ShowWeatherValues(m_grid, GridTargets(),
                                  m_missingColumns);
  weather_grid::ShowMoistAirTips(m_grid, m_weather, m_missingColumns);
  ShowProvenance();
  m_listedProvince = province;
}

void CQvUiWeatherManagerDlg::TellStoreFailure(const char* what, const CString& reason) {
  if (Quelmor::MarkStoreFailureTold(reason)) AfxMessageBox(Quelmor::StoreFailureMessage(what, reason), MB_ICONERROR);
}

void CQvUiWeatherManagerDlg::ShowProvenance() {
  weather_grid::MarkChangedRows(m_grid, m_changedColumns);
  SetDlgItemText(IDC_PROVENANCE, ProvenanceText());
  ShowHandbookTip();
}

void CQvUiWeatherManagerDlg::ShowHandbookTip() {
  if (!m_toolTip.GetSafeHwnd() || m_nHandbookRows < 0) return;
  m_toolTip.AddTool(GetDlgItem(IDC_RAD_TWO), m_nHandbookRows == 0 ? "手册的数据表中还没有任何城市的数据"
                                                                 : "《实用供热空调设计手册》第二版的数据");
}

namespace {

// "2027-01-03T12:28:40Z" as "2027-01-03 12:28 UTC"; another text as it is.
CString ChangedAtText(const CString& utc) {
  if (utc.GetLength() == 20 && utc.GetAt(10) == 'T') return utc.Left(10) + " " + utc.Mid(11, 5) + " UTC";
  return utc;
}

// Whether the handbook table holds no row at all; a failed query counts as holding one, and error
// says why.
bool HandbookTableEmpty(CString& error) {
  Ostrel::CADORecordset rs(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase());
  CString sql;
  sql.Format("select 1 from %s limit 1", CQVDBGlobalSetting::GetGlobalSetting()->GetWeatherNewTableName());
  const bool empty = rs.Open(sql) && rs.IsEOF();
  error = rs.LastErrorText();
  return empty && error.IsEmpty();
}

}  // namespace

CString CQvUiWeatherManagerDlg::ProvenanceText() {
  if (m_city.ID < 1) return CString();
  const bool hasRow = !m_missingColumns.all();
  if (!hasRow) {
    if (m_nDataSource == 0) return "该城市在设计规范的数据表中没有数据。";
    CString error;
    m_nHandbookRows = HandbookTableEmpty(error) ? 0 : 1;
    if (!error.IsEmpty()) TellStoreFailure("读取数据库时出错！", error);
    if (m_nHandbookRows == 0) return "《实用供热空调设计手册》第二版的数据表中还没有任何城市的数据。";
    return "该城市在《实用供热空调设计手册》第二版的数据表中没有数据。";
  }
  // Short lines, each a fact, so that the window's wrapping does not break them.
  const Quelmor::tagWeatherProvenance& origin = m_provenance;
  if (!origin.Known) return "来源：未记录。";
  CString text;
  if (origin.Edition.IsEmpty() && origin.Title.IsEmpty()) {
    text = "来源：用户输入\n";
  } else {
    text = "来源：" + (origin.Edition.IsEmpty() ? "《" + origin.Title + "》" : origin.Edition);
    if (!origin.Period.IsEmpty()) text += "，" + origin.Period;
    text += "\n";
    if (!origin.StationName.IsEmpty()) {
      text += "气象台站：" + origin.StationName;
      if (origin.StationId > 0) text.AppendFormat("（%ld）", origin.StationId);
      text += "\n";
    }
  }
  if (!origin.Changed) {
    text += "规范原值，未经用户修改。";
  } else {
    text += "用户修改于" + ChangedAtText(origin.ChangedAt);
    if (m_changedColumns.any()) text += "\n蓝色的值与规范值不同。";
  }
  return text;
}

// Rebuilds the signs from the two texts: 73.5 with the west text becomes -73.5. Taking the
// absolute value first makes a second call harmless, as -73.5 with the same text stays -73.5.
void CQvUiWeatherManagerDlg::MakeTrueJwd() {
  const double longitude = std::fabs(m_weather.JD);
  const double latitude = std::fabs(m_weather.WD);
  m_weather.JD = m_strEastWest == weather_grid::kEast ? longitude : -longitude;
  m_weather.WD = m_strNorthSouth == weather_grid::kNorth ? latitude : -latitude;
}

// Expects a non-null record; OnOK checks this before the call. Afterwards m_weather holds signed
// degrees again, no longer the magnitudes shown.
void CQvUiWeatherManagerDlg::GetData(CVODiduvorData* pData) {
  CVODiduvorData& host = *pData;
  host.CId = m_city.ID;
  host.CountryName = m_country.Name;
  host.ProvinceName = m_province.Name;
  host.CityName = m_city.Name;

  MakeTrueJwd();
  // Must precede the two radian lines, which overwrite any degrees the copy puts into JD and WD. A
  // longitude of 116 degrees east, for example, reaches the host as about 2.0246.
  Quelmor::CopyWeatherColumns(m_weather, host);
  // The host receives signed radians.
  host.WD = m_weather.WD * weather_grid::kRadiansPerDegree;
  host.JD = m_weather.JD * weather_grid::kRadiansPerDegree;
  host.DataSource = m_weather.DataSource;
  host.FlushDjLfStCxXz();
}

void CQvUiWeatherManagerDlg::RestData(CVODiduvor& weather) { weather_grid::ZeroParameters(weather); }

void CQvUiWeatherManagerDlg::ShowUIData() {
  // The branches the user unfolded or folded stay so across the rebuild; new ones take the
  // administrator's state.
  const TreeFolds folds = RecordFolds(m_treeCity);
  m_treeCity.DeleteAllItems();
  _InitLabelTree(m_weatherAdmin.GetCityNodes(1), TVI_ROOT);
  if (!m_weatherAdmin.LastReadError().IsEmpty()) TellStoreFailure("读取数据库时出错！", m_weatherAdmin.LastReadError());
  else Quelmor::StoreReadAgain();  // a later failure is news
  RestoreFolds(m_treeCity, folds);
  // The tree was read again (a city may have been added, renamed or deleted): the city row's
  // choices are made again from it, also for the province they were made for.
  m_listedProvince.Init();
  // The tree has no selection now, so selecting an item always reaches OnSelchangedTreeCity,
  // which fills the grid (and reads the city's row) from the selected item. Only a tree without
  // an item to select leaves the grid to be filled here.
  TreeSelectItem(m_country, m_province, m_city);
  if (!m_treeCity.GetSelectedItem()) ResetGridCity(m_country, m_province, m_city);
}

void CQvUiWeatherManagerDlg::_InitLabelTree(CVODiduvorDataAdmin::tagCityNode* node, HTREEITEM hParent) {
  if (!node) return;
  // Text, node id and expanded state in one insertion.
  HTREEITEM item = m_treeCity.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, node->NodeName, 0, 0,
                                         node->Expanded ? TVIS_EXPANDED : 0, TVIS_EXPANDED,
                                         static_cast<LPARAM>(node->NodeId), hParent, TVI_LAST);
  if (!item) return;
  for (CVODiduvorDataAdmin::tagCityNode* child : node->Children) _InitLabelTree(child, item);
}

// Walks down from the root by name and selects the deepest match. An empty or unknown name ends
// the descent: if the country and province are found but the city is not, the province is
// selected. The selection change then makes OnSelchangedTreeCity overwrite the members with the
// path actually found.
void CQvUiWeatherManagerDlg::TreeSelectItem(CQVCountry& country, CQVProvince& province, CQVCity& city) {
  // The first child of parent whose text is name, byte for byte; null when none is.
  auto findChild = [this](HTREEITEM parent, const CString& name) -> HTREEITEM {
    for (HTREEITEM child = m_treeCity.GetChildItem(parent); child; child = m_treeCity.GetNextSiblingItem(child))
      if (m_treeCity.GetItemText(child) == name) return child;
    return nullptr;
  };

  HTREEITEM selected = m_treeCity.GetRootItem();
  if (selected && m_treeCity.ItemHasChildren(selected) && !country.Name.IsEmpty()) {
    if (HTREEITEM countryItem = findChild(selected, country.Name)) {
      selected = countryItem;
      if (m_treeCity.ItemHasChildren(countryItem) && !province.Name.IsEmpty()) {
        if (HTREEITEM provinceItem = findChild(countryItem, province.Name)) {
          selected = provinceItem;
          if (m_treeCity.ItemHasChildren(provinceItem) && !city.Name.IsEmpty())
            if (HTREEITEM cityItem = findChild(provinceItem, city.Name)) selected = cityItem;
        }
      }
    }
  }
  m_treeCity.Select(selected, TVGN_CARET);
}

void CQvUiWeatherManagerDlg::OnSelchangedTreeCity(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  HTREEITEM selected = m_treeCity.GetSelectedItem();  // TVGN_CARET
  // Without a selected item the current selection and the grid stay as they were.
  if (!selected) return;

  // The selected item first, then its ancestors up to the root item.
  std::vector<std::pair<CString, int>> path;
  // The path length gives the level. For a city it holds city, province, country, root at indexes
  // 0 to 3; for a province the country moves to index 1. The root's own entry is never copied into
  // a record.
  for (HTREEITEM item = selected; item; item = m_treeCity.GetParentItem(item))
    path.emplace_back(m_treeCity.GetItemText(item), NodeIdOf(m_treeCity.GetItemData(item)));

  // Only the names and ids are taken; the parent ids of the records keep what they held.
  switch (path.size()) {
    case 4:  // a city
      TakeItem(m_country, path[2]);
      TakeItem(m_province, path[1]);
      TakeItem(m_city, path[0]);
      ResetGridCity(m_country, m_province, m_city);
      EnableCommands(true, true);
      break;
    case 3:  // a province
      TakeItem(m_country, path[1]);
      TakeItem(m_province, path[0]);
      // Levels below the selected one are cleared, so that no city id from the previous selection
      // survives and CheckData cannot accept it.
      m_city.Init();
      ResetGridCity(m_country, m_province, m_city);
      EnableCommands(false, true);
      break;
    case 2:  // a country
      TakeItem(m_country, path[0]);
      m_province.Init();
      m_city.Init();
      ResetGridCity(m_country, m_province, m_city);
      EnableCommands(false, true);
      break;
    // Also takes any depth other than two to four.
    default:  // the root
      m_country.Init();
      m_province.Init();
      m_city.Init();
      ResetGridCity(m_country, m_province, m_city);
      EnableCommands(false, false);
      break;
  }
}

void CQvUiWeatherManagerDlg::EnableCommands(bool bCityCommands, bool bDelete) {
  m_btnModify.EnableWindow(bCityCommands);
  m_btnCopy.EnableWindow(bCityCommands);
  m_btnDelete.EnableWindow(bDelete);
  SetMenuEntryEnabled(kMenuEntryDelete, bDelete);
  SetMenuEntryEnabled(kMenuEntryModify, bCityCommands);
  SetMenuEntryEnabled(kMenuEntryCopy, bCityCommands);
  SetMenuEntryEnabled(kMenuEntryRestoreCode, bCityCommands);
}

void CQvUiWeatherManagerDlg::SetMenuEntryEnabled(int index, bool bEnabled) {
  // A missing array or one too short for the index is passed over: with three entries, index 3
  // changes nothing.
  if (m_pMenuItems && index < m_pMenuItems->GetSize()) (*m_pMenuItems)[index].bEnabled = bEnabled ? TRUE : FALSE;
}

// A zero result leaves the tree's default double-click action, expanding or collapsing the item,
// in force.
void CQvUiWeatherManagerDlg::OnDblclkTreeCity(NMHDR*, LRESULT* pResult) { *pResult = 0; }

LRESULT CQvUiWeatherManagerDlg::OnGridNotify(WPARAM wParam, LPARAM lParam) {
  if (wParam != GRID_VALUE_CHANGED) return 0;
  auto* row = reinterpret_cast<CPropertyGridItem*>(lParam);
  // Ownership is checked before the pointer taken from the message is used.
  if (!row || !m_grid.Owns(row)) return 0;
  const UINT id = row->GetID();
  const CString text = m_grid.GetItemText(row);
  if (id == ID_ITEM_CITY) {
    // Clears the former city's id first, so a name that has no node cannot keep showing or
    // returning the previous city.
    m_city.Init();
    m_city.Name = text;
    if (CVODiduvorDataAdmin::tagCityNode* node = m_weatherAdmin.FindCityNode(m_country, m_province, m_city))
      m_city.ID = static_cast<int>(node->NodeId);
    ResetGridCity(m_country, m_province, m_city);
    TreeSelectItem(m_country, m_province, m_city);
  }
  return 0;
}

void CQvUiWeatherManagerDlg::OnRadOne() {
  // Must run before the refill, which reads the weather row by m_nDataSource. OnRadTwo does the
  // same; the exchange, not the handler, tells the two sources apart.
  UpdateData(TRUE);
  ResetGridCity(m_country, m_province, m_city);
}

void CQvUiWeatherManagerDlg::OnRadTwo() {
  UpdateData(TRUE);
  ResetGridCity(m_country, m_province, m_city);
}

BOOL CQvUiWeatherManagerDlg::PreTranslateMessage(MSG* pMsg) {
  // The tooltip sees mouse messages only through this relay. The handle checks cover messages that
  // arrive before OnInitDialog has created the windows.
  if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(pMsg);
  if (pMsg->message == WM_PAINT && m_grid.GetSafeHwnd()) m_grid.Refresh();
  return CDialog::PreTranslateMessage(pMsg);
}

HBRUSH CQvUiWeatherManagerDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Set after the base call so that this colour has the last word. Windows sends the static type
  // for radio buttons and for read-only or disabled edit boxes too, so their text is affected as
  // well.
  if (nCtlColor == CTLCOLOR_STATIC && pDC) pDC->SetTextColor(RGB(255, 0, 0));
  return brush;
}

void CQvUiWeatherManagerDlg::OnOK() {
  UpdateData(TRUE);
  // A failed check leaves the dialog open with the host record untouched. The record is filled
  // before the base call ends the modal loop.
  if (!CheckData()) return;
  if (m_pAttachedData) GetData(m_pAttachedData);
  CDialog::OnOK();
}

int CQvUiWeatherManagerDlg::CheckData() {
  if (m_pAttachedData && m_city.ID < 1) {
    AfxMessageBox("请选择某一城市！", MB_ICONEXCLAMATION);
    return 0;
  }
  if (m_pAttachedData && !ConfirmLoadValues()) return 0;
  return 1;
}

Quelmor::WeatherColumnSet CQvUiWeatherManagerDlg::LoadCalculationColumns() {
  Quelmor::WeatherColumnSet columns;
  for (const char* name : kLoadColumns)
    if (const Quelmor::WeatherColumn* column = Quelmor::FindWeatherColumn(name)) columns.set(Quelmor::WeatherColumnIndex(*column));
  return columns;
}

bool CQvUiWeatherManagerDlg::ConfirmLoadValues() {
  CString rows;
  CPropertyGridItem* first = nullptr;  // the first missing value's row
  for (const char* name : kLoadColumns) {
    const Quelmor::WeatherColumn* column = Quelmor::FindWeatherColumn(name);
    if (!column) continue;
    const std::size_t index = Quelmor::WeatherColumnIndex(*column);
    if (!m_askedColumns.test(index) || !m_missingColumns.test(index)) continue;
    rows += CString("  ") + column->grid.caption + "\r\n";
    if (!first) first = weather_grid::FindColumnRow(m_grid, *column);
  }
  if (rows.IsEmpty()) return true;
  CString message;
  message.Format("%s中城市 [%s]/[%s]/[%s] 缺少负荷计算所需的以下数值：\r\n%s选用该城市时，这些数值将按0交给负荷计算。仍要选用吗？",
                 kSourceNames[m_nDataSource == 0 ? 0 : 1], m_country.Name, m_province.Name, m_city.Name, rows);
  // Cancel is the default, as in every question of the module; the user stays on the city.
  if (AfxMessageBox(message, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDOK) return true;
  if (first) {
    if (CPropertyGridItem* category = first->GetParentItem()) m_grid.ExpandItem(category);
    m_grid.SelectItem(first);
  }
  return false;
}
