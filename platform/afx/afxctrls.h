#pragma once
// Standard controls as window models: buttons (push, check, radio, group box) and static controls.

#include "afx/afxwnd.h"

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  CButton() = default;

  using CWnd::Create;
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);


  // Image shown on the button (BM_SETIMAGE with an icon); returns the previous one.
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const { return m_hButtonImage; }
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  CStatic() = default;
  using CWnd::Create;
  BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
};

// Makes the model object for a control of a template by its window class ("Button" → CButton,
// "Static" → CStatic, registered classes, else a plain CWnd). The caller owns the object.
using AfxControlFactory = CWnd* (*)();
void AfxRegisterControlClass(const char* className, AfxControlFactory factory);
CWnd* AfxCreateControlObject(const CString& className);

// Whether a window is a button of a radio or check kind (by class name and style).
bool AfxIsRadioButton(const CWnd& wnd);
bool AfxIsButton(const CWnd& wnd);
