#include "afxwx/afxwxtreeview.h"

#include <gdk/gdkkeysyms.h>
#include <wx/fontutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "dezivorureradu/MutiTreeCtrl.h"
#include "afxwx/afxwxdialogview.h"
#include "afxwx/afxwxresources.h"
#include "textfold/TreeTypeToFind.h"

namespace afxwx {

// ---------------------------------------------------------------------------------------------
// CTreeStore: the tree model the toolkit reads. Its rows are the model's items: an iterator holds
// the item's handle, which stays valid as long as the item (GTK_TREE_MODEL_ITERS_PERSIST). A row
// path is the index of the item and of each ancestor among its siblings.

struct CTreeStore {
  GObject parent;
  CWxTreeView* view;  // not owned; null once the view is gone
  gint stamp;
};

struct CTreeStoreClass {
  GObjectClass parent;
};

namespace {

constexpr int kFirstMenuCommand = 1;       // toolkit command of context-menu entry 0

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

CTreeStore* StoreOf(GtkTreeModel* model) { return reinterpret_cast<CTreeStore*>(model); }

// The tree behind the store, or null (the view or the tree is gone).
CTreeCtrl* TreeOf(GtkTreeModel* model) {
  CTreeStore* store = StoreOf(model);
  return store->view != nullptr ? store->view->ShownModel() : nullptr;
}

HTREEITEM ItemOf(const GtkTreeIter* iter) { return iter != nullptr ? static_cast<HTREEITEM>(iter->user_data) : nullptr; }

gboolean SetIter(GtkTreeModel* model, GtkTreeIter* iter, HTREEITEM item) {
  iter->stamp = StoreOf(model)->stamp;
  iter->user_data = item;
  iter->user_data2 = nullptr;
  iter->user_data3 = nullptr;
  return item != nullptr ? TRUE : FALSE;
}

// The item of an iterator when it is one of this store's and its item still exists.
HTREEITEM ValidItem(GtkTreeModel* model, CTreeCtrl* tree, const GtkTreeIter* iter) {
  if (tree == nullptr || iter == nullptr || iter->stamp != StoreOf(model)->stamp) return nullptr;
  HTREEITEM item = ItemOf(iter);
  return tree->IsValidItem(item) ? item : nullptr;
}

void CountRead(GtkTreeModel* model, std::size_t count) {
  if (CTreeStore* store = StoreOf(model); store->view != nullptr) store->view->CountItemsRead(count);
}

GtkTreeModelFlags StoreGetFlags(GtkTreeModel*) { return GTK_TREE_MODEL_ITERS_PERSIST; }
gint StoreGetNColumns(GtkTreeModel*) { return 1; }
GType StoreGetColumnType(GtkTreeModel*, gint) { return G_TYPE_STRING; }

gboolean StoreGetIter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
  CTreeCtrl* tree = TreeOf(model);
  gint depth = 0;
  gint* indices = gtk_tree_path_get_indices_with_depth(path, &depth);
  if (tree == nullptr || depth <= 0) return FALSE;
  CWxTreeView& view = *StoreOf(model)->view;
  HTREEITEM item = nullptr;
  for (gint level = 0; level < depth; ++level) {
    const std::vector<HTREEITEM>& children = view.ChildrenOf(*tree, item);
    if (indices[level] < 0 || static_cast<std::size_t>(indices[level]) >= children.size()) return FALSE;
    item = children[static_cast<std::size_t>(indices[level])];
  }
  return SetIter(model, iter, item);
}

GtkTreePath* StoreGetPath(GtkTreeModel* model, GtkTreeIter* iter) {
  CTreeCtrl* tree = TreeOf(model);
  HTREEITEM item = ValidItem(model, tree, iter);
  GtkTreePath* path = gtk_tree_path_new();
  for (HTREEITEM h = item; h != nullptr; h = tree->GetParentItem(h)) {
    gtk_tree_path_prepend_index(path, StoreOf(model)->view->PositionOf(*tree, h));
  }
  return path;
}

void StoreGetValue(GtkTreeModel* model, GtkTreeIter* iter, gint, GValue* value) {
  g_value_init(value, G_TYPE_STRING);
  CTreeCtrl* tree = TreeOf(model);
  if (HTREEITEM item = ValidItem(model, tree, iter)) g_value_set_string(value, tree->GetItemText(item).GetString());
}

gboolean StoreIterNext(GtkTreeModel* model, GtkTreeIter* iter) {
  CTreeCtrl* tree = TreeOf(model);
  HTREEITEM item = ValidItem(model, tree, iter);
  HTREEITEM next = item != nullptr ? tree->GetNextSiblingItem(item) : nullptr;
  if (next != nullptr) CountRead(model, 1);
  if (next == nullptr) iter->stamp = 0;
  return SetIter(model, iter, next);
}

gboolean StoreIterPrevious(GtkTreeModel* model, GtkTreeIter* iter) {
  CTreeCtrl* tree = TreeOf(model);
  HTREEITEM item = ValidItem(model, tree, iter);
  HTREEITEM previous = item != nullptr ? tree->GetPrevSiblingItem(item) : nullptr;
  if (previous != nullptr) CountRead(model, 1);
  if (previous == nullptr) iter->stamp = 0;
  return SetIter(model, iter, previous);
}

gboolean StoreIterChildren(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
  CTreeCtrl* tree = TreeOf(model);
  if (tree == nullptr) return FALSE;
  HTREEITEM first = nullptr;
  if (parent == nullptr) {
    first = tree->GetRootItem();
  } else if (HTREEITEM item = ValidItem(model, tree, parent)) {
    first = tree->GetChildItem(item);
  }
  if (first != nullptr) CountRead(model, 1);
  return SetIter(model, iter, first);
}

// Whether a row has children, from the model's flag alone: no child is read.
gboolean StoreIterHasChild(GtkTreeModel* model, GtkTreeIter* iter) {
  CTreeCtrl* tree = TreeOf(model);
  HTREEITEM item = ValidItem(model, tree, iter);
  return item != nullptr && tree->ItemHasChildren(item) ? TRUE : FALSE;
}

gint StoreIterNChildren(GtkTreeModel* model, GtkTreeIter* iter) {
  CTreeCtrl* tree = TreeOf(model);
  if (tree == nullptr) return 0;
  HTREEITEM item = iter != nullptr ? ValidItem(model, tree, iter) : nullptr;
  if (iter != nullptr && item == nullptr) return 0;
  return static_cast<gint>(StoreOf(model)->view->ChildrenOf(*tree, item).size());
}

gboolean StoreIterNthChild(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  CTreeCtrl* tree = TreeOf(model);
  if (tree == nullptr || n < 0) return FALSE;
  HTREEITEM item = parent != nullptr ? ValidItem(model, tree, parent) : nullptr;
  if (parent != nullptr && item == nullptr) return FALSE;
  const std::vector<HTREEITEM>& children = StoreOf(model)->view->ChildrenOf(*tree, item);
  return SetIter(model, iter, static_cast<std::size_t>(n) < children.size() ? children[static_cast<std::size_t>(n)] : nullptr);
}

gboolean StoreIterParent(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* child) {
  CTreeCtrl* tree = TreeOf(model);
  HTREEITEM item = ValidItem(model, tree, child);
  return SetIter(model, iter, item != nullptr ? tree->GetParentItem(item) : nullptr);
}

void StoreInterfaceInit(gpointer iface, gpointer) {
  auto* model = static_cast<GtkTreeModelIface*>(iface);
  model->get_flags = StoreGetFlags;
  model->get_n_columns = StoreGetNColumns;
  model->get_column_type = StoreGetColumnType;
  model->get_iter = StoreGetIter;
  model->get_path = StoreGetPath;
  model->get_value = StoreGetValue;
  model->iter_next = StoreIterNext;
  model->iter_previous = StoreIterPrevious;
  model->iter_children = StoreIterChildren;
  model->iter_has_child = StoreIterHasChild;
  model->iter_n_children = StoreIterNChildren;
  model->iter_nth_child = StoreIterNthChild;
  model->iter_parent = StoreIterParent;
}

GType StoreType() {
  static GType type = [] {
    GTypeInfo info = {};
    info.class_size = sizeof(CTreeStoreClass);
    info.instance_size = sizeof(CTreeStore);
    GType registered = g_type_register_static(G_TYPE_OBJECT, "VdvTreeStore", &info, GTypeFlags(0));
    GInterfaceInfo tree = {};
    tree.interface_init = StoreInterfaceInit;
    g_type_add_interface_static(registered, GTK_TYPE_TREE_MODEL, &tree);
    return registered;
  }();
  return type;
}

CTreeStore* NewStore(CWxTreeView* view) {
  auto* store = static_cast<CTreeStore*>(g_object_new(StoreType(), nullptr));
  store->view = view;
  store->stamp = g_random_int_range(1, G_MAXINT32);
  return store;
}

GtkTreeModel* AsModel(CTreeStore* store) { return GTK_TREE_MODEL(store); }

// ---------------------------------------------------------------------------------------------
// Signal handlers of the toolkit's tree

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
  return static_cast<CWxTreeView*>(data)->OnKeyPress(event) ? TRUE : FALSE;
}

