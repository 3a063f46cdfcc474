#pragma once
// Quelmor::CsvReader: the records of CSV text (records/Csv.h's rules) one at a time, from text that
// arrives in pieces, so that a file of any size is read in the memory of one record.
//
//   Quelmor::CsvReader reader([&](std::string& piece) { return NextPieceOfText(piece); });
//   Quelmor::CsvRecord record;
//   Quelmor::CsvError error;
//   while (reader.Next(record, error) == 1) ...   // -1: error names the place

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "records/Csv.h"
#include "records/Export.h"

namespace Quelmor {

class VODIDUVOR_API CsvReader {
 public:
  // Fills piece with the next text (any length, split anywhere); false at the end of the text.
  using TextSource = std::function<bool(std::string& piece)>;

  explicit CsvReader(TextSource source);
  // A reader of text held whole; text must outlive the reader.
  explicit CsvReader(std::string_view text);

  // 1: record holds the next record; 0: the text is at its end; -1: error says what is wrong where
  // (as ParseCsv says it), and the reader stays at the error.
  int Next(CsvRecord& record, CsvError& error);

  // The text of the record last read, from the start of its first line; after an error the
  // record's text up to the error.
  std::string_view RecordText() const;
  // The text from the start of line (a line of the record last read, or of the one that failed)
  // on, with at most moreBytes bytes of what follows the record read so far.
  std::string TextFromLine(std::size_t line, std::size_t moreBytes);

 private:
  // Whether the text holds a byte at index i of the buffer, reading pieces until it does.
  bool Has(std::size_t i) { return i < m_text.size() || Fill(i); }
  bool Fill(std::size_t i);
  void DropReadText();

  TextSource m_source;
  std::string m_buffer;         // the text read from the source and not yet dropped
  std::string_view m_text;      // m_buffer, or the text held whole
  bool m_bHeldWhole = false;
  bool m_bEnded = false;        // the source has no more text
  std::size_t m_position = 0;   // next byte to read, in m_text
  std::size_t m_recordStart = 0;
  std::size_t m_recordLine = 1;
  std::size_t m_line = 1;       // line of the byte at m_position
};

}  // namespace Quelmor
