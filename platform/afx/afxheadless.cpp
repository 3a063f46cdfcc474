#include "afx/afxheadless.h"

#include <utility>

#include "afx/afxdlg.h"
#include "afx/afxinput.h"
#include "afx/afxtrace.h"

CHeadlessBackend& AfxGetHeadlessBackend() {
  static auto* backend = new CHeadlessBackend;
  return *backend;
}

void CHeadlessBackend::QueueStep(Step step) { m_steps.push_back(std::move(step)); }
void CHeadlessBackend::QueueAnswer(int answer) { m_answers.push_back(answer); }

void CHeadlessBackend::Reset() {
  m_steps.clear();
  m_answers.clear();
  m_boxes.clear();
  m_errors.clear();
  m_changes.clear();
}

void CHeadlessBackend::AddError(const CString& error) {
  m_errors.push_back(error);
  AfxTrace("headless: %s", error.GetString());
}

std::vector<CDialog*> CHeadlessBackend::DialogStack() const { return AfxGetModalDialogs(); }
CDialog* CHeadlessBackend::TopDialog() const { return AfxGetTopModalDialog(); }

CString CHeadlessBackend::TopDialogTitle() const {
  CString title;
  if (CDialog* top = TopDialog()) top->GetWindowText(title);
  return title;
}

namespace {
// The modal loop's idle work: posted messages, paints and colours, until nothing is left.
void SettleDialog(CDialog& dialog) {
  for (int round = 0; round < 100; ++round) {
    int work = AfxDispatchPostedMessages();
    if (dialog.m_hWnd != nullptr) work += AfxDispatchPaints(dialog);
    if (work == 0) break;
  }
  if (dialog.m_hWnd != nullptr) dialog.QueryControlColors();
}
}  // namespace

void CHeadlessBackend::RunModalLoop(CDialog& dialog) {
  SettleDialog(dialog);
  while (!dialog.IsEnded()) {
    if (m_steps.empty()) {
      CString title;
      dialog.GetWindowText(title);
      AddError(FormatString("the script ran out of steps with dialog %u \"%s\" open; it was cancelled",
                            dialog.GetTemplateId(), title));
      dialog.EndDialog(IDCANCEL);
      break;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (step) step(dialog);
    if (!dialog.IsEnded()) SettleDialog(dialog);
  }
}

MessageBoxRecord MessageBoxRecord::Of(const MessageBoxRequest& request, int answer) {
  MessageBoxRecord record;
  record.text = request.text;
  record.caption = request.caption;
  record.type = request.type;
  record.icon = request.Icon();
  record.buttons = request.Buttons();
  record.defaultButton = request.DefaultAnswer();
  record.ownerTitle = request.ownerTitle;
  record.answer = answer;
  return record;
}

int CHeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
  MessageBoxRecord record = MessageBoxRecord::Of(request, request.DefaultAnswer());
  if (!m_answers.empty()) {
    int queued = m_answers.front();
    m_answers.pop_front();
    if (request.Offers(queued)) {
      record.answer = queued;
      record.answeredFromQueue = true;
    } else {
      AddError(FormatString("the scripted answer %s is not a button of the box \"%s\"; it took %s",
                            MessageBoxAnswerName(queued), request.text, MessageBoxAnswerName(record.answer)));
    }
  }
  m_boxes.push_back(record);
  return record.answer;
}

void CHeadlessBackend::WindowChanged(CWnd& window, WindowChange change, UINT_PTR item) {
  if (!m_bRecordChanges) return;
  m_changes.push_back(WindowChangeRecord{window.m_hWnd, window.GetDlgCtrlID(), change, item});
}

ActionResult CHeadlessBackend::Click(int controlId) {
  CDialog* top = TopDialog();
  ActionResult result = ActionResult::Done();
  if (top == nullptr) {
    result = ActionResult::Refused(FormatString("no dialog is open to click control %d", controlId));
  } else if (CWnd* control = top->GetDlgItem(controlId)) {
    result = AfxUserClick(*control);
  } else {
    result = ActionResult::Refused(FormatString("dialog %u has no control %d", top->GetTemplateId(), controlId));
  }
  if (!result) AddError(result.Reason());
  return result;
}

ActionResult CHeadlessBackend::PressKey(UINT nVirtKey) {
  CDialog* top = TopDialog();
  ActionResult result = top ? AfxUserPressKey(*top, nVirtKey)
                            : ActionResult::Refused("no dialog is open to take the key");
  if (!result) AddError(result.Reason());
  return result;
}

ActionResult CHeadlessBackend::CloseTopDialog() {
  CDialog* top = TopDialog();
  ActionResult result = top ? AfxUserCloseWindow(*top) : ActionResult::Refused("no dialog is open to close");
  if (!result) AddError(result.Reason());
  return result;
}

ControlState CHeadlessBackend::ReadState(const CWnd& control) {
  ControlState state;
  state.id = control.GetDlgCtrlID();
  state.className = control.GetWindowClassName();
  state.text = control.GetWindowTextRef();
  state.enabled = control.IsWindowEnabled() != FALSE;
  state.visible = (control.GetStyle() & WS_VISIBLE) != 0;
  state.checked = control.GetButtonCheck();
  state.style = control.GetStyle();
  state.exStyle = control.GetExStyle();
  state.rect = control.GetModelRect();
  state.colors = control.GetCtlColors();
  return state;
}

std::optional<ControlState> CHeadlessBackend::ReadControl(int controlId) const {
  CDialog* top = TopDialog();
  if (top == nullptr) return std::nullopt;
  CWnd* control = top->GetDlgItem(controlId);
  if (control == nullptr) return std::nullopt;
  return ReadState(*control);
}

std::vector<ControlState> CHeadlessBackend::ReadControls() const {
  std::vector<ControlState> states;
  if (CDialog* top = TopDialog()) {
    for (const CWnd* child : top->GetChildWindows()) states.push_back(ReadState(*child));
  }
  return states;
}
