#pragma once
// FaultProxy: a loopback TCP proxy in front of a PostgreSQL server, for tests and soaks. It
// forwards every connection it accepts to the server and, when armed, drops the connections (both
// sides closed) or stalls them (nothing more forwarded either way, the sockets left open) at a
// chosen point: when the clients have sent a given number of exchanges (the protocol's Sync
// messages, one per round trip) since it was armed, or at once. The Sync that strikes is not
// forwarded: the server never sees the end of that exchange.
//
//   vdv_test::FaultProxy proxy("127.0.0.1", 5432);
//   settings->SetConnectionUri(proxy.Through(uri));
//   proxy.Arm(vdv_test::FaultProxy::Fault::Drop, 3);  // the third exchange from now is lost
//
// After a drop, new connections are refused (accepted and closed at once: a server that is gone),
// after a stall they are accepted and stalled (a server that hangs), until Heal(); then they are
// forwarded again.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vdv_test {

class FaultProxy {
 public:
  enum class Fault { Drop, Stall };

  FaultProxy(std::string upstreamHost, int upstreamPort);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  bool IsListening() const { return m_port > 0; }
  int Port() const { return m_port; }
  // The postgresql:// URI with its host and port replaced by the proxy's.
  std::string Through(const std::string& uri) const;

  // The fault strikes at the exchanges-th Sync a client sends from now (1: the next one); 0
  // strikes at once.
  void Arm(Fault fault, long exchanges);
  void Disarm();
  // Forwards new connections again; the connections a stall holds are closed.
  void Heal();
  // Whether a fault struck since the last Arm.
  bool Struck() const { return m_struck; }
  // Syncs the clients sent since the proxy started.
  long Exchanges() const { return m_exchanges; }

 private:
  struct Link {
    int client = -1;
    int server = -1;
    bool stalled = false;
    // The client's bytes as the protocol frames them: the start-up packets (length first), then
    // typed messages (a type byte, then the length).
    bool started = false;
    std::string frame;  // the bytes of the message not yet whole, as far as its header
    long left = 0;      // bytes of the current message's body still to pass
  };

  void Serve();
  void Accept();
  // Forwards what the client sent; false when the link is to be closed.
  bool FromClient(Link& link);
  bool FromServer(Link& link);
  void Strike();
  static void Close(Link& link);

  std::string m_upstreamHost;
  int m_upstreamPort;
  int m_listener = -1;
  int m_port = 0;
  int m_wake[2] = {-1, -1};  // a pipe that wakes the loop for a change from another thread
  std::thread m_thread;
  std::atomic<bool> m_stop{false};

  std::mutex m_mutex;  // guards the fault settings below
  bool m_armed = false;
  Fault m_fault = Fault::Drop;
  long m_countdown = 0;
  bool m_strikeNow = false;
  std::atomic<bool> m_struck{false};
  bool m_refuseNew = false;
  bool m_stallNew = false;
  bool m_closeStalled = false;
  std::atomic<long> m_exchanges{0};

  std::vector<Link> m_links;  // the loop's own
};

}  // namespace vdv_test
