#pragma once
// Keeps a resizable dialog's controls where its template put them relative to the edges they
// follow: when the user makes the dialog larger, a control anchored to the right and bottom moves
// with them, one anchored to both sides of a direction grows by as much as the client area did.
// Internal to the module.
//
//   m_anchors.Anchor(IDC_WEATHER_GRID, CDialogAnchors::All);         // in OnInitDialog, after the
//   m_anchors.Anchor(IDOK, CDialogAnchors::Right | CDialogAnchors::Bottom);  // controls exist
//   m_anchors.Capture(*this);
//   void OnSize(UINT, int cx, int cy) { m_anchors.Apply(*this, cx, cy); }

#include <vector>

#include "afx/afxgeom.h"
#include "afx/afxstr.h"
#include "afx/afxwin.h"

class CDialogAnchors {
 public:
  enum Edges : unsigned {
    Left = 1,
    Top = 2,
    Right = 4,
    Bottom = 8,
    All = Left | Top | Right | Bottom,
  };

  // The edges a control follows; a control named nowhere follows the left and the top (it stays).
  void Anchor(int controlId, unsigned edges);
  // The same for a control without an id of its own (a group box, a note): found by its text.
  void AnchorByText(const CString& text, unsigned edges);
  // Takes the places of the dialog's controls and its client size now, as the ones they keep.
  void Capture(CWnd& dialog);
  // Places the controls for a client area of cx by cy pixels (WM_SIZE). Nothing before Capture.
  void Apply(CWnd& dialog, int cx, int cy) const;
  bool IsCaptured() const { return m_bCaptured; }

 private:
  struct Rule {
    int id;
    CString text;
    bool byText;
    unsigned edges;
  };
  struct Placed {
    CWnd* control;  // a child of the dialog; children live as long as the dialog's window
    CRect rect;     // in the dialog's client coordinates when captured
    unsigned edges;
  };
  unsigned EdgesOf(const CWnd& control) const;

  std::vector<Rule> m_rules;
  std::vector<Placed> m_placed;
  CSize m_captured;
  bool m_bCaptured = false;
};
