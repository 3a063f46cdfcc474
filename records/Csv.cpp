#include "records/Csv.h"

namespace Quelmor {
namespace {

// Not text: a name holding it would be stored other than it reads.
constexpr const char* kNulMessage = "the field holds a NUL byte, which a text file does not";
// Outside quotes a CR may only end a line; taken into a field it would make a name that looks
// like another.
constexpr const char* kLoneCarriageReturnMessage =
    "a carriage return (CR) that does not end a line; lines end in LF or CR LF";

}  // namespace

bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error) {
  records.clear();
  std::size_t line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    // An empty line (LF or CRLF alone) carries no record.
    if (text[i] == '\n') { ++line; ++i; continue; }
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') { ++line; i += 2; continue; }

    CsvRecord record;
    record.line = line;
    bool endOfRecord = false;
    while (!endOfRecord) {
      std::string field;
      const std::size_t column = record.fields.size() + 1;
      if (i < n && text[i] == '"') {
        const std::size_t openedOnLine = line;
        ++i;
        bool closed = false;
        while (i < n) {
          const char c = text[i];
          if (c == '"') {
            if (i + 1 < n && text[i + 1] == '"') { field += '"'; i += 2; continue; }
            ++i;
            closed = true;
            break;
          }
          if (c == '\n') ++line;
          if (c == '\0') {
            error = {line, column, kNulMessage};
            return false;
          }
          field += c;
          ++i;
        }
        if (!closed) {
          error = {openedOnLine, column, "the quoted field is not closed"};
          return false;
        }
        if (i < n && text[i] != ',' && text[i] != '\n' &&
            !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
          error = {line, column, "text follows the closing quote"};
          return false;
        }
      } else {
        while (i < n && text[i] != ',' && text[i] != '\n' &&
               !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
          if (text[i] == '"') {
            error = {line, column, "a quote inside a field that does not begin with one"};
            return false;
          }
          if (text[i] == '\0') {
            error = {line, column, kNulMessage};
            return false;
          }
          if (text[i] == '\r') {
            error = {line, column, kLoneCarriageReturnMessage};
            return false;
          }
          field += text[i];
          ++i;
        }
      }
      record.fields.push_back(std::move(field));
      if (i >= n) {
        endOfRecord = true;
      } else if (text[i] == ',') {
        ++i;
      } else {
        i += text[i] == '\r' ? 2 : 1;
        ++line;
        endOfRecord = true;
      }
    }
    records.push_back(std::move(record));
  }
  return true;
}

std::string CsvField(std::string_view value) {
  const bool needsQuotes =
      value.find_first_of(",\"\r\n") != std::string_view::npos ||
      (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                          value.back() == '\t'));
  if (!needsQuotes) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) line += ',';
    line += CsvField(fields[k]);
  }
  line += "\r\n";
  return line;
}

}  // namespace Quelmor
