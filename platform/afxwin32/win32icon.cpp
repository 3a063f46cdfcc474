// Icons from the bytes of the module's resources: .ico files (their images are the icon
// resources the system reads) and XPM texts (the button icons), as 32-bit icons with alpha.

#include "afxwin32/win32internal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace afxwin32::native {

namespace {

std::uint16_t Read16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Read32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

HICON IconFromIco(const std::vector<unsigned char>& bytes, int size) {
  if (bytes.size() < 6 || Read16(bytes.data()) != 0 || Read16(bytes.data() + 2) != 1) return nullptr;
  const std::size_t count = Read16(bytes.data() + 4);
  if (bytes.size() < 6 + 16 * count) return nullptr;
  // The smallest image at least size wide, else the largest.
  std::size_t best = count;
  int bestWidth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* entry = bytes.data() + 6 + 16 * i;
    const int width = entry[0] == 0 ? 256 : entry[0];
    const std::uint32_t length = Read32(entry + 8);
    const std::uint32_t offset = Read32(entry + 12);
    if (offset > bytes.size() || length > bytes.size() - offset) continue;
    const bool fits = width >= size;
    const bool bestFits = bestWidth >= size;
    if (best == count || (fits && (!bestFits || width < bestWidth)) || (!fits && !bestFits && width > bestWidth)) {
      best = i;
      bestWidth = width;
    }
  }
  if (best == count) return nullptr;
  const unsigned char* entry = bytes.data() + 6 + 16 * best;
  auto* image = const_cast<unsigned char*>(bytes.data() + Read32(entry + 12));
  return CreateIconFromResourceEx(image, Read32(entry + 8), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
}

// A colour of an XPM palette: "#RRGGBB", "None", or a few names; false for others.
bool XpmColour(const std::string& colour, std::uint32_t& argb) {
  if (colour == "None" || colour == "none") {
    argb = 0;
    return true;
  }
  if (colour.size() == 7 && colour[0] == '#') {
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(colour.c_str() + 1, &end, 16);
    if (end != colour.c_str() + 7) return false;
    argb = 0xFF000000u | static_cast<std::uint32_t>(rgb);
    return true;
  }
  static const std::map<std::string, std::uint32_t> names = {{"black", 0xFF000000u}, {"white", 0xFFFFFFFFu}};
  auto found = names.find(colour);
  if (found == names.end()) return false;
  argb = found->second;
  return true;
}

// The quoted strings of an XPM text, in order.
std::vector<std::string> XpmStrings(const std::string& text) {
  std::vector<std::string> strings;
  std::size_t at = 0;
  while ((at = text.find('"', at)) != std::string::npos) {
    const std::size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    strings.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return strings;
}

HICON IconFromXpm(const std::vector<unsigned char>& bytes, int size) {
  const std::string text(bytes.begin(), bytes.end());
  if (text.rfind("/* XPM */", 0) != 0) return nullptr;
  const std::vector<std::string> strings = XpmStrings(text);
  if (strings.empty()) return nullptr;
  int width = 0;
  int height = 0;
  int colours = 0;
  int perPixel = 0;
  std::istringstream header(strings[0]);
  if (!(header >> width >> height >> colours >> perPixel) || width <= 0 || height <= 0 || width > 256 || height > 256 ||
      perPixel <= 0 || perPixel > 4 || colours <= 0 || static_cast<std::size_t>(1 + colours + height) > strings.size()) {
    return nullptr;
  }
  std::map<std::string, std::uint32_t> palette;
  for (int i = 0; i < colours; ++i) {
    const std::string& line = strings[static_cast<std::size_t>(1 + i)];
    if (static_cast<int>(line.size()) < perPixel) return nullptr;
    const std::size_t c = line.find(" c ", static_cast<std::size_t>(perPixel) - 1);
    if (c == std::string::npos) return nullptr;
    std::istringstream rest(line.substr(c + 3));
    std::string colour;
    rest >> colour;
    std::uint32_t argb = 0;
    if (!XpmColour(colour, argb)) return nullptr;
    palette[line.substr(0, static_cast<std::size_t>(perPixel))] = argb;
  }
  // The image at size by size pixels (nearest neighbour), top row first, premultiplied BGRA.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  for (int y = 0; y < size; ++y) {
    const std::string& row = strings[static_cast<std::size_t>(1 + colours + y * height / size)];
    for (int x = 0; x < size; ++x) {
      const std::size_t at = static_cast<std::size_t>((x * width / size) * perPixel);
      if (at + static_cast<std::size_t>(perPixel) > row.size()) continue;
      auto found = palette.find(row.substr(at, static_cast<std::size_t>(perPixel)));
      if (found != palette.end()) pixels[static_cast<std::size_t>(y * size + x)] = found->second;
    }
  }
  BITMAPV5HEADER info{};
  info.bV5Size = sizeof info;
  info.bV5Width = size;
  info.bV5Height = -size;  // top-down
  info.bV5Planes = 1;
  info.bV5BitCount = 32;
  info.bV5Compression = BI_BITFIELDS;
  info.bV5RedMask = 0x00FF0000;
  info.bV5GreenMask = 0x0000FF00;
  info.bV5BlueMask = 0x000000FF;
  info.bV5AlphaMask = 0xFF000000;
  HDC dc = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (colour == nullptr || bits == nullptr) return nullptr;
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
  // The mask marks the transparent pixels (bits set): drawing with alpha does not need it, but the
  // system draws a disabled button's icon from the mask alone (DrawState, DSS_DISABLED), and a
  // mask without transparent pixels would make that a grey square.
  const int stride = ((size + 15) / 16) * 2;  // bytes of a mask row: rows of whole 16-bit words
  std::vector<unsigned char> transparent(static_cast<std::size_t>(stride) * static_cast<std::size_t>(size), 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if ((pixels[static_cast<std::size_t>(y * size + x)] >> 24) == 0) {
        transparent[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    }
  }
  HBITMAP mask = CreateBitmap(size, size, 1, 1, transparent.data());
  ICONINFO icon{};
  icon.fIcon = TRUE;
  icon.hbmColor = colour;
  icon.hbmMask = mask;
  HICON made = CreateIconIndirect(&icon);
  DeleteObject(colour);
  DeleteObject(mask);
  return made;
}

}  // namespace

NativeIcon MakeIcon(const std::vector<unsigned char>& bytes, int size) {
  if (size <= 0) size = 16;
  if (HICON icon = IconFromIco(bytes, size)) return icon;
  return IconFromXpm(bytes, size);
}

void DestroyIcon(NativeIcon icon) {
  if (icon != nullptr) ::DestroyIcon(static_cast<HICON>(icon));
}

}  // namespace afxwin32::native
