#include "records/CsvReader.h"

namespace Quelmor {
namespace {

// Not text: a name holding it would be stored other than it reads.
constexpr const char* kNulMessage = "the field holds a NUL byte, which a text file does not";
// Outside quotes a CR may only end a line; taken into a field it would make a name that looks
// like another.
constexpr const char* kLoneCarriageReturnMessage =
    "a carriage return (CR) that does not end a line; lines end in LF or CR LF";

// Read text is dropped from the buffer once this much of it lies before the record being read.
constexpr std::size_t kDropAfterBytes = 256 * 1024;

}  // namespace

CsvReader::CsvReader(TextSource source) : m_source(std::move(source)) {}

CsvReader::CsvReader(std::string_view text) : m_text(text), m_bHeldWhole(true), m_bEnded(true) {}

bool CsvReader::Fill(std::size_t i) {
  if (m_bHeldWhole) return false;
  std::string piece;
  while (i >= m_buffer.size() && !m_bEnded) {
    piece.clear();
    if (!m_source(piece)) m_bEnded = true;
    m_buffer += piece;
  }
  m_text = m_buffer;
  return i < m_buffer.size();
}

void CsvReader::DropReadText() {
  if (m_bHeldWhole || m_position < kDropAfterBytes) return;
  m_buffer.erase(0, m_position);
  m_text = m_buffer;
  m_recordStart -= std::min(m_recordStart, m_position);
  m_position = 0;
}

int CsvReader::Next(CsvRecord& record, CsvError& error) {
  DropReadText();
  std::size_t& i = m_position;
  // An empty line (LF or CRLF alone) carries no record.
  while (Has(i)) {
    if (m_text[i] == '\n') { ++m_line; ++i; continue; }
    if (m_text[i] == '\r' && Has(i + 1) && m_text[i + 1] == '\n') { ++m_line; i += 2; continue; }
    break;
  }
  m_recordStart = i;
  m_recordLine = m_line;
  if (!Has(i)) return 0;

  record.line = m_line;
  // The record's strings are written over, not made anew: a file's records have as many fields.
  std::size_t fieldCount = 0;
  const auto nextField = [&record, &fieldCount]() -> std::string& {
    if (fieldCount == record.fields.size()) record.fields.emplace_back();
    std::string& field = record.fields[fieldCount++];
    field.clear();
    return field;
  };
  // Where an unquoted field ends: a comma, LF, or CR LF.
  const auto endsField = [&](std::size_t k) {
    return m_text[k] == ',' || m_text[k] == '\n' || (m_text[k] == '\r' && Has(k + 1) && m_text[k + 1] == '\n');
  };
  bool endOfRecord = false;
  while (!endOfRecord) {
    const std::size_t column = fieldCount + 1;
    std::string& field = nextField();
    if (Has(i) && m_text[i] == '"') {
      const std::size_t openedOnLine = m_line;
      ++i;
      bool closed = false;
      while (Has(i)) {
        const char c = m_text[i];
        if (c == '"') {
          if (Has(i + 1) && m_text[i + 1] == '"') { field += '"'; i += 2; continue; }
          ++i;
          closed = true;
          break;
        }
        if (c == '\n') ++m_line;
        if (c == '\0') {
          error = {m_line, column, kNulMessage};
          return -1;
        }
        field += c;
        ++i;
      }
      if (!closed) {
        error = {openedOnLine, column, "the quoted field is not closed"};
        return -1;
      }
      if (Has(i) && !endsField(i)) {
        error = {m_line, column, "text follows the closing quote"};
        return -1;
      }
    } else {
      const std::size_t start = i;
      while (Has(i) && !endsField(i)) {
        const char c = m_text[i];
        if (c == '"') {
          error = {m_line, column, "a quote inside a field that does not begin with one"};
          return -1;
        }
        if (c == '\0') {
          error = {m_line, column, kNulMessage};
          return -1;
        }
        if (c == '\r') {
          error = {m_line, column, kLoneCarriageReturnMessage};
          return -1;
        }
        ++i;
      }
      field.assign(m_text.substr(start, i - start));
    }
    if (!Has(i)) {
      endOfRecord = true;
    } else if (m_text[i] == ',') {
      ++i;
    } else {
      i += m_text[i] == '\r' ? 2 : 1;
      ++m_line;
      endOfRecord = true;
    }
  }
  record.fields.resize(fieldCount);
  return 1;
}

std::string_view CsvReader::RecordText() const { return m_text.substr(m_recordStart, m_position - m_recordStart); }

std::string CsvReader::TextFromLine(std::size_t line, std::size_t moreBytes) {
  Has(m_position + moreBytes);
  std::size_t start = m_recordStart;
  for (std::size_t at = m_recordLine; at < line && start < m_text.size(); ++start)
    if (m_text[start] == '\n') ++at;
  const std::size_t end = std::min(m_text.size(), m_position + moreBytes);
  return std::string(m_text.substr(start, end > start ? end - start : 0));
}

}  // namespace Quelmor
