#include "afxwx/afxwxtreeview.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "dezivorureradu/MutiTreeCtrl.h"
#include "afxwx/afxwxdialogview.h"
#include "afxwx/afxwxresources.h"

namespace afxwx {

namespace {

constexpr int kFirstMenuCommand = 1;  // toolkit command of context-menu entry 0

wxDataViewItem ViewItem(HTREEITEM item) { return wxDataViewItem(static_cast<void*>(item)); }
HTREEITEM ModelItem(const wxDataViewItem& item) { return static_cast<HTREEITEM>(item.GetID()); }

// Counts a toolkit handler of the tree while it runs.
class CScopeCount {
 public:
  explicit CScopeCount(int& count) : m_count(count) { ++m_count; }
  ~CScopeCount() { --m_count; }
  CScopeCount(const CScopeCount&) = delete;
  CScopeCount& operator=(const CScopeCount&) = delete;

 private:
  int& m_count;
};

GtkTreeView* TreeViewOf(wxDataViewCtrl* view) { return GTK_TREE_VIEW(view->GtkGetTreeView()); }

gboolean ButtonPressThunk(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  // Only presses on the rows (the bin window), not on the scroll bars.
  if (event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget))) return FALSE;
  // Double clicks are told from the presses themselves (the toolkit's own double-press event
  // does not come for every pointer); the toolkit's is then dropped.
  if (event->type != GDK_BUTTON_PRESS) return event->button == 1 ? TRUE : FALSE;
  auto* view = static_cast<CWxTreeView*>(data);
  return view->OnButtonPress(static_cast<int>(event->button), event->x, event->y, event->time) ? TRUE : FALSE;
}

gboolean KeyPressThunk(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* view = static_cast<CWxTreeView*>(data);
  return view->OnKeyPress(event->keyval, event->state & gtk_accelerator_get_default_mod_mask()) ? TRUE : FALSE;
}

}  // namespace

// The model as the toolkit reads it: items are the model's handles. A stale handle (its item was
// deleted) reads as an item without text or children until the view reloads.
class CTreeViewModel final : public wxDataViewModel {
 public:
  explicit CTreeViewModel(HWND tree) : m_hTree(tree) {}

  std::size_t ItemsRead() const { return m_nItemsRead; }

  unsigned int GetColumnCount() const override { return 1; }
  wxString GetColumnType(unsigned int) const override { return "string"; }

  void GetValue(wxVariant& value, const wxDataViewItem& item, unsigned int) const override {
    CTreeCtrl* tree = Tree();
    value = tree && item.IsOk() ? ToWx(tree->GetItemText(ModelItem(item))) : wxString();
  }
  bool SetValue(const wxVariant&, const wxDataViewItem&, unsigned int) override { return false; }

  wxDataViewItem GetParent(const wxDataViewItem& item) const override {
    CTreeCtrl* tree = Tree();
    if (tree == nullptr || !item.IsOk()) return wxDataViewItem();
    return ViewItem(tree->GetParentItem(ModelItem(item)));
  }

  bool IsContainer(const wxDataViewItem& item) const override {
    if (!item.IsOk()) return true;
    CTreeCtrl* tree = Tree();
    return tree != nullptr && tree->ItemHasChildren(ModelItem(item));
  }
  bool HasContainerColumns(const wxDataViewItem&) const override { return true; }

  unsigned int GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const override {
    CTreeCtrl* tree = Tree();
    if (tree == nullptr) return 0;
    unsigned int count = 0;
    HTREEITEM first = item.IsOk() ? tree->GetChildItem(ModelItem(item)) : tree->GetRootItem();
    if (item.IsOk() && !tree->IsValidItem(ModelItem(item))) first = nullptr;
    for (HTREEITEM child = first; child != nullptr; child = tree->GetNextSiblingItem(child)) {
      children.Add(ViewItem(child));
      ++count;
    }
    m_nItemsRead += count;
    return count;
  }

 private:
  CTreeCtrl* Tree() const { return dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(m_hTree)); }

  HWND m_hTree;
  mutable std::size_t m_nItemsRead = 0;
};

