#pragma once
// vodiduvor import-design-days: a station from its design-day (.ddy) or weather (.epw) file into
// the catalogue, through the module's Quelmor::ImportDesignDays.

#include <string>
#include <vector>

#include "host/Commands.h"

namespace host {

// What the command line (host/CommandLine.cpp) gives the command.
struct DesignDayCommandOptions {
  std::string file;
  int source = 0;
  std::vector<std::string> names;  // empty, or country, province and city
  std::string heating = "code";    // "99.6", "99" or "code"
  std::string cooling = "code";    // "0.4", "1", "2" or "code"
};

int RunImportDesignDays(const CommandContext& context, const DesignDayCommandOptions& options, OutputFormat format);

}  // namespace host
