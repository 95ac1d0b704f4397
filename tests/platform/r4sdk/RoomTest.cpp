// The places of a server's connections: new connections of one network
// address paced before any work is done for them, room made when the server
// is full by closing a connection that proved nothing (taken from the
// address that holds the most), sessions that proved themselves served
// apart from the others, and sessions that prove nothing in time closed.
// Each connection comes from a loopback address of the test's choosing.

#include <gtest/gtest.h>
#include <poll.h>

#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "R4TestSupport.h"
#include "platform/r4sdk/Handshake.h"
#include "tests/support/Eventually.h"

using namespace r4sdk;
using namespace r4test;

namespace {

using Clock = std::chrono::steady_clock;

// The application's word on a session, by the start of its login name.
SessionStanding ByName(const ServerSession& s) {
  const std::string name = s.LoginName();
  if (name.rfind("proved", 0) == 0) return SessionStanding::Proved;
  if (name.rfind("surplus", 0) == 0) return SessionStanding::Surplus;
  return SessionStanding::Unproved;
}

// Whether the server closed the session within the wait (what comes is dropped).
bool serverClosed(net::Transport& t, std::chrono::milliseconds wait = 5000ms) {
  const auto deadline = net::Clock::now() + wait;
  char buf[256];
  for (;;) {
    const net::IoResult r = t.read(buf, sizeof buf);
    if (r.status == net::Io::Closed || r.status == net::Io::Error) return true;
    if (r.status == net::Io::WouldBlock && !net::waitFd(t.fd(), POLLIN, deadline)) return false;
  }
}

// Whether the session is still open now.
bool stillOpen(net::Transport& t) {
  char b;
  return t.read(&b, 1).status == net::Io::WouldBlock;
}

// A request on a started session and its answer's body; "" when none came.
std::string ask(net::Transport& t, const std::string& body) {
  const auto deadline = net::Clock::now() + 5000ms;
  if (!net::writeAll(t, wire::makeFrame(wire::FrameKind::Request, 7, makeMessage(100, 0, body)), deadline)
           .ok())
    return {};
  wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kClientLinkKinds);
  wire::Frame frame;
  while (net::readFrame(t, reader, frame, deadline).ok()) {
    if (frame.kind != wire::FrameKind::Answer) continue;
    auto m = NewESBMessage();
    return m->SetBuffer(frame.payload.data(), frame.payload.size())
               ? std::string(m->GetItem(TAG_BODY)->GetRawData())
               : std::string();
  }
  return {};
}

}  // namespace

TEST(ServerRoom, AnAddressesConnectionsBeyondItsTurnsWaitWhileOtherAddressesAreServed) {
  ServerOptions o;
  o.newConnectionBurst = 1;
  o.newConnectionsPerSecond = 2;  // a turn every half second
  TestServer server(o);
  ASSERT_TRUE(server.start());
  constexpr int kCrowd = 5;
  std::vector<std::future<Clock::time_point>> crowd;
  for (int i = 0; i < kCrowd; ++i)
    crowd.push_back(std::async(std::launch::async, [&] {
      auto s = sessionFrom("127.0.0.2", server.port(), "crowd", 10000ms);
      return s ? Clock::now() : Clock::time_point::max();
    }));
  ASSERT_TRUE(server.waitSessions(1));
  // Another address has turns of its own: served while the crowd's last
  // ones wait theirs (the last cannot come before two seconds are out).
  auto other = sessionFrom("127.0.0.3", server.port(), "other");
  ASSERT_TRUE(other);
  EXPECT_LT(server.loginNames().size(), std::size_t{kCrowd} + 1);
  // Every one of the crowd is served in its turn, none refused.
  std::vector<Clock::time_point> served;
  for (auto& c : crowd) served.push_back(c.get());
  std::sort(served.begin(), served.end());
  ASSERT_NE(served.back(), Clock::time_point::max()) << "a connection that waited its turn was not served";
  EXPECT_GE(served.back() - served.front(), 1800ms) << "four turns at two a second";
  EXPECT_TRUE(server.refusedCodes().empty());
}