CWxTreeView::CWxTreeView(CWxDialogView& owner, CWnd& model, wxWindow* parent) : CWxControlView(owner, model.m_hWnd) {
  const CRect& rect = model.GetModelRect();
  DWORD style = model.GetStyle();
  bool border = (style & WS_BORDER) != 0 || (model.GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0;
  m_view = new wxDataViewCtrl(parent, wxID_ANY, wxPoint(rect.left, rect.top), wxSize(rect.Width(), rect.Height()),
                              wxDV_NO_HEADER | wxDV_SINGLE | (border ? wxBORDER_SIMPLE : wxBORDER_NONE));
  m_view->SetFont(owner.Font());
  m_pModel = new CTreeViewModel(model.m_hWnd);
  m_view->AssociateModel(m_pModel);  // the control takes a reference; this view keeps its own
  wxDataViewColumn* column = m_view->AppendTextColumn(wxString(), 0, wxDATAVIEW_CELL_INERT);
  m_view->SetExpanderColumn(column);

  GtkTreeView* tree = TreeViewOf(m_view);
  // Rows of one height and a column as wide as the tree: the toolkit then measures only the rows
  // it draws, not every row of the unfolded branches.
  if (GtkTreeViewColumn* gtkColumn = gtk_tree_view_get_column(tree, 0)) {
    gtk_tree_view_column_set_sizing(gtkColumn, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(gtkColumn, std::max(rect.Width() - 4, 1));
    gtk_tree_view_column_set_expand(gtkColumn, TRUE);
  }
  gtk_tree_view_set_fixed_height_mode(tree, TRUE);
  gtk_tree_view_set_enable_tree_lines(tree, (style & TVS_HASLINES) != 0);
  gtk_tree_view_set_show_expanders(tree, (style & TVS_HASBUTTONS) != 0);
  gtk_tree_view_set_enable_search(tree, FALSE);
  g_signal_connect(tree, "button-press-event", G_CALLBACK(ButtonPressThunk), this);
  g_signal_connect(tree, "key-press-event", G_CALLBACK(KeyPressThunk), this);

  m_view->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CWxTreeView::OnSelectionChanged, this);
  m_view->Bind(wxEVT_DATAVIEW_ITEM_EXPANDING, &CWxTreeView::OnExpanding, this);
  m_view->Bind(wxEVT_DATAVIEW_ITEM_COLLAPSING, &CWxTreeView::OnCollapsing, this);
  m_view->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &CWxTreeView::OnContextMenu, this);
  RouteMouseMotion(m_view);
}

CWxTreeView::~CWxTreeView() {
  if (m_pModel != nullptr) m_pModel->DecRef();
}

CTreeCtrl* CWxTreeView::TreeModel() const { return dynamic_cast<CTreeCtrl*>(Model()); }

std::size_t CWxTreeView::ItemsRead() const { return m_pModel->ItemsRead(); }

void CWxTreeView::SyncAll(CWnd& model) {
  CWxControlView::SyncAll(model);
  if (auto* tree = dynamic_cast<CTreeCtrl*>(&model)) {
    Reload(*tree);
    m_bSelectionDirty = false;
    SyncSelection(*tree);
  }
}

void CWxTreeView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  switch (change) {
    case WindowChange::Items:
      m_bStructureDirty = true;
      m_bSelectionDirty = true;
      RequestFlush();
      break;
    case WindowChange::ItemState:
      if (!m_bStructureDirty) m_dirtyItems.push_back(reinterpret_cast<HTREEITEM>(item));
      RequestFlush();
      break;
    case WindowChange::Selection:
      m_bSelectionDirty = true;
      RequestFlush();
      break;
    case WindowChange::Repaint:
    case WindowChange::Style:
      break;  // the context menu's state and check boxes (never drawn here) need no redraw
    default: CWxControlView::OnModelChanged(model, change, item); break;
  }
}

void CWxTreeView::Flush() {
  if (m_nInTreeEvent > 0) return;  // the handler asks again when it is done
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return;
  if (m_bStructureDirty) {
    Reload(*model);
  } else {
    std::vector<HTREEITEM> items;
    items.swap(m_dirtyItems);
    for (HTREEITEM item : items) {
      if (model->IsValidItem(item)) SyncItem(*model, item);
    }
  }
  if (m_bSelectionDirty) {
    m_bSelectionDirty = false;
    SyncSelection(*model);
  }
}