gboolean FocusInThunk(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<CWxTreeView*>(data)->OnFocusChange(true);
  return FALSE;
}

gboolean FocusOutThunk(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<CWxTreeView*>(data)->OnFocusChange(false);
  return FALSE;
}

void CommitThunk(GtkIMContext*, gchar* text, gpointer data) {
  static_cast<CWxTreeView*>(data)->OnTypedText(text, gtk_get_current_event_time());
}

void SelectionChangedThunk(GtkTreeSelection*, gpointer data) { static_cast<CWxTreeView*>(data)->OnSelectionChanged(); }

void SizeAllocateThunk(GtkWidget*, GdkRectangle*, gpointer data) { static_cast<CWxTreeView*>(data)->OnLaidOut(); }

gboolean TestExpandThunk(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data) {
  return static_cast<CWxTreeView*>(data)->OnTestExpand(ItemOf(iter), true) ? TRUE : FALSE;
}

gboolean TestCollapseThunk(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data) {
  return static_cast<CWxTreeView*>(data)->OnTestExpand(ItemOf(iter), false) ? TRUE : FALSE;
}



}  // namespace

// ---------------------------------------------------------------------------------------------
// CWxTreeWindow

CWxTreeWindow::CWxTreeWindow(wxWindow* parent, const wxPoint& position, const wxSize& size, bool border) {
  if (!PreCreation(parent, position, size) ||
      !CreateBase(parent, wxID_ANY, position, size, (border ? wxBORDER_SIMPLE : wxBORDER_NONE) | wxWANTS_CHARS,
                  wxDefaultValidator, "tree")) {
    return;
  }
  m_widget = gtk_scrolled_window_new(nullptr, nullptr);
  g_object_ref(m_widget);
  GTKScrolledWindowSetBorder(m_widget, border ? wxBORDER_SIMPLE : wxBORDER_NONE);
  // The column is as wide as the tree (rows are not measured), so there is nothing to scroll to
  // sideways.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_widget), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // A scroll bar that shows only under the pointer would hide that rows are out of view.
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(m_widget), FALSE);
  m_tree = gtk_tree_view_new();
  gtk_container_add(GTK_CONTAINER(m_widget), m_tree);
  gtk_widget_show(m_tree);
  m_focusWidget = m_tree;
  m_parent->DoAddChild(this);
  PostCreation(size);
}

