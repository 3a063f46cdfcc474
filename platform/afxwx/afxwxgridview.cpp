#include "afxwx/afxwxgridview.h"

#include <wx/combo.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "afxwx/afxwxdialogview.h"
#include "afxwx/afxwxresources.h"

namespace afxwx {

namespace {

// Counts a toolkit handler of the grid while it runs.
class CScopeCount {
 public:
  explicit CScopeCount(int& count) : m_count(count) { ++m_count; }
  ~CScopeCount() { --m_count; }
  CScopeCount(const CScopeCount&) = delete;
  CScopeCount& operator=(const CScopeCount&) = delete;

 private:
  int& m_count;
};

wxPGChoices ChoicesOf(const CPropertyGridItem& row) {
  wxPGChoices choices;
  for (const CString& choice : row.GetChoices()) choices.Add(ToWx(choice));
  return choices;
}

bool SameChoices(const wxPGChoices& shown, const CPropertyGridItem& row) {
  const std::vector<CString>& wanted = row.GetChoices();
  if (shown.GetCount() != wanted.size()) return false;
  for (unsigned int i = 0; i < shown.GetCount(); ++i) {
    if (shown.GetLabel(i) != ToWx(wanted[i])) return false;
  }
  return true;
}

// A drop-down row: the model's choices (their values are their positions), showing the model's
// text also when it is none of them (a name stored after the list was made). Such a text has the
// value kNoChoice and selects no entry of the list.
class CWxListProperty final : public wxEnumProperty {
 public:
  static constexpr long kNoChoice = -1;

  CWxListProperty(const wxString& label, const wxString& name, wxPGChoices& choices)
      : wxEnumProperty(label, name, choices, 0) {}

  const wxString& ShownText() const { return m_text; }
  void SetShownText(const wxString& text) { m_text = text; }

  void OnSetValue() override {
    wxEnumProperty::OnSetValue();
    if (!m_value.IsNull() && m_value.IsType(wxPG_VARIANT_TYPE_LONG) && GetIndexForValue(m_value.GetLong()) < 0) {
      SetIndex(-1);
    }
  }
  wxString ValueToString(wxVariant& value, int argFlags) const override {
    if (!value.IsNull() && value.IsType(wxPG_VARIANT_TYPE_LONG) && m_choices.Index(static_cast<int>(value.GetLong())) < 0) {
      return m_text;
    }
    return wxEnumProperty::ValueToString(value, argFlags);
  }

 private:
  wxString m_text;
};

// The editor of a CWxListProperty: the toolkit's list, whose closed field shows the row's text
// also when no entry is selected (it would be blank).
class CWxListEditor final : public wxPGChoiceEditor {
 public:
  wxString GetName() const override { return "VdvList"; }
  wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                const wxSize& size) const override {
    wxPGWindowList windows = wxPGChoiceEditor::CreateControls(grid, property, pos, size);
    ShowTextOfNoChoice(property, windows.GetPrimary());
    return windows;
  }
  void UpdateControl(wxPGProperty* property, wxWindow* control) const override {
    wxPGChoiceEditor::UpdateControl(property, control);
    ShowTextOfNoChoice(property, control);
  }

  // Registered with the toolkit once; the toolkit owns it.
  static wxPGEditor* Get() {
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CWxListEditor);
    return editor;
  }

 private:
  static void ShowTextOfNoChoice(wxPGProperty* property, wxWindow* control) {
    auto* list = dynamic_cast<CWxListProperty*>(property);
    auto* combo = dynamic_cast<wxComboCtrl*>(control);
    if (list != nullptr && combo != nullptr && list->GetChoiceSelection() < 0) combo->SetText(list->ShownText());
  }
};

bool IsInside(const wxWindow* window, const wxWindow* container) {
  for (const wxWindow* w = window; w != nullptr; w = w->GetParent()) {
    if (w == container) return true;
  }
  return false;
}

// The grid's scroll bar: always drawn while rows are out of view (a bar that appears only under the
// pointer leaves no sign of them) and narrow, as the template's width must hold the captions, the
// values and the bar.
const char kGridCss[] = R"css(
.vdv-grid scrollbar { padding: 0px; border-width: 0px; }
.vdv-grid scrollbar slider { min-width: 4px; min-height: 16px; margin: 1px; border-width: 0px; }
)css";

