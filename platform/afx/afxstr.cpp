#include "afx/afxstr.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
bool IsTrimSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}
}  // namespace

CString& CString::TrimLeft() {
  std::size_t first = 0;
  while (first < m_text.size() && IsTrimSpace(m_text[first])) ++first;
  m_text.erase(0, first);
  return *this;
}

CString& CString::TrimRight() {
  std::size_t end = m_text.size();
  while (end > 0 && IsTrimSpace(m_text[end - 1])) --end;
  m_text.erase(end);
  return *this;
}

int CString::Find(const char* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  auto pos = m_text.find(sub, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  auto pos = m_text.find(ch, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(m_text.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  if (count >= GetLength()) return *this;
  return CString(m_text.substr(m_text.size() - static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const {
  if (first < 0) first = 0;
  if (first >= GetLength()) return CString();
  return CString(m_text.substr(static_cast<std::size_t>(first)));
}

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count <= 0 || first >= GetLength()) return CString();
  return CString(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

int CString::Replace(const char* from, const char* to) {
  if (!from || !*from) return 0;
  const std::string needle(from), with(to ? to : "");
  int count = 0;
  for (std::size_t pos = m_text.find(needle); pos != std::string::npos; pos = m_text.find(needle, pos + with.size())) {
    m_text.replace(pos, needle.size(), with);
    ++count;
  }
  return count;
}

void CString::FormatRaw(const char* format, ...) {
  if (!format) {
    m_text.clear();
    return;
  }
  va_list args;
  va_start(args, format);
  va_list probe;
  va_copy(probe, args);
  const int needed = std::vsnprintf(nullptr, 0, format, probe);
  va_end(probe);
  if (needed < 0) {
    m_text.clear();
  } else {
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    m_text.assign(buffer.data(), static_cast<std::size_t>(needed));
  }
  va_end(args);
}

std::string_view AfxTrimSpace(std::string_view text) {
  while (!text.empty() && IsTrimSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool AfxEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
  }
  return true;
}