CWxTreeWindow::~CWxTreeWindow() {
  if (m_onDestroy) std::exchange(m_onDestroy, nullptr)();
}

void CWxTreeWindow::DoApplyWidgetStyle(GtkRcStyle* style) {
  wxControl::DoApplyWidgetStyle(style);
  GTKApplyStyle(m_tree, style);
}

GdkWindow* CWxTreeWindow::GTKGetWindow(wxArrayGdkWindows&) const {
  return m_tree != nullptr ? gtk_tree_view_get_bin_window(GTK_TREE_VIEW(m_tree)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CWxTreeView

CWxTreeView::CWxTreeView(CWxDialogView& owner, CWnd& model, wxWindow* parent)
    : CWxControlView(owner, model.m_hWnd), m_typeToFind(&textfold::TreeNameMatcher) {
  const CRect& rect = model.GetModelRect();
  DWORD style = model.GetStyle();
  bool border = (style & WS_BORDER) != 0 || (model.GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0;
  m_window = new CWxTreeWindow(parent, wxPoint(rect.left, rect.top), wxSize(rect.Width(), rect.Height()), border);
  m_window->SetFont(owner.Font());
  m_pStore = NewStore(this);

  GtkTreeView* tree = GtkTree();
  gtk_tree_view_set_headers_visible(tree, FALSE);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  g_object_set(text, "font-desc", owner.Font().GetNativeFontInfo()->description, nullptr);
  GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", text, "text", 0, nullptr);
  // Rows of one height and a column as wide as the tree: the toolkit then measures only the rows
  // it draws, not every row of the unfolded branches.
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_fixed_width(column, std::max(rect.Width() - 4, 1));
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(tree, column);
  gtk_tree_view_set_expander_column(tree, column);
  gtk_tree_view_set_fixed_height_mode(tree, TRUE);
  gtk_tree_view_set_enable_tree_lines(tree, (style & TVS_HASLINES) != 0);
  gtk_tree_view_set_show_expanders(tree, (style & TVS_HASBUTTONS) != 0);
  // Typed text finds items here (OnTypedText), also in folded branches, which the toolkit's
  // search does not look into.
  gtk_tree_view_set_enable_search(tree, FALSE);
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(tree), GTK_SELECTION_SINGLE);
  g_signal_connect(tree, "button-press-event", G_CALLBACK(ButtonPressThunk), this);
  g_signal_connect(tree, "key-press-event", G_CALLBACK(KeyPressThunk), this);
  g_signal_connect(tree, "focus-in-event", G_CALLBACK(FocusInThunk), this);
  g_signal_connect(tree, "focus-out-event", G_CALLBACK(FocusOutThunk), this);
  g_signal_connect(tree, "test-expand-row", G_CALLBACK(TestExpandThunk), this);
  g_signal_connect(tree, "test-collapse-row", G_CALLBACK(TestCollapseThunk), this);
  g_signal_connect(gtk_tree_view_get_selection(tree), "changed", G_CALLBACK(SelectionChangedThunk), this);
  // After the toolkit's own allocation, which brings the scrolled height up to date.
  g_signal_connect_after(tree, "size-allocate", G_CALLBACK(SizeAllocateThunk), this);

  RouteMouseMotion(m_window);
  m_window->SetOnDestroy([this] { ReleaseWindow(); });
}

CWxTreeView::~CWxTreeView() {
  ReleaseWindow();
  if (m_pInput != nullptr) g_object_unref(m_pInput);
  m_pStore->view = nullptr;
  g_object_unref(m_pStore);
}

void CWxTreeView::ReleaseWindow() {
  if (m_window == nullptr) return;
  GtkTreeView* tree = GtkTree();
  g_signal_handlers_disconnect_by_data(tree, this);
  g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(tree), this);
  if (m_bAttached) gtk_tree_view_set_model(tree, nullptr);
  m_bAttached = false;
  if (m_pInput != nullptr) {
    g_signal_handlers_disconnect_by_data(m_pInput, this);
    gtk_im_context_set_client_window(m_pInput, nullptr);
  }
  m_window->SetOnDestroy(nullptr);
  m_window = nullptr;
}

CTreeCtrl* CWxTreeView::TreeModel() const { return dynamic_cast<CTreeCtrl*>(Model()); }

std::size_t CWxTreeView::ItemsRead() const { return m_nItemsRead; }

const std::vector<HTREEITEM>& CWxTreeView::ChildrenOf(CTreeCtrl& model, HTREEITEM parent) {
  auto [found, made] = m_children.try_emplace(parent);
  if (made) {
    std::vector<HTREEITEM>& children = found->second;
    for (HTREEITEM child = parent != nullptr ? model.GetChildItem(parent) : model.GetRootItem(); child != nullptr;
         child = model.GetNextSiblingItem(child)) {
      m_positions[child] = static_cast<int>(children.size());
      children.push_back(child);
    }
    m_nItemsRead += children.size();
  }
  return found->second;
}

int CWxTreeView::PositionOf(CTreeCtrl& model, HTREEITEM item) {
  if (!model.IsValidItem(item)) return -1;
  auto found = m_positions.find(item);
  if (found != m_positions.end()) return found->second;
  ChildrenOf(model, model.GetParentItem(item));
  found = m_positions.find(item);
  return found != m_positions.end() ? found->second : -1;
}

GtkTreePath* CWxTreeView::PathOf(CTreeCtrl& model, HTREEITEM item) {
  if (item == nullptr || !model.IsValidItem(item)) return nullptr;
  GtkTreeIter iter;
  SetIter(AsModel(m_pStore), &iter, item);
  return StoreGetPath(AsModel(m_pStore), &iter);
}

void CWxTreeView::SyncAll(CWnd& model) {
  if (m_window == nullptr) return;
  CWxControlView::SyncAll(model);
  if (auto* tree = dynamic_cast<CTreeCtrl*>(&model)) {
    Reload(*tree);
    m_bSelectionDirty = false;
    SyncSelection(*tree);
  }
}

void CWxTreeView::OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) {
  if (m_window == nullptr) return;
  switch (change) {
    case WindowChange::Items:
      // The toolkit's rows may name items that are gone: it reads nothing more until the reload.
      if (m_nInTreeEvent == 0) Detach();
      m_children.clear();
      m_positions.clear();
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
  if (m_nInTreeEvent > 0 || m_window == nullptr) return;  // a handler asks again when it is done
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

void CWxTreeView::Detach() {
  if (!m_bAttached) return;
  ++m_nSyncing;
  gtk_tree_view_set_model(GtkTree(), nullptr);
  --m_nSyncing;
  m_bAttached = false;
}

void CWxTreeView::Reload(CTreeCtrl& model) {
  ++m_nSyncing;
  // The toolkit forgets what it read and reads the model again as far as it shows it.
  Detach();
  m_children.clear();
  m_positions.clear();
  m_pShownModel = &model;
  m_bAttached = true;
  gtk_tree_view_set_model(GtkTree(), AsModel(m_pStore));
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
    SetViewExpanded(item, true);
    ExpandAsModel(model, item);
  }
}

void CWxTreeView::SetViewExpanded(HTREEITEM item, bool expanded) {
  CTreeCtrl* model = TreeModel();
  GtkTreePath* path = model != nullptr && m_bAttached ? PathOf(*model, item) : nullptr;
  if (path == nullptr) return;
  ++m_nSyncing;
  if (expanded) {
    gtk_tree_view_expand_row(GtkTree(), path, FALSE);
  } else {
    gtk_tree_view_collapse_row(GtkTree(), path);
  }
  --m_nSyncing;
  gtk_tree_path_free(path);
}

void CWxTreeView::ExpandAncestorsInView(CTreeCtrl& model, HTREEITEM item) {
  std::vector<HTREEITEM> ancestors;
  for (HTREEITEM parent = model.GetParentItem(item); parent != nullptr; parent = model.GetParentItem(parent)) {
    ancestors.push_back(parent);
  }
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    if (!IsExpandedInView(*it)) SetViewExpanded(*it, true);
  }
}

