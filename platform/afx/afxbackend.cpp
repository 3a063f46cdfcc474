#include "afx/afxbackend.h"

#include "afx/afxheadless.h"
#include "afx/afxrcscript.h"

namespace {
CWindowBackend*& CurrentBackend() {
  static CWindowBackend* current = nullptr;
  return current;
}
}  // namespace

CWindowBackend& AfxGetWindowBackend() {
  CWindowBackend* current = CurrentBackend();
  return current ? *current : AfxGetHeadlessBackend();
}

CWindowBackend* AfxSetWindowBackend(CWindowBackend* backend) {
  CWindowBackend* previous = &AfxGetWindowBackend();
  CurrentBackend() = backend;
  return previous;
}

CSize CWindowBackend::DialogBaseUnits(const DialogFont& font) const {
  // Character cell height at 96 pixels per inch plus leading; the average width about half of it.
  int points = font.pointSize > 0 ? font.pointSize : 8;
  int height = (points * 96 + 36) / 72 + 2;  // pixels
  int width = (height + 1) / 2 - 1;          // pixels
  return CSize(width, height);
}

CRect CWindowBackend::NonClientInsets(DWORD style, DWORD exStyle) const {
  (void)exStyle;
  if ((style & WS_CHILD) != 0) return CRect();
  int frame = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 ? 3 : 0;  // pixels
  int caption = (style & WS_CAPTION) == WS_CAPTION ? 23 : 0;                     // pixels
  return CRect(frame, frame + caption, frame, frame);
}
