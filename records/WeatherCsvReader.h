#pragma once
// Quelmor::WeatherCsvReader: the checked rows of a catalogue CSV (records/WeatherCsv.h's rules) one
// at a time from a records/CsvReader.h, so that a file of any size is read in the memory of a row.
//
//   Quelmor::CsvReader csv(text);
//   Quelmor::WeatherCsvReader reader(csv);
//   Quelmor::WeatherCsvRow row;
//   Quelmor::WeatherCsvError error;
//   while (reader.Next(row, error, &warnings) == 1) ...   // -1: error.place, error.Text()
//
// Errors come in the order ReadWeatherCsv gives them: a CSV error anywhere in the text before an
// empty file, the header's errors and the errors of the rows; so after a row's error the reader
// reads the rest of the text for a CSV error, which would be the one to report.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/CsvReader.h"
#include "records/Export.h"
#include "records/WeatherCsv.h"

namespace Quelmor {

class VODIDUVOR_API WeatherCsvReader {
 public:
  // Whether the values are checked (records/WeatherValueChecks.h): off only for a text whose
  // bytes have been read and checked before, unchanged.
  enum class ValueChecks { On, AlreadyDone };

  explicit WeatherCsvReader(CsvReader& csv, ValueChecks checks = ValueChecks::On);  // csv not owned
  ~WeatherCsvReader();
  WeatherCsvReader(const WeatherCsvReader&) = delete;
  WeatherCsvReader& operator=(const WeatherCsvReader&) = delete;

  // 1: row holds the next row, its warnings appended to warnings (when given), in file order;
  // 0: the text is at its end; -1: error holds the first error, and every later call returns it
  // again. The messages' place points into the text.
  int Next(WeatherCsvRow& row, WeatherCsvError& error, std::vector<WeatherCsvMessage>* warnings = nullptr);

 private:
  struct HeaderColumn;

  bool ReadHeader(const CsvRecord& header, WeatherCsvError& error);
  bool ReadRow(const CsvRecord& record, WeatherCsvRow& row, WeatherCsvError& error,
               std::vector<WeatherCsvMessage>* warnings);
  // Ends the reading with error, or with a CSV error of the rest of the text, which goes first.
  int Fail(WeatherCsvError error);
  TextPlace PlaceInRecord(std::size_t line, std::size_t column) const;

  CsvReader& m_csv;
  ValueChecks m_checks;
  CsvRecord m_record;  // the record being read; its strings are used again for the next
  std::vector<HeaderColumn> m_columns;
  std::array<std::size_t, kWeatherColumnCount> m_fileColumnOf{};  // 1-based; 0: not in the file
  bool m_bHeaderRead = false;
  std::optional<WeatherCsvError> m_failure;
};

}  // namespace Quelmor
