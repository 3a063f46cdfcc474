#include "afx/afxrctemplate.h"

const CDialogItemTemplate* CDialogTemplate::FindControl(int controlId) const {
  for (const auto& control : controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

const CDialogTemplate* ResourceScriptContents::FindDialog(UINT id) const {
  for (const auto& dialog : dialogs) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

const CIconResource* ResourceScriptContents::FindIcon(UINT id) const {
  for (const auto& icon : icons) {
    if (icon.id == id) return &icon;
  }
  return nullptr;
}