void CWxTreeView::SyncItem(CTreeCtrl& model, HTREEITEM item) {
  if (!m_bAttached) return;
  if (GtkTreePath* path = PathOf(model, item)) {  // its text
    GtkTreeIter iter;
    SetIter(AsModel(m_pStore), &iter, item);
    ++m_nSyncing;
    gtk_tree_model_row_changed(AsModel(m_pStore), path, &iter);
    --m_nSyncing;
    gtk_tree_path_free(path);
  }
  // Its expanded state, where the model changed it (the view may show more unfolded: the
  // selection's ancestors).
  bool expanded = model.IsExpanded(item) && model.ItemHasChildren(item);
  auto known = m_knownExpanded.find(item);
  bool changed = known == m_knownExpanded.end() ? expanded : known->second != expanded;
  m_knownExpanded[item] = expanded;
  if (!changed) return;
  bool parentShown = true;
  for (HTREEITEM parent = model.GetParentItem(item); parent != nullptr; parent = model.GetParentItem(parent)) {
    parentShown = parentShown && IsExpandedInView(parent);
  }
  if (parentShown && expanded != IsExpandedInView(item)) SetViewExpanded(item, expanded);
}

void CWxTreeView::SyncSelection(CTreeCtrl& model) {
  if (!m_bAttached) return;
  ++m_nSyncing;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GtkTree());
  HTREEITEM selected = model.GetSelectedItem();
  if (selected != nullptr && model.IsValidItem(selected)) {
    ExpandAncestorsInView(model, selected);  // as the platform unfolds to a selected item
    if (GtkTreePath* path = PathOf(model, selected)) {
      gtk_tree_view_set_cursor(GtkTree(), path, nullptr, FALSE);
      if (!gtk_tree_selection_path_is_selected(selection, path)) gtk_tree_selection_select_path(selection, path);
      gtk_tree_view_scroll_to_cell(GtkTree(), path, nullptr, FALSE, 0, 0);
      gtk_tree_path_free(path);
      // Rows just unfolded above it (a province of a thousand cities) count in the scrolled
      // height only once the toolkit has laid the tree out again, so that scroll may fall short:
      // it is made again then (OnLaidOut), while the item is still the one selected.
      m_pendingScroll = selected;
    }
  } else {
    gtk_tree_selection_unselect_all(selection);
  }
  --m_nSyncing;
}

