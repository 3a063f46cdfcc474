#include "records/TextEncodingScan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "os/Gb18030.h"

namespace Quelmor {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Characters of UTF-8 text; a byte that is not a continuation byte begins one.
std::size_t CharacterCount(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

std::string ByteText(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

void TextEncodingScan::Feed(std::string_view bytes) {
  for (;;) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      m_partial.append(bytes);
      return;
    }
    if (m_partial.empty()) {
      ScanLine(bytes.substr(0, end));
    } else {
      m_partial.append(bytes.substr(0, end));
      ScanLine(m_partial);
      m_partial.clear();
    }
    ++m_line;
    bytes.remove_prefix(end + 1);
  }
}

void TextEncodingScan::ScanLine(std::string_view text) {
  // The bytes beyond ASCII, counted as UTF-8 reads them: well-formed characters, and bytes that
  // begin none (each counted on its own). ASCII bytes, most of a catalogue, are passed over here.
  std::size_t characters = 0, invalidBytes = 0;
  std::size_t invalid = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8CharacterLength(text, i);
    if (length == 0) {
      if (invalid == std::string_view::npos) invalid = i;
      ++invalidBytes;
      ++i;
      continue;
    }
    ++characters;
    i += length;
  }
  m_utf8Characters += characters;
  m_invalidBytes += invalidBytes;
  if (characters == 0 && invalidBytes == 0) return;  // UTF-8 and GB18030 alike
  if (invalid == std::string_view::npos) {
    if (m_utf8Line == 0) m_utf8Line = m_line;
    return;
  }
  if (m_invalidLine == 0) {
    m_invalidLine = m_line;
    m_invalidColumn = CharacterCount(text.substr(0, invalid)) + 1;
    m_invalidByte = static_cast<unsigned char>(text[invalid]);
  }
  // Only a text without UTF-8 lines beyond ASCII can be GB18030, and only lines that are not
  // UTF-8 can fail to be.
  if (m_utf8Line != 0 || m_gbFailedLine != 0) return;
  std::string converted;
  std::size_t failedAt = 0;
  if (VdvOs::AppendGb18030AsUtf8(text, converted, failedAt)) return;
  m_gbFailedLine = m_line;
  m_gbFailedColumn = CharacterCount(converted) + 1;  // the line up to the failing byte converts
  m_gbFailedByte = static_cast<unsigned char>(text[failedAt]);
}

bool TextEncodingScan::Finish(TextEncoding& encoding, TextDecodeError& error) {
  if (!m_partial.empty()) {
    ScanLine(m_partial);
    m_partial.clear();
  }
  if (m_invalidLine == 0) {
    encoding = TextEncoding::Utf8;
    return true;
  }
  // A line that is UTF-8 with characters beyond ASCII says the text was meant as UTF-8: converted
  // whole from GB18030, its names would be stored as other characters.
  if (m_utf8Line != 0) {
    error = {m_invalidLine, m_invalidColumn,
             "the byte " + ByteText(m_invalidByte) + " is not UTF-8, while line " + std::to_string(m_utf8Line) +
                 " is UTF-8 text; a file must be UTF-8 or GB18030 throughout (convert it, e.g. with iconv)"};
    return false;
  }
  // Text that is UTF-8 but for a few bytes (a name in Latin-1 among Chinese ones) is UTF-8 with
  // errors: GB18030 text reads as a well-formed UTF-8 character only now and then (about one
  // character in six of the national catalogue), and as many bytes that begin none.
  if (m_utf8Characters > m_invalidBytes) {
    error = {m_invalidLine, m_invalidColumn,
             "the byte " + ByteText(m_invalidByte) + " is not UTF-8, while the rest of the text is (" +
                 std::to_string(m_utf8Characters) + " UTF-8 characters beyond ASCII, " +
                 std::to_string(m_invalidBytes) + (m_invalidBytes == 1 ? " byte that is not" : " bytes that are not") +
                 "); a file must be UTF-8 or GB18030 throughout (convert it, e.g. with iconv)"};
    return false;
  }
  if (m_gbFailedLine != 0) {
    error = {m_gbFailedLine, m_gbFailedColumn,
             "the byte " + ByteText(m_gbFailedByte) + " is neither UTF-8 nor GB18030 text"};
    return false;
  }
  encoding = TextEncoding::Gb18030;
  return true;
}

TextDecoder::TextDecoder(TextEncoding encoding) : m_encoding(encoding) {}

TextDecoder::~TextDecoder() = default;

bool TextDecoder::Convert(std::string_view bytes, std::string& utf8) {
  if (m_encoding == TextEncoding::Utf8) {
    utf8.append(bytes);
    return true;
  }
  std::size_t failedAt = 0;
  return VdvOs::AppendGb18030AsUtf8(bytes, utf8, failedAt);
}

bool TextDecoder::Decode(std::string_view bytes, std::string& utf8) {
  if (!m_bStarted) {
    // The byte-order mark is known once three bytes are there.
    m_pending.append(bytes);
    if (m_pending.size() < kByteOrderMark.size()) return true;
    m_bStarted = true;
    std::string start = std::move(m_pending);
    m_pending.clear();
    std::string_view rest = start;
    if (m_encoding == TextEncoding::Utf8 && rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      rest.remove_prefix(kByteOrderMark.size());
    return Decode(rest, utf8);
  }
  if (m_encoding == TextEncoding::Utf8) return Convert(bytes, utf8);
  // GB18030 is converted in whole lines: no character holds the byte of LF.
  const std::size_t lastBreak = bytes.rfind('\n');
  if (lastBreak == std::string_view::npos) {
    m_pending.append(bytes);
    return true;
  }
  bool ok = true;
  if (!m_pending.empty()) {
    m_pending.append(bytes.substr(0, lastBreak + 1));
    ok = Convert(m_pending, utf8);
    m_pending.clear();
  } else {
    ok = Convert(bytes.substr(0, lastBreak + 1), utf8);
  }
  m_pending.append(bytes.substr(lastBreak + 1));
  return ok;
}

bool TextDecoder::Finish(std::string& utf8) {
  if (!m_bStarted) {
    m_bStarted = true;
    std::string_view rest = m_pending;
    if (m_encoding == TextEncoding::Utf8 && rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      rest.remove_prefix(kByteOrderMark.size());
    const bool ok = Convert(rest, utf8);
    m_pending.clear();
    return ok;
  }
  const bool ok = m_pending.empty() || Convert(m_pending, utf8);
  m_pending.clear();
  return ok;
}

}  // namespace Quelmor
