#pragma once
// Runs the built vodiduvor command (or another program) as a child process and collects what it
// printed. The processes themselves are started by support/ChildProcess.h (fork and exec on POSIX,
// CreateProcessW on Windows).

#include <map>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace hosttest {

using vdv_test::CommandResult;
using vdv_test::FinishVodiduvor;
using vdv_test::RunningCommand;
using vdv_test::StartProgram;

inline std::string VodiduvorPath() {
#ifdef _WIN32
  return std::string(VDV_BINARY_DIR) + "/bin/vodiduvor.exe";
#else
  return std::string(VDV_BINARY_DIR) + "/bin/vodiduvor";
#endif
}

// Starts the built vodiduvor, as StartProgram does.
inline RunningCommand StartVodiduvor(const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& environment = {},
                                     const std::string& input = "") {
  return StartProgram(VodiduvorPath(), args, environment, input);
}

inline CommandResult RunVodiduvor(const std::vector<std::string>& args,
                                  const std::map<std::string, std::string>& environment = {},
                                  const std::string& input = "") {
  return FinishVodiduvor(StartVodiduvor(args, environment, input));
}

// Number of lines in text (a last line without a line feed counts).
inline int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

}  // namespace hosttest
