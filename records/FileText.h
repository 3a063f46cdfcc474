#pragma once
// Text from files in messages. Internal to the module.

#include <string>
#include <string_view>

namespace records_detail {

// The value in double quotes for a one-line message: control bytes and bytes that are not UTF-8 as
// \xNN, cut after 100 bytes with "…" and the length in bytes after the closing quote. Longer than
// records/MessageText.h allows, so that a design day's whole name ("Minneapolis-St Paul Intl Ap
// Ann Clg .4% Condns DB=>MWB") names it.
std::string QuotedFileText(std::string_view value);

}  // namespace records_detail
