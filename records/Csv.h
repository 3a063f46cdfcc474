#pragma once
// Comma-separated values as RFC 4180 defines them: fields separated by commas, records by CRLF or
// LF, fields with commas, quotes or line breaks in double quotes, a quote in a quoted field doubled.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/Export.h"

namespace Quelmor {

struct CsvRecord {
  std::size_t line = 0;  // 1-based line of the file on which the record starts
  std::vector<std::string> fields;
};

struct CsvError {
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based field number
  std::string message;
};

// Splits text into records (records/CsvReader.h reads them one at a time). Empty lines are skipped. Returns false and fills error on a quote
// where none may stand, text after a closing quote, a quoted field left open at the end, a NUL
// byte, or a CR outside quotes that is not followed by LF.
VODIDUVOR_API bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error);

// A place in a text, both from 1; the column in characters (UTF-8 code points).
struct TextPlace {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Where field (1-based) of a CSV record begins, given the text from the start of its first line
// (which is line); a field of 0 stands for the whole record, which begins at column 1. A quoted
// field may hold line breaks, so a later field can begin on a later line.
VODIDUVOR_API TextPlace CsvFieldPlace(std::string_view textFromLine, std::size_t line, std::size_t field);

// Where the byte at offset of field's value (after its quotes are taken off and its doubled
// quotes read as one) stands in the text, as CsvFieldPlace counts: a quoted value may run over lines.
VODIDUVOR_API TextPlace CsvValuePlace(std::string_view textFromLine, std::size_t line, std::size_t field,
                                      std::size_t offset);

// One field as written into a file: quoted when it holds a comma, a quote, CR or LF, or begins or
// ends with a blank.
VODIDUVOR_API std::string CsvField(std::string_view value);

// One record followed by CRLF.
VODIDUVOR_API std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace Quelmor
