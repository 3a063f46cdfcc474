#pragma once
// The module's version text, the project version such as "0.2.0"; a static string, not to be freed.

#include "records/Export.h"

extern "C" VODIDUVOR_API const char* VODiduvorVersion();
