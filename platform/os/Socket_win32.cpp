#include "os/Socket.h"

#include <winsock2.h>

#include "os/Wide.h"

namespace VdvOs {

SocketWait WaitForSocket(long long socket, bool forWrite, int timeoutMilliseconds, std::string& error) {
  WSAPOLLFD descriptor{};
  descriptor.fd = static_cast<SOCKET>(socket);
  descriptor.events = static_cast<short>(forWrite ? POLLRDNORM | POLLWRNORM : POLLRDNORM);
  const int ready = WSAPoll(&descriptor, 1, timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds);
  if (ready > 0) return SocketWait::Ready;
  if (ready == 0) return SocketWait::TimedOut;
  const int code = WSAGetLastError();
  if (code == WSAEINTR) return SocketWait::Interrupted;
  error = SystemErrorText(static_cast<unsigned long>(code));
  return SocketWait::Failed;
}

}  // namespace VdvOs
