#pragma once
// GB18030 text to UTF-8: iconv on POSIX, MultiByteToWideChar with code page 54936 on Windows.

#include <cstddef>
#include <string>
#include <string_view>

namespace VdvOs {

// Whether this system converts GB18030 at all.
bool HasGb18030();

// Converts gb18030 (a whole text, or a piece that ends at a character's end) and appends it to
// utf8. False at a byte sequence that is not GB18030 (or is cut off at the end); failedAt then
// holds its offset in gb18030 and utf8 what came before it, converted.
bool AppendGb18030AsUtf8(std::string_view gb18030, std::string& utf8, std::size_t& failedAt);

// The GB18030 bytes of UTF-8 text (every character has them); false when utf8 is not UTF-8.
bool Utf8AsGb18030(std::string_view utf8, std::string& gb18030);

}  // namespace VdvOs
