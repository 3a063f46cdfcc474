/*
 * Creates button and static control models and decides which C++ class stands for a window class
 * name in a dialog template. A process-wide table maps lower-cased names to factories;
 * registration edits it and AfxCreateControlObject reads it for each template control. The button
 * tests use the same name folding.
 */
#include "afx/afxctrls.h"

#include <map>
#include <string>

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

HICON CButton::SetIcon(HICON hIcon) {
  HICON previous = m_hButtonImage;
  if (previous != hIcon) {
    m_hButtonImage = hIcon;
    NotifyViewChanged(WindowChange::Icon);
  }
  return previous;
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

namespace {
// Allocated once and not freed, so the table stays usable while other static objects are
// destroyed.
std::map<std::string, AfxControlFactory>& Factories() {
  static auto* factories = new std::map<std::string, AfxControlFactory>{
      {"button", [] { return static_cast<CWnd*>(new CButton); }},
      {"static", [] { return static_cast<CWnd*>(new CStatic); }},
  };
  return *factories;
}
// Window class names compare without regard to ASCII case.
std::string ClassKey(const char* className) {
  std::string key(className ? className : "");
  for (char& ch : key) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return key;
}
}  // namespace

void AfxRegisterControlClass(const char* className, AfxControlFactory factory) {
  // A null factory removes the entry, built-in ones included; the name then yields a plain CWnd.
  if (factory == nullptr) {
    Factories().erase(ClassKey(className));
  } else {
    Factories()[ClassKey(className)] = factory;
  }
}

CWnd* AfxCreateControlObject(const CString& className) {
  auto& factories = Factories();
  auto it = factories.find(ClassKey(className));
  return it == factories.end() ? new CWnd : it->second();
}

bool AfxIsButton(const CWnd& wnd) { return ClassKey(wnd.GetWindowClassName()) == "button"; }

bool AfxIsRadioButton(const CWnd& wnd) {
  // The button kind is a number in the masked bits, not separate flags, so it is compared whole;
  // check boxes do not match.
  DWORD kind = wnd.GetStyle() & BS_TYPEMASK;
  return AfxIsButton(wnd) && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}
