#include "records/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace Quelmor {
namespace {

// Characters of UTF-8 text; a byte that is not a continuation byte begins one.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  return count;
}

// Line (from 1) of the byte at offset, and the offset at which that line begins.
void LineOf(std::string_view bytes, std::size_t offset, std::size_t& line, std::size_t& lineStart) {
  line = 1;
  lineStart = 0;
  for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
}

std::string ByteText(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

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
  iconv_t converter = iconv_open("UTF-8", "GB18030");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    if (failedAt) *failedAt = 0;
    return false;
  }
  std::string in(gb18030);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  // A GB18030 character of one, two or four bytes becomes at most four bytes of UTF-8.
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
      ok = false;  // EILSEQ or EINVAL: not GB18030, or a character cut off at the end
      break;
    }
  }
  iconv_close(converter);
  if (!ok) {
    if (failedAt) *failedAt = static_cast<std::size_t>(inPtr - in.data());
    return false;
  }
  out.resize(static_cast<std::size_t>(outPtr - out.data()));
  utf8 = std::move(out);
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
  const std::size_t invalid = FirstInvalidUtf8(bytes);
  if (invalid == std::string_view::npos) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    decoded.utf8 = std::string(bytes);
    decoded.encoding = TextEncoding::Utf8;
    return true;
  }

  // A line that is UTF-8 with characters beyond ASCII says the file was meant as UTF-8: converted
  // whole from GB18030, its names would be stored as other characters.
  std::size_t utf8Line = 0;
  std::size_t line = 1;
  for (std::size_t start = 0; start < bytes.size() && utf8Line == 0; ++line) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view text = bytes.substr(start, end - start);
    bool beyondAscii = false;
    for (char c : text) beyondAscii = beyondAscii || static_cast<unsigned char>(c) >= 0x80;
    if (beyondAscii && IsValidUtf8(text)) utf8Line = line;
    start = end + 1;
  }
  std::size_t badLine = 0, lineStart = 0;
  if (utf8Line != 0) {
    LineOf(bytes, invalid, badLine, lineStart);
    error = {badLine, CharacterCount(bytes.substr(lineStart, invalid - lineStart)) + 1,
             "the byte " + ByteText(static_cast<unsigned char>(bytes[invalid])) + " is not UTF-8, while line " +
                 std::to_string(utf8Line) +
                 " is UTF-8 text; a file must be UTF-8 or GB18030 throughout (convert it, e.g. with iconv)"};
    return false;
  }

  std::string converted;
  std::size_t failedAt = 0;
  if (ConvertGb18030ToUtf8(bytes, converted, &failedAt)) {
    decoded.utf8 = std::move(converted);
    decoded.encoding = TextEncoding::Gb18030;
    return true;
  }
  LineOf(bytes, failedAt, badLine, lineStart);
  // The line up to the failing byte converts; its characters give the column.
  std::string before;
  ConvertGb18030ToUtf8(bytes.substr(lineStart, failedAt - lineStart), before);
  error = {badLine, CharacterCount(before) + 1,
           "the byte " + ByteText(static_cast<unsigned char>(bytes[failedAt])) + " is neither UTF-8 nor GB18030 text"};
  return false;
}

const char* EncodingName(TextEncoding encoding) { return encoding == TextEncoding::Utf8 ? "UTF-8" : "GB18030"; }

}  // namespace Quelmor
