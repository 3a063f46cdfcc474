/*
 * Stateless helpers that load, count, convert and scan text for the hardening tests; a failed load
 * or conversion yields an empty string.
 */
#include "HardeningSupport.h"

#include <iconv.h>

#include <fstream>
#include <sstream>

namespace hardening {

std::string SourceFile(const std::string& relativePath) {
  std::ifstream in(std::string(VDV_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // An unterminated last line adds one, and so does empty text: "" and "a\n" give 1, "a\nb" gives
  // 2.
  return lines + (text.empty() || text.back() != '\n' ? 1 : 0);
}

std::string ToGbk(const std::string& utf8) {
  iconv_t converter = iconv_open("GBK", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = utf8;
  // GBK needs at most two bytes a character, so the output cannot run out of room.
  std::string out(in.size() * 2 + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const bool ok = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!ok) return {};
  out.resize(out.size() - outLeft);
  return out;
}

bool HasControlBytes(const std::string& text) {
  for (char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would otherwise compare below 0x20.
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return true;
  }
  return false;
}

}  // namespace hardening
