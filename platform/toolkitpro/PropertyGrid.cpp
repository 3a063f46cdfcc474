#include "toolkitpro/PropertyGrid.h"

#include <algorithm>
#include <limits>

#include "afx/afxctrls.h"

IMPLEMENT_DYNAMIC(CPropertyGrid, CWnd)

namespace {

class CategoryItem : public CPropertyGridItem {
 public:
  explicit CategoryItem(const CString& caption) : CPropertyGridItem(PropertyItemKind::Category, caption) {}
};

UINT_PTR RowKey(const CPropertyGridItem* row) { return reinterpret_cast<UINT_PTR>(row); }

}  // namespace

CPropertyGrid::CPropertyGrid() = default;

CPropertyGrid::~CPropertyGrid() {
  // While this object is still a grid, so that the view can read it as it goes.
  if (m_hWnd) DestroyWindow();
}

BOOL CPropertyGrid::CreateGrid(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
  if (!pParentWnd || !pParentWnd->GetSafeHwnd()) return FALSE;
  return CWnd::Create(kClassName, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | dwStyle, rect, pParentWnd, nID);
}

void CPropertyGrid::PostNcDestroy() {
  // The rows go with the window: a dialog that is run again builds its grid again.
  m_pSelected = nullptr;
  m_categories.m_items.clear();
  m_ownedCategories.clear();
  CWnd::PostNcDestroy();
}

void CPropertyGrid::ShowExtraPane(BOOL bShow) {
  m_bExtraPane = bShow != FALSE;
  NotifyViewChanged(WindowChange::Style);
}

CPropertyGridItem* CPropertyGrid::AppendCategory(const CString& caption) {
  auto category = std::make_unique<CategoryItem>(caption);
  category->m_pGrid = this;
  CPropertyGridItem* raw = category.get();
  m_ownedCategories.push_back(std::move(category));
  m_categories.m_items.push_back(raw);
  NotifyViewChanged(WindowChange::Items, RowKey(raw));
  return raw;
}

CPropertyGridItem* CPropertyGrid::AppendChild(CPropertyGridItem* category, CPropertyGridItem* row) {
  return AppendChild(category, std::unique_ptr<CPropertyGridItem>(row));
}

CPropertyGridItem* CPropertyGrid::AppendChild(CPropertyGridItem* category, std::unique_ptr<CPropertyGridItem> row) {
  if (!row || !Owns(category) || !category->IsCategory() || row->m_pGrid != nullptr) {
    // A row already in a grid is owned there: give it back untouched.
    if (row && row->m_pGrid != nullptr) (void)row.release();
    return nullptr;
  }
  row->m_pGrid = this;
  row->m_pParent = category;
  CPropertyGridItem* raw = row.get();
  category->m_ownedChildren.push_back(std::move(row));
  category->m_children.m_items.push_back(raw);
  NotifyViewChanged(WindowChange::Items, RowKey(raw));
  return raw;
}

BOOL CPropertyGrid::LinkText(CPropertyGridItem* row, CString* variable) {
  if (!IsValueRow(row) || row->GetKind() != PropertyItemKind::Text) return FALSE;
  auto* text = static_cast<TextItem*>(row);
  text->m_pLinked = variable;
  if (variable) *variable = text->m_strValue;
  return TRUE;
}

BOOL CPropertyGrid::LinkReal(CPropertyGridItem* row, double* variable) {
  if (!IsValueRow(row) || row->GetKind() != PropertyItemKind::Real) return FALSE;
  auto* real = static_cast<RealItem*>(row);
  real->m_pLinked = variable;
  if (variable) *variable = real->m_dValue;
  return TRUE;
}

BOOL CPropertyGrid::LinkInteger(CPropertyGridItem* row, long* variable) {
  if (!IsValueRow(row) || row->GetKind() != PropertyItemKind::Integer) return FALSE;
  auto* integer = static_cast<IntegerItem*>(row);
  integer->m_pLinked = variable;
  integer->m_pLinkedInt = nullptr;
  if (variable) *variable = integer->m_nValue;
  return TRUE;
}

BOOL CPropertyGrid::LinkInteger(CPropertyGridItem* row, int* variable) {
  if (!IsValueRow(row) || row->GetKind() != PropertyItemKind::Integer) return FALSE;
  auto* integer = static_cast<IntegerItem*>(row);
  // The row's value must fit the variable.
  if (variable && (integer->m_nValue < std::numeric_limits<int>::min() ||
                   integer->m_nValue > std::numeric_limits<int>::max()))
    return FALSE;
  integer->m_pLinkedInt = variable;
  integer->m_pLinked = nullptr;
  if (variable) *variable = static_cast<int>(integer->m_nValue);
  return TRUE;
}

