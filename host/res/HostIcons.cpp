#include "host/res/HostIcons.h"

#include <iterator>
#include <string>
#include <string_view>

#include "afx/afxresource.h"

namespace {

// The images, as XPM source (each file declares one array of its lines).
#include "host/res/add.xpm"
#include "host/res/copy.xpm"
#include "host/res/delete.xpm"
#include "host/res/modify.xpm"

constexpr std::string_view kScript = R"rc(
1013 ICON "delete.xpm"
1014 ICON "add.xpm"
1015 ICON "modify.xpm"
1016 ICON "copy.xpm"
)rc";

// The XPM file text of an image array, as the resource layer reads icon files.
template <std::size_t N>
std::string XpmText(const char* const (&lines)[N]) {
  std::string text = "/* XPM */\nstatic const char* image[] = {\n";
  for (std::size_t i = 0; i < N; ++i) {
    text += '"';
    text += lines[i];
    text += i + 1 < N ? "\",\n" : "\"};\n";
  }
  return text;
}

}  // namespace

bool RegisterHostIcons(HINSTANCE instance, CString* error) {
  static const std::string files[] = {XpmText(delete_xpm), XpmText(add_xpm), XpmText(modify_xpm), XpmText(copy_xpm)};
  static const char* const names[] = {"delete.xpm", "add.xpm", "modify.xpm", "copy.xpm"};
  AfxResourceFile table[std::size(files)];
  for (std::size_t i = 0; i < std::size(files); ++i) {
    table[i] = {names[i], reinterpret_cast<const unsigned char*>(files[i].data()), files[i].size()};
  }
  return AfxRegisterResources(instance, "HostIcons.rc", kScript, table, error);
}
