// Folding through what Windows itself offers: NormalizeString (compatibility decomposition),
// the removal of combining marks, Latin letters without a decomposition written in ASCII from a
// table of our own, and LCMapStringEx's lower case of the invariant locale, with the few full case
// foldings that are longer than the letter (ß as ss). Windows gives no pinyin of Han characters
// to a program, so HanToLatin finds none here: a search by pinyin works on Linux only.

#include "textfold/TextFold.h"

#include <windows.h>

#include <unordered_map>

namespace textfold {
namespace {

constexpr std::size_t kCacheLimit = 1 << 20;

std::wstring ToWide(std::string_view text) {
  // MultiByteToWideChar without MB_ERR_INVALID_CHARS reads a malformed byte as U+FFFD.
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string ToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

bool FoldsAsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::wstring Decomposed(const std::wstring& text) {
  const int length = NormalizeString(NormalizationKD, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return text;
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  const int made = NormalizeString(NormalizationKD, text.data(), static_cast<int>(text.size()), out.data(), length);
  if (made <= 0) return text;
  out.resize(static_cast<std::size_t>(made));
  return out;
}

bool IsCombiningMark(wchar_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Latin letters that neither decompose nor fold to ASCII, in the lower case: their ASCII spelling.
const wchar_t* AsciiSpelling(wchar_t c) {
  switch (c) {
    case L'\u00DF': return L"ss";  // ß
    case L'\u00E6': return L"ae";  // æ
    case L'\u00F0': return L"d";   // ð
    case L'\u00F8': return L"o";   // ø
    case L'\u00FE': return L"th";  // þ
    case L'\u0111': return L"d";   // đ
    case L'\u0127': return L"h";   // ħ
    case L'\u0131': return L"i";   // ı
    case L'\u0142': return L"l";   // ł
    case L'\u014B': return L"n";   // ŋ
    case L'\u0153': return L"oe";  // œ
    case L'\u0167': return L"t";   // ŧ
    case L'\u0180': return L"b";   // ƀ
    case L'\u01B6': return L"z";   // ƶ
    case L'\u0250': return L"a";   // ɐ
    default: return nullptr;
  }
}

std::wstring Lowered(const std::wstring& text) {
  if (text.empty()) return text;
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0, nullptr, nullptr, 0);
  if (length <= 0) return text;
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), static_cast<int>(text.size()), out.data(), length,
                nullptr, nullptr, 0);
  return out;
}

std::string Fold(std::string_view text) {
  const std::wstring lowered = Lowered(Decomposed(ToWide(text)));
  std::wstring folded;
  folded.reserve(lowered.size());
  for (wchar_t c : lowered) {
    if (IsCombiningMark(c)) continue;
    if (c == L'\u03C2') c = L'\u03C3';  // final sigma folds as sigma
    if (const wchar_t* ascii = AsciiSpelling(c)) folded += ascii;
    else folded += c;
  }
  return ToUtf8(folded);
}

}  // namespace

std::string FoldCase(std::string_view text) {
  if (FoldsAsAscii(text)) return LowerAscii(text);
  thread_local std::unordered_map<std::string, std::string> cache;
  if (auto found = cache.find(std::string(text)); found != cache.end()) return found->second;
  if (cache.size() >= kCacheLimit) cache.clear();
  std::string folded = Fold(text);
  cache.emplace(std::string(text), folded);
  return folded;
}

std::vector<std::string> HanToLatin(std::string_view) { return {}; }

}  // namespace textfold
