#include "HardeningSupport.h"

#include <fstream>
#include <sstream>

#include "os/Gb18030.h"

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
  // GB18030 writes the characters of GBK with GBK's own bytes.
  std::string out;
  if (!VdvOs::Utf8AsGb18030(utf8, out)) return {};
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
