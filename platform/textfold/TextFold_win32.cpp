// Folding through Windows' own text functions: compatibility decomposition (NormalizeString),
// combining marks dropped (GetStringTypeW), lower case by the linguistic rules (LCMapStringEx).
// Windows offers no transliteration of Han characters, so no pinyin: a Chinese name is found by
// its own characters there.

#include "textfold/TextFold.h"

#include <vector>

#include "os/Wide.h"  // windows.h

namespace textfold {
namespace {

// Latin letters that neither decompose nor lower to ASCII, in the lower case: their ASCII spelling,
// as ICU's Latin-ASCII writes them on Linux ("Straße" as "strasse", "Łódź" as "lodz").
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
    default: return nullptr;
  }
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  const std::wstring wide = VdvOs::WideFromUtf8(text);
  std::wstring decomposed = wide;
  const int needed = NormalizeString(NormalizationKD, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0);
  if (needed > 0) {
    decomposed.assign(static_cast<std::size_t>(needed), L'\0');
    const int made = NormalizeString(NormalizationKD, wide.c_str(), static_cast<int>(wide.size()), decomposed.data(), needed);
    if (made > 0) decomposed.resize(static_cast<std::size_t>(made));
    else decomposed = wide;
  }
  std::vector<WORD> types(decomposed.size());
  std::wstring bare;
  if (!decomposed.empty() &&
      GetStringTypeW(CT_CTYPE3, decomposed.c_str(), static_cast<int>(decomposed.size()), types.data())) {
    for (std::size_t k = 0; k < decomposed.size(); ++k)
      if ((types[k] & C3_NONSPACING) == 0) bare += decomposed[k];
  } else {
    bare = decomposed;
  }
  if (bare.empty()) return {};
  const DWORD flags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, bare.c_str(), static_cast<int>(bare.size()), nullptr, 0,
                                   nullptr, nullptr, 0);
  if (length <= 0) return VdvOs::Utf8FromWide(bare);
  std::wstring lower(static_cast<std::size_t>(length), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, flags, bare.c_str(), static_cast<int>(bare.size()), lower.data(), length, nullptr,
                nullptr, 0);
  std::wstring spelled;
  spelled.reserve(lower.size());
  for (wchar_t c : lower) {
    if (const wchar_t* ascii = AsciiSpelling(c)) spelled += ascii;
    else spelled += c;
  }
  return VdvOs::Utf8FromWide(spelled);
}

bool IsHan(char32_t character) {
  return (character >= 0x4E00 && character <= 0x9FFF) || (character >= 0x3400 && character <= 0x4DBF) ||
         (character >= 0x20000 && character <= 0x3134F) || (character >= 0xF900 && character <= 0xFAFF);
}

const std::vector<std::string>& HanReadings(char32_t) {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace textfold
