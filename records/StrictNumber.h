#pragma once
// Numbers in files and on the command line, read strictly: the whole text, '.' as the decimal
// point, no blanks, finite.

#include <string_view>

#include "records/Export.h"

namespace Quelmor {

VODIDUVOR_API bool ParseStrictDouble(std::string_view text, double& value);
VODIDUVOR_API bool ParseStrictInt(std::string_view text, int& value);

}  // namespace Quelmor