void InstallGridCss() {
  static bool installed = false;
  GdkScreen* screen = gdk_screen_get_default();
  if (installed || screen == nullptr) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kGridCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// Colours of the category rows: dark text on the theme's face, at a contrast well above 4.5:1.
const wxColour kCategoryText(32, 32, 32);
// The reason of a refused value: dark red, readable on the dialog's face.
const wxColour kRefusalText(170, 0, 0);

// The toolkit's grid, whose marked cell keeps what was typed readable: the toolkit marks a refused
// value's cell (its caption white on red) and its typing in colours that leave the typed text
// faint, so the typing gets dark text on a pale red instead, until the mark goes.
class CWxValueGrid final : public wxPropertyGrid {
 public:
  using wxPropertyGrid::wxPropertyGrid;

  bool DoOnValidationFailure(wxPGProperty* property, wxVariant& invalidValue) override {
    const bool result = wxPropertyGrid::DoOnValidationFailure(property, invalidValue);
    if (wxWindow* editor = GetEditorControl()) {
      editor->SetForegroundColour(wxColour(0, 0, 0));
      editor->SetBackgroundColour(wxColour(255, 224, 224));
      editor->Refresh();
    }
    return result;
  }
  void DoOnValidationFailureReset(wxPGProperty* property) override {
    wxPropertyGrid::DoOnValidationFailureReset(property);
    if (wxWindow* editor = GetEditorControl()) {
      editor->SetForegroundColour(wxNullColour);
      editor->SetBackgroundColour(wxNullColour);
      editor->Refresh();
    }
  }
};

}  // namespace

CWxGridView::CWxGridView(CWxDialogView& owner, CWnd& model, wxWindow* parent) : CWxControlView(owner, model.m_hWnd) {
  const CRect& rect = model.GetModelRect();
  m_panel = new wxPanel(parent, wxID_ANY, wxPoint(rect.left, rect.top), wxSize(rect.Width(), rect.Height()),
                        wxBORDER_NONE | wxTAB_TRAVERSAL);
  m_grid = new CWxValueGrid(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxPG_DEFAULT_STYLE | wxPG_TOOLTIPS | wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
  m_grid->SetFont(owner.Font());
  if (GtkWidget* widget = m_grid->GetHandle(); widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
    InstallGridCss();
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "vdv-grid");
  }
  // A refused value keeps the typing open and marks the cell; no toolkit message box.
  m_grid->SetValidationFailureBehavior(wxPG_VFB_STAY_IN_PROPERTY | wxPG_VFB_BEEP | wxPG_VFB_MARK_CELL);
  // A row's help text is its tool tip.
  m_grid->SetExtraStyle(m_grid->GetExtraStyle() | wxPG_EX_HELP_AS_TOOLTIPS);
  m_help = new wxStaticText(m_panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
  m_help->SetFont(owner.Font());
  m_help->Hide();
  m_refusal = new wxStaticText(m_panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  m_refusal->SetFont(owner.Font());
  m_refusal->SetForegroundColour(kRefusalText);
  m_refusal->Hide();
  m_grid->Bind(wxEVT_KEY_DOWN, &CWxGridView::OnGridKey, this);
  m_grid->Bind(wxEVT_CHAR, &CWxGridView::OnGridChar, this);
  // While a click in the grid is handled (the toolkit selects the row under it).
  m_grid->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
    m_bClicked = true;
    event.Skip();
    m_panel->CallAfter([this] { m_bClicked = false; });
  });
  m_grid->Bind(wxEVT_PG_CHANGING, &CWxGridView::OnChanging, this);
  m_grid->Bind(wxEVT_PG_CHANGED, &CWxGridView::OnChanged, this);
  m_grid->Bind(wxEVT_PG_SELECTED, &CWxGridView::OnSelected, this);
  m_grid->Bind(wxEVT_PG_ITEM_EXPANDED, &CWxGridView::OnItemExpanded, this);
  m_grid->Bind(wxEVT_PG_ITEM_COLLAPSED, &CWxGridView::OnItemCollapsed, this);
  m_panel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    Layout();
  });
  RouteMouseMotion(m_grid);
  Layout();
}

