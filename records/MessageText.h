#pragma once
// Values from files in messages: a message is one line that a person reads, whatever the file held.

#include <string>
#include <string_view>

#include "records/Export.h"

namespace Quelmor {

// At most this many characters of a value are quoted.
inline constexpr std::size_t kQuotedCharacters = 40;

// The value in double quotes, as a message shows it: control bytes and bytes that are not UTF-8
// written as \xNN, and a value longer than kQuotedCharacters cut there, with "…" and its length in
// bytes after the closing quote: "1111…" (1000001 bytes).
VODIDUVOR_API std::string QuotedForMessage(std::string_view value);

}  // namespace Quelmor
