#include "host/FilePosition.h"

#include "records/Csv.h"

namespace host {

TextPosition CsvFieldPosition(std::string_view text, std::size_t recordLine, std::size_t field) {
  std::size_t at = 0;
  for (std::size_t line = 1; line < recordLine && at < text.size(); ++at)
    if (text[at] == '\n') ++line;
  const Quelmor::TextPlace place = Quelmor::CsvFieldPlace(text.substr(at), recordLine, field);
  return TextPosition{place.line, place.column};
}

std::string PositionPrefix(const std::string& file, const TextPosition& position) {
  return file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ": ";
}

}  // namespace host
