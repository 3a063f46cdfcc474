#include "records/FileText.h"

#include <filesystem>

#include "os/File.h"
#include "records/TextEncoding.h"

namespace records_detail {
namespace {

constexpr std::size_t kQuotedBytes = 100;

}  // namespace

std::size_t CharacterColumn(std::string_view line, std::size_t offset) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;  // not a UTF-8 continuation byte
  return column;
}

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

bool OpenFileToRead(const std::string& path, std::ifstream& in, std::string& error) {
  std::error_code ec;
  const std::filesystem::path filePath = VdvOs::PathFromUtf8(path);  // UTF-8 on every system
  if (std::filesystem::is_directory(filePath, ec)) {
    error = "is a folder, not a file";
    return false;
  }
  in.open(filePath, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  return true;
}

}  // namespace records_detail