void CWxTreeView::AfterTreeEvent() {
  if (!m_dirtyItems.empty() || m_bSelectionDirty || m_bStructureDirty) RequestFlush();
  Owner().AfterInput();
}

void CWxTreeView::Reload(CTreeCtrl& model) {
  ++m_nSyncing;
  // The toolkit forgets what it read and reads the model again as far as it shows it.
  m_pModel->Cleared();
  m_knownExpanded.clear();
  ExpandAsModel(model, nullptr);
  --m_nSyncing;
  m_dirtyItems.clear();
  m_bStructureDirty = false;
  m_bSelectionDirty = true;
}

void CWxTreeView::ExpandAsModel(CTreeCtrl& model, HTREEITEM parent) {
  for (HTREEITEM item = parent ? model.GetChildItem(parent) : model.GetRootItem(); item != nullptr;
       item = model.GetNextSiblingItem(item)) {
    if (!model.IsExpanded(item) || !model.ItemHasChildren(item)) continue;
    m_knownExpanded[item] = true;
    m_view->Expand(ViewItem(item));
    ExpandAsModel(model, item);
  }
}

void CWxTreeView::SetViewExpanded(HTREEITEM item, bool expanded) {
  ++m_nSyncing;
  if (expanded) {
    m_view->Expand(ViewItem(item));
  } else {
    m_view->Collapse(ViewItem(item));
  }
  --m_nSyncing;
}

void CWxTreeView::SyncItem(CTreeCtrl& model, HTREEITEM item) {
  ++m_nSyncing;
  m_pModel->ItemChanged(ViewItem(item));  // its text
  --m_nSyncing;
  // Its expanded state, where the model changed it (the view may show more unfolded: the
  // selection's ancestors).
  bool expanded = model.IsExpanded(item) && model.ItemHasChildren(item);
  auto known = m_knownExpanded.find(item);
  bool changed = known == m_knownExpanded.end() ? expanded : known->second != expanded;
  m_knownExpanded[item] = expanded;
  if (!changed) return;
  bool parentShown = true;
  for (HTREEITEM parent = model.GetParentItem(item); parent != nullptr; parent = model.GetParentItem(parent)) {
    parentShown = parentShown && m_view->IsExpanded(ViewItem(parent));
  }
  if (parentShown && expanded != m_view->IsExpanded(ViewItem(item))) SetViewExpanded(item, expanded);
}

void CWxTreeView::SyncSelection(CTreeCtrl& model) {
  ++m_nSyncing;
  HTREEITEM selected = model.GetSelectedItem();
  if (selected != nullptr && model.IsValidItem(selected)) {
    wxDataViewItem item = ViewItem(selected);
    m_view->EnsureVisible(item);  // unfolds its ancestors in the view
    if (m_view->GetSelection() != item) m_view->Select(item);
    if (m_view->GetCurrentItem() != item) m_view->SetCurrentItem(item);
  } else if (m_view->GetSelection().IsOk()) {
    m_view->UnselectAll();
  }
  --m_nSyncing;
}

bool CWxTreeView::IsExpandedInView(HTREEITEM item) const { return m_view->IsExpanded(ViewItem(item)); }

HTREEITEM CWxTreeView::SelectedInView() const {
  wxDataViewItem item = m_view->GetSelection();
  return item.IsOk() ? ModelItem(item) : nullptr;
}

