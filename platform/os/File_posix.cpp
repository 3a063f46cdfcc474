#include "os/File.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
