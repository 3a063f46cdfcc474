#include "support/FaultProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vdv_test {
namespace {

constexpr std::uint32_t kSslRequest = 80877103;
constexpr std::uint32_t kGssEncryptionRequest = 80877104;

std::uint32_t Big32(const char* bytes) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, 4);
  return ntohl(value);
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

int ConnectTo(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* at = found; at && fd < 0; at = at->ai_next) {
    fd = socket(at->ai_family, at->ai_socktype, at->ai_protocol);
    if (fd >= 0 && connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd >= 0) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return fd;
}

}  // namespace

FaultProxy::FaultProxy(std::string upstreamHost, int upstreamPort)
    : m_upstreamHost(std::move(upstreamHost)), m_upstreamPort(upstreamPort) {
  m_listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const int on = 1;
  if (m_listener < 0 || setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 64) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(m_wake) != 0) {
    return;
  }
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { Serve(); });
}

FaultProxy::~FaultProxy() {
  m_stop = true;
  if (m_wake[1] >= 0) (void)!write(m_wake[1], "x", 1);
  if (m_thread.joinable()) m_thread.join();
  for (Link& link : m_links) Close(link);
  for (int fd : {m_listener, m_wake[0], m_wake[1]})
    if (fd >= 0) close(fd);
}

std::string FaultProxy::Through(const std::string& uri) const {
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  const std::size_t hostStart = scheme + 3;
  const std::size_t pathAt = uri.find_first_of("/?", hostStart);
  const std::size_t hostEnd = pathAt == std::string::npos ? uri.size() : pathAt;
  const std::size_t at = uri.rfind('@', hostEnd);
  const std::size_t from = at != std::string::npos && at >= hostStart ? at + 1 : hostStart;
  return uri.substr(0, from) + "127.0.0.1:" + std::to_string(m_port) + uri.substr(hostEnd);
}

void FaultProxy::Arm(Fault fault, long exchanges) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
    m_struck = false;
    m_armed = exchanges > 0;
    m_countdown = exchanges;
    m_strikeNow = exchanges <= 0;
  }
  (void)!write(m_wake[1], "x", 1);
}

void FaultProxy::Disarm() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_armed = false;
  m_strikeNow = false;
}

void FaultProxy::Heal() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_refuseNew = false;
  m_stallNew = false;
  m_closeStalled = true;
}

void FaultProxy::Close(Link& link) {
  for (int* fd : {&link.client, &link.server}) {
    if (*fd < 0) continue;
    shutdown(*fd, SHUT_RDWR);
    close(*fd);
    *fd = -1;
  }
}

void FaultProxy::Strike() {
  // Called with m_mutex held. Struck before the clients can see it.
  m_struck = true;
  for (Link& link : m_links) {
    if (m_fault == Fault::Drop) {
      Close(link);
      continue;
    }
    // The client hears nothing more; the server's side goes, so that the server rolls back what
    // the connection held (its locks would otherwise stay until the test ends).
    link.stalled = true;
    if (link.server >= 0) {
      shutdown(link.server, SHUT_RDWR);
      close(link.server);
      link.server = -1;
    }
  }
  m_armed = false;
  m_strikeNow = false;
  m_refuseNew = true;
  m_stallNew = m_fault == Fault::Stall;
}

void FaultProxy::Accept() {
  const int client = accept(m_listener, nullptr, nullptr);
  if (client < 0) return;
  bool refuse = false, stall = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    refuse = m_refuseNew;
    stall = m_refuseNew && m_stallNew;
  }
  if (stall) {
    // A stalled server accepts the connection and says nothing.
    Link link;
    link.client = client;
    link.stalled = true;
    m_links.push_back(std::move(link));
    return;
  }
  const int server = refuse ? -1 : ConnectTo(m_upstreamHost, m_upstreamPort);
  if (server < 0) {
    shutdown(client, SHUT_RDWR);
    close(client);
    return;
  }
  const int on = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  Link link;
  link.client = client;
  link.server = server;
  m_links.push_back(std::move(link));
}

bool FaultProxy::FromServer(Link& link) {
  char buffer[65536];
  const ssize_t got = recv(link.server, buffer, sizeof buffer, 0);
  if (got <= 0) return false;
  return SendAll(link.client, buffer, static_cast<std::size_t>(got));
}

bool FaultProxy::FromClient(Link& link) {
  char buffer[65536];
  const ssize_t got = recv(link.client, buffer, sizeof buffer, 0);
  if (got <= 0) return false;
  std::string out;
  out.reserve(static_cast<std::size_t>(got));
  for (ssize_t i = 0; i < got;) {
    if (link.left > 0) {
      const long take = std::min<long>(link.left, static_cast<long>(got - i));
      out.append(buffer + i, static_cast<std::size_t>(take));
      link.left -= take;
      i += take;
      continue;
    }
    // A message's header: length and code of a start-up packet, type and length of the others.
    link.frame.push_back(buffer[i++]);
    const std::size_t header = link.started ? 5 : 8;
    if (link.frame.size() < header) continue;
    if (!link.started) {
      const std::uint32_t code = Big32(link.frame.data() + 4);
      link.started = code != kSslRequest && code != kGssEncryptionRequest;
      link.left = static_cast<long>(Big32(link.frame.data())) - 8;
    } else {
      link.left = static_cast<long>(Big32(link.frame.data() + 1)) - 4;
      if (link.frame[0] == 'S') {
        ++m_exchanges;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_armed && --m_countdown <= 0) {
          // The exchange ends here, unseen by the server.
          if (!out.empty()) SendAll(link.server, out.data(), out.size());
          Strike();
          return true;
        }
      }
    }
    out += link.frame;
    link.frame.clear();
  }
  return out.empty() || SendAll(link.server, out.data(), out.size());
}

void FaultProxy::Serve() {
  while (!m_stop) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_strikeNow) Strike();
      if (m_closeStalled) {
        // Healed: the connections a stall held are let go, as a server that comes back drops them.
        for (Link& link : m_links)
          if (link.stalled) Close(link);
        m_closeStalled = false;
      }
    }
    // Links closed by a fault or by their ends go.
    std::erase_if(m_links, [](const Link& link) { return link.client < 0 && link.server < 0; });
    std::vector<pollfd> fds;
    fds.push_back({m_listener, POLLIN, 0});
    fds.push_back({m_wake[0], POLLIN, 0});
    for (const Link& link : m_links) {
      // A stalled link is not read (a negative descriptor is left out of the poll).
      fds.push_back({link.stalled ? -1 : link.client, POLLIN, 0});
      fds.push_back({link.stalled ? -1 : link.server, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), 200) <= 0) continue;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      (void)!read(m_wake[0], drain, sizeof drain);
    }
    // The links as they were polled: a strike below may close or stall them.
    const std::size_t polled = m_links.size();
    for (std::size_t k = 0; k < polled; ++k) {
      Link& link = m_links[k];
      const short fromClient = fds[2 + 2 * k].revents, fromServer = fds[3 + 2 * k].revents;
      if (link.client < 0 || link.stalled) continue;
      bool open = true;
      if (fromServer & (POLLIN | POLLHUP | POLLERR)) open = FromServer(link);
      if (open && link.client >= 0 && !link.stalled && (fromClient & (POLLIN | POLLHUP | POLLERR)))
        open = FromClient(link);
      if (!open) Close(link);
    }
    if (fds[0].revents & POLLIN) Accept();
  }
}

}  // namespace vdv_test
