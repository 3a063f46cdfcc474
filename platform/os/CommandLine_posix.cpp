#include "os/CommandLine.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VdvOs {
namespace {

// Whether text is well-formed UTF-8: no stray continuation byte, overlong form, surrogate or
// code point beyond U+10FFFF.
bool IsUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t low = 0;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2, low = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = 0x10000;
    else return false;
    if (at + length > text.size()) return false;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < low || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    at += length;
  }
  return true;
}

// The argument for a message: ASCII as it is, other bytes as \xHH.
std::string Shown(const std::string& word) {
  std::string shown = "\"";
  for (const char c : word) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    }
    if (shown.size() > 60) return shown + "…\"";
  }
  return shown + "\"";
}

// The environment variable that chooses the character set, as "LANG=zh_CN.GB18030", or "".
std::string LocaleSetting() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return std::string(name) + "=" + value;
  }
  return "";
}

// word converted from charset to UTF-8; false where it is not text of charset.
bool Converted(iconv_t converter, const std::string& word, std::string& utf8) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  utf8.assign(word.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(word.data());
  std::size_t inLeft = word.size();
  char* out = utf8.data();
  std::size_t outLeft = utf8.size();
  if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return false;
  if (iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) return false;
  utf8.resize(utf8.size() - outLeft);
  return true;
}

// The locale's character set where it is not UTF-8, as DecodeArguments found it; "" otherwise.
std::string& TerminalCharset() {
  static std::string charset;
  return charset;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

bool DecodeArguments(int argc, char** argv, std::vector<std::string>& utf8, std::string& error) {
  utf8.clear();
  error.clear();
  // The locale's character set, without keeping the locale: the program's own texts stay as they are.
  const char* current = setlocale(LC_CTYPE, nullptr);
  const std::string previous = current ? current : "C";
  const bool installed = setlocale(LC_CTYPE, "") != nullptr;
  const std::string charset = installed ? nl_langinfo(CODESET) : "";
  setlocale(LC_CTYPE, previous.c_str());
  const bool asUtf8 = charset.empty() || charset == "UTF-8" || charset == "ANSI_X3.4-1968" || charset == "ASCII";
  iconv_t converter = asUtf8 ? reinterpret_cast<iconv_t>(-1) : iconv_open("UTF-8", charset.c_str());
  if (!asUtf8 && converter == reinterpret_cast<iconv_t>(-1)) {
    error = "the locale's character set " + charset + " cannot be converted to UTF-8";
    return false;
  }
  TerminalCharset() = asUtf8 ? "" : charset;
  const std::string setting = LocaleSetting();
  for (int k = 0; k < argc; ++k) {
    const std::string word = argv[k] ? argv[k] : "";
    std::string decoded;
    const bool ok = asUtf8 ? IsUtf8(word) : Converted(converter, word, decoded);
    if (!ok) {
      error = "argument " + std::to_string(k) + " (" + Shown(word) + ") is not text of the character set " +
              (asUtf8 ? std::string("UTF-8") : charset) + (setting.empty() ? "" : " of " + setting) +
              (installed || setting.empty() ? "" : " (that locale is not installed, so the words are read as UTF-8)") +
              "; give it in that character set, or set LANG to the terminal's (zh_CN.GB18030, for one)";
      if (!asUtf8) iconv_close(converter);
      return false;
    }
    utf8.push_back(asUtf8 ? word : decoded);
  }
  if (!asUtf8) iconv_close(converter);
  return true;
}

bool TerminalIsUtf8() { return TerminalCharset().empty(); }

std::string ToTerminalText(std::string_view utf8) {
  if (TerminalCharset().empty() || utf8.empty()) return std::string(utf8);
  static iconv_t converter = iconv_open(TerminalCharset().c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
  std::string out;
  char buffer[1024];
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    const std::size_t done = iconv(converter, &in, &inLeft, &to, &toLeft);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the set lacks, or bytes that are no UTF-8: one '?' for the character.
    out += '?';
    std::size_t skip = 1;
    while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
    in += skip;
    inLeft -= skip;
  }
  char* to = buffer;
  std::size_t toLeft = sizeof buffer;
  iconv(converter, nullptr, nullptr, &to, &toLeft);
  out.append(buffer, static_cast<std::size_t>(to - buffer));
  return out;
}

void UseUtf8Console() {}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace VdvOs
