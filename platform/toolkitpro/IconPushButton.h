#pragma once
// CIconPushButton: the UI kit's push button with an icon. The icon is found by resource id
// through the application's resource search (the current resource handle, the extension
// modules, then the application), so a host program can supply it.

#include "afx/afxctrls.h"
#include "afx/afxgeom.h"

// Looks of the button (SetXButtonStyle).
constexpr DWORD BS_XT_NORMAL = 0;     // a plain push button
constexpr DWORD BS_XT_FLAT = 1;       // flat, no frame
constexpr DWORD BS_XT_SEMIFLAT = 2;   // flat until the pointer is over it, then raised

class CIconPushButton : public CButton {
  DECLARE_DYNAMIC(CIconPushButton)

 public:
  CIconPushButton() = default;

  // Shows the icon nIconId at size (pixels). FALSE when the icon cannot be found: the button
  // then shows no icon (a previous icon is removed too).
  BOOL SetIcon(CSize size, UINT nIconId);
  UINT GetIconId() const { return m_nIconId; }  // 0 without an icon
  CSize GetIconSize() const { return m_iconSize; }
  HICON GetIconHandle() const { return CButton::GetIcon(); }

  // Returns the previous style.
  DWORD SetXButtonStyle(DWORD dwxStyle, BOOL bRedraw = TRUE);
  DWORD GetXButtonStyle() const { return m_dwxStyle; }

 private:
  UINT m_nIconId = 0;
  CSize m_iconSize;  // pixels
  DWORD m_dwxStyle = BS_XT_NORMAL;
};
