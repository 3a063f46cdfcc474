// Servers that stop answering: a loopback listener that accepts connections and says nothing,
// and one that lets the client log in and then falls silent. The command gives up after its
// connect or statement time-out, says which server did not answer, and never hangs.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/RunCommand.h"
#include "ostrel/ConnectionUri.h"
#include "support/TempDatabase.h"
#include "ostrel/ADORecordset.h"

namespace {

using hosttest::CommandResult;

constexpr int kKillSeconds = 60;  // a command still running then hangs

// A loopback listener on a free port. Silent: accepts and never writes. SilentAfterLogin:
// answers the start-up of the PostgreSQL protocol (no encryption, no password) as a server would,
// then reads what it is sent and never answers again.
class QuietServer {
 public:
  enum class Mode { Silent, SilentAfterLogin };

  explicit QuietServer(Mode mode) : m_mode(mode) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on loopback: " << std::strerror(errno);
      return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~QuietServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    for (const Client& client : m_clients) close(client.fd);
    if (m_listener >= 0) close(m_listener);
  }

  int Port() const { return m_port; }
  int Accepted() const { return m_accepted; }

 private:
  struct Client {
    int fd;
    std::string received;
    bool loggedIn = false;
  };

  static void Put32(std::string& out, std::uint32_t value) {
    const std::uint32_t big = htonl(value);
    out.append(reinterpret_cast<const char*>(&big), 4);
  }
  static std::uint32_t Get32(const std::string& in, std::size_t at) {
    std::uint32_t big = 0;
    std::memcpy(&big, in.data() + at, 4);
    return ntohl(big);
  }
  static void Send(int fd, const std::string& bytes) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    (void)sent;
  }

  // The server's half of the start-up: refuses encryption, then accepts the start-up packet.
  void Answer(Client& client) {
    while (!client.loggedIn && client.received.size() >= 8) {
      const std::uint32_t length = Get32(client.received, 0);
      const std::uint32_t code = Get32(client.received, 4);
      if (length == 8 && (code == 80877103 || code == 80877104)) {  // SSLRequest, GSSENCRequest
        client.received.erase(0, 8);
        Send(client.fd, "N");
        continue;
      }
      if (client.received.size() < length) return;
      client.received.erase(0, length);
      std::string reply = "R";
      Put32(reply, 8);
      Put32(reply, 0);  // AuthenticationOk
      for (const auto& [name, value] : std::map<std::string, std::string>{
               {"client_encoding", "UTF8"}, {"server_version", "15.0"}, {"standard_conforming_strings", "on"}}) {
        reply += 'S';
        Put32(reply, static_cast<std::uint32_t>(4 + name.size() + 1 + value.size() + 1));
        reply += name + '\0' + value + '\0';
      }
      reply += 'K';
      Put32(reply, 12);
      Put32(reply, 4242);
      Put32(reply, 1);
      reply += 'Z';
      Put32(reply, 5);
      reply += 'I';
      Send(client.fd, reply);
      client.loggedIn = true;
    }
  }

  void Serve() {
    while (!m_stop) {
      std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
      for (const Client& client : m_clients) watched.push_back({client.fd, POLLIN, 0});
      if (poll(watched.data(), watched.size(), 50) <= 0) continue;
      if (watched[0].revents & POLLIN) {
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd >= 0) {
          m_clients.push_back({fd, {}, false});
          ++m_accepted;
        }
      }
      for (std::size_t i = 1; i < watched.size(); ++i) {
        if (!(watched[i].revents & (POLLIN | POLLHUP))) continue;
        Client& client = m_clients[i - 1];
        char buffer[4096];
        const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
        if (n <= 0) continue;  // closed by the client: kept until the end, silently
        if (m_mode == Mode::Silent) continue;
        client.received.append(buffer, static_cast<std::size_t>(n));
        Answer(client);
      }
    }
  }

  Mode m_mode;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_accepted{0};
  std::vector<Client> m_clients;  // the server thread's own
  std::thread m_thread;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Shown(const CommandResult& r) {
  return "status " + std::to_string(r.exitStatus) + "\nstderr: " + r.err + "\nstdout: " + r.out;
}

struct Timed {
  CommandResult result;
  double seconds;
};

Timed RunShow(const std::string& uri) {
  const auto start = std::chrono::steady_clock::now();
  CommandResult r = hosttest::FinishVodiduvor(
      hosttest::StartVodiduvor({"--db", uri, "show", "--city-id", "1"}, {{"PGCONNECT_TIMEOUT", ""}}), kKillSeconds);
  return {r, SecondsSince(start)};
}

