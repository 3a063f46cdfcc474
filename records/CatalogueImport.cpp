#include "records/CatalogueImport.h"

#include <functional>
#include <string_view>

#include "ostrel/ADOTransaction.h"
#include "records/CatalogueRowStore.h"
#include "records/CsvReader.h"
#include "records/TextEncodingScan.h"
#include "records/WeatherCsvReader.h"

namespace Quelmor {
namespace {

// Bytes read from a file at a time.
constexpr std::size_t kReadBytes = 256 * 1024;

// Reads a file from its start in pieces; remembers a failure to read, and what the bytes were.
class FileBytes {
 public:
  explicit FileBytes(std::FILE* file) : m_file(file) {
    if (std::fseek(m_file, 0, SEEK_SET) != 0) m_bFailed = true;
    std::clearerr(m_file);
  }
  // The next piece; false at the end of the file or after a failure.
  bool Next(std::string& piece) {
    if (m_bFailed) return false;
    piece.resize(kReadBytes);
    const std::size_t read = std::fread(piece.data(), 1, piece.size(), m_file);
    piece.resize(read);
    if (read == 0) {
      if (std::ferror(m_file)) m_bFailed = true;
      return false;
    }
    m_nBytes += read;
    m_nFingerprint = (m_nFingerprint ^ std::hash<std::string_view>()(piece)) * 1099511628211ull;
    return true;
  }
  bool Failed() const { return m_bFailed; }
  std::uint64_t Bytes() const { return m_nBytes; }
  std::uint64_t Fingerprint() const { return m_nFingerprint; }

 private:
  std::FILE* m_file;  // not owned
  bool m_bFailed = false;
  std::uint64_t m_nBytes = 0;
  std::uint64_t m_nFingerprint = 14695981039346656037ull;
};

// The text of a file of a known encoding, as UTF-8 pieces for a CsvReader.
class DecodedFile {
 public:
  DecodedFile(std::FILE* file, TextEncoding encoding) : m_bytes(file), m_decoder(encoding) {}
  // The next piece of text; false at the end.
  bool Next(std::string& text) {
    while (!m_bEnded && text.empty()) {
      if (!m_bytes.Next(m_raw)) {
        m_bEnded = true;
        m_bDecodes = m_decoder.Finish(text) && m_bDecodes;
      } else {
        m_bDecodes = m_decoder.Decode(m_raw, text) && m_bDecodes;
      }
    }
    return !text.empty();
  }
  const FileBytes& Bytes() const { return m_bytes; }
  // Every byte so far was of the encoding.
  bool Decodes() const { return m_bDecodes; }

