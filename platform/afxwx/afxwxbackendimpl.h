#pragma once
// The state of the wx backend: the modal windows open now (dialogs and message boxes, innermost
// last), the records of the message boxes, and the idle work that keeps the views in step.

#include <map>
#include <tuple>
#include <vector>

#include <wx/window.h>

#include "afx/afxheadless.h"
#include "afxwx/afxwxbackend.h"

namespace afxwx {

class CWxDialogView;
class CWxMessageBox;

class CWxBackendImpl {
 public:
  CWxBackendImpl() = default;
  CWxBackendImpl(const CWxBackendImpl&) = delete;
  CWxBackendImpl& operator=(const CWxBackendImpl&) = delete;

  void RunModalLoop(CDialog& dialog);
  void EndModalLoop(CDialog& dialog);
  int ShowMessageBox(const MessageBoxRequest& request);
  void WindowChanged(CWnd& window, WindowChange change, UINT_PTR item);
  CSize DialogBaseUnits(const DialogFont& font) const;
  CRect ScreenRect() const;

  // Idle work soon (posted messages, paints, colours, the views' deferred work), once.
  void ScheduleSettle();
  // The same, now.
  void SettleNow();
  // Whether idle work is still to come (the views may lag behind their models until it ran).
  bool IsSettlePending() const { return m_bSettleScheduled; }

  // Open dialog views, outermost first.
  std::vector<CWxDialogView*> DialogViews() const;
  CWxDialogView* FindDialogView(HWND dialog) const;
  CWxDialogView* TopDialogView() const;
  // The innermost open message box; null when none is open.
  CWxMessageBox* TopMessageBox() const;
  // The window on top of all modal windows (a box or a dialog); null without one.
  wxWindow* TopModalWindow() const;

  std::vector<MessageBoxRecord>& MessageBoxes() { return m_boxes; }

 private:
  struct ModalEntry {
    CWxDialogView* dialog = nullptr;
    CWxMessageBox* box = nullptr;
  };
  // Ends the loop of the innermost dialog when its model ended while a window above it was open.
  void EndPendingTop();

  std::vector<ModalEntry> m_modal;
  std::vector<MessageBoxRecord> m_boxes;
  bool m_bSettleScheduled = false;
  // Dialog base units by face, points, weight and italic.
  mutable std::map<std::tuple<std::string, int, int, bool>, CSize> m_baseUnits;
};

}  // namespace afxwx
