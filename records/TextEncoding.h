#pragma once
// Text files from outside: UTF-8 (with or without a byte-order mark) or the Chinese national
// code page GB18030 (a superset of GBK), which older catalogues were written in. A file is read
// as one of them, whole: a file that is UTF-8 on some lines and not on others, or UTF-8 but for
// some bytes within its lines, is refused.

#include <cstddef>
#include <string>
#include <string_view>

#include "records/Export.h"

namespace Quelmor {

enum class TextEncoding { Utf8, Gb18030 };

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
VODIDUVOR_API bool IsValidUtf8(std::string_view bytes);
// The length in bytes of the well-formed UTF-8 character at text[i] (1 for ASCII), or 0 when the
// bytes there are not one.
VODIDUVOR_API std::size_t Utf8CharacterLength(std::string_view text, std::size_t i);
// Offset of the first byte that does not begin (or continue) a well-formed UTF-8 character;
// npos when there is none.
VODIDUVOR_API std::size_t FirstInvalidUtf8(std::string_view bytes);

// GB18030 bytes to UTF-8. False when a byte sequence is not GB18030; failedAt then holds the
// offset of its first byte.
VODIDUVOR_API bool ConvertGb18030ToUtf8(std::string_view gb18030, std::string& utf8, std::size_t* failedAt = nullptr);

struct DecodedText {
  std::string utf8;
  TextEncoding encoding = TextEncoding::Utf8;
};

// Why a text could not be decoded, and where: the first byte that is in the way.
struct VODIDUVOR_API TextDecodeError {
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // from 1, in characters
  std::string message;

  // "line 3, column 7: …"
  std::string Text() const;
};

// Text that is valid UTF-8 is UTF-8 (a leading byte-order mark is dropped). Text that is not, where
// no line is UTF-8 with characters beyond ASCII and the bytes that are not UTF-8 are at least as
// many as the well-formed UTF-8 characters beyond ASCII, is GB18030 if it converts cleanly. False
// otherwise, with the place of the first byte that is in the way: the first that is not UTF-8
// when the text is UTF-8 on some line or mostly.
VODIDUVOR_API bool DecodeText(std::string_view bytes, DecodedText& decoded, TextDecodeError& error);
// The same, with error as TextDecodeError::Text().
VODIDUVOR_API bool DecodeText(std::string_view bytes, DecodedText& decoded, std::string& error);

// "UTF-8" or "GB18030".
VODIDUVOR_API const char* EncodingName(TextEncoding encoding);

}  // namespace Quelmor