bool CWxTreeView::IsExpandedInView(HTREEITEM item) {
  CTreeCtrl* model = TreeModel();
  GtkTreePath* path = model != nullptr && m_bAttached ? PathOf(*model, item) : nullptr;
  if (path == nullptr) return false;
  bool expanded = gtk_tree_view_row_expanded(GtkTree(), path) != FALSE;
  gtk_tree_path_free(path);
  return expanded;
}

HTREEITEM CWxTreeView::SelectedInView() const {
  GtkTreeModel* shown = nullptr;
  GtkTreeIter iter;
  if (!m_bAttached || !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GtkTree()), &shown, &iter)) return nullptr;
  CTreeCtrl* model = TreeModel();
  HTREEITEM item = ItemOf(&iter);
  return model != nullptr && model->IsValidItem(item) ? item : nullptr;
}

bool CWxTreeView::ItemScreenRect(HTREEITEM item, wxRect* rect) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || !m_bAttached || !model->IsValidItem(item)) return false;
  if (!gtk_widget_get_realized(GTK_WIDGET(GtkTree()))) return false;
  for (HTREEITEM parent = model->GetParentItem(item); parent != nullptr; parent = model->GetParentItem(parent)) {
    if (!IsExpandedInView(parent)) return false;
  }
  GtkTreeView* tree = GtkTree();
  GtkTreePath* path = PathOf(*model, item);
  if (path == nullptr) return false;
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
  if (model == nullptr || !m_bAttached || !model->IsValidItem(item)) return;
  ExpandAncestorsInView(*model, item);
  if (GtkTreePath* path = PathOf(*model, item)) {
    ++m_nSyncing;
    gtk_tree_view_scroll_to_cell(GtkTree(), path, nullptr, FALSE, 0, 0);
    --m_nSyncing;
    gtk_tree_path_free(path);
  }
}