bool CWxTreeView::ItemScreenRect(HTREEITEM item, wxRect* rect) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || !model->IsValidItem(item)) return false;
  for (HTREEITEM parent = model->GetParentItem(item); parent != nullptr; parent = model->GetParentItem(parent)) {
    if (!IsExpandedInView(parent)) return false;
  }
  GtkTreeView* tree = TreeViewOf(m_view);
  // The row's path: from the root down, the index of each ancestor among its siblings.
  std::vector<int> indices;
  for (HTREEITEM h = item; h != nullptr; h = model->GetParentItem(h)) {
    int index = 0;
    for (HTREEITEM s = model->GetPrevSiblingItem(h); s != nullptr; s = model->GetPrevSiblingItem(s)) ++index;
    indices.insert(indices.begin(), index);
  }
  GtkTreePath* path = gtk_tree_path_new_from_indicesv(indices.data(), indices.size());
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(tree, path, gtk_tree_view_get_column(tree, 0), &cell);
  gtk_tree_path_free(path);
  // Only a row inside the part of the tree on the screen.
  GdkRectangle visible;
  gtk_tree_view_get_visible_rect(tree, &visible);
  if (cell.height <= 0 || cell.y < 0 || cell.y + cell.height > visible.height) return false;
  int x = 0;
  int y = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(tree, cell.x, cell.y, &x, &y);
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(tree));
  int originX = 0;
  int originY = 0;
  if (window == nullptr) return false;
  gdk_window_get_origin(window, &originX, &originY);
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(tree), &allocation);
  // The widget's coordinates are relative to its allocation inside its GdkWindow.
  if (!gtk_widget_get_has_window(GTK_WIDGET(tree))) {
    originX += allocation.x;
    originY += allocation.y;
  }
  *rect = wxRect(originX + x, originY + y, cell.width, cell.height);
  return true;
}

void CWxTreeView::ScrollIntoView(HTREEITEM item) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || !model->IsValidItem(item)) return;
  ++m_nSyncing;
  m_view->EnsureVisible(ViewItem(item));
  --m_nSyncing;
}

bool CWxTreeView::ExpanderScreenPoint(HTREEITEM item, wxPoint* point) {
  wxRect rect;
  if (!ItemScreenRect(item, &rect)) return false;
  int expanderSize = 16;  // pixels, the style's default
  gtk_widget_style_get(GTK_WIDGET(TreeViewOf(m_view)), "expander-size", &expanderSize, nullptr);
  *point = wxPoint(rect.x - expanderSize / 2 - 2, rect.y + rect.height / 2);
  return true;
}

HTREEITEM CWxTreeView::ItemAtPoint(double x, double y, bool* onText) const {
  GtkTreeView* tree = TreeViewOf(m_view);
  GtkTreePath* path = nullptr;
  GtkTreeViewColumn* column = nullptr;
  if (!gtk_tree_view_get_path_at_pos(tree, static_cast<int>(x), static_cast<int>(y), &path, &column, nullptr, nullptr)) {
    return nullptr;
  }
  HTREEITEM item = nullptr;
  GtkTreeModel* gtkModel = gtk_tree_view_get_model(tree);
  GtkTreeIter iter;
  if (gtkModel != nullptr && gtk_tree_model_get_iter(gtkModel, &iter, path)) {
    // The toolkit's tree model keeps the item in the iterator's user data.
    item = static_cast<HTREEITEM>(iter.user_data);
  }
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(tree, path, column, &cell);
  gtk_tree_path_free(path);
  if (onText) *onText = x >= cell.x;
  CTreeCtrl* model = TreeModel();
  return model != nullptr && model->IsValidItem(item) ? item : nullptr;
}

bool CWxTreeView::OnButtonPress(int button, double x, double y, unsigned int time) {
  // The right button comes as the toolkit's context-menu event (OnContextMenu).
  if (Owner().IsClosing() || button != 1) return false;
  bool onText = false;
  HTREEITEM item = ItemAtPoint(x, y, &onText);
  // Empty space, the expanders and the indents: the toolkit's (an expander unfolds through
  // OnExpanding).
  if (item == nullptr || !onText) {
    m_lastPress = PressRecord();
    return false;
  }
  gtk_widget_grab_focus(GTK_WIDGET(TreeViewOf(m_view)));
  // A second press on the same row within the desktop's double-click time and distance.
  int doubleTime = 400;     // ms
  int doubleDistance = 5;   // pixels
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(TreeViewOf(m_view))), "gtk-double-click-time", &doubleTime,
               "gtk-double-click-distance", &doubleDistance, nullptr);
  bool doubleClick = m_lastPress.item == item && time - m_lastPress.time <= static_cast<unsigned int>(doubleTime) &&
                     std::abs(x - m_lastPress.x) <= doubleDistance && std::abs(y - m_lastPress.y) <= doubleDistance;
  m_lastPress = doubleClick ? PressRecord() : PressRecord{item, time, x, y};
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return true;
  if (doubleClick) {
    DoubleClick(item);
    return true;
  }
  model->UserClickItem(item);
  m_bSelectionDirty = true;  // the view follows the model's selection
  RequestFlush();
  Owner().AfterInput();
  return true;
}

