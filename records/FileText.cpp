#include "records/FileText.h"

namespace records_detail {
namespace {

constexpr std::size_t kQuotedBytes = 60;

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const auto c = static_cast<unsigned char>(text[k]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || k + length > text.size()) return false;
    for (std::size_t j = 1; j < length; ++j)
      if ((static_cast<unsigned char>(text[k + j]) & 0xC0) != 0x80) return false;
    k += length;
  }
  return true;
}

std::string QuotedFileText(std::string_view value) {
  const bool utf8 = IsUtf8(value);
  std::string text = "\"";
  std::size_t k = 0;
  for (; k < value.size() && k < kQuotedBytes; ++k) {
    const auto c = static_cast<unsigned char>(value[k]);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8)) {
      static const char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 0xF];
    } else {
      text += static_cast<char>(c);
    }
  }
  // A UTF-8 sequence that the cut would split is finished.
  while (utf8 && k < value.size() && (static_cast<unsigned char>(value[k]) & 0xC0) == 0x80) text += value[k++];
  text += '"';
  if (k < value.size()) text += "… (" + std::to_string(value.size()) + " bytes)";
  return text;
}

}  // namespace records_detail