bool CWxTreeView::ExpanderScreenPoint(HTREEITEM item, wxPoint* point) {
  wxRect rect;
  if (!ItemScreenRect(item, &rect)) return false;
  int expanderSize = 16;  // pixels, the style's default
  gtk_widget_style_get(GTK_WIDGET(GtkTree()), "expander-size", &expanderSize, nullptr);
  *point = wxPoint(rect.x - expanderSize / 2 - 2, rect.y + rect.height / 2);
  return true;
}

HTREEITEM CWxTreeView::ItemAtPoint(double x, double y, bool* onText) const {
  if (!m_bAttached) return nullptr;
  GtkTreeView* tree = GtkTree();
  GtkTreePath* path = nullptr;
  GtkTreeViewColumn* column = nullptr;
  if (!gtk_tree_view_get_path_at_pos(tree, static_cast<int>(x), static_cast<int>(y), &path, &column, nullptr, nullptr)) {
    return nullptr;
  }
  GtkTreeIter iter;
  HTREEITEM item = gtk_tree_model_get_iter(AsModel(m_pStore), &iter, path) ? ItemOf(&iter) : nullptr;
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(tree, path, column, &cell);
  gtk_tree_path_free(path);
  if (onText) *onText = x >= cell.x;
  CTreeCtrl* model = TreeModel();
  return model != nullptr && model->IsValidItem(item) ? item : nullptr;
}

