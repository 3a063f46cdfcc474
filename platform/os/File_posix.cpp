#include "os/File.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os/Environment.h"

namespace VdvOs {

// A path holds the bytes as they are, UTF-8 or not.
std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool IsRegularFile(std::FILE* file) {
  struct stat status {};
  return file != nullptr && fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

std::string FileOwnerName(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return "#" + std::to_string(status.st_uid);
}

std::string FileLockHolder(const std::string& path, long long offset) {
  // Read from the system's table of locks (Linux /proc/locks), never by opening the file: closing
  // a descriptor of it would drop this process's own locks on it (a database connection's).
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  std::FILE* table = std::fopen("/proc/locks", "r");
  if (!table) return {};
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  long holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, table)) {
    // "12: POSIX  ADVISORY  WRITE 1234 08:01:5678 120 120"; a waiter's line has "->" after the number.
    char kind[16], mode[16], access[16], file[64], start[32], end[32];
    long pid = 0;
    if (std::strstr(line, "->")) continue;
    if (std::sscanf(line, "%*s %15s %15s %15s %ld %63s %31s %31s", kind, mode, access, &pid, file, start, end) != 7) continue;
    if (std::strcmp(file, device) != 0 || pid == static_cast<long>(::getpid())) continue;
    const long long first = std::atoll(start);
    const bool toTheEnd = std::strcmp(end, "EOF") == 0;
    if (offset >= first && (toTheEnd || offset <= std::atoll(end))) holder = pid;
  }
  std::fclose(table);
  if (holder <= 0) return {};
  std::string text = "process " + std::to_string(holder);
  const std::string proc = "/proc/" + std::to_string(holder);
  if (std::FILE* comm = std::fopen((proc + "/comm").c_str(), "r")) {
    char name[64] = {};
    if (std::fgets(name, sizeof name, comm)) {
      std::string program(name);
      while (!program.empty() && (program.back() == '\n' || program.back() == '\r')) program.pop_back();
      if (!program.empty()) text += " (" + program + ")";
    }
    std::fclose(comm);
  }
  const std::string owner = FileOwnerName(proc);
  if (!owner.empty()) text += " of the user " + owner;
  return text;
}

NewFileResult CreateNewFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);  // the umask applies
  if (fd >= 0) {
    ::close(fd);
    return NewFileResult::Created;
  }
  if (errno == EEXIST) return NewFileResult::Exists;
  error = std::strerror(errno);
  return NewFileResult::Failed;
}

MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to, std::string& error) {
  // A second name first: it never replaces a file. A file system without links (some network
  // and removable ones) may still rename without replacing.
  if (::link(from.c_str(), to.c_str()) == 0) return MoveResult::Moved;
  if (errno == EEXIST) return MoveResult::TargetExists;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return MoveResult::Moved;
  if (errno == EEXIST) return MoveResult::TargetExists;
  error = std::strerror(errno);
  return MoveResult::Unsupported;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

std::FILE* OpenTemporaryFile(std::string& error) {
  const auto folder = GetNonEmptyEnvironment("TMPDIR");
  std::string pattern = folder.value_or("/tmp") + "/vodiduvor-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    error = "cannot make a temporary file in " + pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
    return nullptr;
  }
  ::unlink(pattern.c_str());
  std::FILE* file = fdopen(descriptor, "w+b");
  if (!file) {
    error = std::string("cannot open a temporary file: ") + std::strerror(errno);
    ::close(descriptor);
  }
  return file;
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace VdvOs
