#include "support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace vdv_test {

RunningCommand StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& environment, const std::string& input) {
  int outPipe[2], errPipe[2], inPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(inPipe) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]}) close(fd);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("VODIDUVOR_DB");
    setenv("XDG_DATA_HOME", "/proc/vodiduvor-test-data-home", 1);
    for (const auto& [name, value] : environment) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  close(inPipe[0]);
  if (!input.empty()) {
    const ssize_t written = write(inPipe[1], input.data(), input.size());
    (void)written;
  }
  close(inPipe[1]);
  return {child, outPipe[0], errPipe[0]};
}

CommandResult FinishVodiduvor(RunningCommand running, int timeoutSeconds) {
  CommandResult result;
  if (running.pid <= 0) return result;
  pollfd fds[2] = {{static_cast<int>(running.outFd), POLLIN, 0}, {static_cast<int>(running.errFd), POLLIN, 0}};
  int open = 2;
  int waitedMilliseconds = 0;
  while (open > 0) {
    const int ready = poll(fds, 2, 100);
    if (ready < 0) break;
    if (ready == 0) {
      waitedMilliseconds += 100;
      if (timeoutSeconds > 0 && waitedMilliseconds >= timeoutSeconds * 1000) {
        kill(static_cast<pid_t>(running.pid), SIGKILL);
        timeoutSeconds = 0;
      }
      continue;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      } else {
        (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(static_cast<pid_t>(running.pid), &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace vdv_test
