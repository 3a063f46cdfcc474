#include "host/FilePosition.h"

namespace host {

TextPosition CsvFieldPosition(std::string_view text, std::size_t recordLine, std::size_t field) {
  TextPosition position{recordLine, 1};
  if (field <= 1) return position;
  std::size_t at = 0;
  for (std::size_t line = 1; line < recordLine && at < text.size(); ++at)
    if (text[at] == '\n') ++line;
  std::size_t current = 1;
  bool quoted = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++position.column;  // a character begins
    if (c == '"') {
      quoted = !quoted;  // a doubled quote inside quotes flips twice
    } else if (c == '\n') {
      if (!quoted) break;  // the record ends before the field
      ++position.line;
      position.column = 1;
    } else if (c == ',' && !quoted && ++current == field) {
      return position;  // the column after the comma
    }
  }
  return position;
}

std::string PositionPrefix(const std::string& file, const TextPosition& position) {
  return file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ": ";
}

}  // namespace host
