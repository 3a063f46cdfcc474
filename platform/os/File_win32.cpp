#include "os/File.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "os/Wide.h"

namespace VdvOs {

// Through the system's converter, which reads a byte that is not UTF-8 as U+FFFD: the standard
// library's conversion would throw for it, and a name typed or read from a file may hold one.
std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(WideFromUtf8(utf8)); }

std::string Utf8FromPath(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

bool IsRegularFile(std::FILE* file) {
  if (file == nullptr) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

bool IsWritable(const std::string& path) { return _waccess(WideFromUtf8(path).c_str(), 2) == 0; }

// Owners of files are not told here: a file's security descriptor names an account, which this
// build does not look up.
std::string FileOwnerName(const std::string& /*path*/) { return {}; }

// Byte-range locks are not asked about here: the message then says "another connection".
std::string FileLockHolder(const std::string& /*path*/, long long /*offset*/) { return {}; }

NewFileResult CreateNewFile(const std::string& path, std::string& error) {
  HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return NewFileResult::Created;
  }
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return NewFileResult::Exists;
  error = SystemErrorText(code);
  return NewFileResult::Failed;
}

MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to, std::string& error) {
  if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH)) return MoveResult::Moved;
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return MoveResult::TargetExists;
  error = SystemErrorText(code);
  return MoveResult::Unsupported;
}

void RemoveFile(const std::string& path) { DeleteFileW(WideFromUtf8(path).c_str()); }

std::FILE* OpenTemporaryFile(std::string& error) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) {
    error = "cannot make a temporary file: the system names no temporary folder";
    return nullptr;
  }
  wchar_t name[MAX_PATH];
  if (GetTempFileNameW(folder, L"vdv", 0, name) == 0) {
    error = "cannot make a temporary file in " + Utf8FromWide(folder) + ": " + SystemErrorText(GetLastError());
    return nullptr;
  }
  // "D": deleted when closed; "T": kept in memory while it fits.
  std::FILE* file = _wfopen(name, L"w+bTD");
  if (!file) {
    error = "cannot open a temporary file: " + std::string(std::strerror(errno));
    DeleteFileW(name);
  }
  return file;
}

unsigned long ProcessId() { return static_cast<unsigned long>(GetCurrentProcessId()); }

}  // namespace VdvOs