// The connection is given up after connect_timeout (the URI's, else the default), with a
// message that names the server and not the password.
TEST(SilentServer, AListenerThatNeverAnswersFailsTheConnectionAfterItsTimeOut) {
  struct Case {
    const char* label;
    const char* query;
    int seconds;
  };
  const Case cases[] = {
      {"from the URI", "?connect_timeout=2", 2},
      {"the default", "", Ostrel::ConnectionUri::kDefaultConnectTimeoutSeconds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QuietServer server(QuietServer::Mode::Silent);
    const std::string endpoint = "127.0.0.1:" + std::to_string(server.Port());
    const Timed run = RunShow("postgresql://vdv:S3cret-Pa55@" + endpoint + "/vdv" + c.query);
    EXPECT_EQ(run.result.exitStatus, 2) << Shown(run.result);
    EXPECT_NE(run.result.err.find("cannot connect to the PostgreSQL database at " + endpoint + ": the server did not answer within " +
                                  std::to_string(c.seconds) + " s (connect_timeout)"),
              std::string::npos)
        << Shown(run.result);
    EXPECT_EQ(run.result.err.find("S3cret"), std::string::npos) << Shown(run.result);
    EXPECT_GE(server.Accepted(), 1) << "the command reached the listener";
    EXPECT_GE(run.seconds, c.seconds - 0.5);
    EXPECT_LT(run.seconds, c.seconds + 5.0) << "gave up long after its time-out";
  }
}

// A server that logs the client in and then says nothing: the first statement gives up after
// statement_timeout, and the command says which server did not answer.
TEST(SilentServer, AServerThatFallsSilentAfterLoginFailsTheStatementAfterItsTimeOut) {
  QuietServer server(QuietServer::Mode::SilentAfterLogin);
  const std::string endpoint = "127.0.0.1:" + std::to_string(server.Port());
  const Timed run = RunShow("postgresql://vdv:S3cret-Pa55@" + endpoint + "/vdv?sslmode=disable&statement_timeout=1");
  EXPECT_EQ(run.result.exitStatus, 2) << Shown(run.result);
  EXPECT_NE(run.result.err.find("the PostgreSQL server at " + endpoint), std::string::npos) << Shown(run.result);
  EXPECT_NE(run.result.err.find("did not answer within 1 s (statement_timeout)"), std::string::npos) << Shown(run.result);
  EXPECT_EQ(run.result.err.find("S3cret"), std::string::npos) << Shown(run.result);
  EXPECT_EQ(hosttest::LineCount(run.result.err), 1) << Shown(run.result);
  EXPECT_LT(run.seconds, 10.0) << "gave up long after its time-out";
}

TEST(SilentServer, AStatementTimeOutThatIsNotAWholeNumberOfSecondsIsRefused) {
  for (const char* value : {"abc", "", "1.5", "-1"}) {
    SCOPED_TRACE(value);
    const Ostrel::ConnectionUri parsed =
        Ostrel::ParseConnectionUri(std::string("postgresql://h/db?statement_timeout=") + value);
    EXPECT_EQ(parsed.scheme, Ostrel::ConnectionUri::Scheme::Invalid);
    EXPECT_NE(parsed.error.find("statement_timeout must be a whole number of seconds"), std::string::npos) << parsed.error;
  }
  const Ostrel::ConnectionUri none = Ostrel::ParseConnectionUri("postgresql://h/db?sslmode=disable&statement_timeout=0");
  EXPECT_EQ(none.statementTimeoutSeconds, 0);
  EXPECT_EQ(none.postgresUri, "postgresql://h/db?sslmode=disable") << "libpq does not know the parameter";
}

// On a live server the time-out is the server's own statement_timeout too, so that a slow
// statement is cancelled there and the connection stays usable.
TEST(SilentServer, TheLiveServerRunsTheSessionWithTheStatementTimeOut) {
  const std::string server = vdv_test::TempDatabase::PostgresServerUri();
  if (server.empty()) GTEST_SKIP() << "VDV_TEST_PG_URI is not set (scripts/test starts a server)";
  struct Case {
    std::string query;
    const char* shows;
  };
  const std::string separator = server.find('?') == std::string::npos ? "?" : "&";
  const Case cases[] = {{"", "30s"}, {separator + "statement_timeout=7", "7s"}, {separator + "statement_timeout=0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    Ostrel::CADODatabase db;
    ASSERT_TRUE(db.Open(CString(server + c.query))) << db.LastErrorText().GetString();
    Ostrel::CADORecordset rs(&db);
    ASSERT_TRUE(rs.Open("show statement_timeout"));
    CString value;
    ASSERT_FALSE(rs.IsEOF()) << rs.LastErrorText().GetString();
    rs.ReadFieldAt(0, value);
    EXPECT_EQ(value.str(), c.shows);
  }
}

}  // namespace
