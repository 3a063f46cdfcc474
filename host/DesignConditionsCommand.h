#pragma once
// vodiduvor design-conditions: the design code's columns computed from a station's hourly weather
// records (records/HourlyDesignConditions.h), printed with what each came from, and stored on
// request through the module's Quelmor::StoreDesignConditions.

#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/OutputFormat.h"

namespace host {

// What the command line (host/CommandLine.cpp) gives the command.
struct DesignConditionsCommandOptions {
  std::vector<std::string> files;  // one station's years, a file each
  bool store = false;
  std::vector<std::string> names;  // empty, or country, province and city
  int source = 0;
};

int RunDesignConditions(const CommandContext& context, const DesignConditionsCommandOptions& options, OutputFormat format);

}  // namespace host
