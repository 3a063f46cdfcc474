#pragma once
// Filling the tables from a catalogue file: Quelmor::ReadCatalogueText turns the file's bytes
// into checked rows (records/WeatherCsv.h), Quelmor::ImportWeatherRows stores them.
//
//   Quelmor::CatalogueText catalogue;
//   if (!Quelmor::ReadCatalogueText(bytes, catalogue, error)) ... error: "line 4, column 5 (DjDqy): …"
//   Quelmor::CatalogueImportCounts counts;
//   if (!Quelmor::ImportWeatherRows(db, catalogue.rows, source, counts, error)) ... nothing stored
//
// A file of any size is read without holding it: Quelmor::CheckCatalogueFile reads it for its
// encoding and its checked rows, Quelmor::ImportCatalogueFile reads it again and stores the rows.
//
//   Quelmor::CatalogueFileCheck check;
//   Quelmor::CatalogueFileError problem;
//   if (!Quelmor::CheckCatalogueFile(file, check, problem)) ... problem.readFailed, problem.text.place
//   if (!Quelmor::ImportCatalogueFile(db, file, check, source, counts, error)) ... nothing stored
//
// A row stores only the columns the file gives: a column it leaves empty keeps what the city's row
// holds, or no value in a new row.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/ADODatabase.h"
#include "records/Export.h"
#include "records/TextEncoding.h"
#include "records/WeatherCsv.h"

namespace Quelmor {

struct CatalogueText {
  std::vector<WeatherCsvRow> rows;
  std::vector<WeatherCsvMessage> warnings;  // contradictions worth a look; the rows are stored anyway
  TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes the bytes (UTF-8 or GB18030) and reads them as the catalogue's CSV. False with the
// first problem, its place first ("line 3, column 7: …"), when the file cannot be stored whole.
VODIDUVOR_API bool ReadCatalogueText(std::string_view bytes, CatalogueText& catalogue, std::string& error);

struct CatalogueImportCounts {
  int rowsAdded = 0;    // weather rows inserted
  int rowsUpdated = 0;  // weather rows that existed and were updated
  int citiesAdded = 0;  // cities that were not in the catalogue
};

// Adds missing countries, provinces and cities and adds or updates each city's row of the table
// that source chooses, all in one transaction (or inside the one open on db): on any failure
// nothing is stored and error names the row's line. A stored row that does not read (a text where
// a number belongs) is a failure that names the city, the table and the column, so that an import
// never writes over what it could not read.
VODIDUVOR_API bool ImportWeatherRows(Ostrel::CADODatabase& db, const std::vector<WeatherCsvRow>& rows, int source,
                                     CatalogueImportCounts& counts, std::string& error);

// What a file's first reading found.
struct CatalogueFileCheck {
  TextEncoding encoding = TextEncoding::Utf8;
  std::size_t rows = 0;                    // the rows the file holds
  std::vector<WeatherCsvMessage> warnings;  // with their places in the text, in file order
  // The bytes as they were read, so that the import can tell a file that changed since.
  std::uint64_t bytes = 0;
  std::uint64_t fingerprint = 0;
};

// Why a file cannot be imported.
struct CatalogueFileError {
  bool readFailed = false;  // the file could not be read
  // Else the first problem of its text (its encoding, its CSV, a value), as ReadCatalogueText
  // finds it, with its place in characters.
  WeatherCsvMessage text;
};

// Reads the file from its start (it must be one that can be read again, not a pipe) for its
// encoding and its rows, holding no more than a few lines of it at a time. False with the first
// problem.
VODIDUVOR_API bool CheckCatalogueFile(std::FILE* file, CatalogueFileCheck& check, CatalogueFileError& error);

// Reads the file checked by CheckCatalogueFile again and stores its rows as ImportWeatherRows
// does, in one transaction; counts.rows… as there. A file that no longer reads as it was checked
// (changed since) is a failure, and nothing is stored.
VODIDUVOR_API bool ImportCatalogueFile(Ostrel::CADODatabase& db, std::FILE* file, const CatalogueFileCheck& check,
                                       int source, CatalogueImportCounts& counts, std::string& error);

}  // namespace Quelmor
