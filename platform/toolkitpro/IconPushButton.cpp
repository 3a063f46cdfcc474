/*
 * Sets or clears icon id, size and shown icon together, depending on whether the lookup succeeds,
 * so the getters match the display; a style change also notifies the view.
 */
#include "toolkitpro/IconPushButton.h"

#include "afx/afxresource.h"

IMPLEMENT_DYNAMIC(CIconPushButton, CButton)

BOOL CIconPushButton::SetIcon(CSize size, UINT nIconId) {
  HICON icon = AfxLoadIcon(nIconId);
  if (!icon) {
    m_nIconId = 0;
    m_iconSize = CSize();
    CButton::SetIcon(nullptr);
    return FALSE;
  }
  m_nIconId = nIconId;
  m_iconSize = size;
  CButton::SetIcon(icon);
  return TRUE;
}

DWORD CIconPushButton::SetXButtonStyle(DWORD dwxStyle, BOOL bRedraw) {
  DWORD previous = m_dwxStyle;
  m_dwxStyle = dwxStyle;
  NotifyViewChanged(WindowChange::Style);
  if (bRedraw) Invalidate();
  return previous;
}
