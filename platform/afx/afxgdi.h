#pragma once
// Drawing state the dialogs set: the device context handed to OnCtlColor records the colours chosen
// for a control (the window backend draws with them), and brushes name a solid colour.

#include <optional>

#include "afx/afxobject.h"
#include "afx/afxtypes.h"

// The system colour of a COLOR_* index.
COLORREF GetSysColor(int index);
// A stock brush of a system colour; owned by the framework, never deleted.
HBRUSH GetSysColorBrush(int index);
// The colour of a brush made by this layer; nullopt for a null or unknown handle.
std::optional<COLORREF> AfxGetBrushColor(HBRUSH brush);

class CBrush : public CObject {
  DECLARE_DYNAMIC(CBrush)

 public:
  CBrush() = default;
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  ~CBrush() override;
  CBrush(const CBrush&) = delete;
  CBrush& operator=(const CBrush&) = delete;

  BOOL CreateSolidBrush(COLORREF colour);
  BOOL DeleteObject();
  operator HBRUSH() const { return m_hBrush; }  // NOLINT: as in MFC

  static CBrush* FromHandle(HBRUSH brush);

 private:
  HBRUSH m_hBrush = nullptr;
};

// A device context as far as the colour choices of OnCtlColor go.
class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)

 public:
  CDC() = default;

  // Each returns the previous value.
  COLORREF SetTextColor(COLORREF colour);
  COLORREF SetBkColor(COLORREF colour);
  int SetBkMode(int mode);  // TRANSPARENT or OPAQUE

  COLORREF GetTextColor() const { return m_textColor.value_or(GetSysColor(COLOR_WINDOWTEXT)); }
  COLORREF GetBkColor() const { return m_bkColor.value_or(GetSysColor(COLOR_BTNFACE)); }
  int GetBkMode() const { return m_nBkMode; }

  // What was set explicitly; nullopt where the default stands.
  const std::optional<COLORREF>& TextColorSet() const { return m_textColor; }
  const std::optional<COLORREF>& BkColorSet() const { return m_bkColor; }


 private:
  std::optional<COLORREF> m_textColor;
  std::optional<COLORREF> m_bkColor;
  int m_nBkMode = OPAQUE;
};
