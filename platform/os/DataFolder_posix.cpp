#include "os/DataFolder.h"

#include "os/Environment.h"

namespace VdvOs {

std::string UserDataFolder() {
  // The XDG base directory rules: a relative XDG_DATA_HOME is ignored.
  const auto dataHome = GetNonEmptyEnvironment("XDG_DATA_HOME");
  if (dataHome && dataHome->front() == '/') return *dataHome + "/vodiduvor";
  const auto home = GetNonEmptyEnvironment("HOME");
  if (!home) return {};
  return *home + "/.local/share/vodiduvor";
}

const char* UserDataFolderSettings() { return "XDG_DATA_HOME or HOME"; }

}  // namespace VdvOs