bool CWxTreeView::OnButtonPress(int button, double x, double y, unsigned int time) {
  if (Owner().IsClosing() || (button != 1 && button != 3)) return false;
  bool onText = false;
  HTREEITEM item = ItemAtPoint(x, y, &onText);
  if (button == 3) {
    if (item == nullptr) return false;
    OnContextMenu(item, true);
    return true;
  }
  // Empty space, the expanders and the indents: the toolkit's (an expander unfolds through
  // OnTestExpand).
  if (item == nullptr || !onText) {
    m_lastPress = PressRecord();
    return false;
  }
  gtk_widget_grab_focus(GTK_WIDGET(GtkTree()));
  // A second press on the same row within the desktop's double-click time and distance.
  int doubleTime = 400;     // ms
  int doubleDistance = 5;   // pixels
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(GtkTree())), "gtk-double-click-time", &doubleTime,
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

HTREEITEM CWxTreeView::NextShown(CTreeCtrl& model, HTREEITEM item) {
  if (model.ItemHasChildren(item) && IsExpandedInView(item)) return model.GetChildItem(item);
  for (HTREEITEM h = item; h != nullptr; h = model.GetParentItem(h)) {
    if (HTREEITEM next = model.GetNextSiblingItem(h)) return next;
  }
  return nullptr;
}

