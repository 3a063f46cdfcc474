#pragma once
// CPropertyGrid: the UI kit's property grid, a child window that lists categories and their
// value rows (PropertyGridItem.h). It owns every row. After the user changed a row's value it
// sends WM_GRIDNOTIFY (wParam GRID_VALUE_CHANGED, lParam the row) to its parent.
//
//   m_grid.CreateGrid(rect, this, IDC_WEATHER_GRID);
//   CPropertyGridItem* cat = m_grid.AppendCategory("经纬度");
//   CPropertyGridItem* row = m_grid.AppendChild(cat, new RealItem("经度", m_weather.JD, "%.2f"));
//   m_grid.LinkReal(row, &m_weather.JD);
//
// User input (a window backend or a script): UserEdit(row, text) for a typed value or a chosen
// entry, SelectItem for a click on a row. The backend's view hears: Items (rows appended),
// ItemState (a row's value, style, choices, caption or expansion; item: the row), Selection,
// Style (theme, extra pane) and Repaint (Refresh).

#include <memory>
#include <vector>

#include "afx/afxwnd.h"
#include "toolkitpro/PropertyGridItem.h"

// Sent to the grid's parent: wParam a GRID_* code, lParam the CPropertyGridItem*.
constexpr UINT WM_GRIDNOTIFY = WM_USER + 9951;  // 0x2ADF
constexpr WPARAM GRID_VALUE_CHANGED = 3;

// Looks (ApplyTheme).
enum PropertyGridTheme {
  GridThemeDefault = 0,
  GridThemeFlat = 1,
  GridThemeOffice = 2,
};

class CPropertyGrid : public CWnd {
  DECLARE_DYNAMIC(CPropertyGrid)

 public:
  static constexpr const char* kClassName = "PropertyGrid";

  CPropertyGrid();
  ~CPropertyGrid() override;

  // A child window of pParentWnd covering rect (its client coordinates), visible, with id nID.
  BOOL CreateGrid(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle = 0);

  // The auxiliary pane (a description of the selected row); shown until switched off.
  void ShowExtraPane(BOOL bShow);
  bool IsExtraPaneShown() const { return m_bExtraPane; }

  // Rows. The grid owns every row it has taken; rows live until the grid is destroyed.
  CPropertyGridItem* AppendCategory(const CString& caption);
  // Appends row under category and takes ownership of it. Returns row; nullptr (and the row is
  // destroyed) when category is not a category of this grid or row is null or in a grid already.
  CPropertyGridItem* AppendChild(CPropertyGridItem* category, CPropertyGridItem* row);
  CPropertyGridItem* AppendChild(CPropertyGridItem* category, std::unique_ptr<CPropertyGridItem> row);
  const CPropertyGridItems& GetCategories() const { return m_categories; }

  // From now on *variable holds the row's value (it is given the row's value at once). The
  // variable must outlive the grid or be unlinked with nullptr. FALSE for a row not in this grid
  // or of another kind.
  BOOL LinkText(CPropertyGridItem* row, CString* variable);
  BOOL LinkReal(CPropertyGridItem* row, double* variable);
  BOOL LinkInteger(CPropertyGridItem* row, long* variable);
  // For an int field: the row then takes only values that fit an int (user edits outside that
  // range are refused as not a number of its kind; SetItemInteger returns FALSE).
  BOOL LinkInteger(CPropertyGridItem* row, int* variable);

  BOOL SetItemId(CPropertyGridItem* row, UINT id);
  BOOL SetItemStyle(CPropertyGridItem* row, PropertyItemStyle style);
  // The text a pointer resting on the row shows (its tool tip); empty: none. FALSE for a row not in
  // this grid.
  BOOL SetItemToolTip(CPropertyGridItem* row, const CString& text);
  BOOL AddChoice(CPropertyGridItem* row, const CString& text);
  BOOL ClearChoices(CPropertyGridItem* row);

  // The first category or row with this id, categories and their rows in order; nullptr for 0
  // or an id no row has.
  CPropertyGridItem* FindItemById(UINT id) const;
  // The first category or row of the whole grid (each category followed by its rows) whose
  // caption equals caption byte for byte.
  CPropertyGridItem* FindItemByCaption(const CString& caption) const;
  // The same within scope, e.g. a category's ChildItems().
  CPropertyGridItem* FindItemByCaption(const CString& caption, const CPropertyGridItems& scope) const;

