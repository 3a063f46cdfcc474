#include "host/DataFiles.h"

#include <system_error>

namespace host {

std::filesystem::path DataFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without /proc the folder is taken relative to the working folder.
  if (ec) self = std::filesystem::path("vodiduvor");
  return (self.parent_path() / VDV_BIN_TO_DATA).lexically_normal();
}

std::filesystem::path DataFilePath(std::string_view name) { return DataFolder() / name; }

}  // namespace host