void CPropertyGrid::RowChanged(CPropertyGridItem* row) { NotifyViewChanged(WindowChange::ItemState, RowKey(row)); }

BOOL CPropertyGrid::SetItemId(CPropertyGridItem* row, UINT id) {
  if (!Owns(row)) return FALSE;
  row->m_nID = id;
  return TRUE;
}

BOOL CPropertyGrid::SetItemStyle(CPropertyGridItem* row, PropertyItemStyle style) {
  if (!IsValueRow(row)) return FALSE;
  if (style != ItemEditable && style != ItemViewOnly && style != ItemDropDownList) return FALSE;
  row->m_style = style;
  RowChanged(row);
  return TRUE;
}

BOOL CPropertyGrid::SetItemToolTip(CPropertyGridItem* row, const CString& text) {
  if (!Owns(row)) return FALSE;
  if (row->m_strToolTip == text) return TRUE;
  row->m_strToolTip = text;
  RowChanged(row);
  return TRUE;
}

BOOL CPropertyGrid::AddChoice(CPropertyGridItem* row, const CString& text) {
  if (!IsValueRow(row)) return FALSE;
  row->m_choices.push_back(text);
  RowChanged(row);
  return TRUE;
}

BOOL CPropertyGrid::ClearChoices(CPropertyGridItem* row) {
  if (!IsValueRow(row)) return FALSE;
  row->m_choices.clear();
  RowChanged(row);
  return TRUE;
}

template <class Fn>
CPropertyGridItem* CPropertyGrid::FindFirst(Fn fn) const {
  for (CPropertyGridItem* category : m_categories) {
    if (fn(category)) return category;
    for (CPropertyGridItem* row : category->ChildItems())
      if (fn(row)) return row;
  }
  return nullptr;
}

CPropertyGridItem* CPropertyGrid::FindItemById(UINT id) const {
  if (id == 0) return nullptr;
  return FindFirst([id](const CPropertyGridItem* item) { return item->GetID() == id; });
}

CPropertyGridItem* CPropertyGrid::FindItemByCaption(const CString& caption) const {
  return FindFirst([&caption](const CPropertyGridItem* item) { return item->GetCaption() == caption; });
}

CPropertyGridItem* CPropertyGrid::FindItemByCaption(const CString& caption, const CPropertyGridItems& scope) const {
  return scope.FindItemByCaption(caption);
}

BOOL CPropertyGrid::SetItemText(CPropertyGridItem* row, const CString& text) {
  if (!IsValueRow(row)) return FALSE;
  bool changed = false;
  if (!row->SetValueFromText(text, changed)) return FALSE;
  if (ClearRefusal(row)) changed = true;
  if (changed) RowChanged(row);
  return TRUE;
}

bool CPropertyGrid::ClearRefusal(CPropertyGridItem* row) {
  if (row->m_strRefusal.IsEmpty()) return false;
  row->m_strRefusal.Empty();
  return true;
}

BOOL CPropertyGrid::SetItemReal(CPropertyGridItem* row, double value) {
  if (!IsValueRow(row) || row->GetKind() != PropertyItemKind::Real) return FALSE;
  auto* real = static_cast<RealItem*>(row);
  bool changed = real->m_dValue != value || !real->m_bHasValue;
  real->Store(value);
  if (ClearRefusal(row)) changed = true;
  if (changed) RowChanged(row);
  return TRUE;
}

BOOL CPropertyGrid::SetItemInteger(CPropertyGridItem* row, long value) {
  if (!IsValueRow(row) || row->GetKind() != PropertyItemKind::Integer) return FALSE;
  auto* integer = static_cast<IntegerItem*>(row);
  if (!integer->Fits(value)) return FALSE;
  bool changed = integer->m_nValue != value || !integer->m_bHasValue;
  integer->Store(value);
  if (ClearRefusal(row)) changed = true;
  if (changed) RowChanged(row);
  return TRUE;
}

BOOL CPropertyGrid::SetItemNoValue(CPropertyGridItem* row) {
  if (!IsValueRow(row)) return FALSE;
  if (row->GetKind() != PropertyItemKind::Real && row->GetKind() != PropertyItemKind::Integer) return FALSE;
  const bool cleared = ClearRefusal(row);
  if (!row->m_bHasValue) {
    if (cleared) RowChanged(row);
    return TRUE;
  }
  row->m_bHasValue = false;
  RowChanged(row);
  return TRUE;
}