CPropertyGrid* CWxGridView::GridModel() const { return dynamic_cast<CPropertyGrid*>(Model()); }

void CWxGridView::Layout() {
  wxSize size = m_panel->GetClientSize();
  int helpHeight = 0;
  if (m_help->IsShown()) {
    helpHeight = m_help->GetCharHeight() * 3 + 6;  // pixels: three lines and a margin
    m_help->SetSize(3, size.y - helpHeight + 3, std::max(size.x - 6, 1), helpHeight - 6);
  }
  int refusalHeight = 0;
  if (m_refusal->IsShown()) {
    refusalHeight = m_refusal->GetCharHeight() + 6;  // pixels: one line and a margin
    m_refusal->SetSize(3, size.y - helpHeight - refusalHeight + 3, std::max(size.x - 6, 1), refusalHeight - 6);
  }
  m_grid->SetSize(0, 0, size.x, std::max(size.y - helpHeight - refusalHeight, 1));
  if (!m_rows.empty()) FitSplitter();
}

void CWxGridView::ShowRefusal() {
  CPropertyGrid* model = GridModel();
  const CPropertyGridItem* selected = model ? model->GetSelectedItem() : nullptr;
  const wxString text = selected ? ToWx(selected->GetRefusal()) : wxString();
  if (text == m_refusal->GetLabel() && m_refusal->IsShown() == !text.empty()) return;
  m_refusal->SetLabel(text);
  m_refusal->Show(!text.empty());
  Layout();
}

void CWxGridView::FitSplitter() {
  // The caption column as wide as its longest caption, whatever values the rows hold now (a long
  // city name among the choices must not cut "(℃)" off a caption); a value wider than the rest is
  // cut at the edge, shown whole in its tool tip and in its list, and the window can be made wider.
  wxClientDC dc(m_grid);
  dc.SetFont(m_grid->GetFont());
  // Widths (pixels) by font and text: the grids show the same captions every time.
  static std::map<std::pair<wxString, wxString>, int> widths;
  const wxString font = m_grid->GetFont().GetNativeFontInfoDesc();
  auto width = [&](const wxString& text) {
    auto [found, made] = widths.try_emplace({font, text}, 0);
    if (made) found->second = dc.GetTextExtent(text).x;
    return found->second;
  };
  int caption = 0;
  for (const auto& [row, property] : m_rows) {
    if (!row->IsCategory()) caption = std::max(caption, width(property->GetLabel()));
  }
  // Pixels: how far after the margin the toolkit draws a caption, and the column left clear
  // before the splitter (the drawn text may be a pixel wider than measured).
  constexpr int kLabelInset = 5;
  constexpr int kCaptionRoom = 2;
  const int splitter = m_grid->GetMarginWidth() + kLabelInset + caption + kCaptionRoom;
  if (m_grid->GetSplitterPosition() != splitter) m_grid->SetSplitterPosition(splitter);
}

void CWxGridView::SyncAll(CWnd& model) {
  CWxControlView::SyncAll(model);
  if (auto* grid = dynamic_cast<CPropertyGrid*>(&model)) {
    Rebuild(*grid);
    SyncLook(*grid);
    SyncSelection(*grid);
    m_bSelectionDirty = false;
    m_bLookDirty = false;
  }
  Layout();
}

void CWxGridView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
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
    case WindowChange::Repaint:
      m_grid->Refresh();
      break;
    case WindowChange::Position:
      CWxControlView::OnModelChanged(model, change, item);
      Layout();
      break;
    default: CWxControlView::OnModelChanged(model, change, item); break;
  }
}

void CWxGridView::Flush() {
  if (m_nInGridEvent > 0) return;  // AfterGridEvent asks again
  CPropertyGrid* model = GridModel();
  if (model == nullptr) return;
  if (m_bStructureDirty) {
    Rebuild(*model);
  } else {
    std::vector<const CPropertyGridItem*> rows;
    rows.swap(m_dirtyRows);
    // Each row once: a city row given a thousand choices one by one is shown once, not a
    // thousand times.
    std::unordered_set<const CPropertyGridItem*> synced;
    for (const CPropertyGridItem* row : rows) {
      // Rows live as long as the grid; a row of no category of this grid is not looked at.
      if (m_rows.count(row) != 0 && synced.insert(row).second) SyncRow(*const_cast<CPropertyGridItem*>(row));
    }
  }
  if (m_bLookDirty) {
    m_bLookDirty = false;
    SyncLook(*model);
  }
  if (m_bSelectionDirty) {
    m_bSelectionDirty = false;
    SyncSelection(*model);
  }
  HookEditor();
  ShowRefusal();
}

