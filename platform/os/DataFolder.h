#pragma once
// The folder of this user's own data for the module (its default database lives there).

#include <string>

namespace VdvOs {

// As a UTF-8 path, not created here: $XDG_DATA_HOME/vodiduvor when XDG_DATA_HOME is an absolute
// path, else $HOME/.local/share/vodiduvor on POSIX; %LOCALAPPDATA%\vodiduvor on Windows (the
// local application data folder of the known folders where the variable is not set). Empty when
// the environment names none.
std::string UserDataFolder();

// What names that folder, for a message that says what to set when there is none:
// "XDG_DATA_HOME or HOME", "LOCALAPPDATA".
const char* UserDataFolderSettings();

}  // namespace VdvOs
