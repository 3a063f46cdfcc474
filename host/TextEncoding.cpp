#include "host/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace host {

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) { ++i; continue; }
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t smallest = 0;
    if (b >= 0xC2 && b <= 0xDF) { length = 2; code = b & 0x1Fu; smallest = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { length = 3; code = b & 0x0Fu; smallest = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { length = 4; code = b & 0x07u; smallest = 0x10000; }
    else return false;
    if (i + length > n) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char c = p[i + k];
      if ((c & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (c & 0x3Fu);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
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