wxPGProperty* CWxGridView::MakeProperty(const CPropertyGridItem& row, int index) {
  wxString name = wxString::Format("row%d", index);
  wxPGProperty* property = nullptr;
  if (row.GetStyle() == ItemDropDownList) {
    wxPGChoices choices = ChoicesOf(row);
    property = new CWxListProperty(ToWx(row.GetCaption()), name, choices);
    property->SetEditor(CWxListEditor::Get());
  } else {
    property = new wxStringProperty(ToWx(row.GetCaption()), name, ToWx(row.GetValueText()));
  }
  property->SetClientData(const_cast<CPropertyGridItem*>(&row));
  return property;
}

void CWxGridView::Rebuild(CPropertyGrid& model) {
  ++m_nSyncing;
  ClosePopups();
  m_grid->Freeze();
  m_grid->Clear();
  m_rows.clear();
  m_dirtyRows.clear();
  for (CPropertyGridItem* category : model.GetCategories()) {
    auto* heading = new wxPropertyCategory(ToWx(category->GetCaption()), wxString::Format("cat%d", m_nRowsMade++));
    heading->SetClientData(category);
    m_grid->Append(heading);
    m_rows[category] = heading;
    for (CPropertyGridItem* row : category->ChildItems()) {
      wxPGProperty* property = m_grid->AppendIn(heading, MakeProperty(*row, m_nRowsMade++));
      m_rows[row] = property;
      SyncRow(*row);
    }
    if (category->IsExpanded()) {
      m_grid->Expand(heading);
    } else {
      m_grid->Collapse(heading);
    }
  }
  FitSplitter();
  m_grid->Thaw();
  --m_nSyncing;
  m_bStructureDirty = false;
  m_bSelectionDirty = true;
}

void CWxGridView::SyncRow(CPropertyGridItem& row) {
  auto found = m_rows.find(&row);
  if (found == m_rows.end()) return;
  wxPGProperty* property = found->second;
  ++m_nSyncing;
  if (row.IsCategory()) {
    if (row.IsExpanded() != property->IsExpanded()) {
      if (row.IsExpanded()) {
        m_grid->Expand(property);
      } else {
        m_grid->Collapse(property);
      }
    }
    --m_nSyncing;
    return;
  }
  // A row that became a drop-down list (or stopped being one) gets the property of its kind.
  bool dropDown = row.GetStyle() == ItemDropDownList;
  if (dropDown != (dynamic_cast<wxEnumProperty*>(property) != nullptr)) {
    wxPGProperty* replacement = MakeProperty(row, m_nRowsMade++);
    m_grid->ReplaceProperty(property, replacement);
    property = m_grid->GetPropertyByName(replacement->GetName());
    m_rows[&row] = property;
  }
  if (auto* list = dynamic_cast<wxEnumProperty*>(property); list != nullptr && !SameChoices(list->GetChoices(), row)) {
    wxPGChoices choices = ChoicesOf(row);
    list->SetChoices(choices);
  }
  bool viewOnly = row.GetStyle() == ItemViewOnly;
  if (property->HasFlag(wxPG_PROP_READONLY) != viewOnly) m_grid->SetPropertyReadOnly(property, viewOnly);
  // A marked row's text is drawn in a dark blue on a pale blue, the others' in the grid's colours.
  if (row.IsMarked() != (m_grid->GetPropertyTextColour(property) == MarkedRowColour())) {
    if (row.IsMarked()) {
      m_grid->SetPropertyTextColour(property, MarkedRowColour(), wxPG_DONT_RECURSE);
      m_grid->SetPropertyBackgroundColour(property, wxColour(226, 234, 255), wxPG_DONT_RECURSE);
    } else {
      m_grid->SetPropertyColoursToDefault(property, wxPG_DONT_RECURSE);
    }
  }
  // The cell's tool tip: why its typed value was refused, else the row's own.
  const wxString refusal = ToWx(row.GetRefusal());
  const wxString tip = refusal.empty() ? ToWx(row.GetToolTip()) : refusal;
  if (property->GetHelpString() != tip) m_grid->SetPropertyHelpString(property, tip);
  if (m_grid->GetSelection() == property) {
    if (wxWindow* editor = m_grid->GetEditorControl()) {
      if (refusal.empty()) {
        editor->UnsetToolTip();
      } else {
        editor->SetToolTip(refusal);
      }
    }
  }
  SyncRowValue(property, row);
  --m_nSyncing;
}

