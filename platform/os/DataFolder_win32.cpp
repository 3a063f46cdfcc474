#include "os/DataFolder.h"

#include <shlobj.h>

#include "os/Environment.h"
#include "os/Wide.h"

namespace VdvOs {

std::string UserDataFolder() {
  // The known folder first (it follows a redirected profile), then the variable.
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
    folder = Utf8FromWide(path);
  CoTaskMemFree(path);
  if (folder.empty()) folder = GetNonEmptyEnvironment("LOCALAPPDATA").value_or("");
  if (folder.empty()) return {};
  return folder + "\\vodiduvor";
}

const char* UserDataFolderSettings() { return "LOCALAPPDATA"; }

}  // namespace VdvOs
