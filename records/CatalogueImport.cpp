#include "records/CatalogueImport.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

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

namespace {

// The rows of a checked file, read again on a thread of its own a few hundred rows ahead of the
// store, so that reading the file and storing its rows go on at once on two processors. The
// reading stops when the store stops taking rows (the object's end).
class RowsAhead {
 public:
  RowsAhead(std::FILE* file, const CatalogueFileCheck& check) : m_file(file), m_check(check) {
    m_reader = std::thread([this] {
      try {
        Read();
      } catch (const std::exception& e) {  // no memory for a row: the import fails, nothing is stored
        std::lock_guard<std::mutex> guard(m_lock);
        m_result = -1;
        m_failure = std::string("cannot read the file: ") + e.what();
        m_ended = true;
        m_changed.notify_all();
      }
    });
  }
  ~RowsAhead() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_stopped = true;
    }
    m_changed.notify_all();
    m_reader.join();
  }
  RowsAhead(const RowsAhead&) = delete;
  RowsAhead& operator=(const RowsAhead&) = delete;

  // As the store's nextRow: 1 row points to the next row (valid until the next call), 0 the end,
  // -1 a failure (failure set).
  int Next(const WeatherCsvRow*& row, std::string& failure) {
    if (m_at == m_taken.size()) {
      m_taken.clear();
      m_at = 0;
      std::unique_lock<std::mutex> guard(m_lock);
      m_changed.wait(guard, [this] { return !m_batches.empty() || m_ended; });
      if (m_batches.empty()) {
        failure = m_failure;
        return m_result;
      }
      m_taken = std::move(m_batches.front());
      m_batches.pop_front();
      guard.unlock();
      m_changed.notify_all();
    }
    row = &m_taken[m_at++];
    return 1;
  }

 private:
  static constexpr std::size_t kBatchRows = 256;
  static constexpr std::size_t kBatchesAhead = 4;

  // The reading thread: every row, in batches, then how the reading ended.
  void Read() {
    DecodedFile decoded(m_file, m_check.encoding);
    CsvReader csv([&decoded](std::string& text) { return decoded.Next(text); });
    const FileBytes& bytes = decoded.Bytes();
    // Values as checked: the import stores only bytes that are the ones checked (else it fails).
    WeatherCsvReader reader(csv, WeatherCsvReader::ValueChecks::AlreadyDone);
    std::size_t rows = 0;
    std::vector<WeatherCsvRow> batch;
    int result = 0;
    std::string failure;
    for (;;) {
      WeatherCsvRow row;
      WeatherCsvError csvError;
      const int read = reader.Next(row, csvError);
      if (bytes.Failed()) {
        failure = "cannot read the file";
        result = -1;
        break;
      }
      const bool changed = read == 0 && (rows != m_check.rows || bytes.Bytes() != m_check.bytes ||
                                         bytes.Fingerprint() != m_check.fingerprint);
      if (read < 0 || !decoded.Decodes() || changed) {
        failure = "the file changed since it was read" + (read < 0 ? ": " + csvError.Text() : std::string());
        result = -1;
        break;
      }
      if (read == 0) break;
      ++rows;
      batch.push_back(std::move(row));
      if (batch.size() == kBatchRows && !Hand(batch)) return;
    }
    if (!batch.empty() && !Hand(batch)) return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_result = result;
    m_failure = failure;
    m_ended = true;
    m_changed.notify_all();
  }

  // Hands a batch to the store, waiting while enough are ahead; false when the store stopped.
  bool Hand(std::vector<WeatherCsvRow>& batch) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return m_batches.size() < kBatchesAhead || m_stopped; });
    if (m_stopped) return false;
    m_batches.push_back(std::move(batch));
    batch.clear();
    batch.reserve(kBatchRows);
    guard.unlock();
    m_changed.notify_all();
    return true;
  }

  std::FILE* m_file;  // not owned; read by the reading thread only
  const CatalogueFileCheck& m_check;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<std::vector<WeatherCsvRow>> m_batches;  // read, not yet taken
  bool m_ended = false;    // the reading thread has handed its last batch
  bool m_stopped = false;  // the store takes no more rows
  int m_result = 0;        // once ended: 0 every row read, -1 a failure
  std::string m_failure;
  std::thread m_reader;
  // The store's side: the batch it takes rows from.
  std::vector<WeatherCsvRow> m_taken;
  std::size_t m_at = 0;
};

}  // namespace

bool ImportCatalogueFile(Ostrel::CADODatabase& db, std::FILE* file, const CatalogueFileCheck& check, int source,
                         CatalogueImportCounts& counts, std::string& error) {
  RowsAhead rows(file, check);
  return StoreRows(db, source, counts, error,
                   [&](const WeatherCsvRow*& next, std::string& failure) { return rows.Next(next, failure); });
}

}  // namespace Quelmor