void CWxGridView::SyncRowValue(wxPGProperty* property, const CPropertyGridItem& row) {
  wxString text = ToWx(row.GetValueText());
  if (auto* list = dynamic_cast<CWxListProperty*>(property)) {
    int index = list->GetChoices().Index(text);
    long value = index >= 0 ? static_cast<long>(index) : CWxListProperty::kNoChoice;
    bool textChanged = list->ShownText() != text;
    list->SetShownText(text);
    if (property->IsValueUnspecified() || property->GetValue().GetLong() != value) {
      m_grid->SetPropertyValue(property, value);
    } else if (textChanged) {
      m_grid->RefreshProperty(property);
    }
    return;
  }
  if (property->GetValueAsString() != text || property->IsValueUnspecified()) m_grid->SetPropertyValue(property, text);
}

void CWxGridView::SyncSelection(CPropertyGrid& model) {
  ++m_nSyncing;
  const CPropertyGridItem* selected = model.GetSelectedItem();
  wxPGProperty* property = FindViewRow(selected);
  if (property != nullptr) {
    if (m_grid->GetSelection() != property) m_grid->SelectProperty(property, false);
    m_grid->EnsureVisible(property);
  } else if (m_grid->GetSelection() != nullptr) {
    m_grid->ClearSelection(false);
  }
  --m_nSyncing;
  ShowHelp();
}

void CWxGridView::SyncLook(CPropertyGrid& model) {
  bool pane = model.IsExtraPaneShown();
  if (pane != m_help->IsShown()) {
    m_help->Show(pane);
    Layout();
  }
  m_grid->ResetColours();
  switch (model.GetTheme()) {
    case GridThemeFlat:
      m_grid->SetCaptionBackgroundColour(wxColour(240, 240, 240));
      m_grid->SetMarginColour(wxColour(255, 255, 255));
      m_grid->SetLineColour(wxColour(232, 232, 232));
      break;
    case GridThemeOffice:
      m_grid->SetCaptionBackgroundColour(wxColour(214, 223, 247));
      m_grid->SetMarginColour(wxColour(214, 223, 247));
      m_grid->SetLineColour(wxColour(214, 223, 247));
      break;
    default: break;
  }
  m_grid->SetCaptionTextColour(kCategoryText);
  m_grid->Refresh();
}

void CWxGridView::ShowHelp() {
  if (!m_help->IsShown()) return;
  wxPGProperty* property = m_grid->GetSelection();
  m_help->SetLabel(property ? property->GetLabel() : wxString());
}

wxPGProperty* CWxGridView::FindViewRow(const CPropertyGridItem* row) const {
  auto found = m_rows.find(row);
  return found == m_rows.end() ? nullptr : found->second;
}

const CPropertyGridItem* CWxGridView::ModelRowOf(const wxPGProperty* property) const {
  if (property == nullptr) return nullptr;
  auto* row = static_cast<const CPropertyGridItem*>(property->GetClientData());
  return FindViewRow(row) == property ? row : nullptr;
}

bool CWxGridView::CommitEdits() {
  if (m_grid->GetEditorControl() == nullptr || !m_grid->IsEditorsValueModified()) return true;
  // A refused value leaves the typing open and modified, its cell marked.
  return m_grid->CommitChangesFromEditor() && !m_grid->IsEditorsValueModified();
}

void CWxGridView::FocusTyping() {
  if (wxWindow* editor = m_grid->GetEditorControl()) editor->SetFocus();
}

void CWxGridView::ClosePopups() {
  // A list destroyed while open would draw its rows from a half-destroyed control.
  if (auto* list = dynamic_cast<wxComboCtrl*>(m_grid->GetEditorControl()); list != nullptr && list->IsPopupShown()) {
    list->Dismiss();
  }
}