  // Values set by the program: the row shows the value and its linked variable receives it.
  // Styles and choices do not apply (the program may set any text). SetItemText on a real or
  // integer row parses the text (FALSE, row unchanged, when it is not a number); SetItemReal and
  // SetItemInteger need a row of their kind.
  BOOL SetItemText(CPropertyGridItem* row, const CString& text);
  BOOL SetItemReal(CPropertyGridItem* row, double value);
  BOOL SetItemInteger(CPropertyGridItem* row, long value);
  // A real or integer row shows no value (empty text) until the program or the user sets one;
  // its linked variable keeps what it holds. Blank user input leaves such a row as it is
  // (Unchanged); a typed number is a change even where it equals the variable. FALSE for a text
  // row, a category or a row not in this grid.
  BOOL SetItemNoValue(CPropertyGridItem* row);
  // Whether the user may clear a real or integer row (blank input, or Delete in a view): the row
  // then has no value (HasValue false), its linked variable keeps what it holds, and the parent
  // is notified as of any change. A row that may not refuses blank input (ValueRequired) while it
  // has a value. FALSE for a text row, a category or a row not in this grid.
  BOOL SetItemNoValueAllowed(CPropertyGridItem* row, BOOL bAllowed);
  // Sets a value row apart from the others (a window draws its text in another colour), or
  // back; what the mark means is the dialog's to say. FALSE for a category or a row not in this grid.
  BOOL SetItemMarked(CPropertyGridItem* row, bool marked);
  // The value as shown; empty for a category, a row without a value or a row not in this grid.
  CString GetItemText(const CPropertyGridItem* row) const;

  // nullptr clears the selection.
  BOOL SelectItem(CPropertyGridItem* row);
  CPropertyGridItem* GetSelectedItem() const { return m_pSelected; }
  BOOL ExpandItem(CPropertyGridItem* row);
  BOOL CollapseItem(CPropertyGridItem* row);

  // Unknown themes give the default look.
  void ApplyTheme(int theme);
  int GetTheme() const { return m_nTheme; }

  // Redraws the grid.
  void Refresh();
  int GetRefreshCount() const { return m_nRefreshCount; }

  // The user typed text into row (or chose it from the row's drop-down list) and committed it.
  // Accepted only for an editable row with a value of its kind (or blank, where the row may be
  // cleared), or a drop-down row with one of its choices; a view-only row refuses. An accepted
  // change writes the linked variable and then notifies the parent; refused or unchanged input
  // notifies nobody and leaves the row as it was (a view shows GetItemText again). A refusal
  // leaves its reason in the row (GetRefusal), for the view to show at the cell; the next
  // accepted edit clears it. Refused for a grid without a window or disabled or hidden
  // (NotInGrid).
  //
  // How a view lets the user type: the typing starts with the row's whole text selected, so that
  // what is typed replaces it; blank input confirmed, or Delete on a selected row that is not
  // being typed in, is UserEdit(row, "").
  GridEditResult UserEdit(CPropertyGridItem* row, const CString& text);
  // The user dropped what they were typing into row (Escape): the row shows its value again and
  // its refusal, if any, is over.
  void UserCancelEdit(CPropertyGridItem* row);

  // Whether row is a category or row of this grid.
  bool Owns(const CPropertyGridItem* row) const { return row && row->m_pGrid == this; }

 protected:
  void PostNcDestroy() override;

 private:
  bool IsValueRow(const CPropertyGridItem* row) const { return Owns(row) && !row->IsCategory(); }
  void RowChanged(CPropertyGridItem* row);
  GridEditResult ApplyUserEdit(CPropertyGridItem* row, const CString& text);
  // Empties the row's refusal; whether it held one.
  static bool ClearRefusal(CPropertyGridItem* row);
  // Calls fn on every category and row in display order until it returns true.
  template <class Fn>
  CPropertyGridItem* FindFirst(Fn fn) const;

  std::vector<std::unique_ptr<CPropertyGridItem>> m_ownedCategories;
  CPropertyGridItems m_categories;
  CPropertyGridItem* m_pSelected = nullptr;
  bool m_bExtraPane = true;
  int m_nTheme = GridThemeDefault;
  int m_nRefreshCount = 0;
};
