// The server against peers that try to wear it out: start-up frames far
// beyond a log-in's size, crowds of connections that never log in, more
// sessions than allowed, and sessions that fall silent. Every limit is checked
// by what this process holds (resident memory, open descriptors), on loopback
// with floods that end by themselves. Under a sanitizer resident memory
// measures its shadow and held-back memory, not the server's: only the
// plain build checks the memory bounds (bench_flood measures them too).

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <climits>

#include "R4TestSupport.h"
#include "platform/r4sdk/Handshake.h"
#include "tests/support/LoopbackFlood.h"
#include "tests/support/ProcessStats.h"
#include "tests/support/Sanitizers.h"

using namespace r4sdk;
using namespace r4test;
using fxtest::OpenDescriptors;
using fxtest::WaitFor;

namespace {

// Reads (and drops) what the server sends until it closes the connection;
// false when it is still open at the deadline.
bool closedByServer(net::Transport& t, std::chrono::milliseconds timeout = 5000ms) {
  const auto deadline = net::Clock::now() + timeout;
  char buf[4096];
  for (;;) {
    const net::IoResult r = t.read(buf, sizeof buf);
    if (r.status == net::Io::Closed || r.status == net::Io::Error) return true;
    if (r.status == net::Io::WouldBlock && !net::waitFd(t.fd(), POLLIN, deadline)) return false;
  }
}

std::size_t count(const std::vector<int>& codes, int code) {
  return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), code));
}

}  // namespace

TEST(HostilePeers, OversizedStartFramesAreRefusedWithoutBeingBuffered) {
  TestServer server;  // frames up to 16 MiB once logged in
  ASSERT_TRUE(server.start());
  constexpr int kAttempts = 10;
  constexpr std::size_t kFrame = 16u << 20;
  const std::string chunk(64 * 1024, 'x');
  ASSERT_TRUE(fxtest::ResetPeakRss());
  const long before = fxtest::PeakRssKb();
  for (int i = 0; i < kAttempts; ++i) {
    RawPeer peer = RawPeer::connectTo(server.port());
    ASSERT_TRUE(peer.valid());
    std::string header(wire::kHeaderSize, '\0');
    wire::putU32(header.data(), static_cast<std::uint32_t>(kFrame));
    header[4] = static_cast<char>(wire::kFrameVersion);
    header[5] = static_cast<char>(wire::FrameKind::Hello);
    ASSERT_TRUE(peer.sendBytes(header));
    std::size_t sent = 0;
    while (sent < kFrame && peer.sendBytes(chunk)) sent += chunk.size();
    EXPECT_LT(sent, kFrame) << "the server read a whole 16 MiB opening frame";
  }
  ASSERT_TRUE(server.waitRefused(kAttempts));
  EXPECT_EQ(count(server.refusedCodes(), kErrBadFrame), std::size_t{kAttempts});
  if (fxtest::kMemoryMeasured) {
    EXPECT_LT(fxtest::PeakRssKb() - before, 8 * 1024) << "KiB more at the peak";
  }

  // The server goes on serving.
  auto conn = NewConnection(plainConfig(server.address()));
  conn->Create(nullptr);
  EXPECT_EQ(conn->Connect(3000), 0);
}

TEST(HostilePeers, ConnectionsThatNeverLogInMakeRoomForNewOnesAndTimeOut) {
  ServerOptions o;
  o.maxStarting = 4;
  o.startupTimeoutMs = 1500;  // well after the ten have come, on a busy machine too
  TestServer server(o);
  ASSERT_TRUE(server.start());
  const long base = OpenDescriptors();
  constexpr int kIdle = 10;
  std::vector<RawPeer> idle;
  for (int i = 0; i < kIdle; ++i) idle.push_back(RawPeer::connectTo(server.port()));
  // Each newcomer beyond four expires the oldest: the first six are closed at
  // once, the last four wait for their start-up time.
  ASSERT_TRUE(server.waitRefused(kIdle - 4));
  for (int i = 0; i < kIdle - 4; ++i) EXPECT_TRUE(idle[i].waitClosed()) << i;
  // The server's thread may let go of a closed connection's descriptor a
  // moment after its peer saw the close.
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors() <= base + kIdle + 4; }))
      << OpenDescriptors() << " > " << base + kIdle + 4;
  ASSERT_TRUE(server.waitRefused(kIdle));
  const auto codes = server.refusedCodes();
  EXPECT_EQ(count(codes, kErrRejected), std::size_t{kIdle - 4});
  EXPECT_EQ(count(codes, kErrTimeout), 4u);
  for (auto& p : idle) EXPECT_TRUE(p.waitClosed());
  idle.clear();
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors() <= base; })) << OpenDescriptors() << " > " << base;
}

