#pragma once
// Files by UTF-8 names. Every path the project handles is UTF-8 text; on Windows these calls use
// the wide-character file functions, so a name with Chinese characters works whatever the
// system's code page.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace VdvOs {

// A path from UTF-8 text, and the UTF-8 text of a path; neither throws. (std::filesystem::path
// from a char string takes the system's narrow code page on Windows, which is not UTF-8, and its
// own UTF-8 conversion throws at a byte that is not UTF-8; on Windows such a byte becomes U+FFFD.)
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// std::fopen by a UTF-8 path; null with errno set when it cannot be opened.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Whether the open file is a regular file (not a pipe, a terminal or a device).
bool IsRegularFile(std::FILE* file);

// Whether this user may write to the file or folder (access with W_OK; on Windows, not marked
// read-only).
bool IsWritable(const std::string& path);

// The name of the user who owns the file ("#UID" when the system has no name for the number);
// empty when there is no such file or the system does not tell (Windows).
std::string FileOwnerName(const std::string& path);

// Who holds a lock (another process's, of reading or writing) on the byte at offset of the file,
// as "process 1234 (vodiduvor) of the user daemon"; empty when nobody does or it cannot be told
// (no /proc/locks; Windows). The file is not opened. For a message that says who keeps a database
// locked.
std::string FileLockHolder(const std::string& path, long long offset);

// Makes a new empty file, never opening one that exists (O_EXCL, CREATE_NEW), readable and
// writable by its owner as the system's defaults allow (the umask applies on POSIX).
enum class NewFileResult { Created, Exists, Failed };
NewFileResult CreateNewFile(const std::string& path, std::string& error);

// Gives the file from the name to, never replacing a file there (link or renameat2 with
// RENAME_NOREPLACE on POSIX, MoveFileExW without MOVEFILE_REPLACE_EXISTING on Windows).
// from may still name the file afterwards (a second link): remove it.
enum class MoveResult { Moved, TargetExists, Unsupported };
MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to, std::string& error);

// Removes a file; no error when there is none.
void RemoveFile(const std::string& path);

// A temporary file, open for reading and writing in binary, that no other program finds by name
// and that is gone once closed: in $TMPDIR or /tmp on POSIX, the user's temporary folder on
// Windows. Null with a one-line reason.
std::FILE* OpenTemporaryFile(std::string& error);

// This process's id, for names of its own.
unsigned long ProcessId();

}  // namespace VdvOs