TEST(ServerRoom, ANewConnectionMakesRoomByClosingOneThatProvedNothingFromTheAddressThatHoldsTheMost) {
  struct Open {
    std::string from;
    std::string name;
  };
  const struct Case {
    const char* what;
    std::size_t inAll, perAddress;
    std::vector<Open> held;
    Open newcomer;
    int closed;  // which of `held` goes; -1: the newcomer itself
  } cases[] = {
      {"the oldest unproved of the address with the most",
       3,
       0,
       {{"127.0.0.2", "a"}, {"127.0.0.2", "b"}, {"127.0.0.3", "c"}},
       {"127.0.0.4", "n"},
       0},
      {"a surplus one before an older unproved one",
       3,
       0,
       {{"127.0.0.2", "a"}, {"127.0.0.2", "surplus-b"}, {"127.0.0.3", "c"}},
       {"127.0.0.4", "n"},
       1},
      {"never a proved one: the next address then",
       3,
       0,
       {{"127.0.0.2", "proved-a"}, {"127.0.0.2", "proved-b"}, {"127.0.0.3", "c"}},
       {"127.0.0.4", "n"},
       2},
      {"from the address with the most that proved nothing, not the one with the most links",
       8,
       0,
       {{"127.0.0.2", "proved-a"},
        {"127.0.0.2", "proved-b"},
        {"127.0.0.2", "proved-c"},
        {"127.0.0.2", "d"},
        {"127.0.0.3", "e"},
        {"127.0.0.3", "f"},
        {"127.0.0.4", "g"},
        {"127.0.0.4", "surplus-h"}},
       {"127.0.0.5", "n"},
       4},
      {"the newcomer when every other proved itself",
       2,
       0,
       {{"127.0.0.2", "proved-a"}, {"127.0.0.3", "proved-b"}},
       {"127.0.0.4", "n"},
       -1},
      {"the address's own oldest when the address is full",
       10,
       2,
       {{"127.0.0.2", "a"}, {"127.0.0.2", "b"}, {"127.0.0.3", "c"}},
       {"127.0.0.2", "n"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerOptions o;
    o.maxConnections = c.inAll;
    o.maxConnectionsPerAddress = c.perAddress;
    o.standing = ByName;
    TestServer server(o);
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<net::Transport>> held;
    for (const Open& h : c.held) {
      held.push_back(sessionFrom(h.from, server.port(), h.name));
      ASSERT_TRUE(held.back()) << h.name;
    }
    ASSERT_TRUE(server.waitSessions(held.size()));
    auto newcomer = sessionFrom(c.newcomer.from, server.port(), c.newcomer.name);
    if (c.closed < 0) {
      EXPECT_FALSE(newcomer && !serverClosed(*newcomer, 1000ms)) << "the newcomer stayed";
      ASSERT_TRUE(server.waitRefused(1));
    } else {
      ASSERT_TRUE(newcomer);
      EXPECT_TRUE(serverClosed(*held[static_cast<std::size_t>(c.closed)])) << c.held[c.closed].name;
      ASSERT_TRUE(server.waitClosedSessions(1));
      EXPECT_EQ(server.closedCodes().front(), kErrRejected) << "a close the server made is reported";
      EXPECT_TRUE(stillOpen(*newcomer));
    }
    for (std::size_t i = 0; i < held.size(); ++i)
      if (static_cast<int>(i) != c.closed) {
        EXPECT_TRUE(stillOpen(*held[i])) << c.held[i].name << " was closed too";
      }
  }
}

TEST(ServerRoom, ASessionThatProvedItselfIsServedApartFromTheConnectionsThatDidNot) {
  ServerOptions o;
  o.standing = ByName;
  TestServer server(o);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server.answer = [released](const SessionPtr&, std::uint32_t, IESBMessage& m) {
    if (m.GetItem(TAG_BODY)->GetRawData() == "hold") released.wait();
    m.ChangeReqToAns();
    return true;
  };
  ASSERT_TRUE(server.start());
  auto proved = sessionFrom("127.0.0.2", server.port(), "proved-trader");
  ASSERT_TRUE(proved);
  auto held = std::async(std::launch::async, [&] { return ask(*proved, "hold"); });
  ASSERT_TRUE(server.waitRequests(1));
  // The proved session's answer is held on its own thread; a connection that
  // proved nothing starts, asks and is answered meanwhile.
  auto stranger = sessionFrom("127.0.0.3", server.port(), "stranger");
  ASSERT_TRUE(stranger);
  EXPECT_EQ(ask(*stranger, "ping"), "ping");
  release.set_value();
  EXPECT_EQ(held.get(), "hold");
}

TEST(ServerRoom, SessionsThatProveNothingInTimeAreClosed) {
  ServerOptions o;
  o.standing = ByName;
  o.unprovedLimitMs = 300;
  TestServer server(o);
  ASSERT_TRUE(server.start());
  auto idle = sessionFrom("127.0.0.2", server.port(), "idle");
  auto proved = sessionFrom("127.0.0.2", server.port(), "proved-trader");
  ASSERT_TRUE(idle && proved);
  EXPECT_TRUE(serverClosed(*idle));
  ASSERT_TRUE(server.waitClosedSessions(1));
  EXPECT_EQ(server.closedCodes(), std::vector<int>{kErrRejected});
  EXPECT_EQ(ask(*proved, "still here"), "echo:still here");
}

TEST(ServerRoom, AnIpv6SlashSixtyFourCountsAsOneAddress) {
  const std::map<std::string, std::string> cases = {
      {"127.0.0.1", "127.0.0.1"},
      {"10.1.2.3", "10.1.2.3"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"", ""},
  };
  for (const auto& [address, group] : cases) EXPECT_EQ(AddressGroup(address), group) << address;
}