bool CWxGridView::WantsDialogKey(int keyCode, const wxWindow* focus) const {
  if (keyCode != WXK_RETURN && keyCode != WXK_NUMPAD_ENTER && keyCode != WXK_ESCAPE) return false;
  wxWindow* editor = m_grid->GetEditorControl();
  if (editor == nullptr) return false;
  // An open list takes Enter (its highlighted choice) and Escape (closes it) itself; the keyboard
  // is then in the list's popup window, not in the editor.
  if (auto* list = dynamic_cast<wxComboCtrl*>(editor); list != nullptr && list->IsPopupShown()) return true;
  if (!IsInside(focus, editor)) return false;
  // An untouched value lets Enter press the default button and Escape cancel the dialog.
  return m_grid->IsEditorsValueModified();
}

void CWxGridView::HookEditor() {
  wxWindow* editor = m_grid->GetEditorControl();
  if (editor == nullptr || editor == m_pHookedEditor) return;
  m_pHookedEditor = editor;
  m_bNewTyping = true;
  // A list's field is a combo control whose text is its child; a click lands in either.
  std::vector<wxWindow*> windows{editor};
  for (wxWindow* child : editor->GetChildren()) windows.push_back(child);
  for (wxWindow* window : windows) window->Bind(wxEVT_LEFT_DOWN, &CWxGridView::OnEditorClick, this);
  editor->Bind(wxEVT_DESTROY, [this, editor](wxWindowDestroyEvent& event) {
    event.Skip();
    if (m_pHookedEditor == editor) m_pHookedEditor = nullptr;
  });
  editor->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    event.Skip();
    m_bNewTyping = false;
    if (event.GetKeyCode() != WXK_ESCAPE) return;
    // The toolkit drops the typing and shows the row's value again: so is its refusal over.
    CPropertyGrid* model = GridModel();
    CPropertyGridItem* row = model ? model->GetSelectedItem() : nullptr;
    if (row != nullptr && !row->GetRefusal().IsEmpty()) {
      CScopeCount inEvent(m_nInGridEvent);
      model->UserCancelEdit(row);
    }
    AfterGridEvent();
  });
}

void CWxGridView::OnGridKey(wxKeyEvent& event) {
  // Delete on a selected row whose value is not being typed clears it, as blank input does; the
  // model decides whether the row may be cleared.
  CPropertyGrid* model = GridModel();
  CPropertyGridItem* row = model ? model->GetSelectedItem() : nullptr;
  if (event.GetKeyCode() != WXK_DELETE || event.HasAnyModifiers() || row == nullptr || row->IsCategory() ||
      Owner().IsClosing() || IsInside(wxWindow::FindFocus(), m_grid->GetEditorControl())) {
    event.Skip();
    return;
  }
  {
    CScopeCount inEvent(m_nInGridEvent);
    model->UserEdit(row, CString());
  }
  m_dirtyRows.push_back(row);
  AfterGridEvent();
}

void CWxGridView::OnGridChar(wxKeyEvent& event) {
  CPropertyGrid* model = GridModel();
  const CPropertyGridItem* row = model ? model->GetSelectedItem() : nullptr;
  auto* text = dynamic_cast<wxTextCtrl*>(m_grid->GetEditorControl());
  const wxChar typed = event.GetUnicodeKey();
  if (text == nullptr || row == nullptr || row->GetStyle() != ItemEditable || typed == WXK_NONE || typed < 0x20 ||
      typed == 0x7F || event.ControlDown() || event.AltDown() || Owner().IsClosing() ||
      IsInside(wxWindow::FindFocus(), text)) {
    event.Skip();
    return;
  }
  // As a click that enters the typing: what is typed replaces the row's text.
  text->SetFocus();
  text->SetValue(wxString(typed));  // a change the toolkit hears, so that Enter commits it
  text->SetInsertionPointEnd();
  m_bNewTyping = false;
}