void CWxTreeView::DoubleClick(HTREEITEM item) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || item == nullptr || !model->IsValidItem(item)) return;
  HWND hwnd = Handle();
  model->UserDoubleClickItem(item);
  // As on the platform, a double click also folds or unfolds an item with children.
  model = dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(hwnd));
  if (model != nullptr && model->IsValidItem(item) && model->ItemHasChildren(item)) {
    bool expand = !IsExpandedInView(item);
    if (model->UserExpandItem(item, expand)) SetViewExpanded(item, expand);
  }
  m_bSelectionDirty = true;
  RequestFlush();
  Owner().AfterInput();
}

HTREEITEM CWxTreeView::NextShown(CTreeCtrl& model, HTREEITEM item) const {
  if (model.ItemHasChildren(item) && IsExpandedInView(item)) return model.GetChildItem(item);
  for (HTREEITEM h = item; h != nullptr; h = model.GetParentItem(h)) {
    if (HTREEITEM next = model.GetNextSiblingItem(h)) return next;
  }
  return nullptr;
}

HTREEITEM CWxTreeView::PreviousShown(CTreeCtrl& model, HTREEITEM item) const {
  HTREEITEM previous = model.GetPrevSiblingItem(item);
  if (previous == nullptr) return model.GetParentItem(item);
  // The last row shown below the previous sibling.
  while (model.ItemHasChildren(previous) && IsExpandedInView(previous)) {
    HTREEITEM child = model.GetChildItem(previous);
    while (HTREEITEM next = model.GetNextSiblingItem(child)) child = next;
    previous = child;
  }
  return previous;
}

int CWxTreeView::RowsPerPage() const {
  GdkRectangle visible;
  gtk_tree_view_get_visible_rect(TreeViewOf(m_view), &visible);
  int rowHeight = m_view->GetCharHeight() + 4;  // pixels, about one row
  if (CTreeCtrl* model = TreeModel(); model != nullptr && model->GetSelectedItem() != nullptr) {
    wxRect rect;
    if (const_cast<CWxTreeView*>(this)->ItemScreenRect(model->GetSelectedItem(), &rect) && rect.height > 0) rowHeight = rect.height;
  }
  return std::max(1, visible.height / std::max(rowHeight, 1) - 1);
}

bool CWxTreeView::OnKeyPress(unsigned int keyval, unsigned int modifiers) {
  if (Owner().IsClosing() || modifiers != 0) return false;
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return false;
  HTREEITEM item = model->GetSelectedItem();
  HTREEITEM target = nullptr;
  // The platform's tree keys: the arrows, Home, End and the page keys move the selection along
  // the rows shown; Right unfolds, or goes to the first child; Left folds, or goes to the parent.
  switch (keyval) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      target = item ? NextShown(*model, item) : model->GetRootItem();
      break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      target = item ? PreviousShown(*model, item) : model->GetRootItem();
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      target = model->GetRootItem();
      break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: {
      for (HTREEITEM h = model->GetRootItem(); h != nullptr; h = NextShown(*model, h)) target = h;
      break;
    }
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: {
      bool down = keyval == GDK_KEY_Page_Down || keyval == GDK_KEY_KP_Page_Down;
      target = item;
      for (int rows = RowsPerPage(); rows > 0 && target != nullptr; --rows) {
        HTREEITEM next = down ? NextShown(*model, target) : PreviousShown(*model, target);
        if (next == nullptr) break;
        target = next;
      }
      break;
    }
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      if (item != nullptr && model->ItemHasChildren(item)) {
        if (!IsExpandedInView(item)) {
          if (model->UserExpandItem(item, true)) SetViewExpanded(item, true);
        } else {
          target = model->GetChildItem(item);
        }
      }
      break;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      if (item != nullptr && model->ItemHasChildren(item) && IsExpandedInView(item)) {
        if (model->UserExpandItem(item, false)) SetViewExpanded(item, false);
      } else if (item != nullptr) {
        target = model->GetParentItem(item);
      }
      break;
    default:
      return false;
  }
  if (target != nullptr && target != item) model->SelectItem(target);
  m_bSelectionDirty = true;
  RequestFlush();
  Owner().AfterInput();
  return true;
}

