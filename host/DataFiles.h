#pragma once
// The catalogue data the command ships (data/*.csv): in share/vodiduvor/ of the tree the command
// is installed in, found from the command's own file so that the tree works wherever it is copied.
// The build tree has the same layout (build/default/bin/, build/default/share/vodiduvor/).

#include <filesystem>
#include <string_view>

namespace host {

// The data folder of the running command, e.g. /usr/share/vodiduvor for /usr/bin/vodiduvor.
std::filesystem::path DataFolder();

// A file of the data folder, by name ("sample-cities.csv"); it may not exist.
std::filesystem::path DataFilePath(std::string_view name);

}  // namespace host
