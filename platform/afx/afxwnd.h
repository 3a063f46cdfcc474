#pragma once
// CWnd: a window as a plain C++ model. Every window and control keeps its id, class, styles,
// rectangle, text, check state, icon, recorded colours, parent and children here; the current
// window backend renders the model and is told of each change (afx/afxbackend.h).
//
// Rectangles: a child's rectangle is in its parent's client coordinates, a top-level window's in
// screen coordinates; all in pixels.

#include <optional>
#include <vector>

#include "afx/afxbackend.h"
#include "afx/afxgeom.h"
#include "afx/afxmsgmap.h"
#include "afx/afxstr.h"
#include "afx/afxtypes.h"

class CDataExchange;
class CDC;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};
using LPMSG = MSG*;

// Colours a control was given by its parent's OnCtlColor, as last asked.
struct CtlColors {
  std::optional<COLORREF> text;
  std::optional<COLORREF> background;
  int backgroundMode = OPAQUE;
  HBRUSH brush = nullptr;
  friend bool operator==(const CtlColors& a, const CtlColors& b) {
    return a.text == b.text && a.background == b.background && a.backgroundMode == b.backgroundMode &&
           a.brush == b.brush;
  }
  friend bool operator!=(const CtlColors& a, const CtlColors& b) { return !(a == b); }
};

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd();
  ~CWnd() override;  // destroys the window model if it still exists
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Null while the C++ object has no window model.
  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT: as in MFC
  // The object that holds a handle; null for an unknown or destroyed handle.
  static CWnd* FromHandle(HWND hWnd);

  // Creation and destruction. Create makes a child of pParentWnd (WS_CHILD) at rect in the parent's
  // client coordinates, or a top-level window without a parent. Fails for an object that already
  // has a window.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Destroys the children first; children the window created itself (from a template) are
  // deleted, member objects only lose their window. Returns FALSE without a window.
  virtual BOOL DestroyWindow();
  // This object takes over the window of the parent's child nID: its handle, its state and its
  // place among the children (the object that held it is deleted if the parent owned it).
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);

  // Identity and style.
  int GetDlgCtrlID() const { return m_nID; }
  const CString& GetWindowClassName() const { return m_strClassName; }
  DWORD GetStyle() const { return m_dwStyle; }
  DWORD GetExStyle() const { return m_dwExStyle; }
  // Returns TRUE when the style changed.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

  // Text.
  void SetWindowText(LPCTSTR lpszString);
  void GetWindowText(CString& rString) const { rString = m_strText; }
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  const CString& GetWindowTextRef() const { return m_strText; }

  // Enabled and visible.
  BOOL EnableWindow(BOOL bEnable = TRUE);  // nonzero when the window was disabled before
  BOOL IsWindowEnabled() const { return (m_dwStyle & WS_DISABLED) == 0; }
  BOOL ShowWindow(int nCmdShow);           // nonzero when the window was visible before
  // Visible itself and all its ancestors.
  BOOL IsWindowVisible() const;

  // Geometry, in pixels.
  void GetWindowRect(LPRECT lpRect) const;  // screen coordinates
  void GetClientRect(LPRECT lpRect) const;  // (0, 0, width, height) of the client area
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  // The rectangle as stored: in the parent's client coordinates, screen coordinates when top-level.
  const CRect& GetModelRect() const { return m_rect; }
  // Frame widths around the client area (top-level windows; zero for children).
  void SetNonClientInsets(const CRect& insets) { m_nonClientInsets = insets; }

  // Hierarchy. Children are in creation (template) order, which is also tab and group order.
  CWnd* GetParent() const { return m_pParent; }
  CWnd* GetTopLevelParent() const;
  CWnd* GetDlgItem(int nID) const;
  CWnd* GetWindow(UINT nCmd) const;  // GW_CHILD, GW_HWNDNEXT, GW_HWNDPREV, GW_HWNDFIRST, GW_HWNDLAST
  // The child that Tab (bPrevious: Shift+Tab) moves the keyboard to from pWndCtl: the next (or
  // previous) tab stop in child order, wrapping, that is visible and enabled (WS_TABSTOP). From a
  // child that is no tab stop, the tab stops after or before it; from null, the first or the
  // last. Null when no other child is a tab stop. Window backends walk a dialog's tab stops so.
  CWnd* GetNextDlgTabItem(const CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  const std::vector<CWnd*>& GetChildWindows() const { return m_children; }
  void SetDlgItemText(int nID, LPCTSTR lpszString);

  // Buttons among the children.
  UINT IsDlgButtonChecked(int nIDButton) const;
  // Checks nIDCheck and unchecks the other buttons with ids from nIDFirst to nIDLast.
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  // The first checked button with an id from nIDFirst to nIDLast, or 0.
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
  // The model's check state (BST_*), kept for every window; buttons use it.
  int GetButtonCheck() const { return m_nCheck; }
  void SetButtonCheck(int nCheck);

  // Icons (WM_SETICON). Return the previous icon.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const { return bBigIcon ? m_hIconBig : m_hIconSmall; }

  // Painting: Invalidate marks the window; the modal loop sends it WM_PAINT (through
  // PreTranslateMessage) when it next is idle.
  void Invalidate(BOOL bErase = TRUE);
  // Marks the window as painted (the whole window; a rectangle is accepted and not kept).
  void ValidateRect(LPCRECT lpRect = nullptr) {
    (void)lpRect;
    m_bPaintPending = false;
  }
  bool IsPaintPending() const { return m_bPaintPending; }

  // Messages. SendMessage runs WindowProc at once; PostMessage queues the message for the modal
  // loop (AfxDispatchPostedMessages).
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Input messages on their way to a window pass the PreTranslateMessage of the window and then
  // of each ancestor; TRUE stops the message there.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Dispatch through the message maps; TRUE when a handler ran. WM_COMMAND and WM_NOTIFY go
  // through OnCommand and OnNotify.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // What a message does when no handler takes it: WM_SETICON stores the icon, WM_SETTEXT the text,
  // WM_CTLCOLOR gives the default brush, WM_PAINT clears the pending paint.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Dialog data exchange: runs DoDataExchange; FALSE when an exchange failed (see CDataExchange).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX);

  // Colours. OnCtlColor is the default answer to WM_CTLCOLOR: the dialog-face brush (the window
  // brush for edit controls). Not virtual: a class takes WM_CTLCOLOR with ON_WM_CTLCOLOR().
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  // Which CTLCOLOR_* this control asks its parent for, or -1 when it asks for none: static text,
  // group boxes, check boxes and radio buttons CTLCOLOR_STATIC, push buttons CTLCOLOR_BTN, edits
  // CTLCOLOR_EDIT.
  int GetCtlColorType() const;
  // Asks the parent (WM_CTLCOLOR) for this control's colours and records them; returns the brush.
  HBRUSH QueryCtlColors();
  const CtlColors& GetCtlColors() const { return m_ctlColors; }

  // Tells the backend's view of this window that its model changed (no effect without a window).
  void NotifyViewChanged(WindowChange change, UINT_PTR item = 0);

 protected:
  // Called after the window model was destroyed (handle gone); the object may reset its own state.
  virtual void PostNcDestroy();
  // Creates the model: handle, class, style, text, rect, parent (appended to its children).
  // bAutoDelete: the parent deletes this object when it is destroyed.
  BOOL CreateModel(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, DWORD dwExStyle,
                   const RECT& rect, CWnd* pParentWnd, int nID, bool bAutoDelete);

 private:
  friend class CDialog;
  friend class CButton;
  void SetStyleBits(DWORD style);
  CPoint ClientOriginOnScreen() const;

  int m_nID = 0;
  CString m_strClassName;
  DWORD m_dwStyle = 0;
  DWORD m_dwExStyle = 0;
  CRect m_rect;
  CRect m_nonClientInsets;
  CString m_strText;
  int m_nCheck = BST_UNCHECKED;
  HICON m_hIconSmall = nullptr;
  HICON m_hIconBig = nullptr;
  HICON m_hButtonImage = nullptr;  // BM_SETIMAGE of buttons
  CtlColors m_ctlColors;
  bool m_bPaintPending = false;
  bool m_bAutoDelete = false;  // the parent deletes this object
  CWnd* m_pParent = nullptr;
  std::vector<CWnd*> m_children;
};
