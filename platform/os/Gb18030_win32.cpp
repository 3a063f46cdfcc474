#include "os/Gb18030.h"

#include "os/Wide.h"

namespace VdvOs {
namespace {

constexpr UINT kGb18030CodePage = 54936;

bool ToWide(std::string_view bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  const int length = MultiByteToWideChar(kGb18030CodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(kGb18030CodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                             wide.data(), length) == length;
}

// The length of the GB18030 character at i by the shape of its bytes (one byte below 0x80; two
// with a lead of 0x81..0xFE; four alternating lead and digit bytes), 0 when the bytes have none of
// these shapes or are cut off.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned lead = at(i);
  if (lead < 0x80) return 1;
  if (lead == 0x80 || lead == 0xFF || i + 1 >= text.size()) return 0;
  const unsigned second = at(i + 1);
  if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE)) return 2;
  if (second < 0x30 || second > 0x39 || i + 3 >= text.size()) return 0;
  const unsigned third = at(i + 2), fourth = at(i + 3);
  if (third < 0x81 || third > 0xFE || fourth < 0x30 || fourth > 0x39) return 0;
  return 4;
}

}  // namespace

bool HasGb18030() {
  CPINFOEXW info{};
  return GetCPInfoExW(kGb18030CodePage, 0, &info) != 0;
}

bool AppendGb18030AsUtf8(std::string_view gb18030, std::string& utf8, std::size_t& failedAt) {
  std::wstring wide;
  if (ToWide(gb18030, wide)) {
    utf8 += Utf8FromWide(wide);
    return true;
  }
  // The converter does not say where it stopped: the first character that does not convert is
  // looked for one character at a time (only on this failing path).
  std::size_t i = 0;
  while (i < gb18030.size()) {
    const std::size_t length = CharacterLength(gb18030, i);
    if (length == 0 || !ToWide(gb18030.substr(i, length), wide)) break;
    i += length;
  }
  ToWide(gb18030.substr(0, i), wide);
  utf8 += Utf8FromWide(wide);
  if (i == gb18030.size()) return true;
  failedAt = i;
  return false;
}

}  // namespace VdvOs
