// The view of the UI kit's property grid model (CPropertyGrid) on the grid window of our own: one
// native row per category and value row, in the model's order. Every value shows as the model's
// text; what the user types or chooses goes to the model's UserEdit, which accepts it or refuses
// it (the native grid then keeps the typing open, the cell marked and the reason shown).

#include <unordered_set>

#include "afxwin32/afxwin32views.h"

namespace afxwin32 {

namespace {

class CInEvent {
 public:
  explicit CInEvent(int& count) : m_count(count) { ++m_count; }
  ~CInEvent() { --m_count; }
  CInEvent(const CInEvent&) = delete;
  CInEvent& operator=(const CInEvent&) = delete;

 private:
  int& m_count;
};

}  // namespace

CWin32GridView::CWin32GridView(CWin32DialogView& owner, CWnd& model) : CWin32ControlView(owner, model.m_hWnd) {
  m_window = native::CreateGrid(owner.Window(), model.GetDlgCtrlID(), NativeRectOf(model.GetModelRect()), *this);
}

void CWin32GridView::SyncAll(CWnd& model) {
  CWin32ControlView::SyncAll(model);
  if (auto* grid = dynamic_cast<CPropertyGrid*>(&model)) {
    Rebuild(*grid);
    SyncLook(*grid);
    native::GridSetSelection(m_window, IndexOf(grid->GetSelectedItem()));
    m_bSelectionDirty = false;
    m_bLookDirty = false;
  }
}

void CWin32GridView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  switch (change) {
    case WindowChange::Items:
      m_bStructureDirty = true;
      m_bSelectionDirty = true;
      RequestFlush();
      break;
    case WindowChange::ItemState:
      if (!m_bStructureDirty) m_dirtyRows.push_back(reinterpret_cast<const CPropertyGridItem*>(item));
      RequestFlush();
      break;
    case WindowChange::Selection:
      m_bSelectionDirty = true;
      RequestFlush();
      break;
    case WindowChange::Style:
      m_bLookDirty = true;
      RequestFlush();
      break;
    default: CWin32ControlView::OnModelChanged(model, change, item); break;
  }
}

native::GridRow CWin32GridView::RowOf(const CPropertyGridItem& row) const {
  native::GridRow made;
  made.category = row.IsCategory();
  made.caption = Utf8Of(row.GetCaption());
  made.expanded = row.IsExpanded();
  made.tip = Utf8Of(row.GetToolTip());
  made.marked = row.IsMarked();
  made.refusal = Utf8Of(row.GetRefusal());
  if (!made.category) {
    made.value = Utf8Of(row.GetValueText());
    made.dropDown = row.GetStyle() == ItemDropDownList;
    made.viewOnly = row.GetStyle() == ItemViewOnly;
    for (const CString& choice : row.GetChoices()) made.choices.push_back(Utf8Of(choice));
  }
  return made;
}

void CWin32GridView::Rebuild(CPropertyGrid& model) {
  m_rows.clear();
  m_index.clear();
  m_dirtyRows.clear();
  std::vector<native::GridRow> rows;
  for (CPropertyGridItem* category : model.GetCategories()) {
    m_index[category] = static_cast<int>(m_rows.size());
    m_rows.push_back(category);
    rows.push_back(RowOf(*category));
    for (CPropertyGridItem* row : category->ChildItems()) {
      m_index[row] = static_cast<int>(m_rows.size());
      m_rows.push_back(row);
      rows.push_back(RowOf(*row));
    }
  }
  native::GridSetRows(m_window, rows);
  m_bStructureDirty = false;
  m_bSelectionDirty = true;
}

void CWin32GridView::SyncLook(CPropertyGrid& model) {
  native::GridLook look;
  switch (model.GetTheme()) {
    case GridThemeFlat:
      look.categoryFace = RGB(240, 240, 240);
      look.margin = RGB(255, 255, 255);
      look.lines = RGB(232, 232, 232);
      break;
    case GridThemeOffice:
      look.categoryFace = RGB(214, 223, 247);
      look.margin = RGB(214, 223, 247);
      look.lines = RGB(214, 223, 247);
      break;
    default: break;
  }
  native::GridSetLook(m_window, look);
}

