#include "toolkitpro/PropertyGridItem.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// True when format holds exactly one floating-point conversion (flags, width and precision
// allowed, no '*') and otherwise only plain text and "%%".
bool IsSingleRealFormat(const char* format) {
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == 'l') ++p;
    if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

// Whether text is empty or white space only: nothing typed.
bool IsBlank(const CString& text) {
  CString trimmed = text;
  trimmed.Trim();
  return trimmed.IsEmpty();
}

// The text without surrounding white space and without one leading '+'.
std::string_view NumberBody(const CString& text, CString& trimmed) {
  trimmed = text;
  trimmed.Trim();
  std::string_view body = trimmed.view();
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  return body;
}

bool ParseReal(const CString& text, double& value) {
  CString trimmed;
  std::string_view body = NumberBody(text, trimmed);
  if (body.empty()) return false;
  double parsed = 0.0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed);
  if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool ParseInteger(const CString& text, long& value) {
  CString trimmed;
  std::string_view body = NumberBody(text, trimmed);
  if (body.empty()) return false;
  long parsed = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed);
  if (ec != std::errc() || end != body.data() + body.size()) return false;
  value = parsed;
  return true;
}

}  // namespace

const char* GridEditResultText(GridEditResult result) {
  switch (result) {
    case GridEditResult::Changed: return "value changed";
    case GridEditResult::Unchanged: return "value unchanged";
    case GridEditResult::NotInGrid: return "the row is not in this grid";
    case GridEditResult::IsCategory: return "a category has no value";
    case GridEditResult::ViewOnly: return "the row is view-only";
    case GridEditResult::NotAChoice: return "the text is not one of the row's choices";
    case GridEditResult::NotANumber: return "the text is not a number of the row's kind";
  }
  return "unknown edit result";
}

CPropertyGridItem* CPropertyGridItems::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<std::size_t>(index)];
}

CPropertyGridItem* CPropertyGridItems::FindItemByCaption(const CString& caption) const {
  for (CPropertyGridItem* item : m_items)
    if (item->GetCaption() == caption) return item;
  return nullptr;
}

CPropertyGridItem::CPropertyGridItem(PropertyItemKind kind, const CString& caption)
    : m_kind(kind), m_strCaption(caption) {}

CPropertyGridItem::~CPropertyGridItem() = default;

bool CPropertyGridItem::SetValueFromText(const CString&, bool& changed) {
  changed = false;
  return false;
}

TextItem::TextItem(const CString& caption, const CString& value)
    : CPropertyGridItem(PropertyItemKind::Text, caption), m_strValue(value) {}

void TextItem::Store(const CString& value) {
  m_strValue = value;
  if (m_pLinked) *m_pLinked = m_strValue;
}

bool TextItem::SetValueFromText(const CString& text, bool& changed) {
  changed = !(m_strValue == text);
  Store(text);
  return true;
}

RealItem::RealItem(const CString& caption, double value, const CString& format)
    : CPropertyGridItem(PropertyItemKind::Real, caption),
      m_dValue(value),
      m_strFormat(IsSingleRealFormat(format) ? format : CString("%.2f")) {}

CString RealItem::GetValueText() const {
  if (!m_bHasValue) return CString();
  char buffer[512];
  // The format was checked to hold exactly one floating-point conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int length = std::snprintf(buffer, sizeof buffer, m_strFormat.GetString(), m_dValue);
#pragma GCC diagnostic pop
  if (length < 0) return CString();
  if (static_cast<std::size_t>(length) >= sizeof buffer) length = sizeof buffer - 1;
  return CString(buffer, length);
}

void RealItem::Store(double value) {
  m_dValue = value;
  m_bHasValue = true;
  if (m_pLinked) *m_pLinked = m_dValue;
}

bool RealItem::SetValueFromText(const CString& text, bool& changed) {
  double value = 0.0;
  if (!m_bHasValue && IsBlank(text)) {
    changed = false;
    return true;
  }
  if (!ParseReal(text, value)) {
    changed = false;
    return false;
  }
  changed = value != m_dValue || !m_bHasValue;
  Store(value);
  return true;
}

IntegerItem::IntegerItem(const CString& caption, long value)
    : CPropertyGridItem(PropertyItemKind::Integer, caption), m_nValue(value) {}

CString IntegerItem::GetValueText() const { return m_bHasValue ? FormatString("%ld", m_nValue) : CString(); }

bool IntegerItem::Fits(long value) const {
  return !m_pLinkedInt || (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max());
}

void IntegerItem::Store(long value) {
  m_nValue = value;
  m_bHasValue = true;
  if (m_pLinked) *m_pLinked = m_nValue;
  if (m_pLinkedInt) *m_pLinkedInt = static_cast<int>(m_nValue);
}

bool IntegerItem::SetValueFromText(const CString& text, bool& changed) {
  long value = 0;
  if (!m_bHasValue && IsBlank(text)) {
    changed = false;
    return true;
  }
  if (!ParseInteger(text, value) || !Fits(value)) {
    changed = false;
    return false;
  }
  changed = value != m_nValue || !m_bHasValue;
  Store(value);
  return true;
}
