#include "records/Csv.h"

#include "records/CsvReader.h"

namespace Quelmor {

bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, CsvError& error) {
  records.clear();
  CsvReader reader(text);
  CsvRecord record;
  int read = 0;
  while ((read = reader.Next(record, error)) == 1) records.push_back(std::move(record));
  return read == 0;
}

TextPlace CsvFieldPlace(std::string_view textFromLine, std::size_t line, std::size_t field) {
  TextPlace place{line, 1};
  if (field <= 1) return place;
  std::size_t current = 1;
  bool quoted = false;
  for (const char c : textFromLine) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++place.column;  // a character begins
    if (c == '"') {
      quoted = !quoted;  // a doubled quote inside quotes flips twice
    } else if (c == '\n') {
      if (!quoted) break;  // the record ends before the field
      ++place.line;
      place.column = 1;
    } else if (c == ',' && !quoted && ++current == field) {
      return place;  // the column after the comma
    }
  }
  return place;
}

TextPlace CsvValuePlace(std::string_view textFromLine, std::size_t line, std::size_t field, std::size_t offset) {
  // The field's first byte, counted as CsvFieldPlace counts.
  TextPlace place{line, 1};
  std::size_t at = 0;
  if (field > 1) {
    std::size_t current = 1;
    bool quoted = false;
    for (; at < textFromLine.size(); ++at) {
      const char c = textFromLine[at];
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++place.column;
      if (c == '"') {
        quoted = !quoted;
      } else if (c == '\n') {
        if (!quoted) return place;
        ++place.line;
        place.column = 1;
      } else if (c == ',' && !quoted && ++current == field) {
        ++at;
        break;
      }
    }
  }
  // Then the value's bytes up to offset.
  const bool quoted = at < textFromLine.size() && textFromLine[at] == '"';
  if (quoted) {
    ++at;
    ++place.column;
  }
  for (std::size_t value = 0; value < offset && at < textFromLine.size(); ++value) {
    const char c = textFromLine[at++];
    if (quoted && c == '"') {  // a doubled quote is one byte of the value
      ++at;
      ++place.column;
    }
    if (c == '\n') {
      ++place.line;
      place.column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++place.column;
    }
  }
  return place;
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
