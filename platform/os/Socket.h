#pragma once
// Waiting for a network socket that another library opened (the PostgreSQL client's), with a
// time-out: poll() on Linux, WSAPoll on Windows.
#include <string>

namespace VdvOs {

enum class SocketWait { Ready, TimedOut, Interrupted, Failed };

// Waits until the socket can be read (forWrite false) or read or written (forWrite true), at most
// timeoutMilliseconds (negative: no limit). Failed leaves the system's reason in error.
// Interrupted: a signal woke the wait early; the caller waits again for what is left.
SocketWait WaitForSocket(long long socket, bool forWrite, int timeoutMilliseconds, std::string& error);

}  // namespace VdvOs
