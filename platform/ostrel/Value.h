#pragma once
// A value bound to a statement placeholder ("?"), and the list of them for one statement.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "afx/afxstr.h"

namespace Ostrel {

class Value {
 public:
  enum class Kind { Null, Integer, Real, Text };

  Value() = default;
  Value(std::nullptr_t) {}                                   // NOLINT: implicit by design
  Value(int value) : m_value(static_cast<long long>(value)) {}  // NOLINT
  Value(long value) : m_value(static_cast<long long>(value)) {}  // NOLINT
  Value(long long value) : m_value(value) {}                    // NOLINT
  Value(double value) : m_value(value) {}                       // NOLINT
  Value(const char* text) : m_value(std::string(text ? text : "")) {}  // NOLINT
  Value(std::string text) : m_value(std::move(text)) {}               // NOLINT
  Value(std::string_view text) : m_value(std::string(text)) {}        // NOLINT
  Value(const CString& text) : m_value(text.str()) {}                 // NOLINT

  Kind GetKind() const { return static_cast<Kind>(m_value.index()); }
  bool IsNull() const { return m_value.index() == 0; }
  long long AsInteger() const { return std::get<long long>(m_value); }
  double AsReal() const { return std::get<double>(m_value); }
  const std::string& AsText() const { return std::get<std::string>(m_value); }

  friend bool operator==(const Value& a, const Value& b) { return a.m_value == b.m_value; }
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  std::variant<std::monostate, long long, double, std::string> m_value;
};

// Values for the "?" placeholders of one statement, in order.
using Params = std::vector<Value>;

}  // namespace Ostrel
