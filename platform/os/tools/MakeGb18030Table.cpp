// Writes the GB18030 tables of the Windows build (Gb18030_win32.cpp) from the C library's own
// GB18030 converter on the build machine (glibc's iconv), so that a Windows program decodes
// GB18030 as the Linux build does, whether or not the system has the code page (Wine 8 has not).
//   MakeGb18030Table OUTPUT.cpp
// The tables: every two-byte character (lead 0x81..0xFE, trail 0x40..0xFE without 0x7F) as its
// code point, 0 where there is none; the four-byte characters of the basic plane as ranges of
// consecutive indexes and code points (the four bytes b1 b2 b3 b4 have the index
// ((b1 - 0x81) * 10 + b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + b4 - 0x30). Beyond the basic plane
// the mapping is linear from 90 30 81 30 (U+10000) and needs no table.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The code point of one GB18030 character, 0 when the bytes are none.
std::uint32_t Decode(iconv_t converter, const unsigned char* bytes, std::size_t length) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  std::size_t inLeft = length;
  unsigned char out[8] = {};
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
  if (sizeof out - outLeft != 4) return 0;
  return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeGb18030Table OUTPUT.cpp\n");
    return 2;
  }
  iconv_t converter = iconv_open("UTF-32LE", "GB18030");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "MakeGb18030Table: this C library converts no GB18030\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Written by the build (platform/os/tools/MakeGb18030Table.cpp) from glibc's GB18030 converter.\n");
  std::fprintf(out, "#include \"os/Gb18030Tables.h\"\n\nnamespace VdvOs::gb18030 {\n\n");
  std::fprintf(out, "const std::uint16_t kTwoByte[126][191] = {\n");
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    std::fprintf(out, "  {");
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      const std::uint32_t cp = trail == 0x7F ? 0 : Decode(converter, bytes, 2);
      std::fprintf(out, "%u,", cp <= 0xFFFF ? cp : 0);
    }
    std::fprintf(out, "},\n");
  }
  std::fprintf(out, "};\n\n");
  // The basic plane's four-byte characters: 81 30 81 30 up to 84 31 A4 39 (index 39419).
  struct Range {
    std::uint32_t index, codePoint;
  };
  std::vector<Range> ranges;
  std::uint32_t expected = 0xFFFFFFFF;  // the code point the next index continues the range with
  for (std::uint32_t index = 0; index <= 39419; ++index) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(0x81 + index / 12600),
                                    static_cast<unsigned char>(0x30 + index / 1260 % 10),
                                    static_cast<unsigned char>(0x81 + index / 10 % 126),
                                    static_cast<unsigned char>(0x30 + index % 10)};
    const std::uint32_t cp = Decode(converter, bytes, 4);
    if (cp == 0) {
      if (expected != 0) ranges.push_back({index, 0});  // a gap: indexes without a character
      expected = 0;
      continue;
    }
    if (cp != expected) ranges.push_back({index, cp});
    expected = cp + 1;
  }
  std::fprintf(out, "const FourByteRange kFourByte[%zu] = {\n", ranges.size());
  for (const Range& range : ranges) std::fprintf(out, "  {%u, 0x%X},\n", range.index, range.codePoint);
  std::fprintf(out, "};\nconst std::size_t kFourByteCount = %zu;\n\n}  // namespace VdvOs::gb18030\n", ranges.size());
  iconv_close(converter);
  return std::fclose(out) == 0 ? 0 : 1;
}
