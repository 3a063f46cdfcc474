#pragma once
// The user's input, as it enters the model. Both a window backend (a real click) and the scripted
// user (a test or scenario step) call these, so both take the same path: the input message passes
// PreTranslateMessage of the control and its ancestors, then the control acts (an auto radio button
// checks itself and unchecks its group, an auto check box toggles) and notifies its parent through
// the message map (WM_COMMAND with BN_CLICKED).

#include <utility>

#include "afx/afxstr.h"
#include "afx/afxwnd.h"

// The outcome of a user action: done, or refused with a reason a person can read.
class ActionResult {
 public:
  static ActionResult Done() { return ActionResult(); }
  static ActionResult Refused(CString reason) {
    ActionResult r;
    r.m_bDone = false;
    r.m_strReason = std::move(reason);
    return r;
  }
  explicit operator bool() const { return m_bDone; }
  const CString& Reason() const { return m_strReason; }

 private:
  bool m_bDone = true;
  CString m_strReason;
};

// A click on a control. Refused for a control that is disabled or hidden (itself or an ancestor),
// or that has no window.
ActionResult AfxUserClick(CWnd& control);
// A key pressed while focus is in target (a dialog or one of its controls): WM_KEYDOWN through
// PreTranslateMessage; in a dialog Enter presses the default button and Escape cancels.
ActionResult AfxUserPressKey(CWnd& target, UINT nVirtKey);
// The close box of a dialog's title bar (WM_CLOSE: the dialog cancels).
ActionResult AfxUserCloseWindow(CWnd& window);
// The user dragged the frame of a top-level window with a sizing border (WS_THICKFRAME) until its
// client area is width by height pixels; it keeps its place and hears WM_SIZE. Refused for a
// window without that border, and below the window's size when it was created (its template's).
ActionResult AfxUserResizeWindow(CWnd& window, int width, int height);

// Runs an input message through PreTranslateMessage from its window up to the top-level window.
// Returns TRUE when one of them took it.
BOOL AfxPreTranslateInput(MSG& msg);

// Delivers the posted messages queued so far (each through AfxPreTranslateInput, then to its
// window); messages to windows destroyed meanwhile are dropped. Returns how many were delivered.
int AfxDispatchPostedMessages();
// Sends WM_PAINT (through AfxPreTranslateInput) to each window below root with a pending paint.
int AfxDispatchPaints(CWnd& root);
bool AfxHasPostedMessages();