HTREEITEM CWxTreeView::PreviousShown(CTreeCtrl& model, HTREEITEM item) {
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

int CWxTreeView::RowsPerPage() {
  GdkRectangle visible;
  gtk_tree_view_get_visible_rect(GtkTree(), &visible);
  int rowHeight = m_window->GetCharHeight() + 4;  // pixels, about one row
  if (CTreeCtrl* model = TreeModel(); model != nullptr && model->GetSelectedItem() != nullptr) {
    wxRect rect;
    if (ItemScreenRect(model->GetSelectedItem(), &rect) && rect.height > 0) rowHeight = rect.height;
  }
  return std::max(1, visible.height / std::max(rowHeight, 1) - 1);
}

bool CWxTreeView::OnKeyPress(GdkEventKey* event) {
  if (Owner().IsClosing()) return false;
  CTreeCtrl* model = TreeModel();
  if (model == nullptr) return false;
  unsigned int keyval = event->keyval;
  unsigned int modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (keyval == GDK_KEY_Menu || (keyval == GDK_KEY_F10 && modifiers == GDK_SHIFT_MASK)) {
    if (HTREEITEM selected = model->GetSelectedItem()) OnContextMenu(selected, false);
    return true;
  }
  HTREEITEM item = model->GetSelectedItem();
  HTREEITEM target = nullptr;
  bool navigation = modifiers == 0;
  // The platform's tree keys: the arrows, Home, End and the page keys move the selection along
  // the rows shown; Right unfolds, or goes to the first child; Left folds, or goes to the parent.
  switch (navigation ? keyval : 0) {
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
      // Text: through the input method, which gives it to OnTypedText (at once for a plain key,
      // after composing for Chinese).
      if ((modifiers & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0 || m_pInput == nullptr) return false;
      return gtk_im_context_filter_keypress(m_pInput, event) != FALSE;
  }
  // A key that moves the selection ends the text typed for finding.
  m_typeToFind.EndText();
  if (target != nullptr && target != item) model->SelectItem(target);
  m_bSelectionDirty = true;
  RequestFlush();
  Owner().AfterInput();
  return true;
}

void CWxTreeView::OnFocusChange(bool in) {
  if (Owner().IsClosing()) return;
  if (in && m_pInput == nullptr) {
    // Made when the tree first has the keyboard; a tree never typed into needs none.
    m_pInput = gtk_im_multicontext_new();
    g_signal_connect(m_pInput, "commit", G_CALLBACK(CommitThunk), this);
  }
  if (m_pInput == nullptr) return;
  if (in) {
    gtk_im_context_set_client_window(m_pInput, gtk_widget_get_window(GTK_WIDGET(GtkTree())));
    gtk_im_context_focus_in(m_pInput);
  } else {
    gtk_im_context_focus_out(m_pInput);
    gtk_im_context_reset(m_pInput);
  }
}

void CWxTreeView::OnTypedText(const char* utf8, unsigned int time) {
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || utf8 == nullptr || *utf8 == '\0' || Owner().IsClosing()) return;
  // A control character (Enter, Escape, Tab) is no text to find (CTreeTypeToFind passes it over).
  const HTREEITEM selected = model->GetSelectedItem();
  const HTREEITEM found = m_typeToFind.Type(*model, CString(utf8), time);
  if (found == nullptr) return;
  if (found != selected) model->SelectItem(found);
  m_bSelectionDirty = true;
  RequestFlush();
  Owner().AfterInput();
}

void CWxTreeView::OnContextMenu(HTREEITEM item, bool mouse) {
  if (Owner().IsClosing()) return;
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || item == nullptr || !model->IsValidItem(item)) return;
  gtk_widget_grab_focus(GTK_WIDGET(GtkTree()));
  wxPoint position = m_window->ScreenToClient(wxGetMousePosition());
  wxRect rect;
  if (!mouse && ItemScreenRect(item, &rect)) position = m_window->ScreenToClient(rect.GetBottomLeft());
  model->UserRightClickItem(item);
  auto* menuTree = dynamic_cast<CMutiTreeCtrl*>(CWnd::FromHandle(Handle()));
  if (menuTree != nullptr && menuTree->IsContextMenuOpen()) {
    // Shown once this handler has returned, so the menu's own loop runs outside it.
    m_window->CallAfter([this, position] { ShowContextMenu(position); });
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
  int chosen = m_window->GetPopupMenuSelectionFromUser(menu, position);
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

void CWxTreeView::OnLaidOut() {
  HTREEITEM item = m_pendingScroll;
  CTreeCtrl* model = TreeModel();
  // A tree allocated before it is realized has no rows on the screen yet: a later allocation does it.
  if (item == nullptr || model == nullptr || Owner().IsClosing() || !gtk_widget_get_realized(GTK_WIDGET(GtkTree())))
    return;
  if (!model->IsValidItem(item) || model->GetSelectedItem() != item) {
    m_pendingScroll = nullptr;
    return;
  }
  wxRect rect;
  if (ItemScreenRect(item, &rect)) {
    m_pendingScroll = nullptr;
    return;
  }
  // Scrolled from within the allocation: the toolkit redraws after it.
  ScrollIntoView(item);
}

void CWxTreeView::OnSelectionChanged() {
  if (m_nSyncing > 0 || Owner().IsClosing()) return;
  // The toolkit moved the selection itself (a row folded over it): the model decides, and the
  // view follows it.
  HTREEITEM item = SelectedInView();
  HWND hwnd = Handle();
  CWxDialogView* owner = &Owner();
  m_window->CallAfter([this, hwnd, item, owner] {
    auto* model = dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(hwnd));
    if (model == nullptr || owner->IsClosing()) return;
    if (item != nullptr && model->IsValidItem(item)) model->SelectItem(item);
    m_bSelectionDirty = true;
    RequestFlush();
    owner->AfterInput();
  });
}

bool CWxTreeView::OnTestExpand(HTREEITEM item, bool expand) {
  if (m_nSyncing > 0 || Owner().IsClosing()) return false;
  CTreeCtrl* model = TreeModel();
  if (model == nullptr || !model->IsValidItem(item)) return true;
  bool refused = false;
  {
    CScopeCount inEvent(m_nInTreeEvent);
    refused = !model->UserExpandItem(item, expand);
  }
  AfterTreeEvent();
  return refused;
}

}  // namespace afxwx
