#pragma once
// CQvUiWeatherManagerDlg: the modal dialog in which the user browses the location catalogue in a
// tree, reads a city's outdoor design parameters in the grid, chooses the data source, adds,
// modifies, deletes and copies cities, and finally picks a city for the host.
//
//   CQvUiWeatherManagerDlg dlg;            // switches the tree menus to the weather items
//   dlg.m_country = country; dlg.m_province = province; dlg.m_city = city;  // names suffice
//   dlg.m_nDataSource = 0;
//   dlg.AttachData(&hostRecord);           // not owned
//   if (dlg.DoModal() == IDOK) { ... hostRecord holds the city, its parameters, radians ... }
//
// The current selection is m_country, m_province and m_city (an ID below 1: nothing chosen at that
// level). Every command that changed the tables rebuilds the tree and selects the current
// selection again by names: after a modify the city as stored, after a deletion the level above
// the deleted one, after a completed add or a copy the new city.

#include "afx/afxtooltip.h"
#include "dezivorureradu/MutiTreeCtrl.h"
#include "records/Export.h"
#include "toolkitpro/IconPushButton.h"
#include "ui/QvUiWeatherGridDlg.h"
#include "vurorozod/CtrlMenumGlobalSetting.h"

// The members shared with the editor (the grid, the current selection, the weather row shown, the
// data source) are CQvUiWeatherGridDlg's; the manager's own follow in the order the host's
// interface declares them; keep the order.
class VODIDUVOR_API CQvUiWeatherManagerDlg : public CQvUiWeatherGridDlg {
  DECLARE_DYNAMIC(CQvUiWeatherManagerDlg)

 public:
  // The name of the context-menu item set the dialog switches to for its lifetime.
  static constexpr const char* kMenuSetName = "气象参数";
  // Prefix of a copy's name ("复件" and one ASCII space).
  static constexpr const char* kCopyPrefix = "复件 ";

  explicit CQvUiWeatherManagerDlg(CWnd* pParent = nullptr);
  // Restores the default context-menu settings before any member is destroyed.
  ~CQvUiWeatherManagerDlg() override;

  // The caller's record that OK fills; not owned, null for none.
  void AttachData(CVODiduvorData* pData) { m_pAttachedData = pData; }

  // The values a heating or cooling load calculation starts from: the heating, the winter and the
  // summer air-conditioning temperatures and the two pressures (DjCnSwGqWd, DjKtSwGqWd,
  // XjKtSwGqWd, DjDqy, XjDqy).
  static Quelmor::WeatherColumnSet LoadCalculationColumns();
  // OK with a record attached asks before it hands the host a city whose row in the table shown
  // has no value in one of these columns (the host would read 0 there). The load calculation's
  // columns unless a caller that hands on fewer values says which.
  void AskForMissingValues(const Quelmor::WeatherColumnSet& columns) { m_askedColumns = columns; }

  void ResetGridCity(CQVCountry& country, CQVProvince& province, CQVCity& city);

  // The columns the row the grid shows holds no value for (every column when the city has no row
  // in the table shown): after OK, those of the record handed to the host.
  const Quelmor::WeatherColumnSet& GetShownMissingColumns() const { return m_missingColumns; }

  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 private:
  CMutiTreeCtrl m_treeCity;
  CIconPushButton m_btnAdd;
  CIconPushButton m_btnModify;
  CIconPushButton m_btnDelete;
  CIconPushButton m_btnCopy;
  CToolTipCtrl m_toolTip;
  CVODiduvorData* m_pAttachedData = nullptr;  // not owned
  // Where m_weather's row comes from, and the columns a user changed from the code's values.
  Quelmor::tagWeatherProvenance m_provenance;
  Quelmor::WeatherColumnSet m_changedColumns;
  // Whether the handbook table holds any row: 1, 0, or -1 while not known.
  int m_nHandbookRows = -1;
  // The province whose cities the grid's city row offers.
  CQVProvince m_listedProvince;
  // The columns OK asks about when the city's row has no value there.
  Quelmor::WeatherColumnSet m_askedColumns = LoadCalculationColumns();
  // The tree's context-menu items, owned by the settings singleton.
  CArray<stuMenuItem>* m_pMenuItems = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  void OnDblclkTreeCity(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSelchangedTreeCity(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBtnAdd();
  void OnBtnModify();
  void OnBtnDelete();
  void OnBtnCopy();
  // The tree's menu entries after the four: brings back the latest deletion, after a question;
  // gives the selected city its design-code values back from the shipped catalogue.
  void OnMenuUndoDelete();
  void OnMenuRestoreCodeValues();
  LRESULT OnGridNotify(WPARAM wParam, LPARAM lParam);
  void OnRadOne();
  void OnRadTwo();

 private:
  void DrawUI();
  void ShowUIData();
  // The leading underscore is kept as the host's interface names it.
  void _InitLabelTree(CVODiduvorDataAdmin::tagCityNode* node, HTREEITEM hParent);
  void TreeSelectItem(CQVCountry& country, CQVProvince& province, CQVCity& city);
  int CheckData();
  // Before a city whose row in the table shown lacks a value of m_askedColumns is handed to the
  // host: asks, naming the data source and the missing rows, Cancel the default. False (the
  // first missing row selected) when the user goes back.
  bool ConfirmLoadValues();
  void MakeTrueJwd();
  void GetData(CVODiduvorData* pData);
  // Zeroes the shown parameters when no city is chosen; "Rest" is the host interface's spelling.
  void RestData(CVODiduvor& weather);
  // The line under the grid and the marks on the rows a user changed, for the row shown.
  void ShowProvenance();
  // The text of that line.
  CString ProvenanceText();
  // The handbook radio's tip: whether the handbook table holds rows.
  void ShowHandbookTip();
  // Tells the user that the store could not be read (what, then the reason), unless the same
  // failure was the last one told (Quelmor::MarkStoreFailureTold): a lost connection fails every
  // read after it, and is told once.
  void TellStoreFailure(const char* what, const CString& reason);

  // Add and modify: runs the editor in that mode.
  void RunEditor(int nMode);
  // Makes the current city, with its province and country, the rows stored under m_city.ID.
  void SelectStoredCity();
  // Switches the modify, copy and delete commands (buttons and menu entries).
  void EnableCommands(bool bCityCommands, bool bDelete);
  void SetMenuEntryEnabled(int index, bool bEnabled);

  DECLARE_MESSAGE_MAP()
};
