#pragma once
// vodiduvor import-design-days: a station from its design-day (.ddy) or weather (.epw) file into
// the catalogue, through the module's Quelmor::ImportDesignDays.

#include <string>
#include <vector>

#include "host/Commands.h"

namespace CLI {
class App;
}

namespace host {

struct DesignDayCommandOptions {
  std::string file;
  int source = 0;
  std::vector<std::string> names;  // empty, or country, province and city
  std::string heating = "code";    // "99.6", "99" or "code"
  std::string cooling = "code";    // "0.4", "1", "2" or "code"
};

// Adds the command's arguments and options to command.
void AddDesignDayOptions(CLI::App& command, DesignDayCommandOptions& options);

int RunImportDesignDays(const CommandContext& context, const DesignDayCommandOptions& options);

}  // namespace host
