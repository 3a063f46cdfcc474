#pragma once
// Rows of the property grid: categories (made by the grid) and the three value kinds that a
// dialog constructs and hands to the grid (TextItem, RealItem, IntegerItem).

#include <memory>
#include <vector>

#include "afx/afxstr.h"

class CPropertyGrid;
class CPropertyGridItem;

// How the user may change a row's value.
enum PropertyItemStyle {
  ItemEditable = 0,      // typed in place; the style of every new row
  ItemViewOnly = 1,      // shown only; the user cannot change it
  ItemDropDownList = 2,  // chosen from the row's fixed choices; cannot be typed
};

enum class PropertyItemKind { Category, Text, Real, Integer };

// Outcome of one edit made by the user (typed text or a chosen entry).
enum class GridEditResult {
  Changed,       // accepted; the value differs from before, the grid's parent was notified
  Unchanged,     // accepted; the value is the one the row already had, nobody was notified
  NotInGrid,     // the row is null or belongs to no grid (or to another grid)
  IsCategory,    // a category has no value
  ViewOnly,      // the row's style forbids edits
  NotAChoice,    // a drop-down row was given a text that is not one of its choices
  NotANumber,    // a real or integer row was given a text that is not a finite number of its kind
  ValueRequired, // blank text on a real or integer row that must keep a value
};

// A clear one-line text for an edit result, for messages and test failures.
const char* GridEditResultText(GridEditResult result);
// What the user is told of a refused edit, in the windows' language; empty for an accepted one.
CString GridEditRefusalText(GridEditResult result, PropertyItemKind kind);

// A list of rows in display order; the rows are owned by the grid.
class CPropertyGridItems {
 public:
  int GetCount() const { return static_cast<int>(m_items.size()); }
  // nullptr when index is out of range.
  CPropertyGridItem* GetAt(int index) const;
  // The first item of the list whose caption equals caption byte for byte; nullptr when none.
  CPropertyGridItem* FindItemByCaption(const CString& caption) const;

  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  friend class CPropertyGrid;
  friend class CPropertyGridItem;
  std::vector<CPropertyGridItem*> m_items;
};

class CPropertyGridItem {
 public:
  virtual ~CPropertyGridItem();
  CPropertyGridItem(const CPropertyGridItem&) = delete;
  CPropertyGridItem& operator=(const CPropertyGridItem&) = delete;

  PropertyItemKind GetKind() const { return m_kind; }
  bool IsCategory() const { return m_kind == PropertyItemKind::Category; }
  const CString& GetCaption() const { return m_strCaption; }
  // 0 when the row has been given no id.
  UINT GetID() const { return m_nID; }
  PropertyItemStyle GetStyle() const { return m_style; }
  const std::vector<CString>& GetChoices() const { return m_choices; }
  bool IsExpanded() const { return m_bExpanded; }
  // The row's tool tip (CPropertyGrid::SetItemToolTip); empty when it has none.
  const CString& GetToolTip() const { return m_strToolTip; }
  // The grid that owns the row; nullptr until the row has been appended.
  CPropertyGrid* GetGrid() const { return m_pGrid; }
  // The category of a row; nullptr for a category or a row not yet appended.
  CPropertyGridItem* GetParentItem() const { return m_pParent; }
  // The rows of a category in display order; empty for a value row.
  const CPropertyGridItems& ChildItems() const { return m_children; }

  // The value as the grid shows it (reals through their format); empty for a category and for
  // a row without a value.
  virtual CString GetValueText() const { return CString(); }
  // False for a real or integer row after CPropertyGrid::SetItemNoValue, or after the user cleared
  // it, until the program or the user gives it a value again; true for every other row.
  bool HasValue() const { return m_bHasValue; }
  // Whether the user may clear the row's value (blank input on a real or integer row);
  // CPropertyGrid::SetItemNoValueAllowed. False for a new row.
  bool IsNoValueAllowed() const { return m_bNoValueAllowed; }
  // Why the user's last edit of the row was refused, for the cell's tool tip; empty once an edit
  // of the row was accepted or the program set its value.
  const CString& GetRefusal() const { return m_strRefusal; }
  // Whether the row is marked (CPropertyGrid::SetItemMarked): shown set apart from the others.
  bool IsMarked() const { return m_bMarked; }

 protected:
  CPropertyGridItem(PropertyItemKind kind, const CString& caption);

  // Parses text as a value of this row's kind and stores it; false (row unchanged) when the
  // text is not such a value. changed tells whether the stored value differs from before.
  // A row without a value also takes blank text (nothing typed): accepted, unchanged, still
  // without a value.
  virtual bool SetValueFromText(const CString& text, bool& changed);

  bool m_bHasValue = true;

 private:
  friend class CPropertyGrid;

  bool m_bNoValueAllowed = false;
  CString m_strRefusal;

  PropertyItemKind m_kind;
  CString m_strCaption;
  CString m_strToolTip;
  UINT m_nID = 0;
  PropertyItemStyle m_style = ItemEditable;
  std::vector<CString> m_choices;
  bool m_bExpanded = false;
  bool m_bMarked = false;
  CPropertyGrid* m_pGrid = nullptr;
  CPropertyGridItem* m_pParent = nullptr;
  CPropertyGridItems m_children;
  // Owned children; m_children lists the same rows in order.
  std::vector<std::unique_ptr<CPropertyGridItem>> m_ownedChildren;
};

class TextItem : public CPropertyGridItem {
 public:
  TextItem(const CString& caption, const CString& value = CString());
  const CString& GetText() const { return m_strValue; }
  CString GetValueText() const override { return m_strValue; }

 protected:
  bool SetValueFromText(const CString& text, bool& changed) override;

 private:
  friend class CPropertyGrid;
  void Store(const CString& value);

  CString m_strValue;
  CString* m_pLinked = nullptr;  // not owned
};

class RealItem : public CPropertyGridItem {
 public:
  // format: a printf conversion for one double ("%.2f"); a format that is not exactly one
  // floating-point conversion is replaced by "%.2f". Its precision is the fewest decimals shown:
  // a value with more shows as many as it needs to read back as itself (32.0033 shows
  // "32.0033", 32.5 "32.50"), so that the text never hides what the row holds.
  RealItem(const CString& caption, double value, const CString& format = "%.2f");
  double GetReal() const { return m_dValue; }
  CString GetValueText() const override;

 protected:
  bool SetValueFromText(const CString& text, bool& changed) override;

 private:
  friend class CPropertyGrid;
  void Store(double value);

  double m_dValue;  // exact; the format only affects how it is shown
  CString m_strFormat;
  double* m_pLinked = nullptr;  // not owned
};

class IntegerItem : public CPropertyGridItem {
 public:
  IntegerItem(const CString& caption, long value = 0);
  CString GetValueText() const override;

 protected:
  bool SetValueFromText(const CString& text, bool& changed) override;

 private:
  friend class CPropertyGrid;
  void Store(long value);

  // Whether value can be stored: always, unless the row is linked to an int.
  bool Fits(long value) const;

  long m_nValue;
  long* m_pLinked = nullptr;    // not owned
  int* m_pLinkedInt = nullptr;  // not owned; at most one of the two links is set
};
