#pragma once
// The headless backend: no display. DoModal runs a scripted user.
//
// Steps: one queue, shared by all dialogs. Each modal loop takes the next step and runs it against
// the dialog on top, until that dialog ends. A step that opens a nested dialog (by clicking a button
// whose handler calls DoModal) makes that dialog take the following steps; when it ends, the step
// returns and the outer loop goes on. When the queue runs out with a dialog still open, the dialog
// is ended with IDCANCEL and this is recorded as an error.
//
// Message boxes: every box is recorded (text, caption, icon, buttons, default button, answer) and
// answered from the queue of scripted answers, or with its default button when none is queued.
//
//   CHeadlessBackend& ui = AfxGetHeadlessBackend();
//   ui.Reset();
//   ui.QueueStep([&](CDialog&) { ui.Click(IDC_BTN_DELETE); });   // opens a question box
//   ui.QueueAnswer(IDOK);                                          // ... answered OK
//   ui.QueueStep([&](CDialog&) { ui.Click(IDOK); });
//   INT_PTR result = dlg.DoModal();                                // IDOK
//   EXPECT_TRUE(ui.Errors().empty());

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "afx/afxbackend.h"
#include "afx/afxinput.h"
#include "afx/afxmsgbox.h"
#include "afx/afxstr.h"

class CDialog;
class CWnd;

// A message box as the scripted user saw and answered it.
struct MessageBoxRecord {
  CString text;
  CString caption;
  UINT type = 0;
  MessageBoxIcon icon = MessageBoxIcon::None;
  std::vector<int> buttons;
  int defaultButton = IDOK;  // the answer of the default button
  int answer = IDOK;
  bool answeredFromQueue = false;
  CString ownerTitle;

  // The record of a box shown for request and answered with answer (a backend's, or the script's).
  static MessageBoxRecord Of(const MessageBoxRequest& request, int answer);
};

// What the user sees of one control.
struct ControlState {
  int id = 0;
  CString className;
  CString text;
  bool enabled = true;
  bool visible = true;  // the control's own visibility (WS_VISIBLE)
  int checked = BST_UNCHECKED;
  DWORD style = 0;
  DWORD exStyle = 0;
  CRect rect;  // in the dialog's client coordinates, pixels
  CtlColors colors;
};

// One change the model announced (recorded only when RecordChanges(true)).
struct WindowChangeRecord {
  HWND hwnd = nullptr;
  int id = 0;
  WindowChange change = WindowChange::Text;
  UINT_PTR item = 0;
};

class CHeadlessBackend final : public CWindowBackend {
 public:
  using Step = std::function<void(CDialog& top)>;

  const char* Name() const override { return "headless"; }

  // The script.
  void QueueStep(Step step);
  void QueueAnswer(int answer);
  std::size_t PendingSteps() const { return m_steps.size(); }
  std::size_t PendingAnswers() const { return m_answers.size(); }
  // Empties the queues and the records.
  void Reset();

  // What happened.
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_boxes; }
  // Script errors: a dialog cancelled because the steps ran out, a refused action, a queued answer
  // that the box did not offer.
  const std::vector<CString>& Errors() const { return m_errors; }
  void AddError(const CString& error);
  void RecordChanges(bool on) { m_bRecordChanges = on; }
  const std::vector<WindowChangeRecord>& Changes() const { return m_changes; }

  // The dialogs open now, outermost first.
  std::vector<CDialog*> DialogStack() const;
  CDialog* TopDialog() const;
  CString TopDialogTitle() const;

  // The user's actions on the dialog on top (refusals are also recorded in Errors()).
  ActionResult Click(int controlId);
  ActionResult PressKey(UINT nVirtKey);
  ActionResult CloseTopDialog();

  // Reading the dialog on top; nullopt without a dialog or such a control. With several controls of
  // one id (-1 for labels), ReadControl gives the first.
  std::optional<ControlState> ReadControl(int controlId) const;
  std::vector<ControlState> ReadControls() const;
  static ControlState ReadState(const CWnd& control);

  // CWindowBackend.
  void RunModalLoop(CDialog& dialog) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) override;

 private:
  std::deque<Step> m_steps;
  std::deque<int> m_answers;
  std::vector<MessageBoxRecord> m_boxes;
  std::vector<CString> m_errors;
  std::vector<WindowChangeRecord> m_changes;
  bool m_bRecordChanges = false;
};

// The process's headless backend (the default current backend).
CHeadlessBackend& AfxGetHeadlessBackend();
