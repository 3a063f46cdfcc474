#pragma once
// GB18030's mapping to Unicode as tables, for the Windows build's own converter
// (Gb18030_win32.cpp). Written by the build from the build machine's glibc
// (tools/MakeGb18030Table.cpp). Internal to platform/os.

#include <cstddef>
#include <cstdint>

namespace VdvOs::gb18030 {

// The code point of lead byte 0x81 + i and trail byte 0x40 + j; 0 where there is none.
extern const std::uint16_t kTwoByte[126][191];

// From index on (the four-byte index, see the tool), consecutive code points from codePoint, up to
// the next range; codePoint 0: indexes without a character.
struct FourByteRange {
  std::uint32_t index;
  std::uint32_t codePoint;
};
extern const FourByteRange kFourByte[];
extern const std::size_t kFourByteCount;

}  // namespace VdvOs::gb18030
