#pragma once
// Values from files and scripts in messages: a message is one line that a person reads, whatever
// the file held.

#include <cstddef>
#include <string>
#include <string_view>

// At most this many characters of a value are quoted.
inline constexpr std::size_t kQuotedCharacters = 40;

// The value in double quotes, as a message shows it: control bytes and bytes that are not UTF-8
// written as \xNN, and a value longer than kQuotedCharacters cut there, with "…" and its length in
// bytes after the closing quote: "1111…" (1000001 bytes).
std::string QuotedForMessage(std::string_view value);
