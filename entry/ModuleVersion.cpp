#include "entry/ModuleVersion.h"

// The module's version, for the host's --version.
extern "C" VODIDUVOR_API const char* VODiduvorVersion() { return VDV_VERSION; }
