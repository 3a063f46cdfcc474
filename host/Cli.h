#pragma once
// The vodiduvor command line: parses the arguments and runs one command.

#include <iosfwd>

namespace host {

// Runs the command that argv names; results go to out, messages to err as one line each.
// Returns the process's exit status (ExitStatus.h).
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace host