TEST(HostilePeers, AClientLogsInWhileIdleConnectionsHoldEveryPlace) {
  ServerOptions o;
  o.maxStarting = 4;  // and they would wait the full ten seconds
  TestServer server(o);
  ASSERT_TRUE(server.start());
  std::vector<RawPeer> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(RawPeer::connectTo(server.port()));
  // One that has begun its session start is not the one to go.
  ASSERT_TRUE(idle[0].sendBytes(std::string(3, '\0')));
  auto conn = NewConnection(plainConfig(server.address()));
  conn->Create(nullptr);
  EXPECT_EQ(conn->Connect(3000), 0);
  ASSERT_TRUE(server.waitRefused(1));
  EXPECT_EQ(server.refusedCodes(), std::vector<int>{kErrRejected});
  EXPECT_TRUE(idle[1].waitClosed()) << "the oldest that sent nothing made room";
  EXPECT_TRUE(server.waitSessions(1));
}

TEST(HostilePeers, SessionsBeyondTheCapAreClosedAndTheServerGoesOn) {
  ServerOptions o;
  o.maxConnections = 5;
  TestServer server(o);
  ASSERT_TRUE(server.start());
  std::vector<std::unique_ptr<net::Transport>> sessions;
  int refused = 0;
  for (int i = 0; i < 8; ++i) {
    auto t = fxtest::LoggedInSession(server.port(), 30);
    if (t)
      sessions.push_back(std::move(t));
    else
      ++refused;
  }
  EXPECT_EQ(sessions.size(), 5u);
  EXPECT_EQ(refused, 3);
  ASSERT_TRUE(server.waitRefused(3));
  // The server lists a session on its own thread, possibly after the client
  // saw its log-in answered.
  EXPECT_TRUE(WaitFor([&] { return server.server().Sessions().size() == 5u; }))
      << server.server().Sessions().size();

  // One leaves: its place is free again.
  sessions.pop_back();
  ASSERT_TRUE(server.waitClosedSessions(1));
  ASSERT_TRUE(WaitFor([&] { return server.server().Sessions().size() == 4; }));
  // The place is free once the session's thread has ended, a moment after
  // the session left the list: a log-in refused before that is tried again.
  std::unique_ptr<net::Transport> next;
  EXPECT_TRUE(WaitFor([&] { return (next = fxtest::LoggedInSession(server.port(), 30)) != nullptr; }));
}

TEST(HostilePeers, SilentSessionsAreDroppedWhateverHeartBeatTheyAnnounce) {
  ServerOptions o;
  o.maxSilenceMs = 300;
  TestServer server(o);
  ASSERT_TRUE(server.start());

  // A live client that never pings by itself: the server's pings keep it.
  auto cfg = plainConfig(server.address());
  cfg->SetString("r4sdk", "heartbeat_time", "0");
  auto live = NewConnection(cfg);
  live->Create(nullptr);
  ASSERT_EQ(live->Connect(3000), 0);
  ASSERT_TRUE(server.waitSessions(1));
  const long base = OpenDescriptors();

  const int heartbeats[] = {0, 0, 1, 3600, INT_MAX, INT_MIN};
  std::vector<std::unique_ptr<net::Transport>> silent;
  for (int hb : heartbeats) {
    silent.push_back(fxtest::LoggedInSession(server.port(), hb));
    ASSERT_NE(silent.back(), nullptr) << hb;
  }
  for (std::size_t i = 0; i < silent.size(); ++i)
    EXPECT_TRUE(closedByServer(*silent[i])) << "heart-beat " << heartbeats[i];
  ASSERT_TRUE(server.waitClosedSessions(std::size(heartbeats)));
  EXPECT_EQ(count(server.closedCodes(), kErrHeartbeat), std::size(heartbeats));
  silent.clear();
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors() <= base; })) << OpenDescriptors() << " > " << base;

  // The live client, connected before all of them, is still served.
  const std::string request = makeMessage(1000, PACKET_REQUEST, "still here");
  const int h = live->Send(request.data(), request.size(), kSendReceive);
  std::string answer;
  ASSERT_GT(h, 0);
  EXPECT_EQ(live->Receive(h, answer, 3000), 0);
}

