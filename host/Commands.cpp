#include "host/Commands.h"

#include <ostream>

#include "host/ExitStatus.h"

namespace host {

int Fail(const CommandContext& context, int status, const std::string& message) {
  context.err << "vodiduvor: " << message << '\n';
  return status;
}

// The commands below need the record store, which this build does not have yet.
int RunInit(const CommandContext& c, bool) { return Fail(c, kExitBadInput, "init is not available in this build"); }
int RunImport(const CommandContext& c, int, const std::string&) { return Fail(c, kExitBadInput, "import is not available in this build"); }
int RunExport(const CommandContext& c, int) { return Fail(c, kExitBadInput, "export is not available in this build"); }
int RunShow(const CommandContext& c, const CityChoice&) { return Fail(c, kExitBadInput, "show is not available in this build"); }
int RunManage(const CommandContext& c, const CityChoice&) { return Fail(c, kExitBadInput, "manage is not available in this build"); }
int RunScenario(const CommandContext& c, const std::string&) { return Fail(c, kExitBadInput, "run is not available in this build"); }

}  // namespace host
