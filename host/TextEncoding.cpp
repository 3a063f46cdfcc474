#include "host/TextEncoding.h"

#include <iconv.h>

#include <cerrno>

namespace host {

std::size_t Utf8CharacterLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t length = 0;
  // Bounds of the second byte: they rule out overlong forms, surrogates and what lies above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) length = 2;
  else if (b >= 0xE0 && b <= 0xEF) { length = 3; if (b == 0xE0) low = 0xA0; if (b == 0xED) high = 0x9F; }
  else if (b >= 0xF0 && b <= 0xF4) { length = 4; if (b == 0xF0) low = 0x90; if (b == 0xF4) high = 0x8F; }
  else return 0;
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
  return length;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8CharacterLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool ConvertGbkToUtf8(std::string_view gbk, std::string& utf8) {
  utf8.clear();
  iconv_t converter = iconv_open("UTF-8", "GBK");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(gbk);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  // A GBK character of one or two bytes becomes at most three bytes of UTF-8.
  std::string out(in.size() * 2 + 4, '\0');
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) {
        const std::size_t used = static_cast<std::size_t>(outPtr - out.data());
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      ok = false;  // EILSEQ or EINVAL: not GBK, or a character cut off at the end
      break;
    }
  }
  iconv_close(converter);
  if (!ok) return false;
  out.resize(static_cast<std::size_t>(outPtr - out.data()));
  utf8 = std::move(out);
  return true;
}

bool DecodeText(std::string_view bytes, DecodedText& decoded, std::string& error) {
  if (IsValidUtf8(bytes)) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    decoded.utf8 = std::string(bytes);
    decoded.encoding = TextEncoding::Utf8;
    return true;
  }
  std::string converted;
  if (ConvertGbkToUtf8(bytes, converted)) {
    decoded.utf8 = std::move(converted);
    decoded.encoding = TextEncoding::Gbk;
    return true;
  }
  error = "the file is neither UTF-8 nor GBK text";
  return false;
}

}  // namespace host
