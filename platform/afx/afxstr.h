#pragma once
// CString: a byte string whose multi-byte code page is UTF-8. Comparisons are byte-wise.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "afx/afxtypes.h"

class CString {
 public:
  CString() = default;
  CString(const char* text) : m_text(text ? text : "") {}  // NOLINT: implicit, as in MFC
  CString(const char* text, int length) : m_text(text ? std::string(text, static_cast<std::size_t>(length)) : std::string()) {}
  CString(std::string text) : m_text(std::move(text)) {}  // NOLINT
  CString(std::string_view text) : m_text(text) {}        // NOLINT
  CString(char ch, int repeat = 1) : m_text(static_cast<std::size_t>(repeat > 0 ? repeat : 0), ch) {}

  // Access.
  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  const char* GetString() const { return m_text.c_str(); }
  operator const char*() const { return m_text.c_str(); }  // NOLINT: LPCTSTR conversion, as in MFC
  char GetAt(int index) const { return m_text.at(static_cast<std::size_t>(index)); }
  void SetAt(int index, char ch) { m_text.at(static_cast<std::size_t>(index)) = ch; }
  const std::string& str() const { return m_text; }
  std::string_view view() const { return m_text; }

  // Assignment and concatenation.
  CString& operator=(const char* text) { m_text = text ? text : ""; return *this; }
  CString& operator+=(const CString& other) { m_text += other.m_text; return *this; }
  CString& operator+=(const char* text) { if (text) m_text += text; return *this; }
  CString& operator+=(char ch) { m_text += ch; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.m_text + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_text); }

  // Byte-wise comparison.
  int Compare(const char* other) const { return m_text.compare(other ? other : ""); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
  friend bool operator==(const char* a, const CString& b) { return b == a; }
#if __cplusplus >= 202002L
  friend auto operator<=>(const CString& a, const CString& b) { return a.m_text <=> b.m_text; }
#else
  // A host may build as C++17: the operators C++20 derives from == and <=>.
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }
  friend bool operator>(const CString& a, const CString& b) { return b.m_text < a.m_text; }
  friend bool operator<=(const CString& a, const CString& b) { return !(b.m_text < a.m_text); }
  friend bool operator>=(const CString& a, const CString& b) { return !(a.m_text < b.m_text); }
#endif

  // Trimming of white space (space, tab, line feed, vertical tab, form feed, carriage return).
  CString& Trim() { TrimRight(); return TrimLeft(); }
  CString& TrimLeft();
  CString& TrimRight();

  // Search and extraction; positions and lengths count bytes.
  int Find(const char* sub, int start = 0) const;
  int Find(char ch, int start = 0) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  int Replace(const char* from, const char* to);

  // printf-style formatting. CString arguments are passed as their text.
  template <class... Args>
  void Format(const char* format, const Args&... args) {
    FormatRaw(format, Pass(args)...);
  }
  template <class... Args>
  void AppendFormat(const char* format, const Args&... args) {
    CString tail;
    tail.FormatRaw(format, Pass(args)...);
    m_text += tail.m_text;
  }

 private:
  static const char* Pass(const CString& s) { return s.GetString(); }
  template <class T>
  static const T& Pass(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> || std::is_array_v<T>,
                  "Format takes numbers, C strings and CString");
    return value;
  }
  void FormatRaw(const char* format, ...) __attribute__((format(printf, 2, 3)));

  std::string m_text;
};

// Convenience: format into a new string.
template <class... Args>
CString FormatString(const char* format, const Args&... args) {
  CString s;
  s.Format(format, args...);
  return s;
}

// Whether two texts are equal when ASCII letters are compared without regard to case; every
// other byte must match exactly. Names of columns, tables and key words compare so.
bool AfxEqualNoCase(std::string_view a, std::string_view b);

// The text without the white space around it that CString::Trim drops (space, tab, line feed,
// vertical tab, form feed, carriage return), as a view into text.
std::string_view AfxTrimSpace(std::string_view text);
