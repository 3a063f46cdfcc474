#pragma once
// The process-wide context-menu settings of the host's list and tree controls. A control
// holds a pointer to the item array returned by GetBSListMenuAry(); Attach fills that same
// array with a named item set, ResumeDefult with the default set, so a holder of the pointer
// always sees the current set.

#include "afx/afxstr.h"
#include "afx/afxcoll.h"

// One entry of a context menu.
struct stuMenuItem {
  CString strText;      // the entry as the user reads it
  UINT nCommandID = 0;  // sent as WM_COMMAND to the control's parent when chosen
  BOOL bEnabled = TRUE; // a disabled entry is shown greyed and cannot be chosen
  BOOL bSeparator = FALSE;  // a separator line; text and command are ignored
};

class CCtrlMenumGlobalSetting {
 public:
  // The name of the default set: the set after start-up and after ResumeDefult. It has no
  // entries, so a tree without a set of its own shows no context menu.
  static constexpr const char* kDefaultSetName = "";

  // The array that the current set fills; owned by the settings, valid for the process's
  // lifetime.
  CArray<stuMenuItem>* GetBSListMenuAry() { return &m_items; }

  // Switches to the named set: the array is refilled with the set's entries, all enabled.
  // Returns the name of the set that was current before. An unknown name changes nothing
  // (HasSet tells which names are known; GetAttachedName which set is current).
  CString Attach(const CString& setName);
  // Back to the default set.
  void ResumeDefult();

  bool HasSet(const CString& setName) const;
  const CString& GetAttachedName() const { return m_strAttached; }

 private:
  friend CCtrlMenumGlobalSetting& GetCtrlMenumGlobalSetting();
  CCtrlMenumGlobalSetting();

  CArray<stuMenuItem> m_items;
  CString m_strAttached;
};

// The process-wide instance, made on first use.
CCtrlMenumGlobalSetting& GetCtrlMenumGlobalSetting();
