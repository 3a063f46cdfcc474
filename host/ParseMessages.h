#pragma once
// The command line's errors in the command's own words: what the option parser found wrong,
// said as one line that names the option as --help shows it ("--names needs 3 values: COUNTRY
// PROVINCE CITY; 2 were given") and where to read more. None of the parser's own texts reaches
// the user.

#include <CLI/CLI.hpp>

#include <string>

#include "host/CommandLine.h"

namespace host {

// command: the command the line names (null: the program itself, before any command).
std::string ParseErrorMessage(const CommandLine& line, const CLI::App* command, const CLI::ParseError& error);

}  // namespace host