void CWxGridView::OnEditorClick(wxMouseEvent& event) {
  event.Skip();
  auto* text = dynamic_cast<wxTextCtrl*>(m_pHookedEditor);
  if (text == nullptr) return;
  // A click into the typing control that the keyboard was not in, or the first click after a
  // value was committed, starts a new value: the whole text is selected once the toolkit has
  // placed the caret, as the platform's own editors do when they are entered. Further clicks
  // place the caret.
  const bool entering = m_bNewTyping || !IsInside(wxWindow::FindFocus(), text);
  m_bNewTyping = false;
  if (!entering) return;
  text->CallAfter([this, text] {
    if (m_pHookedEditor == text && !Owner().IsClosing()) text->SelectAll();
  });
}

void CWxGridView::AfterGridEvent() {
  HookEditor();
  if (m_bStructureDirty || m_bSelectionDirty || m_bLookDirty || !m_dirtyRows.empty()) RequestFlush();
  Owner().AfterInput();
}

void CWxGridView::OnChanging(wxPropertyGridEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  wxPGProperty* property = event.GetProperty();
  const CPropertyGridItem* row = ModelRowOf(property);
  CPropertyGrid* model = GridModel();
  if (row == nullptr || model == nullptr) return;
  wxVariant pending = event.GetValue();
  wxString typed;
  if (auto* list = dynamic_cast<wxEnumProperty*>(property)) {
    long index = pending.IsNull() ? -1 : pending.GetLong();
    if (index >= 0 && static_cast<unsigned int>(index) < list->GetChoices().GetCount()) {
      typed = list->GetChoices().GetLabel(static_cast<unsigned int>(index));
    }
  } else {
    typed = pending.IsNull() ? wxString() : pending.GetString();
  }
  GridEditResult result;
  {
    CScopeCount inEvent(m_nInGridEvent);
    result = model->UserEdit(const_cast<CPropertyGridItem*>(row), FromWx(typed));
  }
  if (result != GridEditResult::Changed && result != GridEditResult::Unchanged) {
    event.Veto();
    event.SetValidationFailureMessage(wxString::FromUTF8(GridEditResultText(result)));
  } else {
    // The row then shows the model's text ("12.3" typed shows as "12.30").
    m_dirtyRows.push_back(row);
    m_bNewTyping = true;
  }
  AfterGridEvent();
}

void CWxGridView::OnChanged(wxPropertyGridEvent& event) {
  (void)event;
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  AfterGridEvent();
}

void CWxGridView::OnSelected(wxPropertyGridEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  CPropertyGrid* model = GridModel();
  if (model == nullptr) return;
  const CPropertyGridItem* row = ModelRowOf(event.GetProperty());
  {
    CScopeCount inEvent(m_nInGridEvent);
    model->SelectItem(const_cast<CPropertyGridItem*>(row));
  }
  // The toolkit already shows this selection.
  m_bSelectionDirty = false;
  ShowHelp();
  // A row clicked (its caption too) has the keyboard, so that what is typed next goes to it; a
  // click on a value has given it to the row's typing already. (A row selected by the keyboard
  // is in a grid that has it.)
  if (m_bClicked) {
    m_panel->CallAfter([this] {
      if (!Owner().IsClosing() && !IsInside(wxWindow::FindFocus(), m_panel)) m_grid->SetFocus();
    });
  }
  AfterGridEvent();
}

void CWxGridView::OnItemExpanded(wxPropertyGridEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  CPropertyGrid* model = GridModel();
  const CPropertyGridItem* row = ModelRowOf(event.GetProperty());
  if (model == nullptr || row == nullptr) return;
  {
    CScopeCount inEvent(m_nInGridEvent);
    model->ExpandItem(const_cast<CPropertyGridItem*>(row));
  }
  AfterGridEvent();
}

void CWxGridView::OnItemCollapsed(wxPropertyGridEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  CPropertyGrid* model = GridModel();
  const CPropertyGridItem* row = ModelRowOf(event.GetProperty());
  if (model == nullptr || row == nullptr) return;
  {
    CScopeCount inEvent(m_nInGridEvent);
    model->CollapseItem(const_cast<CPropertyGridItem*>(row));
    // The toolkit drops a selection that the fold hides; the model hears it as it hears a click,
    // so that selecting that row again shows it again.
    if (m_grid->GetSelection() == nullptr && model->GetSelectedItem() != nullptr) model->SelectItem(nullptr);
  }
  AfterGridEvent();
}

}  // namespace afxwx
