#pragma once
// Text from files in messages. Internal to the module.

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace records_detail {

// The value in double quotes for a one-line message: control bytes and bytes that are not UTF-8 as
// \xNN, cut after 100 bytes with "…" and the length in bytes after the closing quote. Longer than
// records/MessageText.h allows, so that a design day's whole name ("Minneapolis-St Paul Intl Ap
// Ann Clg .4% Condns DB=>MWB") names it.
std::string QuotedFileText(std::string_view value);

// The 1-based column, in characters (UTF-8 code points), of the byte at offset in line.
std::size_t CharacterColumn(std::string_view line, std::size_t offset);

// Opens the file at the UTF-8 path for reading its bytes. False with error "is a folder, not a
// file" or "cannot open the file".
bool OpenFileToRead(const std::string& path, std::ifstream& in, std::string& error);

}  // namespace records_detail
