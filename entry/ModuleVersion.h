#pragma once
// The module's version text, such as "0.1.0".

#include "records/Export.h"

extern "C" VODIDUVOR_API const char* VODiduvorVersion();
