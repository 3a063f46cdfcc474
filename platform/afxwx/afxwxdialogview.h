#pragma once
// The view of one modal dialog: a wxDialog whose client area is the model's, with a view for each
// child window model at the model's place (pixels from the template's dialog units). Input reaches
// the model through afx's user entry points; the model's changes come back through
// OnModelChanged. Tree and grid views defer their heavier work until no toolkit handler runs
// (Settle).

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/dialog.h>
#include <wx/font.h>

#include "afx/afxdlg.h"
#include "afxwx/afxwxcontrolview.h"

typedef struct _GdkWindow GdkWindow;  // as GDK declares it

namespace afxwx {

class CWxBackendImpl;

class CWxDialogView {
 public:
  CWxDialogView(CWxBackendImpl& backend, CDialog& model, wxWindow* parent);
  ~CWxDialogView();
  CWxDialogView(const CWxDialogView&) = delete;
  CWxDialogView& operator=(const CWxDialogView&) = delete;

  HWND Handle() const { return m_hwnd; }
  // The model, or null once its window is gone.
  CDialog* Model() const;
  wxDialog* Window() const { return m_window; }
  CWxBackendImpl& Backend() const { return m_backend; }
  // The template's font as drawn here; every control uses it.
  const wxFont& Font() const { return m_font; }

  // Creates the windows from the model (once).
  void Build();
  // Makes the dialog's window transient for a window of another program or toolkit on the same
  // X display (its window id), so that the window manager keeps it above that window as its
  // modal dialog. A window that is not there is said on standard error; the dialog then opens on
  // its own.
  void SetForeignOwner(UINT_PTR windowId);
  // The toolkit's modal loop; returns once EndModal was called. Returns at once when the model
  // ended before the loop started.
  void RunModal();
  void EndModal();
  bool IsRunning() const { return m_bRunning; }
  // The model ended while a window above this one was still open; the loop ends when it is on top.
  bool IsEndPending() const { return m_bEndPending; }
  void SetEndPending() { m_bEndPending = true; }
  // Whether the toolkit has drawn the dialog at least once since it was shown.
  bool HasBeenPainted() const { return m_bPainted; }
  // True while the windows are being destroyed: handlers then do nothing.
  bool IsClosing() const { return m_bClosing; }

  // A change of the dialog model itself or of one of its children.
  void OnModelChanged(CWnd& window, WindowChange change, UINT_PTR item);

  CWxControlView* FindView(HWND hwnd) const;
  // The view whose window is window or holds it; null for windows of no view.
  CWxControlView* FindViewOfWindow(const wxWindow* window) const;
  const std::vector<std::unique_ptr<CWxControlView>>& Views() const { return m_views; }

  // Views ask for their deferred work here; Settle does it.
  void RequestFlush(CWxControlView& view);
  // Idle work after input or changes: posted messages, pending paints, control colours and the
  // views' deferred work.
  void Settle();
  // Commits what is being typed in any view (before a button acts on the values); false when a
  // typed value was refused, whose typing then has the keyboard again.
  bool CommitEdits();
  // After an input went to the model.
  void AfterInput();

 private:
  void CreateView(CWnd& control);
  void ReleaseForeignOwner();
  void RemoveView(HWND hwnd);
  void SyncDialog(CDialog& model, WindowChange change);
  void PlaceWindow(CDialog& model);
  // Gives the keyboard to the first tab stop in the template's order (as the platform does when
  // a dialog opens).
  void FocusFirstTabStop();
  // Tab and Shift+Tab: the next or previous tab stop in the template's order from the view that
  // has the focus (from a control that is no tab stop, the tab stops after or before it); from
  // no view, the first or the last.
  void MoveFocusFrom(CWxControlView* from, bool forward);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnMove(wxMoveEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnChildFocus(wxChildFocusEvent& event);
  // The frame around the tree or grid that has the keyboard, drawn on the dialog around it.
  void FrameFocusedView(wxWindow* focus);
  void OnPaint(wxPaintEvent& event);

  CWxBackendImpl& m_backend;
  HWND m_hwnd;
  wxWindow* m_parent;
  wxDialog* m_window = nullptr;  // owned; destroyed with the view
  GdkWindow* m_foreignOwner = nullptr;  // of SetForeignOwner; one reference owned
  wxFont m_font;
  std::vector<std::unique_ptr<CWxControlView>> m_views;  // in the model's child order
  std::unordered_map<HWND, CWxControlView*> m_byHandle;
  std::vector<HWND> m_flushRequests;
  bool m_bRunning = false;
  bool m_bEndPending = false;
  bool m_bClosing = false;
  bool m_bPainted = false;
  int m_nPlacing = 0;  // >0 while the view moves its own window
  wxWindow* m_pFramed = nullptr;  // the tree's or grid's window framed as having the keyboard
};

}  // namespace afxwx
