#include "records/MessageText.h"

#include <cstdio>

#include "records/TextEncoding.h"

namespace Quelmor {

std::string QuotedForMessage(std::string_view value) {
  std::string quoted = "\"";
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < value.size() && characters < kQuotedCharacters) {
    const unsigned char b = static_cast<unsigned char>(value[i]);
    if (b >= 0x20 && b < 0x7F) {
      quoted += static_cast<char>(b);
      ++i;
    } else if (const std::size_t length = b >= 0x80 ? Utf8CharacterLength(value, i) : 0; length > 0) {
      quoted.append(value.substr(i, length));
      i += length;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      quoted += escaped;
      ++i;
    }
    ++characters;
  }
  if (i < value.size()) return quoted + "…\" (" + std::to_string(value.size()) + " bytes)";
  return quoted + "\"";
}

}  // namespace Quelmor
