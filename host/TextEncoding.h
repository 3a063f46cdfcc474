#pragma once
// Text files from outside: UTF-8 (with or without a byte-order mark) or the Chinese GBK code page,
// which older catalogues were written in.

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

enum class TextEncoding { Utf8, Gbk };

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);
// The length in bytes of the well-formed UTF-8 character at text[i] (1 for ASCII), or 0 when the
// bytes there are not one.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t i);

// GBK bytes to UTF-8. False when a byte sequence is not GBK.
bool ConvertGbkToUtf8(std::string_view gbk, std::string& utf8);

struct DecodedText {
  std::string utf8;
  TextEncoding encoding = TextEncoding::Utf8;
};

// Text that is valid UTF-8 is UTF-8 (a leading byte-order mark is dropped); otherwise it is GBK if
// it converts cleanly from GBK. False when it is neither; error then says so.
bool DecodeText(std::string_view bytes, DecodedText& decoded, std::string& error);

}  // namespace host
