#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace vdvbench {

ChildRun RunChild(const std::string& program, const std::vector<std::string>& args, const std::string& outPath) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ChildRun RunChildMeasuringPeak(const std::string& program, const std::vector<std::string>& args,
                               const std::string& outPath) {
  std::string report = (std::filesystem::temp_directory_path() / "vdv-bench-peak-XXXXXX").string();
  const int fd = mkstemp(report.data());
  if (fd < 0) return {};
  close(fd);
  // GNU time writes the peak in KiB (%M) as the last line of its report (after a line on a signal).
  std::vector<std::string> timed = {"-f", "%M", "-o", report, program};
  timed.insert(timed.end(), args.begin(), args.end());
  ChildRun run = RunChild(VDV_TIME_PROGRAM, timed, outPath);
  if (std::FILE* file = std::fopen(report.c_str(), "r")) {
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, file)) {
      char* end = nullptr;
      const long value = std::strtol(line, &end, 10);
      if (end != line) kib = value;
    }
    std::fclose(file);
    if (kib >= 0) run.peakMegabytes = static_cast<double>(kib) / 1024.0;
  }
  std::remove(report.c_str());
  if (run.peakMegabytes < 0) run.status = -1;  // no report: GNU time did not run the program
  return run;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace vdvbench
