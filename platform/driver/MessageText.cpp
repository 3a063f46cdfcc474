/*
 * Turns arbitrary bytes into one quoted line by walking the value once. Printable ASCII and the
 * UTF-8 sequences that CharacterLength accepts are copied, and other bytes are escaped one at a
 * time.
 */
#include "driver/MessageText.h"

#include <cstdio>

namespace {

// Length of the well-formed UTF-8 character at text[i] (not overlong, no surrogate, at most
// U+10FFFF), or 0.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  // C0 and C1 could only begin overlong forms and F5 upward would exceed U+10FFFF, so they fall
  // through to 0.
  if (b >= 0xC2 && b <= 0xDF) length = 2;
  else if (b >= 0xE0 && b <= 0xEF) { length = 3; if (b == 0xE0) low = 0xA0; if (b == 0xED) high = 0x9F; }
  else if (b >= 0xF0 && b <= 0xF4) { length = 4; if (b == 0xF0) low = 0x90; if (b == 0xF4) high = 0x8F; }
  else return 0;
  if (i + length > text.size()) return 0;
  // E0 80 fails here as overlong (low is A0), and ED A0 as a surrogate (high is 9F).
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
  return length;
}

}  // namespace

std::string QuotedForMessage(std::string_view value) {
  std::string quoted = "\"";
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < value.size() && characters < kQuotedCharacters) {
    const unsigned char b = static_cast<unsigned char>(value[i]);
    if (b >= 0x20 && b < 0x7F) {
      quoted += static_cast<char>(b);
      ++i;
    } else if (const std::size_t length = b >= 0x80 ? CharacterLength(value, i) : 0; length > 0) {
      quoted.append(value.substr(i, length));
      i += length;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      quoted += escaped;
      // Only one byte is consumed, so a valid character right after a broken one is still
      // recognised.
      ++i;
    }
    // An escape counts as one character although it prints as four.
    ++characters;
  }
  // Bytes remain only if the limit ended the loop; a value of exactly 40 characters is shown
  // whole.
  if (i < value.size()) return quoted + "…\" (" + std::to_string(value.size()) + " bytes)";
  return quoted + "\"";
}