BOOL CPropertyGrid::SetItemNoValueAllowed(CPropertyGridItem* row, BOOL bAllowed) {
  if (!IsValueRow(row)) return FALSE;
  if (row->GetKind() != PropertyItemKind::Real && row->GetKind() != PropertyItemKind::Integer) return FALSE;
  row->m_bNoValueAllowed = bAllowed != FALSE;
  return TRUE;
}

BOOL CPropertyGrid::SetItemMarked(CPropertyGridItem* row, bool marked) {
  if (!IsValueRow(row)) return FALSE;
  if (row->m_bMarked == marked) return TRUE;
  row->m_bMarked = marked;
  RowChanged(row);
  return TRUE;
}

CString CPropertyGrid::GetItemText(const CPropertyGridItem* row) const {
  if (!Owns(row)) return CString();
  return row->GetValueText();
}

BOOL CPropertyGrid::SelectItem(CPropertyGridItem* row) {
  if (row != nullptr && !Owns(row)) return FALSE;
  if (m_pSelected == row) return TRUE;
  m_pSelected = row;
  NotifyViewChanged(WindowChange::Selection, RowKey(row));
  return TRUE;
}

BOOL CPropertyGrid::ExpandItem(CPropertyGridItem* row) {
  if (!Owns(row)) return FALSE;
  if (!row->m_bExpanded) {
    row->m_bExpanded = true;
    RowChanged(row);
  }
  return TRUE;
}

BOOL CPropertyGrid::CollapseItem(CPropertyGridItem* row) {
  if (!Owns(row)) return FALSE;
  if (row->m_bExpanded) {
    row->m_bExpanded = false;
    RowChanged(row);
  }
  return TRUE;
}

void CPropertyGrid::ApplyTheme(int theme) {
  switch (theme) {
    case GridThemeDefault:
    case GridThemeFlat:
    case GridThemeOffice: m_nTheme = theme; break;
    default: m_nTheme = GridThemeDefault; break;
  }
  NotifyViewChanged(WindowChange::Style);
}

void CPropertyGrid::Refresh() {
  ++m_nRefreshCount;
  NotifyViewChanged(WindowChange::Repaint);
}

GridEditResult CPropertyGrid::UserEdit(CPropertyGridItem* row, const CString& text) {
  if (!Owns(row) || !m_hWnd || !IsWindowEnabled() || !IsWindowVisible()) return GridEditResult::NotInGrid;
  if (row->IsCategory()) return GridEditResult::IsCategory;
  const GridEditResult result = ApplyUserEdit(row, text);
  const CString refusal = GridEditRefusalText(result, row->GetKind());
  if (!(refusal == row->m_strRefusal)) {
    row->m_strRefusal = refusal;
    RowChanged(row);
  }
  if (result == GridEditResult::Changed) {
    if (CWnd* parent = GetParent())
      parent->SendMessage(WM_GRIDNOTIFY, GRID_VALUE_CHANGED, reinterpret_cast<LPARAM>(row));
  }
  return result;
}

void CPropertyGrid::UserCancelEdit(CPropertyGridItem* row) {
  if (Owns(row) && ClearRefusal(row)) RowChanged(row);
}

GridEditResult CPropertyGrid::ApplyUserEdit(CPropertyGridItem* row, const CString& text) {
  switch (row->GetStyle()) {
    case ItemViewOnly: return GridEditResult::ViewOnly;
    case ItemDropDownList:
      if (std::find(row->m_choices.begin(), row->m_choices.end(), text) == row->m_choices.end())
        return GridEditResult::NotAChoice;
      break;
    case ItemEditable: break;
  }
  const bool number = row->GetKind() == PropertyItemKind::Real || row->GetKind() == PropertyItemKind::Integer;
  CString trimmed = text;
  trimmed.Trim();
  if (number && trimmed.IsEmpty()) {
    // Nothing typed: the row is cleared where it may be; one without a value stays so.
    if (!row->m_bHasValue) return GridEditResult::Unchanged;
    if (!row->m_bNoValueAllowed) return GridEditResult::ValueRequired;
    row->m_bHasValue = false;
    RowChanged(row);
    return GridEditResult::Changed;
  }
  bool changed = false;
  if (!row->SetValueFromText(text, changed)) return GridEditResult::NotANumber;
  if (!changed) return GridEditResult::Unchanged;
  RowChanged(row);
  return GridEditResult::Changed;
}
