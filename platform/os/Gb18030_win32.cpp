#include "os/Gb18030.h"

#include <mutex>
#include <unordered_map>

#include "os/Gb18030Tables.h"

// GB18030 of our own, from tables the build writes from glibc's converter: Windows' code page
// 54936 is missing on some systems (Wine 8), and this way both builds read a file alike.

namespace VdvOs {
namespace {

constexpr std::uint32_t kBasicPlaneIndexes = 39420;  // four-byte indexes 81 30 81 30 .. 84 31 A4 39

void AppendUtf8(std::uint32_t cp, std::string& utf8) {
  if (cp < 0x80) {
    utf8 += static_cast<char>(cp);
  } else if (cp < 0x800) {
    utf8 += static_cast<char>(0xC0 | (cp >> 6));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (cp >> 12));
    utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (cp >> 18));
    utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::uint32_t FourByteBasicPlane(std::uint32_t index) {
  std::size_t low = 0, high = gb18030::kFourByteCount;  // the last range that starts at or before index
  while (high - low > 1) {
    const std::size_t middle = (low + high) / 2;
    if (gb18030::kFourByte[middle].index <= index) low = middle;
    else high = middle;
  }
  const gb18030::FourByteRange& range = gb18030::kFourByte[low];
  if (range.codePoint == 0 || index < range.index) return 0;
  return range.codePoint + (index - range.index);
}

// The character at i: its length and code point; length 0 when the bytes are no GB18030 character
// (or are cut off).
std::size_t DecodeOne(std::string_view text, std::size_t i, std::uint32_t& cp) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = at(i);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  if (lead == 0x80 || lead == 0xFF || i + 1 >= text.size()) return 0;
  const unsigned second = at(i + 1);
  if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
    cp = gb18030::kTwoByte[lead - 0x81][second - 0x40];
    return cp != 0 ? 2 : 0;
  }
  if (second < 0x30 || second > 0x39 || i + 3 >= text.size()) return 0;
  const unsigned third = at(i + 2), fourth = at(i + 3);
  if (third < 0x81 || third > 0xFE || fourth < 0x30 || fourth > 0x39) return 0;
  const std::uint32_t tail = (third - 0x81) * 10 + (fourth - 0x30);
  if (lead <= 0x84) {
    const std::uint32_t index = ((lead - 0x81) * 10 + (second - 0x30)) * 1260 + tail;
    cp = index < kBasicPlaneIndexes ? FourByteBasicPlane(index) : 0;
  } else if (lead >= 0x90 && lead <= 0xE3) {
    cp = 0x10000 + ((lead - 0x90) * 10 + (second - 0x30)) * 1260 + tail;
    if (cp > 0x10FFFF) cp = 0;
  } else {
    cp = 0;
  }
  return cp != 0 ? 4 : 0;
}

// The basic plane's two-byte characters by code point, made on first use.
const std::unordered_map<std::uint32_t, std::uint16_t>& TwoByteByCodePoint() {
  static std::unordered_map<std::uint32_t, std::uint16_t> table;
  static std::once_flag made;
  std::call_once(made, [] {
    for (unsigned lead = 0; lead < 126; ++lead)
      for (unsigned trail = 0; trail < 191; ++trail)
        if (const std::uint16_t cp = gb18030::kTwoByte[lead][trail])
          table.emplace(cp, static_cast<std::uint16_t>(((0x81 + lead) << 8) | (0x40 + trail)));
  });
  return table;
}

void AppendFourBytes(std::uint32_t index, std::string& out) {
  out += static_cast<char>(0x81 + index / 12600);
  out += static_cast<char>(0x30 + index / 1260 % 10);
  out += static_cast<char>(0x81 + index / 10 % 126);
  out += static_cast<char>(0x30 + index % 10);
}

bool EncodeOne(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return true;
  }
  if (cp >= 0x10000) {
    if (cp > 0x10FFFF) return false;
    const std::uint32_t index = cp - 0x10000;
    out += static_cast<char>(0x90 + index / 12600);
    out += static_cast<char>(0x30 + index / 1260 % 10);
    out += static_cast<char>(0x81 + index / 10 % 126);
    out += static_cast<char>(0x30 + index % 10);
    return true;
  }
  const auto& twoByte = TwoByteByCodePoint();
  if (auto found = twoByte.find(cp); found != twoByte.end()) {
    out += static_cast<char>(found->second >> 8);
    out += static_cast<char>(found->second & 0xFF);
    return true;
  }
  for (std::size_t k = 0; k < gb18030::kFourByteCount; ++k) {
    const gb18030::FourByteRange& range = gb18030::kFourByte[k];
    const std::uint32_t end = k + 1 < gb18030::kFourByteCount ? gb18030::kFourByte[k + 1].index : kBasicPlaneIndexes;
    if (range.codePoint != 0 && cp >= range.codePoint && cp < range.codePoint + (end - range.index)) {
      AppendFourBytes(range.index + (cp - range.codePoint), out);
      return true;
    }
  }
  return false;
}

}  // namespace

bool HasGb18030() { return true; }

bool AppendGb18030AsUtf8(std::string_view gb18030, std::string& utf8, std::size_t& failedAt) {
  utf8.reserve(utf8.size() + gb18030.size() * 3 / 2);
  for (std::size_t i = 0; i < gb18030.size();) {
    std::uint32_t cp = 0;
    const std::size_t length = DecodeOne(gb18030, i, cp);
    if (length == 0) {
      failedAt = i;
      return false;
    }
    AppendUtf8(cp, utf8);
    i += length;
  }
  return true;
}

bool Utf8AsGb18030(std::string_view utf8, std::string& gb18030) {
  gb18030.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) return false;
    std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!EncodeOne(cp, gb18030)) return false;
    i += length;
  }
  return true;
}

}  // namespace VdvOs
