#include "records/TextEncoding.h"

#include "os/Gb18030.h"
#include "records/TextEncodingScan.h"

namespace Quelmor {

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

std::size_t FirstInvalidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8CharacterLength(bytes, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

bool IsValidUtf8(std::string_view bytes) { return FirstInvalidUtf8(bytes) == std::string_view::npos; }

bool ConvertGb18030ToUtf8(std::string_view gb18030, std::string& utf8, std::size_t* failedAt) {
  utf8.clear();
  std::string converted;
  std::size_t at = 0;
  if (!VdvOs::AppendGb18030AsUtf8(gb18030, converted, at)) {
    if (failedAt) *failedAt = at;
    return false;
  }
  utf8 = std::move(converted);
  return true;
}

std::string TextDecodeError::Text() const {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

bool DecodeText(std::string_view bytes, DecodedText& decoded, std::string& error) {
  TextDecodeError place;
  if (DecodeText(bytes, decoded, place)) return true;
  error = place.Text();
  return false;
}

bool DecodeText(std::string_view bytes, DecodedText& decoded, TextDecodeError& error) {
  TextEncodingScan scan;
  scan.Feed(bytes);
  TextEncoding encoding = TextEncoding::Utf8;
  if (!scan.Finish(encoding, error)) return false;
  if (encoding == TextEncoding::Utf8) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    decoded.utf8 = std::string(bytes);
    decoded.encoding = TextEncoding::Utf8;
    return true;
  }
  std::string converted;
  std::size_t failedAt = 0;
  if (!ConvertGb18030ToUtf8(bytes, converted, &failedAt)) {
    error = {1, 1, "the text does not convert from GB18030"};  // the scan converted each of its lines
    return false;
  }
  decoded.utf8 = std::move(converted);
  decoded.encoding = TextEncoding::Gb18030;
  return true;
}

const char* EncodingName(TextEncoding encoding) { return encoding == TextEncoding::Utf8 ? "UTF-8" : "GB18030"; }

}  // namespace Quelmor