void CWxTreeView::OnContextMenu(wxDataViewEvent& event) {
  if (Owner().IsClosing()) return;
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return;
  // A right click names the row under the pointer; the keyboard's menu key the selection.
  bool mouse = event.GetItem().IsOk();
  HTREEITEM item = mouse ? ModelItem(event.GetItem()) : model->GetSelectedItem();
  if (item == nullptr || !model->IsValidItem(item)) return;
  gtk_widget_grab_focus(GTK_WIDGET(TreeViewOf(m_view)));
  wxPoint position = m_view->ScreenToClient(wxGetMousePosition());
  wxRect rect;
  if (!mouse && ItemScreenRect(item, &rect)) position = m_view->ScreenToClient(rect.GetBottomLeft());
  model->UserRightClickItem(item);
  auto* menuTree = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(Handle()));
  if (menuTree != nullptr && menuTree->IsContextMenuOpen()) {
    // Shown once this handler has returned, so the menu's own loop runs outside it.
    m_view->CallAfter([this, position] { ShowContextMenu(position); });
  }
  m_bSelectionDirty = true;
  RequestFlush();
  Owner().AfterInput();
}

void CWxTreeView::ShowContextMenu(wxPoint position) {
  if (Owner().IsClosing()) return;
  HWND hwnd = Handle();
  auto* model = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(hwnd));
  if (model == nullptr || !model->IsContextMenuOpen()) return;
  // The view shows what the model holds now (selection, enabled entries) behind the menu.
  Flush();
  wxMenu menu;
  int index = 0;
  for (const ContextMenuEntry& entry : model->GetContextMenu()) {
    if (entry.separator) {
      menu.AppendSeparator();
    } else {
      int command = kFirstMenuCommand + index;
      menu.Append(command, ToWx(entry.text));
      menu.Enable(command, entry.enabled);  // a disabled entry is greyed and cannot be chosen
    }
    ++index;
  }
  m_pOpenMenu = &menu;
  int chosen = m_view->GetPopupMenuSelectionFromUser(menu, position);
  m_pOpenMenu = nullptr;
  model = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(hwnd));
  if (model == nullptr) return;
  if (chosen == wxID_NONE || chosen < kFirstMenuCommand) {
    model->CloseContextMenu();
  } else {
    model->ChooseContextMenuEntry(chosen - kFirstMenuCommand);
  }
  if (!Owner().IsClosing()) Owner().AfterInput();
}

void CWxTreeView::OnSelectionChanged(wxDataViewEvent& event) {
  (void)event;
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  // The keyboard moved the selection: the model decides, and the view follows it.
  HTREEITEM item = SelectedInView();
  HWND hwnd = Handle();
  CWxDialogView* owner = &Owner();
  m_view->CallAfter([this, hwnd, item, owner] {
    auto* model = dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(hwnd));
    if (model == nullptr || owner->IsClosing()) return;
    if (item != nullptr && model->IsValidItem(item)) model->SelectItem(item);
    m_bSelectionDirty = true;
    RequestFlush();
    owner->AfterInput();
  });
}

void CWxTreeView::OnExpanding(wxDataViewEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  HTREEITEM item = ModelItem(event.GetItem());
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || !model->IsValidItem(item)) return;
  {
    CScopeCount inEvent(m_nInTreeEvent);
    if (!model->UserExpandItem(item, true)) event.Veto();
  }
  AfterTreeEvent();
}

void CWxTreeView::OnCollapsing(wxDataViewEvent& event) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  HTREEITEM item = ModelItem(event.GetItem());
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || !model->IsValidItem(item)) return;
  {
    CScopeCount inEvent(m_nInTreeEvent);
    if (!model->UserExpandItem(item, false)) event.Veto();
  }
  AfterTreeEvent();
}

}  // namespace afxwx
