#pragma once
// The view of one child window model: the toolkit window that shows it, kept in step with the
// model's announced changes. The model is reached through its handle every time (a DDX binding
// hands the same handle to another C++ object), never through a stored pointer.

#include <wx/window.h>

#include "afx/afxwnd.h"

namespace afxwx {

class CWxDialogView;

class CWxControlView {
 public:
  CWxControlView(CWxDialogView& owner, HWND hwnd) : m_owner(owner), m_hwnd(hwnd) {}
  virtual ~CWxControlView() = default;
  CWxControlView(const CWxControlView&) = delete;
  CWxControlView& operator=(const CWxControlView&) = delete;

  HWND Handle() const { return m_hwnd; }
  // The model, or null once its window is gone.
  CWnd* Model() const { return CWnd::FromHandle(m_hwnd); }
  CWxDialogView& Owner() const { return m_owner; }

  // The toolkit window; null for views that have none of their own (tool tips).
  virtual wxWindow* Window() const = 0;

  // Brings the whole view in line with the model (after it was made).
  virtual void SyncAll(CWnd& model);
  // One change the model announced (afx/afxbackend.h).
  virtual void OnModelChanged(CWnd& model, WindowChange change, UINT_PTR item);
  // Work that waits until no event handler of the toolkit is running (RequestFlush).
  virtual void Flush() {}
  // Commits what the user is typing in the view, before the dialog acts on other input; false
  // when the model refused it (the typing then stays open).
  virtual bool CommitEdits() { return true; }
  // Gives the keyboard back to what the user is typing in the view (a refused value).
  virtual void FocusTyping() {}
  // Closes a drop-down or other popup the view has open, before its windows are destroyed.
  virtual void ClosePopups() {}
  // Draws the colours the model recorded again (a group box's caption takes them only once it is
  // on the screen).
  void ReapplyColours();

 protected:
  // Position, size, enabled and visible state, and the colours recorded from OnCtlColor.
  void SyncGeometry(CWnd& model);
  void SyncState(CWnd& model);
  virtual void SyncColours(CWnd& model);
  // Asks the owner to call Flush soon (once until it ran).
  void RequestFlush();
  // Routes pointer motion over the window to the model (WM_MOUSEMOVE through PreTranslateMessage,
  // which is how a dialog's tool tips learn where the pointer is).
  void RouteMouseMotion(wxWindow* window);

 private:
  friend class CWxDialogView;
  CWxDialogView& m_owner;
  HWND m_hwnd;
  bool m_bFlushRequested = false;
};

}  // namespace afxwx
