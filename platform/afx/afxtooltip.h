#pragma once
// CToolTipCtrl: tool tips for the controls of a window. The control is a hidden popup of its
// owner; each tool is a window with a text. Mouse messages relayed to it (RelayEvent, usually from
// the owner's PreTranslateMessage) tell it which tool is under the pointer: that tool's tip is
// the one shown while the control is active. Delays are remembered for the window backend, which
// times the real tip; here a tip counts as shown as soon as the pointer rests on its tool.

#include <vector>

#include "afx/afxwnd.h"

// Styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;  // tips also when the owner is not the active window
constexpr DWORD TTS_NOPREFIX = 0x02;

// Delay kinds (SetDelayTime / GetDelayTime).
constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

// Messages that reach a tool tip control.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;

struct ToolTipTool {
  HWND hwndTool = nullptr;  // the window the tip belongs to
  CString text;
};

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  static constexpr const char* kClassName = "tooltips_class32";

  CToolTipCtrl() = default;
  ~CToolTipCtrl() override;

  using CWnd::Create;
  // Creates the hidden popup owned by pParentWnd. FALSE without an owner or when it exists.
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

  void Activate(BOOL bActivate);
  bool IsActive() const { return m_bActive; }

  // TTDT_AUTOMATIC sets the three delays from iTime (initial; autopop 10 times; reshow a fifth);
  // a negative iTime restores the defaults. Milliseconds.
  void SetDelayTime(DWORD dwDuration, int iTime);
  int GetDelayTime(DWORD dwDuration) const;
  // Pixels; -1 for no limit. Returns the previous width.
  int SetMaxTipWidth(int iWidth);
  int GetMaxTipWidth() const { return m_nMaxTipWidth; }

  // Adds a tip for pWnd; a window that has a tip already gets the new text. FALSE for a null
  // window or one without a handle.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText);
  int GetToolCount() const { return static_cast<int>(m_tools.size()); }
  const std::vector<ToolTipTool>& GetTools() const { return m_tools; }
  // The tip text of pWnd; empty when it has none.
  void GetText(CString& str, CWnd* pWnd) const;

  // A mouse message on its way to a window: WM_MOUSEMOVE over a tool makes its tip the shown one,
  // over another window hides the tip; a button press hides it. Other messages are ignored.
  void RelayEvent(LPMSG lpMsg);
  // The tool whose tip shows now; null when none shows (or the control is inactive).
  HWND GetShownTool() const { return m_bActive ? m_hShownTool : nullptr; }
  CString GetShownText() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  const ToolTipTool* FindTool(HWND hwnd) const;
  void SetShownTool(HWND hwnd);

  std::vector<ToolTipTool> m_tools;
  bool m_bActive = false;
  int m_nInitialDelay = 500;   // ms
  int m_nAutoPopDelay = 5000;  // ms
  int m_nReshowDelay = 100;    // ms
  int m_nMaxTipWidth = -1;     // pixels; -1: no limit
  HWND m_hShownTool = nullptr;
};