void CWin32GridView::Flush() {
  CPropertyGrid* model = GridModel();
  if (model == nullptr || m_window == nullptr || m_nInEvent > 0) {
    if (m_nInEvent > 0) RequestFlush();
    return;
  }
  if (m_bStructureDirty) {
    Rebuild(*model);
  } else {
    std::vector<const CPropertyGridItem*> rows;
    rows.swap(m_dirtyRows);
    // A row changed many times since (a city row given a province's choices one by one) is shown
    // once, as it is now.
    std::unordered_set<const CPropertyGridItem*> shown;
    for (const CPropertyGridItem* row : rows) {
      const int index = IndexOf(row);  // rows live as long as the grid; others are not looked at
      if (index >= 0 && shown.insert(row).second) native::GridSetRow(m_window, index, RowOf(*row));
    }
  }
  if (m_bLookDirty) {
    m_bLookDirty = false;
    SyncLook(*model);
  }
  if (m_bSelectionDirty) {
    m_bSelectionDirty = false;
    const int index = IndexOf(model->GetSelectedItem());
    if (native::GridSelection(m_window) != index) native::GridSetSelection(m_window, index);
  }
}

int CWin32GridView::IndexOf(const CPropertyGridItem* row) const {
  auto found = m_index.find(row);
  return found == m_index.end() ? -1 : found->second;
}

CPropertyGridItem* CWin32GridView::RowAt(int index) const {
  return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(index)] : nullptr;
}

bool CWin32GridView::CommitEdits() { return m_window == nullptr || native::GridCommitEdit(m_window); }

void CWin32GridView::FocusTyping() { native::GridFocusEdit(m_window); }

bool CWin32GridView::WantsDialogKey(unsigned vk) const {
  (void)vk;
  if (native::GridIsListOpen(m_window)) return true;  // the list takes Enter and Escape itself
  // An untouched value lets Enter press the default button and Escape cancel the dialog.
  return native::GridIsEditing(m_window) && native::GridIsEditModified(m_window);
}

native::GridReply CWin32GridView::OnUserEdit(int index, const std::string& text) {
  native::GridReply reply;
  CPropertyGrid* model = GridModel();
  CPropertyGridItem* row = RowAt(index);
  if (model == nullptr || row == nullptr || Owner().IsClosing()) {
    reply.accepted = false;
    return reply;
  }
  GridEditResult result;
  {
    CInEvent inEvent(m_nInEvent);
    result = model->UserEdit(row, CStringOf(text));
  }
  reply.accepted = result == GridEditResult::Changed || result == GridEditResult::Unchanged;
  // The model's words on the refusal, which the row keeps until an input is accepted or dropped.
  if (!reply.accepted) {
    reply.reason = Utf8Of(row->GetRefusal());
    if (reply.reason.empty()) reply.reason = Utf8Of(GridEditRefusalText(result, row->GetKind()));
  }
  // The row then shows the model's text ("12.3" typed shows as "12.30").
  m_dirtyRows.push_back(row);
  RequestFlush();
  Owner().AfterInput();
  return reply;
}

void CWin32GridView::OnUserSelect(int index) {
  CPropertyGrid* model = GridModel();
  if (model == nullptr || Owner().IsClosing()) return;
  {
    CInEvent inEvent(m_nInEvent);
    model->SelectItem(RowAt(index));
  }
  m_bSelectionDirty = false;  // the native grid already shows it
  Owner().AfterInput();
}

void CWin32GridView::OnUserCancelEdit(int index) {
  CPropertyGrid* model = GridModel();
  CPropertyGridItem* row = RowAt(index);
  if (model == nullptr || row == nullptr || Owner().IsClosing()) return;
  {
    CInEvent inEvent(m_nInEvent);
    model->UserCancelEdit(row);
  }
  m_dirtyRows.push_back(row);
  RequestFlush();
  Owner().AfterInput();
}

void CWin32GridView::OnUserExpand(int index, bool expand) {
  CPropertyGrid* model = GridModel();
  CPropertyGridItem* row = RowAt(index);
  if (model == nullptr || row == nullptr || Owner().IsClosing()) return;
  {
    CInEvent inEvent(m_nInEvent);
    if (expand) {
      model->ExpandItem(row);
    } else {
      model->CollapseItem(row);
    }
  }
  m_dirtyRows.push_back(row);
  RequestFlush();
  Owner().AfterInput();
}

}  // namespace afxwin32