TEST(HostilePeers, PartialRequestsOfSilentSessionsAreDroppedAndTheirMemoryGivenBack) {
  ServerOptions o;
  o.maxSilenceMs = 300;
  TestServer server(o);
  ASSERT_TRUE(server.start());
  constexpr int kSessions = 5;
  constexpr std::size_t kSent = 4u << 20;  // of an announced 16 MiB request
  const long before = fxtest::RssKb();
  std::vector<std::unique_ptr<net::Transport>> sessions;
  {
    std::string partial(wire::kHeaderSize + kSent, 'r');
    wire::putU32(partial.data(), wire::kDefaultMaxFrame);
    partial[4] = static_cast<char>(wire::kFrameVersion);
    partial[5] = static_cast<char>(wire::FrameKind::Request);
    for (int i = 0; i < kSessions; ++i) {
      sessions.push_back(fxtest::LoggedInSession(server.port(), 0));
      ASSERT_NE(sessions.back(), nullptr);
      ASSERT_TRUE(net::writeAll(*sessions.back(), partial, net::Clock::now() + 3s).ok());
    }
  }
  for (auto& s : sessions) EXPECT_TRUE(closedByServer(*s));
  ASSERT_TRUE(server.waitClosedSessions(kSessions));
  EXPECT_EQ(count(server.closedCodes(), kErrHeartbeat), std::size_t{kSessions});
  sessions.clear();
  // What the sessions buffered (some 20 MiB) is back with the system.
  if (fxtest::kMemoryMeasured) {
    EXPECT_TRUE(WaitFor([&] { return fxtest::RssKb() < before + 6 * 1024; }))
        << fxtest::RssKb() - before << " KiB more than before";
  }
}

TEST(HostilePeers, IncompleteFramesOfAllSessionsShareOneMemoryBudget) {
  ServerOptions o;
  o.partialFrameBudget = 8u << 20;
  TestServer server(o);
  ASSERT_TRUE(server.start());
  constexpr int kSessions = 12;
  constexpr std::size_t kSent = 4u << 20;  // of an announced 16 MiB request each
  std::string partial(wire::kHeaderSize + kSent, 'r');
  wire::putU32(partial.data(), wire::kDefaultMaxFrame);
  partial[4] = static_cast<char>(wire::kFrameVersion);
  partial[5] = static_cast<char>(wire::FrameKind::Request);
  ASSERT_TRUE(fxtest::ResetPeakRss());
  const long before = fxtest::PeakRssKb();
  std::vector<std::unique_ptr<net::Transport>> sessions;
  for (int i = 0; i < kSessions; ++i) {
    sessions.push_back(fxtest::LoggedInSession(server.port(), 30));
    ASSERT_NE(sessions.back(), nullptr);
    // A session the server has closed stops taking bytes; that is the point.
    (void)net::writeAll(*sessions.back(), partial, net::Clock::now() + 3s);
  }
  // 48 MiB asked for, 8 MiB allowed: the sessions beyond it are closed.
  ASSERT_TRUE(server.waitClosedSessions(kSessions - 2));
  const auto codes = server.closedCodes();
  EXPECT_GE(count(codes, kErrRejected), std::size_t{kSessions - 2});
  if (fxtest::kMemoryMeasured) {
    EXPECT_LT(fxtest::PeakRssKb() - before, 24 * 1024) << "KiB more at the peak";
  }

  // What was held goes back to the budget: a new session may send a large frame whole.
  sessions.clear();
  auto conn = NewConnection(plainConfig(server.address()));
  conn->Create(nullptr);
  ASSERT_EQ(conn->Connect(3000), 0);
  ASSERT_TRUE(WaitFor([&] { return server.server().Sessions().size() == 1; }));
  const std::string big = makeMessage(1000, PACKET_REQUEST, std::string(3u << 20, 'b'));
  const int h = conn->Send(big.data(), big.size(), kSendReceive);
  ASSERT_GT(h, 0);
  std::string answer;
  EXPECT_EQ(conn->Receive(h, answer, 5000), 0);
}

TEST(HostilePeers, AClientThatDoesNotReadCostsABoundedSendQueue) {
  ServerOptions o;
  o.sendQueueBytes = 1u << 20;
  TestServer server(o);
  ASSERT_TRUE(server.start());
  auto reader = fxtest::LoggedInSession(server.port(), 30);  // never reads
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(server.waitSessions(1));
  const SessionPtr session = server.server().Sessions().at(0);
  const std::string push(64 * 1024, 'p');
  ASSERT_TRUE(fxtest::ResetPeakRss());
  const long before = fxtest::PeakRssKb();
  int taken = 0;
  int rc = kOk;
  while (taken < 1000 && (rc = session->Push(push.data(), push.size())) == kOk) ++taken;
  EXPECT_EQ(rc, kErrQueueFull) << "after " << taken << " pushes of 64 KiB";
  if (fxtest::kMemoryMeasured) {
    EXPECT_LT(fxtest::PeakRssKb() - before, 8 * 1024) << "KiB more at the peak";
  }
  EXPECT_TRUE(session->IsOpen()) << "a full queue does not end the session";
}
