#pragma once
// CCmdTarget and message maps in the MFC manner.
//
// A map is a table of entries checked in their order; the first entry that matches a message (by
// message, notification code and control id) handles it; when none does, the base class's map is
// searched, and so on up to CCmdTarget. Each entry holds a thunk generated inside the class's own
// map function, so handlers may be private or protected members.
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_BN_CLICKED(IDC_ADD, &CMyDlg::OnBtnAdd)                        // void OnBtnAdd()
//     ON_NOTIFY(NM_DBLCLK, IDC_TREE, &CMyDlg::OnDblclkTree)            // void (NMHDR*, LRESULT*)
//     ON_MESSAGE(WM_USER + 1, &CMyDlg::OnMyMessage)                    // LRESULT (WPARAM, LPARAM)
//     ON_WM_CTLCOLOR()                                                 // HBRUSH OnCtlColor(CDC*, CWnd*, UINT)
//     ON_WM_SIZE()                                                     // void OnSize(UINT, int cx, int cy)
//   END_MESSAGE_MAP()

#include "afx/afxobject.h"
#include "afx/afxtypes.h"

class CCmdTarget;
class CDC;
class CWnd;

// Header of every WM_NOTIFY message; controls extend it with their own fields after it.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
using LPNMHDR = NMHDR*;

// lParam of WM_CTLCOLOR: the child asking for its colours and the device context it will draw with.
struct AFX_CTLCOLOR {
  CWnd* pWnd = nullptr;
  CDC* pDC = nullptr;
  UINT nCtlType = 0;  // CTLCOLOR_*
};

// Calls one handler; returns true when it handled the message and set *pResult.
using AfxMessageThunk = bool (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // 0 with a null thunk ends the table
  UINT nCode;     // WM_COMMAND: notification code; WM_NOTIFY: NMHDR::code; else unused
  UINT nID;       // WM_COMMAND and WM_NOTIFY: control id (WM_COMMAND ids are 16 bits); else unused
  UINT nLastID;   // last id of a range; equal to nID for single ids
  AfxMessageThunk pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for CCmdTarget's own map
  const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  virtual const AFX_MSGMAP* GetMessageMap() const;

  // Finds the first entry for the message along this object's maps, derived class first; null when
  // none matches. code and id are only compared for WM_COMMAND and WM_NOTIFY.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

  // Looks the message up in the maps and runs its handler. Returns true when a handler ran.
  bool DispatchToMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
};

namespace afx_detail {

// The handler signatures each entry kind accepts; a handler of another signature does not compile.
template <class T, class B>
inline void CallCommand(T* self, void (B::*fn)()) {
  (self->*fn)();
}
template <class T, class B>
inline void CallNotify(T* self, void (B::*fn)(NMHDR*, LRESULT*), NMHDR* header, LRESULT* pResult) {
  (self->*fn)(header, pResult);
}
template <class T, class B>
inline LRESULT CallMessage(T* self, LRESULT (B::*fn)(WPARAM, LPARAM), WPARAM wParam, LPARAM lParam) {
  return (self->*fn)(wParam, lParam);
}
constexpr UINT CommandId(int id) { return static_cast<UINT>(static_cast<WORD>(id)); }

}  // namespace afx_detail

// In the class body. Leaves the class in a protected section.
#define DECLARE_MESSAGE_MAP()                         \
 protected:                                           \
  static const AFX_MSGMAP* GetThisMessageMap();       \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                     \
    using ThisClass [[maybe_unused]] = theClass;                                       \
    using TheBaseClass = baseClass;                                                    \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                          \
  { 0, 0, 0, 0, nullptr }                                                          \
  }                                                                                \
  ;                                                                                \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                              \
  }

// WM_COMMAND from a menu, an accelerator or a control (any code 0 notification, BN_CLICKED among them).
#define ON_COMMAND(id, memberFxn)                                                             \
  {WM_COMMAND, CN_COMMAND, afx_detail::CommandId(id), afx_detail::CommandId(id),              \
   [](CCmdTarget* target, WPARAM, LPARAM, LRESULT* pResult) -> bool {                        \
     afx_detail::CallCommand(static_cast<ThisClass*>(target), memberFxn);                     \
     *pResult = 0;                                                                            \
     return true;                                                                             \
   }},

// WM_COMMAND with a control notification code.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                \
  {WM_COMMAND, static_cast<UINT>(wNotifyCode), afx_detail::CommandId(id),                    \
   afx_detail::CommandId(id),                                                                 \
   [](CCmdTarget* target, WPARAM, LPARAM, LRESULT* pResult) -> bool {                        \
     afx_detail::CallCommand(static_cast<ThisClass*>(target), memberFxn);                     \
     *pResult = 0;                                                                            \
     return true;                                                                             \
   }},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)

// WM_NOTIFY from control id with the notification code.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                 \
  {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
   [](CCmdTarget* target, WPARAM, LPARAM lParam, LRESULT* pResult) -> bool {                 \
     *pResult = 0;                                                                            \
     afx_detail::CallNotify(static_cast<ThisClass*>(target), memberFxn,                       \
                            reinterpret_cast<NMHDR*>(lParam), pResult);                       \
     return true;                                                                             \
   }},

// Any message, handled as LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                        \
  {static_cast<UINT>(message), 0, 0, 0,                                                       \
   [](CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> bool {          \
     *pResult = afx_detail::CallMessage(static_cast<ThisClass*>(target), memberFxn, wParam, lParam); \
     return true;                                                                             \
   }},

// WM_SIZE, handled by the class's void OnSize(UINT nType, int cx, int cy): the new client size in
// pixels.
#define ON_WM_SIZE()                                                                          \
  {WM_SIZE, 0, 0, 0,                                                                          \
   [](CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> bool {          \
     static_cast<ThisClass*>(target)->OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<UINT_PTR>(lParam)), \
                                             HIWORD(static_cast<UINT_PTR>(lParam)));          \
     *pResult = 0;                                                                            \
     return true;                                                                             \
   }},

// WM_CTLCOLOR, handled by the class's HBRUSH OnCtlColor(CDC*, CWnd*, UINT).
#define ON_WM_CTLCOLOR()                                                                      \
  {WM_CTLCOLOR, 0, 0, 0,                                                                      \
   [](CCmdTarget* target, WPARAM, LPARAM lParam, LRESULT* pResult) -> bool {                 \
     auto* colour = reinterpret_cast<AFX_CTLCOLOR*>(lParam);                                  \
     *pResult = reinterpret_cast<LRESULT>(                                                    \
         static_cast<ThisClass*>(target)->OnCtlColor(colour->pDC, colour->pWnd, colour->nCtlType)); \
     return true;                                                                             \
   }},
