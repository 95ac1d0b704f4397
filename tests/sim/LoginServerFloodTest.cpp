// fxsim's log-in server against peers that cost it: connections closed as
// soon as they are made, by the tens of thousands, and connections that say
// nothing or say it slowly. The server keeps one thread and a bounded number
// of connections whatever comes, closes the silent and the slow ones on its
// time limit, and the client's log-in request is answered at once among
// them.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/LoginServer.h"
#include "tests/support/Eventually.h"
#include "tradelink/toolkit/uLoginFrame.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::size_t Threads() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A connection from `from` to 127.0.0.1:port; -1 when it cannot be made.
int ConnectFrom(const std::string& from, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0)
    return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Closes with a reset, as a peer that vanishes does (and leaves no port
// waiting on this side).
void Abort(int fd) {
  const linger reset{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(fd);
}

// Whether the server closed the connection within the time, whatever it
// sent before.
bool ClosedWithin(int fd, std::chrono::milliseconds within) {
  const auto until = Clock::now() + within;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
}

// The client's log-in request; whether a whole reply frame came within the
// time.
bool AnsweredWithin(std::uint16_t port, std::chrono::milliseconds within) {
  const auto started = Clock::now();
  const int fd = ConnectFrom("127.0.0.1", port);
  if (fd < 0) return false;
  const std::string request = *fxdesk::BuildLoginRequest("C01|80001234|******|1.0.0.0|U");
  bool answered =
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  fxdesk::TLoginFrameReader reader;
  char buffer[fxdesk::kLoginBufferSize];
  auto result = fxdesk::TLoginFrameReader::TResult::NeedMore;
  while (answered && result == fxdesk::TLoginFrameReader::TResult::NeedMore) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + within - Clock::now());
    pollfd p{fd, POLLIN, 0};
    const ssize_t n = left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) > 0
                          ? ::recv(fd, buffer, sizeof buffer, 0)
                          : 0;
    if (n <= 0)
      answered = false;
    else
      result = reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return answered && result == fxdesk::TLoginFrameReader::TResult::Frame && Clock::now() - started < within;
}

// More connections, each closed as soon as it is made, than once ended the
// simulator (a thread kept for each); beside them silent and slow ones in
// greater number than the server's places, held open. The server runs one
// thread and holds no more than its places throughout, closes the silent and
// the slow ones on its limit, and answers the client's log-in within 2 s in
// the middle of it all and after.
TEST(LoginServerFlood, ClosedSilentAndSlowConnectionsCostOneThreadAndTheClientIsAnswered) {
  constexpr std::size_t kPlaces = 8;
  constexpr auto kRequestWait = 1500ms;
  constexpr int kClosedAtOnce = 33000;
  fxsim::LoginServerOptions options;
  options.tradePort = 1;
  options.pushPort = 2;
  options.maxConnections = kPlaces;
  options.requestWait = kRequestWait;
  const std::size_t threadsBefore = Threads();
  fxsim::LoginServer server(options);
  ASSERT_EQ(server.Start(), 0) << server.LastError();

  // Silent connections, and slow ones that sent half a request, beyond the
  // places.
  const std::string request = *fxdesk::BuildLoginRequest("C01|80001234|******|1.0.0.0|U");
  std::vector<int> held;
  for (int i = 0; i < 3 * static_cast<int>(kPlaces); ++i) {
    const int fd = ConnectFrom("127.0.9." + std::to_string(1 + i), server.Port());
    ASSERT_GE(fd, 0);
    const auto half = static_cast<ssize_t>(request.size() / 2);
    if (i % 2 == 1) {
      ASSERT_EQ(::send(fd, request.data(), request.size() / 2, MSG_NOSIGNAL), half);
    }
    held.push_back(fd);
  }
  std::size_t mostThreads = 0;
  std::size_t mostOpen = 0;
  int failed = 0;
  int answeredDuring = 0;
  for (int i = 0; i < kClosedAtOnce; ++i) {
    // Each from an address of its own, as from a crowd of machines.
    const int fd = ConnectFrom("127.8." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250),
                               server.Port());
    if (fd < 0) {
      ++failed;
      continue;
    }
    Abort(fd);
    if (i % 1000 == 0) {
      mostThreads = std::max(mostThreads, Threads());
      mostOpen = std::max(mostOpen, server.OpenConnections());
    }
    if (i % 11000 == 5000) answeredDuring += AnsweredWithin(server.Port(), 2000ms) ? 1 : 0;
  }
  EXPECT_LT(failed, kClosedAtOnce / 100);
  // The loop may still be taking the last of them from its queue.
  const auto taken = static_cast<std::size_t>(kClosedAtOnce - failed) * 99 / 100;
  EXPECT_TRUE(fxdesk::testing::eventually([&] { return server.Connections() >= taken; }))
      << server.Connections() << " of " << taken << " taken";
  EXPECT_EQ(answeredDuring, 3);
  EXPECT_LE(mostThreads, threadsBefore + 1);
  EXPECT_LE(mostOpen, kPlaces);
  // The held ones were closed by the server (to make room, or on its time
  // limit); the client's log-in is answered.
  for (const int fd : held) {
    EXPECT_TRUE(ClosedWithin(fd, kRequestWait + 2s));
    ::close(fd);
  }
  EXPECT_TRUE(AnsweredWithin(server.Port(), 2000ms));
  EXPECT_LE(Threads(), threadsBefore + 1);
  server.Stop();
  EXPECT_EQ(Threads(), threadsBefore);
}

}  // namespace
