#include "os/Socket.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

namespace VdvOs {

SocketWait WaitForSocket(long long socket, bool forWrite, int timeoutMilliseconds, std::string& error) {
  pollfd descriptor{static_cast<int>(socket), static_cast<short>(forWrite ? POLLIN | POLLOUT : POLLIN), 0};
  const int ready = poll(&descriptor, 1, timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds);
  if (ready > 0) return SocketWait::Ready;
  if (ready == 0) return SocketWait::TimedOut;
  if (errno == EINTR) return SocketWait::Interrupted;
  error = std::strerror(errno);
  return SocketWait::Failed;
}

}  // namespace VdvOs
