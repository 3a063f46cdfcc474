#include "ui/DialogAnchors.h"

void CDialogAnchors::Anchor(int controlId, unsigned edges) { m_rules.push_back({controlId, CString(), false, edges}); }

void CDialogAnchors::AnchorByText(const CString& text, unsigned edges) { m_rules.push_back({0, text, true, edges}); }

unsigned CDialogAnchors::EdgesOf(const CWnd& control) const {
  for (const Rule& rule : m_rules) {
    if (rule.byText ? control.GetWindowTextRef() == rule.text : control.GetDlgCtrlID() == rule.id) return rule.edges;
  }
  return Left | Top;
}

void CDialogAnchors::Capture(CWnd& dialog) {
  m_placed.clear();
  CRect client;
  dialog.GetClientRect(&client);
  m_captured = CSize(client.Width(), client.Height());
  for (CWnd* control : dialog.GetChildWindows()) {
    const unsigned edges = EdgesOf(*control);
    if (edges == (Left | Top)) continue;  // stays where it is
    CRect rect;
    control->GetWindowRect(rect);
    dialog.ScreenToClient(rect);
    m_placed.push_back({control, rect, edges});
  }
  m_bCaptured = true;
}

void CDialogAnchors::Apply(CWnd& dialog, int cx, int cy) const {
  if (!m_bCaptured) return;
  const int dx = cx - m_captured.cx;
  const int dy = cy - m_captured.cy;
  for (const Placed& placed : m_placed) {
    // Only a control still among the dialog's children (a destroyed one is not touched).
    bool child = false;
    for (CWnd* control : dialog.GetChildWindows()) child = child || control == placed.control;
    if (!child) continue;
    CRect rect = placed.rect;
    if (placed.edges & Right) {
      rect.right += dx;
      if (!(placed.edges & Left)) rect.left += dx;
    }
    if (placed.edges & Bottom) {
      rect.bottom += dy;
      if (!(placed.edges & Top)) rect.top += dy;
    }
    placed.control->MoveWindow(rect, TRUE);
  }
}
