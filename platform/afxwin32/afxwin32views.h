#pragma once
// The views of the Win32 backend: one per open dialog model and one per child window model, each
// holding the native window that shows it. A view reaches its model through the handle every
// time (a DDX binding hands the same handle to another C++ object), never through a stored
// pointer. Input from the native windows goes to the models' user entry points; the models'
// announced changes come back through OnModelChanged, the heavier of them deferred until the
// loop is idle (Flush).

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "afx/afxdlg.h"
#include "afx/afxheadless.h"
#include "afx/afxtree.h"
#include "afxwin32/afxwin32backend.h"
#include "afxwin32/win32native.h"
#include "toolkitpro/PropertyGrid.h"

namespace afxwin32 {

using native::NativeWindow;

class CWin32DialogView;

// CString is UTF-8, as is every text handed to the native side.
inline std::string Utf8Of(const CString& text) { return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength())); }
inline CString CStringOf(const std::string& text) { return CString(text.c_str(), static_cast<int>(text.size())); }
native::Rect NativeRectOf(const CRect& rect);
native::Font NativeDialogFont(const DialogFont& font);

class CWin32ControlView {
 public:
  CWin32ControlView(CWin32DialogView& owner, HWND model) : m_owner(owner), m_hwnd(model) {}
  virtual ~CWin32ControlView();
  CWin32ControlView(const CWin32ControlView&) = delete;
  CWin32ControlView& operator=(const CWin32ControlView&) = delete;

  HWND Handle() const { return m_hwnd; }
  CWnd* Model() const { return CWnd::FromHandle(m_hwnd); }
  CWin32DialogView& Owner() const { return m_owner; }
  // The native window; null for views without one (tool tips).
  NativeWindow Window() const { return m_window; }

  // Brings the whole view in line with the model (after it was made or re-attached).
  virtual void SyncAll(CWnd& model);
  virtual void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item);
  // Deferred work (RequestFlush), once the loop is idle.
  virtual void Flush() {}
  // WM_COMMAND from the native control.
  virtual void OnNativeCommand(int code) { (void)code; }
  // Commits what the user types in the view; false when the model refused it.
  virtual bool CommitEdits() { return true; }
  virtual void FocusTyping() {}
  // The colours the model's dialog chose for this control (OnCtlColor); false for the defaults.
  bool Colours(std::uint32_t& text, std::uint32_t& background, bool& transparent) const;

 protected:
  void SyncGeometry(CWnd& model);
  void SyncState(CWnd& model);
  void RequestFlush();

  NativeWindow m_window = nullptr;  // owned

 private:
  friend class CWin32DialogView;
  CWin32DialogView& m_owner;
  HWND m_hwnd;
  bool m_bFlushRequested = false;
};

class CWin32ButtonView final : public CWin32ControlView {
 public:
  enum class Kind { Push, CheckBox, Radio, GroupBox };
  CWin32ButtonView(CWin32DialogView& owner, CWnd& model);
  Kind GetKind() const { return m_kind; }
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  void OnNativeCommand(int code) override;
  void SyncCheck(CWnd& model);

 private:
  void SyncImage(CWnd& model);
  Kind m_kind = Kind::Push;
};

class CWin32StaticView final : public CWin32ControlView {
 public:
  CWin32StaticView(CWin32DialogView& owner, CWnd& model);
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
};

// A window class this backend does not draw: an empty static at the model's place.
class CWin32BlankView final : public CWin32ControlView {
 public:
  CWin32BlankView(CWin32DialogView& owner, CWnd& model);
};

// Tool tips: one native tip control for the dialog; each tool's text is its control's tip.
class CWin32ToolTipView final : public CWin32ControlView {
 public:
  CWin32ToolTipView(CWin32DialogView& owner, CWnd& model);
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  void Flush() override;
};

class CWin32TreeView final : public CWin32ControlView, public native::TreeHandler {
 public:
  CWin32TreeView(CWin32DialogView& owner, CWnd& model);
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  void Flush() override;
  CTreeCtrl* TreeModel() const { return dynamic_cast<CTreeCtrl*>(Model()); }

  // TreeHandler
  void OnUserSelect(std::uintptr_t item, bool byMouse) override;
  void OnUserClick(std::uintptr_t item, bool doubleClick) override;
  void OnUserContextMenu(std::uintptr_t item, int screenX, int screenY) override;
  bool OnUserExpand(std::uintptr_t item, bool expand) override;
  std::vector<Child> ChildrenOf(std::uintptr_t item) override;
  void OnTypedText(const std::string& utf8) override;

 private:
  void SyncSelection(CTreeCtrl& model);
  void AfterTreeInput();

  bool m_bReload = true;
  bool m_bSelectionDirty = true;
  std::vector<HTREEITEM> m_dirtyItems;
  CTreeTypeToFind m_find;
};

