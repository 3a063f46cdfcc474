#include "records/FileText.h"

#include "records/TextEncoding.h"

namespace records_detail {
namespace {

constexpr std::size_t kQuotedBytes = 100;

}  // namespace

std::string QuotedFileText(std::string_view value) {
  const bool utf8 = Quelmor::IsValidUtf8(value);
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
