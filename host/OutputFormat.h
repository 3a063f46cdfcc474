#pragma once
// How a command prints its answer: --format text (for a person), json (for programs) or csv (for
// spreadsheets). Every command that answers with a list gives it as rows of named fields, which
// the three writers here print alike: JSON as an array of objects ([] when there is none), CSV as
// a header line of the field names and one line per row, text as the command's own lines.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

enum class OutputFormat { Text, Json, Csv };

// "text", "json" or "csv"; none for another word.
std::optional<OutputFormat> ParseOutputFormat(std::string_view word);
const char* OutputFormatName(OutputFormat format);

// One JSON value as a CSV cell: a string as it is, a number as export writes it (at most 15
// significant digits), true or false, an array's items separated by blanks, null as an empty cell.
std::string CsvCell(const nlohmann::ordered_json& value);

// The header line of columns, then a line per object of rows (a JSON array), each holding the
// objects' values of those keys in that order; CRLF line ends, as export writes.
void WriteCsvRows(std::ostream& out, const std::vector<std::string>& columns, const nlohmann::ordered_json& rows);

// The array as one line of JSON; names from the database that are not UTF-8 are printed replaced.
void WriteJson(std::ostream& out, const nlohmann::ordered_json& json);

// Columns a terminal gives the text: two for the wide East Asian characters, one for the others.
std::size_t DisplayWidth(std::string_view text);
// text followed by blanks up to width terminal columns.
std::string Padded(const std::string& text, std::size_t width);
// Lines of cells in columns aligned for a terminal, two blanks between them, no trailing blanks.
void WriteAligned(std::ostream& out, const std::vector<std::vector<std::string>>& lines);

}  // namespace host