class CWin32GridView final : public CWin32ControlView, public native::GridHandler {
 public:
  CWin32GridView(CWin32DialogView& owner, CWnd& model);
  void SyncAll(CWnd& model) override;
  void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item) override;
  void Flush() override;
  bool CommitEdits() override;
  void FocusTyping() override;
  CPropertyGrid* GridModel() const { return dynamic_cast<CPropertyGrid*>(Model()); }

  // Whether Enter or Escape belongs to the grid now: while a changed value is typed or a list is
  // open.
  bool WantsDialogKey(unsigned vk) const;
  // The native row of a model row, -1 for none; and the model row of a native one.
  int IndexOf(const CPropertyGridItem* row) const;
  CPropertyGridItem* RowAt(int index) const;

  // GridHandler
  native::GridReply OnUserEdit(int row, const std::string& text) override;
  void OnUserSelect(int row) override;
  void OnUserExpand(int row, bool expand) override;
  void OnUserCancelEdit(int row) override;

 private:
  void Rebuild(CPropertyGrid& model);
  native::GridRow RowOf(const CPropertyGridItem& row) const;
  void SyncLook(CPropertyGrid& model);

  std::vector<CPropertyGridItem*> m_rows;  // the native rows' model rows, in order
  std::unordered_map<const CPropertyGridItem*, int> m_index;
  std::vector<const CPropertyGridItem*> m_dirtyRows;
  bool m_bStructureDirty = true;
  bool m_bSelectionDirty = true;
  bool m_bLookDirty = true;
  int m_nInEvent = 0;  // >0 while the native grid's input is with the model
};

class CWin32DialogView final : public native::DialogHandler, public native::LoopHandler {
 public:
  CWin32DialogView(CWin32BackendImpl& backend, CDialog& model, NativeWindow owner);
  ~CWin32DialogView() override;
  CWin32DialogView(const CWin32DialogView&) = delete;
  CWin32DialogView& operator=(const CWin32DialogView&) = delete;

  HWND Handle() const { return m_hwnd; }
  CDialog* Model() const;
  NativeWindow Window() const { return m_window; }
  CWin32BackendImpl& Backend() const { return m_backend; }

  // Makes the native dialog and its controls from the model; false when the system refused.
  bool Build();
  void RunModal();
  void EndModal();
  bool IsClosing() const { return m_bClosing; }

  void OnModelChanged(CWnd& window, WindowChange change, UINT_PTR item);
  CWin32ControlView* FindView(HWND model) const;
  // The view whose native window is window or holds it; null for none.
  CWin32ControlView* FindViewOfWindow(NativeWindow window) const;
  const std::vector<std::unique_ptr<CWin32ControlView>>& Views() const { return m_views; }
  // The tool tip control of the dialog (made on first use).
  NativeWindow ToolTips();

  void RequestFlush(CWin32ControlView& view);
  // Posted messages, paints, colours and the views' deferred work.
  void Settle();
  // Commits what is being typed in any view; false when a value was refused (its typing then
  // has the keyboard again).
  bool CommitEdits();
  // The check marks of every button as the model holds them (after a click the model may refuse).
  void SyncChecks();
  // Gives the keyboard to the first tab stop in the template's order, as a dialog does when it
  // opens; Tab and Shift+Tab from a view.
  void FocusFirstTabStop();
  void MoveFocusFrom(CWin32ControlView* from, bool forward);
  void AfterInput();

  // DialogHandler
  void OnControlCommand(NativeWindow control, int code) override;
  void OnCloseBox() override;
  void OnMoved() override;
  void OnSized() override;
  bool OnControlColours(NativeWindow control, std::uint32_t& text, std::uint32_t& background, bool& transparent) override;

  // LoopHandler
  bool PreTranslateKey(NativeWindow focus, unsigned vk, bool shift, bool control, bool alt) override;
  void OnIdle() override;
  bool IsEnded() const override;

 private:
  void CreateView(CWnd& control);
  void RemoveView(HWND hwnd);
  void SyncDialog(CDialog& model, WindowChange change);

  CWin32BackendImpl& m_backend;
  HWND m_hwnd;
  NativeWindow m_owner;
  NativeWindow m_window = nullptr;  // owned
  NativeWindow m_tips = nullptr;    // owned by the dialog window
  std::vector<std::unique_ptr<CWin32ControlView>> m_views;  // in the model's child order
  std::unordered_map<HWND, CWin32ControlView*> m_byHandle;
  std::vector<HWND> m_flushRequests;
  bool m_bEnded = false;
  bool m_bClosing = false;
  int m_nPlacing = 0;  // >0 while the view moves its own window
};

class CWin32BackendImpl {
 public:
  CWin32BackendImpl() = default;
  ~CWin32BackendImpl();
  CWin32BackendImpl(const CWin32BackendImpl&) = delete;
  CWin32BackendImpl& operator=(const CWin32BackendImpl&) = delete;

  void RunModalLoop(CDialog& dialog);
  void EndModalLoop(CDialog& dialog);
  int ShowMessageBox(const MessageBoxRequest& request);
  void WindowChanged(CWnd& window, WindowChange change, UINT_PTR item);

  // Idle work soon (the innermost loop wakes), once.
  void ScheduleSettle();
  void SettleNow();

  // Open dialog views, outermost first.
  const std::vector<CWin32DialogView*>& DialogViews() const { return m_dialogs; }
  CWin32DialogView* FindDialogView(HWND dialog) const;
  CWin32DialogView* TopDialogView() const { return m_dialogs.empty() ? nullptr : m_dialogs.back(); }
  // The native message box open now, or null.
  NativeWindow OpenMessageBox() const;
  const MessageBoxRequest* OpenMessageBoxRequest() const { return m_pOpenBox; }

  std::vector<MessageBoxRecord>& MessageBoxes() { return m_boxes; }
  // A native icon of an icon resource at size pixels, made once and kept for the process.
  native::NativeIcon Icon(HICON icon, int size);

 private:
  std::vector<CWin32DialogView*> m_dialogs;
  std::vector<MessageBoxRecord> m_boxes;
  const MessageBoxRequest* m_pOpenBox = nullptr;
  bool m_bSettleScheduled = false;
  std::map<std::pair<HICON, int>, native::NativeIcon> m_icons;
};

}  // namespace afxwin32
