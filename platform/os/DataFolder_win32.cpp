#include "os/DataFolder.h"

#include <shlobj.h>

#include "os/Environment.h"
#include "os/Wide.h"

namespace VdvOs {

std::string UserDataFolder() {
  // %LOCALAPPDATA%, which the system sets to the known folder in every session (and which a
  // program may point elsewhere for its children, as tests do); the known folder where it is not set.
  std::string folder = GetNonEmptyEnvironment("LOCALAPPDATA").value_or("");
  if (folder.empty()) {
    PWSTR path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
      folder = Utf8FromWide(path);
    CoTaskMemFree(path);
  }
  if (folder.empty()) return {};
  return folder + "\\vodiduvor";
}

const char* UserDataFolderSettings() { return "LOCALAPPDATA"; }

}  // namespace VdvOs
