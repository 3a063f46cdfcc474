#pragma once
// Places in text files for messages that editors can jump to: "FILE:LINE:COLUMN: message", lines
// and columns counted from 1, columns in characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;  // in characters (UTF-8 code points)
};

// Where field (1-based) of the CSV record that starts on recordLine begins in text (UTF-8); a
// field of 0 stands for the whole line, which begins at column 1. A quoted field may hold line
// breaks, so a later field can begin on a later line.
TextPosition CsvFieldPosition(std::string_view text, std::size_t recordLine, std::size_t field);

// "FILE:LINE:COLUMN: "
std::string PositionPrefix(const std::string& file, const TextPosition& position);

}  // namespace host
