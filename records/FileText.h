#pragma once
// Text from files in messages. Internal to the module.

#include <string>
#include <string_view>

namespace records_detail {

bool IsUtf8(std::string_view text);

// The value in double quotes for a one-line message: control bytes and bytes that are not UTF-8 as
// \xNN, cut after 60 bytes with "…" and the length in bytes after the closing quote.
std::string QuotedFileText(std::string_view value);

}  // namespace records_detail
