#include "toolkitpro/PropertyGridItem.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// True when format holds exactly one floating-point conversion (flags, width and precision
// allowed, no '*') and otherwise only plain text and "%%".
bool IsSingleRealFormat(const char* format) {
  // GetValueText hands snprintf exactly one double, so any other count or type of conversion must
  // fail here. "%.1f%%" counts one and passes; "%d", "%f %f" and plain "abc" do not.
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    // p already stands on the second '%', and the loop's own step moves past it, so it is not
    // taken for the start of a conversion.
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == 'l') ++p;
    // The end of the string is tested first because strchr also finds the terminating zero: "%.2"
    // would otherwise pass and the loop would step beyond the text.
    if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

// Where the one conversion of a format checked by IsSingleRealFormat lies: its '%', the start and
// end of its precision digits (after the '.', equal when it has none) and its conversion letter.
struct Conversion {
  std::size_t percent = 0;
  std::size_t precisionBegin = 0;
  std::size_t precisionEnd = 0;
  bool hasPrecision = false;
  std::size_t letter = 0;
};

Conversion FindConversion(std::string_view format) {
  Conversion found;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    found.percent = i;
    std::size_t p = i + 1;
    while (p < format.size() && std::strchr("-+ #0", format[p])) ++p;
    while (p < format.size() && format[p] >= '0' && format[p] <= '9') ++p;
    found.precisionBegin = found.precisionEnd = p;
    if (p < format.size() && format[p] == '.') {
      found.hasPrecision = true;
      found.precisionBegin = found.precisionEnd = ++p;
      while (p < format.size() && format[p] >= '0' && format[p] <= '9') ++p;
      found.precisionEnd = p;
    }
    if (p < format.size() && format[p] == 'l') ++p;
    found.letter = p;
    return found;
  }
  return found;
}

// The format with its conversion's precision set to precision.
CString WithPrecision(std::string_view format, int precision) {
  const Conversion c = FindConversion(format);
  std::string made(format.substr(0, c.hasPrecision ? c.precisionBegin : c.precisionEnd));
  if (!c.hasPrecision) made += '.';
  made += std::to_string(precision);
  made += format.substr(c.precisionEnd);
  return CString(made.c_str());
}

// The fewest digits, from the format's own precision up, with which the format's conversion
// shows value such that it reads back as value. A value read back within 1e-12 of it (relative
// to values above 1) counts as shown: a percentage kept as a fraction carries a rounding error in its last bits
// (35 % is 0.35000000000000003), which no one typed.
int PrecisionToShow(std::string_view format, double value) {
  const Conversion c = FindConversion(format);
  int least = 6;  // printf's precision when the format gives none
  if (c.hasPrecision) {
    least = 0;
    for (std::size_t i = c.precisionBegin; i < c.precisionEnd; ++i) least = least * 10 + (format[i] - '0');
  }
  if (!std::isfinite(value)) return least;
  const char letter = format[c.letter];
  const char bare[] = {'%', '.', '*', letter, '\0'};
  const double tolerance = 1e-12 * std::max(1.0, std::fabs(value));
  constexpr int kMost = 17;  // digits enough for any double in either notation
  for (int precision = least; precision < kMost; ++precision) {
    char buffer[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::snprintf(buffer, sizeof buffer, bare, precision, value);
#pragma GCC diagnostic pop
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return least;
    if (std::fabs(std::strtod(buffer, nullptr) - value) <= tolerance) return precision;
  }
  return std::max(least, kMost);
}

// Whether text is empty or white space only: nothing typed.
bool IsBlank(const CString& text) {
  CString trimmed = text;
  trimmed.Trim();
  return trimmed.IsEmpty();
}

// The text without surrounding white space and without one leading '+'.
std::string_view NumberBody(const CString& text, CString& trimmed) {
  // The returned view points into trimmed, so the caller must keep that string alive and unchanged
  // while parsing. The '+' is removed because from_chars does not accept one.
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
  // The whole body must be consumed, so "12abc" fails. from_chars also reads "inf" and "nan",
  // which the isfinite test refuses. value is written only on success.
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
  // "3.5" stops at the point and fails, as does a number too large for long.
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
    case GridEditResult::ValueRequired: return "the row must keep a value";
  }
  return "unknown edit result";
}

CString GridEditRefusalText(GridEditResult result, PropertyItemKind kind) {
  switch (result) {
    case GridEditResult::Changed:
    case GridEditResult::Unchanged: return CString();
    case GridEditResult::NotANumber: return kind == PropertyItemKind::Integer ? "请输入整数" : "请输入数字";
    case GridEditResult::ValueRequired: return "此项必须有数值，不能清除";
    case GridEditResult::NotAChoice: return "请从列表中选择";
    case GridEditResult::ViewOnly: return "此项不能修改";
    case GridEditResult::IsCategory:
    case GridEditResult::NotInGrid: return "此处不能输入";
  }
  return CString();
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

// The base refuses every text, which is the behaviour a kind without a value gets.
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
  // Compared before Store overwrites the old value. Store runs even for equal text, so the linked
  // variable is written again.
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
  // The format's precision, or more where the value has more decimals, so that the text shows
  // the value itself and a typed 32.0033 does not look like 32.00.
  const int precision = PrecisionToShow(m_strFormat.GetString(), m_dValue);
  const CString format = WithPrecision(m_strFormat.GetString(), precision);
  char buffer[512];
  // The format was checked to hold exactly one floating-point conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int length = std::snprintf(buffer, sizeof buffer, format.GetString(), m_dValue);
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
