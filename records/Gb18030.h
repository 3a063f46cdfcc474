#pragma once
// GB18030 to UTF-8 through iconv, for the decoder of a whole text (records/TextEncoding.h) and the
// one of a text in pieces (records/TextEncodingScan.h). Internal to the module.

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace records_detail {

// A converter from GB18030 to UTF-8; iconv_t(-1) when the C library has none. Closed with
// iconv_close.
inline iconv_t OpenGb18030() { return iconv_open("UTF-8", "GB18030"); }

// Converts gb18030 with converter (from its initial state) and appends the result to utf8. False
// at a byte sequence that is not GB18030 (or is cut off at the end); failedAt then holds its
// offset and utf8 what came before it.
bool AppendGb18030(iconv_t converter, std::string_view gb18030, std::string& utf8, std::size_t& failedAt);

}  // namespace records_detail
