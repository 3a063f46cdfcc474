#pragma once
// A text's encoding decided, and the text decoded, piece by piece.
//
// Quelmor::TextEncodingScan decides a text's encoding by the rule of records/TextEncoding.h
// (DecodeText) from its bytes given in pieces, holding no more than one line of them;
// Quelmor::TextDecoder then turns the bytes of a text of that encoding into UTF-8 piece by piece.
//
//   Quelmor::TextEncodingScan scan;
//   while (ReadSomeBytes(bytes)) scan.Feed(bytes);
//   Quelmor::TextEncoding encoding;
//   Quelmor::TextDecodeError error;
//   if (!scan.Finish(encoding, error)) ... error: "line 3, column 7: …"

#include <cstddef>
#include <string>
#include <string_view>

#include "records/Export.h"
#include "records/TextEncoding.h"

namespace Quelmor {

class VODIDUVOR_API TextEncodingScan {
 public:
  void Feed(std::string_view bytes);
  // After the last piece: true with the text's encoding, false with the place of the first byte
  // that is in the way (as DecodeText says it).
  bool Finish(TextEncoding& encoding, TextDecodeError& error);
  // Every byte fed so far is UTF-8 (the start of a character cut at the end of a piece included).
  bool Utf8SoFar() const { return m_invalidLine == 0; }

 private:
  // One line without its LF.
  void ScanLine(std::string_view text);

  std::string m_partial;   // the bytes of the line not yet ended
  std::size_t m_line = 1;  // the line of m_partial
  std::size_t m_utf8Line = 0;  // the first line that is UTF-8 beyond ASCII, 0 none
  // Over the whole text: well-formed UTF-8 characters beyond ASCII, and bytes that begin none.
  std::size_t m_utf8Characters = 0, m_invalidBytes = 0;
  // The first byte that is not UTF-8: line (0 none), column in characters, the byte.
  std::size_t m_invalidLine = 0, m_invalidColumn = 0;
  unsigned char m_invalidByte = 0;
  // The first byte that is not GB18030 either, looked for until a UTF-8 line beyond ASCII is seen.
  std::size_t m_gbFailedLine = 0, m_gbFailedColumn = 0;
  unsigned char m_gbFailedByte = 0;
};

class VODIDUVOR_API TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // Appends the UTF-8 text of bytes to utf8, as far as it is complete (a UTF-8 byte-order mark at
  // the start of the text is dropped). False when the bytes are not of the encoding: the text
  // changed since it was scanned.
  bool Decode(std::string_view bytes, std::string& utf8);
  // The rest, after the last piece.
  bool Finish(std::string& utf8);

 private:
  bool Convert(std::string_view bytes, std::string& utf8);

  TextEncoding m_encoding;
  std::string m_pending;        // bytes kept for the next piece: a line not yet ended, or a text's start
  bool m_bStarted = false;      // the start of the text (and any byte-order mark) is past
};

}  // namespace Quelmor