 private:
  FileBytes m_bytes;
  TextDecoder m_decoder;
  std::string m_raw;
  bool m_bEnded = false;
  bool m_bDecodes = true;
};

// Reads every row of csv, counting them and collecting their warnings. False with the first error.
bool CheckRows(CsvReader& csv, CatalogueFileCheck& check, WeatherCsvMessage& error) {
  WeatherCsvReader reader(csv);
  WeatherCsvRow row;
  int read = 0;
  while ((read = reader.Next(row, error, &check.warnings)) == 1) ++check.rows;
  return read == 0;
}

// Runs every row nextRow gives through the store in one transaction. nextRow: 1 row points to the
// next row (valid until the next call), 0 the end, -1 a failure (error set).
bool StoreRows(Ostrel::CADODatabase& db, int source, CatalogueImportCounts& counts, std::string& error,
               const std::function<int(const WeatherCsvRow*& row, std::string& error)>& nextRow) {
  counts = {};
  // The whole file, or nothing of it.
  Ostrel::CADOTransaction transaction(db);
  if (!transaction.IsActive()) {
    error = "cannot start a transaction: " + db.LastErrorText().str();
    return false;
  }
  // A damaged file would take the rows into its damage; checked under the transaction's lock.
  if (!db.QuickCheck()) {
    error = db.LastErrorText().str();
    return false;
  }
  records_detail::CatalogueRowStore store(db, source);
  const WeatherCsvRow* row = nullptr;
  int next = 0;
  while ((next = nextRow(row, error)) == 1) {
    if (!store.Store(*row, counts, error)) {
      counts = {};
      return false;
    }
  }
  if (next < 0) {
    counts = {};
    return false;
  }
  if (!transaction.Commit()) {
    error = "cannot commit the import: " + db.LastErrorText().str();
    counts = {};
    return false;
  }
  return true;
}

}  // namespace

bool ReadCatalogueText(std::string_view bytes, CatalogueText& catalogue, std::string& error) {
  catalogue = {};
  DecodedText decoded;
  if (!DecodeText(bytes, decoded, error)) return false;
  catalogue.encoding = decoded.encoding;
  WeatherCsvError csvError;
  if (!ReadWeatherCsv(decoded.utf8, catalogue.rows, csvError, &catalogue.warnings)) {
    error = csvError.Text();
    catalogue.rows.clear();
    catalogue.warnings.clear();
    return false;
  }
  return true;
}

bool ImportWeatherRows(Ostrel::CADODatabase& db, const std::vector<WeatherCsvRow>& rows, int source,
                       CatalogueImportCounts& counts, std::string& error) {
  std::size_t next = 0;
  return StoreRows(db, source, counts, error, [&](const WeatherCsvRow*& row, std::string&) {
    if (next == rows.size()) return 0;
    row = &rows[next++];
    return 1;
  });
}

bool CheckCatalogueFile(std::FILE* file, CatalogueFileCheck& check, CatalogueFileError& error) {
  check = {};
  error = {};
  // One reading for the encoding and, as long as the bytes are UTF-8 (as most files are), for the
  // rows too; a file that turns out GB18030 is read once more for its rows.
  FileBytes bytes(file);
  TextEncodingScan scan;
  bool start = true;
  CsvReader asUtf8([&](std::string& piece) {
    if (!scan.Utf8SoFar() || !bytes.Next(piece)) return false;
    scan.Feed(piece);
    if (start && piece.compare(0, 3, "\xEF\xBB\xBF") == 0) piece.erase(0, 3);
    start = false;
    return true;
  });
  WeatherCsvMessage csvError;
  bool rowsRead = CheckRows(asUtf8, check, csvError);
  std::string piece;
  while (bytes.Next(piece)) scan.Feed(piece);
  if (bytes.Failed()) {
    error.readFailed = true;
    return false;
  }
  check.bytes = bytes.Bytes();
  check.fingerprint = bytes.Fingerprint();
  TextDecodeError decodeError;
  if (!scan.Finish(check.encoding, decodeError)) {
    error.text = {decodeError.line, decodeError.column, "", decodeError.message, {decodeError.line, decodeError.column}};
    check = {};
    return false;
  }
  if (check.encoding == TextEncoding::Gb18030) {
    check.rows = 0;
    check.warnings.clear();  // they are found again, at their places in the converted text
    DecodedFile again(file, TextEncoding::Gb18030);
    CsvReader converted([&again](std::string& text) { return again.Next(text); });
    rowsRead = CheckRows(converted, check, csvError);
    if (again.Bytes().Failed()) {
      error.readFailed = true;
      return false;
    }
  }
  if (!rowsRead) {
    error.text = csvError;
    const TextEncoding encoding = check.encoding;
    check = {};
    check.encoding = encoding;
    return false;
  }
  return true;
}

bool ImportCatalogueFile(Ostrel::CADODatabase& db, std::FILE* file, const CatalogueFileCheck& check, int source,
                         CatalogueImportCounts& counts, std::string& error) {
  DecodedFile decoded(file, check.encoding);
  CsvReader csv([&decoded](std::string& text) { return decoded.Next(text); });
  const FileBytes& bytes = decoded.Bytes();
  // Values as checked: the import stores only bytes that are the ones checked (else it fails).
  WeatherCsvReader reader(csv, WeatherCsvReader::ValueChecks::AlreadyDone);
  std::size_t rows = 0;
  WeatherCsvRow row;
  return StoreRows(db, source, counts, error, [&](const WeatherCsvRow*& next, std::string& failure) {
    WeatherCsvError csvError;
    const int read = reader.Next(row, csvError);
    next = &row;
    if (bytes.Failed()) {
      failure = "cannot read the file";
      return -1;
    }
    const bool changed =
        read == 0 && (rows != check.rows || bytes.Bytes() != check.bytes || bytes.Fingerprint() != check.fingerprint);
    if (read < 0 || !decoded.Decodes() || changed) {
      failure = "the file changed since it was read" + (read < 0 ? ": " + csvError.Text() : std::string());
      return -1;
    }
    rows += static_cast<std::size_t>(read);
    return read;
  });
}

}  // namespace Quelmor
