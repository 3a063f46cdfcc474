#pragma once
// A child process of a test: started with arguments, an environment of its own and an input,
// and waited for with what it printed. One file per platform (ChildProcess_posix.cpp: fork and
// exec; ChildProcess_win32.cpp: CreateProcessW), so that no test includes the system's headers.

#include <map>
#include <string>
#include <vector>

namespace vdv_test {

struct CommandResult {
  int exitStatus = -1;  // the exit status, or 128 + signal number (128 + 9 for a process ended)
  std::string out;
  std::string err;
};

// A process started by StartProgram and not yet finished: its id (a pid, or the process handle on
// Windows) and the read ends of its standard output and error, which FinishVodiduvor closes.
struct RunningCommand {
  long long pid = -1;
  long long outFd = -1;
  long long errFd = -1;
};

// Starts program with args. The child gets no display and no $VODIDUVOR_DB unless environment
// sets them, and the folder of the default database names one that can never be made
// ($XDG_DATA_HOME in /proc; %LOCALAPPDATA% below the program's file), so the default database is
// never created or touched. Entries of environment are set in the child (an empty value unsets).
RunningCommand StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& environment = {},
                            const std::string& input = "");

// Collects what the process printed and waits for it. After timeoutSeconds (0: no limit) the
// process is killed and the status is 128 + SIGKILL (9).
CommandResult FinishVodiduvor(RunningCommand running, int timeoutSeconds = 0);

}  // namespace vdv_test
