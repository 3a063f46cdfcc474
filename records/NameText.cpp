#include "records/NameText.h"

#include <cstdio>

#include "afx/afxstr.h"

namespace Quelmor {

std::string_view TrimmedName(std::string_view name) { return AfxTrimSpace(name); }

std::optional<NameFault> FindNameFault(std::string_view name) {
  std::size_t character = 0;
  for (std::size_t at = 0; at < name.size();) {
    ++character;
    const unsigned char lead = static_cast<unsigned char>(name[at]);
    char32_t cp = lead;
    std::size_t length = 1;
    // The C1 controls and the separators as UTF-8; other bytes beyond ASCII are passed over by their
    // lead byte's length (a name's bytes that are not UTF-8 are another matter).
    if (lead >= 0xC0) {
      length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (at + length > name.size()) length = name.size() - at;
      cp = lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(name[at + k]) & 0x3F);
    }
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F && lead >= 0xC0) || cp == 0x2028 || cp == 0x2029)
      return NameFault{at, character, cp};
    at += length;
  }
  return std::nullopt;
}

std::string NameFaultCharacter(const NameFault& fault) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(fault.codePoint));
  const char* what = nullptr;
  switch (fault.codePoint) {
    case 0x09: what = "a tab"; break;
    case 0x0A: what = "a line feed"; break;
    case 0x0D: what = "a carriage return"; break;
    case 0x00: what = "a NUL byte"; break;
    case 0x85: what = "a next-line character"; break;
    case 0x2028: what = "a line separator"; break;
    case 0x2029: what = "a paragraph separator"; break;
    default: break;
  }
  return what ? std::string(what) + " (" + code + ")" : std::string("the control character ") + code;
}

}  // namespace Quelmor
