// The places of a server's connections: new connections of one network
// address paced before any work is done for them, room made when the server
// is full by closing a connection that proved nothing (taken from the
// address that holds the most), sessions that proved themselves served
// apart from the others, and sessions that prove nothing in time closed.
// Which connection goes is chosen by what each did (nothing for a second,
// idle since its session start, beyond its budget, in the middle of its
// log-in) and whether its address holds a proved link, never by the text of
// its address.
// Each connection comes from a loopback address of the test's choosing.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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

// A TCP connection from a chosen loopback address that has sent nothing;
// nullptr when it could not connect.
std::unique_ptr<net::Transport> silentFrom(const std::string& from, std::uint16_t port) {
  net::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in local{};
  local.sin_family = AF_INET;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  if (!fd || ::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
      ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr) != 1 ||
      ::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd.get(), reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
    return nullptr;
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  return net::makePlainTransport(std::move(fd));
}

std::string requestFrame(std::uint32_t id, const std::string& body) {
  return wire::makeFrame(wire::FrameKind::Request, id, makeMessage(100, 0, body));
}

// What a held connection does before the newcomer comes.
enum class Deed {
  Idle,    // its session start, nothing more
  Idled,   // its session start, then idle a while before the next one comes
  Silent,  // connects and sends nothing
  Starts,  // sends part of its session start
  Asks,    // its session start and one request, answered
  Floods,  // its session start and requests beyond its budget
};

struct Held {
  std::string from;
  std::string name;
  Deed deed = Deed::Idle;
};

// Opens the connection and does its deed; nullptr when that failed.
std::unique_ptr<net::Transport> openHeld(const Held& h, std::uint16_t port) {
  if (h.deed == Deed::Silent) return silentFrom(h.from, port);
  if (h.deed == Deed::Starts) {
    auto t = silentFrom(h.from, port);
    const std::string part = wire::makeFrame(wire::FrameKind::Hello, 0, makeMessage(0, 0, "")).substr(0, 4);
    if (!t || !net::writeAll(*t, part, net::Clock::now() + 5000ms).ok()) return nullptr;
    return t;
  }
  auto t = sessionFrom(h.from, port, h.name);
  if (!t) return nullptr;
  if (h.deed == Deed::Asks && ask(*t, "log-in").empty()) return nullptr;
  if (h.deed == Deed::Idled) std::this_thread::sleep_for(150ms);
  if (h.deed == Deed::Floods) {
    // The first is answered; the others come in the same write, so that the
    // server holds the second beyond the budget in the turn it answers the
    // first.
    if (!net::writeAll(*t, requestFrame(1, "a") + requestFrame(2, "b") + requestFrame(3, "c"),
                       net::Clock::now() + 5000ms)
             .ok())
      return nullptr;
    wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kClientLinkKinds);
    wire::Frame frame;
    bool answered = false;
    while (!answered && net::readFrame(*t, reader, frame, net::Clock::now() + 5000ms).ok())
      answered = frame.kind == wire::FrameKind::Answer;
    if (!answered) return nullptr;
  }
  return t;
}

bool isSession(const Held& h) { return h.deed != Deed::Silent && h.deed != Deed::Starts; }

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

TEST(ServerRoom, ANewConnectionMakesRoomByClosingTheOneThatDidLeastWhateverItsAddress) {
  const struct Case {
    const char* what;
    std::size_t inAll, perAddress;
    std::vector<Held> held;
    Held newcomer;
    int closed;  // which of `held` goes; -1: the newcomer itself
    // The newcomer comes once the held ones had more than a second to
    // speak (a connection that came just now and sent nothing yet may be a
    // client whose session start is on its way).
    bool aSecondLater = false;
  } cases[] = {
      {"the longest idle, of a low address",
       3,
       0,
       {{"127.0.0.2", "a"}, {"127.0.0.2", "b"}, {"127.0.0.3", "c"}},
       {"127.0.0.4", "n"},
       0},
      {"the longest idle, of a high address",
       2,
       0,
       {{"127.0.0.200", "a"}, {"127.0.0.2", "b"}},
       {"127.0.0.100", "n"},
       0},
      {"the longest idle, of a low address, before a high one",
       2,
       0,
       {{"127.0.0.2", "a"}, {"127.0.0.200", "b"}},
       {"127.0.0.100", "n"},
       0},
      {"a surplus one before an older unproved one",
       3,
       0,
       {{"127.0.0.2", "a"}, {"127.0.0.2", "surplus-b"}, {"127.0.0.3", "c"}},
       {"127.0.0.4", "n"},
       1},
      {"never a proved one: the next then",
       3,
       0,
       {{"127.0.0.2", "proved-a"}, {"127.0.0.2", "proved-b"}, {"127.0.0.3", "c"}},
       {"127.0.0.4", "n"},
       2},
      {"never the idle link of an address that holds a proved one, though older (it sorts first)",
       3,
       0,
       {{"127.0.0.1", "proved-t"}, {"127.0.0.1", "t"}, {"127.0.0.50", "s"}},
       {"127.0.0.60", "n"},
       2},
      {"never the idle link of an address that holds a proved one, though older (it sorts last)",
       3,
       0,
       {{"127.0.0.200", "proved-t"}, {"127.0.0.200", "t"}, {"127.0.0.3", "s"}},
       {"127.0.0.60", "n"},
       2},
      {"the longest idle, not the address with the most links",
       8,
       0,
       {{"127.0.0.2", "proved-a"},
        {"127.0.0.2", "proved-b"},
        {"127.0.0.2", "proved-c"},
        {"127.0.0.2", "d"},
        {"127.0.0.4", "e"},
        {"127.0.0.3", "f"},
        {"127.0.0.3", "g"},
        {"127.0.0.4", "h"}},
       {"127.0.0.5", "n"},
       4},
      // The idle one opened after the silent one shows that it was taken in.
      {"one that sent nothing for a second before older and newer idle ones",
       3,
       0,
       {{"127.0.0.2", "a"}, {"127.0.0.200", "", Deed::Silent}, {"127.0.0.3", "c"}},
       {"127.0.0.100", "n"},
       1,
       true},
      {"an idle one before one that came just now and sent nothing yet",
       2,
       0,
       {{"127.0.0.2", "a", Deed::Idled}, {"127.0.0.200", "", Deed::Silent}},
       {"127.0.0.100", "n"},
       0},
      {"an idle one before one in the middle of its log-in",
       2,
       0,
       {{"127.0.0.200", "a", Deed::Asks}, {"127.0.0.2", "b"}},
       {"127.0.0.100", "n"},
       1},
      {"one beyond its budget before one in the middle of its log-in",
       2,
       0,
       {{"127.0.0.2", "a", Deed::Floods}, {"127.0.0.200", "b", Deed::Asks}},
       {"127.0.0.100", "n"},
       0},
      {"the newcomer when every other proved itself",
       2,
       0,
       {{"127.0.0.2", "proved-a"}, {"127.0.0.3", "proved-b"}},
       {"127.0.0.4", "n"},
       -1},
      {"the address's own when the address is full",
       10,
       2,
       {{"127.0.0.2", "a"}, {"127.0.0.2", "b"}, {"127.0.0.3", "c"}},
       {"127.0.0.2", "n"},
       0},
      {"the address's own idle one, not its log-in under way",
       10,
       2,
       {{"127.0.0.1", "t", Deed::Asks}, {"127.0.0.1", "churn"}},
       {"127.0.0.1", "n"},
       1},
      {"on a machine that holds a proved link, an idle one before one that has only just connected",
       10,
       3,
       {{"127.0.0.1", "proved-t"}, {"127.0.0.1", "churn"}, {"127.0.0.1", "", Deed::Silent}},
       {"127.0.0.1", "n"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerOptions o;
    o.maxConnections = c.inAll;
    o.maxConnectionsPerAddress = c.perAddress;
    o.standing = ByName;
    o.unprovedRequestsAtOnce = 1;
    o.unprovedRequestsPerSecond = 0.5;
    TestServer server(o);
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<net::Transport>> held;
    std::size_t sessions = 0;
    for (const Held& h : c.held) {
      held.push_back(openHeld(h, server.port()));
      ASSERT_TRUE(held.back()) << h.name;
      if (isSession(h)) {
        ASSERT_TRUE(server.waitSessions(++sessions));
      }
    }
    if (c.aSecondLater) std::this_thread::sleep_for(1200ms);
    auto newcomer = sessionFrom(c.newcomer.from, server.port(), c.newcomer.name);
    if (c.closed < 0) {
      EXPECT_FALSE(newcomer && !serverClosed(*newcomer, 1000ms)) << "the newcomer stayed";
      ASSERT_TRUE(server.waitRefused(1));
    } else {
      const Held& victim = c.held[static_cast<std::size_t>(c.closed)];
      ASSERT_TRUE(newcomer);
      EXPECT_TRUE(serverClosed(*held[static_cast<std::size_t>(c.closed)])) << victim.name;
      if (isSession(victim)) {
        ASSERT_TRUE(server.waitClosedSessions(1));
        EXPECT_EQ(server.closedCodes().front(), kErrRejected) << "a close the server made is reported";
      } else {
        ASSERT_TRUE(server.waitRefused(1));
      }
      EXPECT_TRUE(stillOpen(*newcomer));
    }
    for (std::size_t i = 0; i < held.size(); ++i)
      if (static_cast<int>(i) != c.closed) {
        EXPECT_TRUE(stillOpen(*held[i])) << c.held[i].name << " was closed too";
      }
  }
}

// Beyond the connections that may be in their start at once, a new one
// expires, of the address that has the most of them, the one that did
// least: never heard from before one part-way through its start, an address
// that holds a proved link last.
TEST(ServerRoom, TheStartingPlacesGoByWhatEachConnectionDidNotByItsAddress) {
  const struct Case {
    const char* what;
    std::vector<Held> held;
    int closed;
  } cases[] = {
      {"the silent one, not the one part-way through its start that sorts first",
       {{"127.0.0.1", "", Deed::Starts}, {"127.0.0.200", "", Deed::Silent}, {"127.0.0.2", "", Deed::Silent}},
       1},
      {"the silent one, not the one part-way through its start that sorts last",
       {{"127.0.0.200", "", Deed::Starts},
        {"127.0.0.2", "", Deed::Silent},
        {"127.0.0.250", "", Deed::Silent}},
       1},
      {"one of the address that has the most, not another machine's newer one",
       {{"127.0.0.2", "", Deed::Starts}, {"127.0.0.2", "", Deed::Starts}, {"127.0.0.3", "", Deed::Starts}},
       1},
      {"the stranger's, not the older one of an address that holds a proved link",
       {{"127.0.0.1", "proved-t"},
        {"127.0.0.1", "", Deed::Silent},
        {"127.0.0.200", "", Deed::Silent},
        {"127.0.0.3", "", Deed::Starts}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerOptions o;
    o.standing = ByName;
    o.maxStarting = 3;
    TestServer server(o);
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<net::Transport>> held;
    std::size_t sessions = 0;
    for (const Held& h : c.held) {
      held.push_back(openHeld(h, server.port()));
      ASSERT_TRUE(held.back());
      if (isSession(h)) {
        ASSERT_TRUE(server.waitSessions(++sessions));
      }
    }
    auto newcomer = silentFrom("127.0.0.100", server.port());
    ASSERT_TRUE(newcomer);
    EXPECT_TRUE(serverClosed(*held[static_cast<std::size_t>(c.closed)]));
    ASSERT_TRUE(server.waitRefused(1));
    for (std::size_t i = 0; i < held.size(); ++i)
      if (static_cast<int>(i) != c.closed) {
        EXPECT_TRUE(stillOpen(*held[i])) << i << " was closed too";
      }
    EXPECT_TRUE(stillOpen(*newcomer));
  }
}

// Addresses that each re-open their one connection as it is closed count
// what was closed against them: a connection that came just now from a
// machine that came once, whose session start may still be on its way,
// keeps its starting place while they hold theirs, whether room is made
// among the starting places or among all, and whether the crowd's
// connections are still in their start, their sessions have only just
// started (a crowd re-opening as fast as it is closed never idles long
// enough to be taken for idlers) or each asked a request, as a client's
// log-in does.
TEST(ServerRoom, AMachineThatCameOnceKeepsItsPlaceBesideAddressesThatReOpenTheirs) {
  const struct Case {
    const char* what;
    std::size_t maxStarting, inAll;
    Deed crowd;
  } cases[] = {
      {"the starting places", 3, 512, Deed::Starts},
      {"all places", 64, 3, Deed::Starts},
      {"all places, the crowd's sessions just started", 64, 3, Deed::Idle},
      {"all places, the crowd's sessions each asked a request", 64, 3, Deed::Asks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerOptions o;
    o.standing = ByName;
    o.maxStarting = c.maxStarting;
    o.maxConnections = c.inAll;
    o.maxConnectionsPerAddress = 1;
    TestServer server(o);
    ASSERT_TRUE(server.start());
    const bool sessions = c.crowd != Deed::Starts;
    // The machine's connection is in its start (heard, not whole yet) when
    // the crowd's sessions are the younger; silent when they are too.
    auto machine = sessions ? openHeld({"127.0.0.100", "", Deed::Starts}, server.port()) : nullptr;
    const Held crowdOf[] = {{"127.0.0.2", "crowd", c.crowd}, {"127.0.0.3", "crowd", c.crowd}};
    // Each crowd address's connection is closed for its next one.
    std::vector<std::unique_ptr<net::Transport>> crowd;
    std::size_t refused = 0, opened = 0;
    for (const Held& h : crowdOf) {
      auto first = openHeld(h, server.port());
      ASSERT_TRUE(first);
      if (sessions) {
        ASSERT_TRUE(server.waitSessions(++opened));
      }
      crowd.push_back(openHeld(h, server.port()));
      ASSERT_TRUE(crowd.back());
      EXPECT_TRUE(serverClosed(*first)) << h.from;
      if (sessions) {
        ASSERT_TRUE(server.waitClosedSessions(++refused));
      } else {
        ASSERT_TRUE(server.waitRefused(++refused));
      }
    }
    if (!sessions) machine = silentFrom("127.0.0.100", server.port());
    ASSERT_TRUE(machine);
    auto newcomer = openHeld({"127.0.0.4", "", Deed::Starts}, server.port());
    ASSERT_TRUE(newcomer);
    if (sessions) {
      EXPECT_TRUE(server.waitClosedSessions(++refused)) << "one of the crowd's sessions goes";
    } else {
      ASSERT_TRUE(server.waitRefused(++refused));
    }
    EXPECT_TRUE(stillOpen(*machine)) << "the machine that came once";
    EXPECT_TRUE(stillOpen(*newcomer));
    EXPECT_EQ(stillOpen(*crowd[0]) + stillOpen(*crowd[1]), 1) << "one of the re-opened ones goes";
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

// A session that proved nothing has its requests handed on as they come for
// its log-in, then within its budget per session and per address; the rest
// stay unread in its socket, and the others are served meanwhile.
TEST(ServerRoom, RequestsOfSessionsThatProvedNothingAreReadOnlyWithinTheirBudget) {
  const struct Case {
    const char* what;
    std::vector<std::string> flooders;  // their addresses
    double perLink, perAddress;
    std::size_t atOnce;
  } cases[] = {
      {"one session", {"127.0.0.2"}, 2, 0, 2},
      {"four sessions of one address", {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.2"}, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerOptions o;
    o.standing = ByName;
    o.unprovedRequestsAtOnce = c.atOnce;
    o.unprovedRequestsPerSecond = c.perLink;
    o.unprovedAddressRequestsPerSecond = c.perAddress;
    std::atomic<int> flood{0};  // outlives the server, which may answer as the case ends
    TestServer server(o);
    server.answer = [&](const SessionPtr& s, std::uint32_t, IESBMessage& m) {
      if (s->LoginName().rfind("flood", 0) == 0) ++flood;
      m.ChangeReqToAns();
      return true;
    };
    ASSERT_TRUE(server.start());
    constexpr int kSent = 500;
    std::string burst;
    for (int i = 0; i < kSent; ++i) burst += requestFrame(static_cast<std::uint32_t>(i + 1), "x");
    std::vector<std::unique_ptr<net::Transport>> flooders;
    const auto started = Clock::now();
    for (const std::string& from : c.flooders) {
      flooders.push_back(sessionFrom(from, server.port(), "flood"));
      ASSERT_TRUE(flooders.back());
      // Sent whole (the socket's buffers take it), never read.
      ASSERT_TRUE(net::writeAll(*flooders.back(), burst, net::Clock::now() + 5000ms).ok());
    }
    const int firstOnes = static_cast<int>(c.atOnce * c.flooders.size());
    ASSERT_TRUE(fxdesk::testing::eventually([&] { return flood.load() >= firstOnes + 1; }));
    // Another address starts and is answered meanwhile.
    auto other = sessionFrom("127.0.0.3", server.port(), "other");
    ASSERT_TRUE(other);
    EXPECT_EQ(ask(*other, "hello"), "hello");
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const double rate = c.perLink > 0 ? c.perLink * static_cast<double>(c.flooders.size()) : c.perAddress;
    EXPECT_LE(flood.load(), firstOnes + static_cast<int>(rate * (seconds + 1)) + 2)
        << "requests beyond the budget were read in " << seconds << " s";
    EXPECT_LT(flood.load(), kSent);
  }
}

// A session that proved nothing and never reads: nothing more of it is read
// while its answers wait for its socket, and what waits stays within its
// small queue.
TEST(ServerRoom, NothingMoreIsReadFromASessionThatProvedNothingWhileItsAnswersWait) {
  ServerOptions o;
  o.standing = ByName;
  o.unprovedRequestsAtOnce = 100000;  // no budget: only the queue holds it back
  o.unprovedSendQueueBytes = 32u << 10;
  // What the answer uses outlives the server, whose loop may still answer
  // as the test ends.
  std::atomic<int> answered{0};
  std::atomic<int> refused{0};
  const std::string big(16u << 10, 'a');
  TestServer server(o);
  server.answer = [&](const SessionPtr& s, std::uint32_t id, IESBMessage& m) {
    m.ChangeReqToAns();
    m.GetItem(TAG_BODY)->SetRawData(big.data(), big.size());
    if (s->Answer(id, m) == kOk)
      ++answered;
    else
      ++refused;
    return false;
  };
  ASSERT_TRUE(server.start());
  auto t = sessionFrom("127.0.0.2", server.port(), "reader-never");
  ASSERT_TRUE(t);
  std::string requests;
  for (int i = 0; i < 2000; ++i) requests += requestFrame(static_cast<std::uint32_t>(i + 1), "q");
  // What the socket takes; the rest would wait for the server to read.
  const net::IoResult w = t->write(requests.data(), requests.size());
  ASSERT_EQ(w.status, net::Io::Ok);
  ASSERT_TRUE(fxdesk::testing::eventually([&] { return answered.load() > 0; }));
  // The loop goes on meanwhile.
  auto other = sessionFrom("127.0.0.3", server.port(), "other");
  ASSERT_TRUE(other);
  EXPECT_EQ(ask(*other, "hello").size(), big.size());
  EXPECT_EQ(refused.load(), 0) << "answers were dropped for a full queue instead of the link not being read";
  EXPECT_LT(answered.load(), 2000);
}

// The server stops within moments whatever work its sessions that proved
// nothing left queued.
TEST(ServerRoom, TheServerStopsAtOnceWhateverIsQueued) {
  ServerOptions o;
  o.standing = ByName;
  o.unprovedRequestsAtOnce = 100000;
  TestServer server(o);
  server.answer = [](const SessionPtr&, std::uint32_t, IESBMessage& m) {
    std::this_thread::sleep_for(20ms);  // each answer costs the loop
    m.ChangeReqToAns();
    return true;
  };
  ASSERT_TRUE(server.start());
  std::string requests;
  for (int i = 0; i < 400; ++i) requests += requestFrame(static_cast<std::uint32_t>(i + 1), "q");
  std::vector<std::unique_ptr<net::Transport>> links;
  for (int i = 0; i < 8; ++i) {
    links.push_back(sessionFrom("127.0.0." + std::to_string(10 + i), server.port(), "dead"));
    ASSERT_TRUE(links.back());
    ASSERT_TRUE(net::writeAll(*links.back(), requests, net::Clock::now() + 5000ms).ok());
  }
  ASSERT_TRUE(server.waitRequests(8));
  links.clear();  // the peers go; a minute of their work would be left
  const auto asked = Clock::now();
  server.stop();
  EXPECT_LT(Clock::now() - asked, 2s);
}

// A connection of an address whose turns are spent has the place of the
// address's session that idled since its start; one that logs in right
// after its start gives its turn back.
TEST(ServerRoom, AnAddressesTurnsGoByWhatItsConnectionsDo) {
  ServerOptions o;
  o.standing = ByName;
  o.newConnectionBurst = 1;
  o.newConnectionsPerSecond = 0.1;  // the next turn in ten seconds
  {
    SCOPED_TRACE("an idler's place");
    TestServer server(o);
    ASSERT_TRUE(server.start());
    auto idler = sessionFrom("127.0.0.2", server.port(), "idler");
    ASSERT_TRUE(idler);
    auto trader = sessionFrom("127.0.0.2", server.port(), "trader", 5000ms);
    ASSERT_TRUE(trader);
    EXPECT_EQ(ask(*trader, "log-in"), "echo:log-in");
    EXPECT_TRUE(serverClosed(*idler));
  }
  {
    SCOPED_TRACE("a log-in's turn given back");
    TestServer server(o);
    ASSERT_TRUE(server.start());
    auto first = sessionFrom("127.0.0.2", server.port(), "first");
    ASSERT_TRUE(first);
    EXPECT_EQ(ask(*first, "log-in"), "echo:log-in");
    auto second = sessionFrom("127.0.0.2", server.port(), "second", 5000ms);
    ASSERT_TRUE(second);
    EXPECT_EQ(ask(*second, "log-in"), "echo:log-in");
    EXPECT_TRUE(stillOpen(*first));
  }
}

namespace {

// A session's log-in (a request, answered) and the pass the server gives it
// once it proved itself; "" when none came within the wait.
std::string logInForPass(net::Transport& t, std::chrono::milliseconds wait = 5000ms) {
  const auto deadline = net::Clock::now() + wait;
  if (!net::writeAll(t, requestFrame(1, "log-in"), deadline).ok()) return {};
  wire::FrameReader reader(wire::kDefaultMaxFrame, wire::kClientLinkKinds);
  wire::Frame frame;
  while (net::readFrame(t, reader, frame, deadline).ok())
    if (frame.kind == wire::FrameKind::Pass) return std::string(frame.payload);
  return {};
}

// Sessions named "owner-<owner>" prove themselves as that owner by their
// first request (their log-in), the others by their name (ByName).
class Owners {
 public:
  ServerOptions Options(std::size_t burst, double perSecond) const {
    ServerOptions o;
    o.standing = [logins = logins_](const ServerSession& s) {
      if (s.LoginName().rfind("owner-", 0) != 0) return ByName(s);
      return logins->Has(s.Id()) ? SessionStanding::Proved : SessionStanding::Unproved;
    };
    o.passOwner = [](const ServerSession& s) {
      const std::string name = s.LoginName();
      return name.rfind("owner-", 0) == 0 ? name.substr(6) : std::string();
    };
    o.newConnectionBurst = burst;
    o.newConnectionsPerSecond = perSecond;
    return o;
  }
  // Notes each session's log-in as the server answers it.
  void Serve(TestServer& server) const {
    server.answer = [logins = logins_](const SessionPtr& s, std::uint32_t, IESBMessage& m) {
      logins->Add(s->Id());
      m.ChangeReqToAns();
      return true;
    };
  }

 private:
  struct LogIns {
    std::mutex m;
    std::set<std::uint64_t> ids;
    void Add(std::uint64_t id) {
      std::lock_guard lock(m);
      ids.insert(id);
    }
    bool Has(std::uint64_t id) {
      std::lock_guard lock(m);
      return ids.count(id) != 0;
    }
  };
  std::shared_ptr<LogIns> logins_ = std::make_shared<LogIns>();
};

}  // namespace

// A client program that proved itself is given its address's pass, and its
// next connection from there that shows it is served at once although the
// address's turns are spent; a pass vouches only for connections of its own
// address, for a few at a time; what shows none, or a pass it was not
// given, waits for its turn.
TEST(ServerRoom, APassOfItsAddressLetsAProvedProgramsNextConnectionInBeforeTheAddressesTurn) {
  const Owners owners;
  ServerOptions o = owners.Options(1, 0.05);  // after the first, the next turn in twenty seconds
  ServerRoomLimits limits{512, 0, o.newConnectionsPerSecond, o.newConnectionBurst};
  limits.vouchedPerPass = 2;
  o.room = MakeServerRoom(limits);
  TestServer server(o);
  owners.Serve(server);
  ASSERT_TRUE(server.start());
  const std::string none;
  auto trader = sessionFrom("127.0.0.2", server.port(), "owner-a", 5000ms, &none);
  ASSERT_TRUE(trader);
  const std::string pass = logInForPass(*trader);
  ASSERT_EQ(pass.size(), net::kPassSize);
  // A session that does not keep passes is given none.
  auto other = sessionFrom("127.0.0.3", server.port(), "owner-b");
  ASSERT_TRUE(other);
  EXPECT_EQ(logInForPass(*other, 300ms), "");
  // Their log-ins gave their turns back; sessions that proved themselves
  // otherwise (no idlers whose places a newcomer could take) spend them.
  auto spent2 = sessionFrom("127.0.0.2", server.port(), "proved-2");
  auto spent3 = sessionFrom("127.0.0.3", server.port(), "proved-3");
  ASSERT_TRUE(spent2 && spent3);

  const std::string bogus(net::kPassSize, 'x');
  const struct {
    const char* what;
    std::string from;
    const std::string* shows;
    bool servedAtOnce;
  } cases[] = {
      {"its own pass", "127.0.0.2", &pass, true},
      {"no pass", "127.0.0.2", &none, false},
      {"a pass never given", "127.0.0.2", &bogus, false},
      {"the pass on another address", "127.0.0.3", &pass, false},
      {"its own pass again, idle beside the first", "127.0.0.2", &pass, true},
      {"its own pass beyond the two it vouches for at a time", "127.0.0.2", &pass, false},
  };
  std::vector<std::unique_ptr<net::Transport>> held;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = sessionFrom(c.from, server.port(), "idle", 1500ms, c.shows);
    EXPECT_EQ(s != nullptr, c.servedAtOnce);
    if (s) held.push_back(std::move(s));
  }
  // One of those it vouches for goes: the pass vouches for the next.
  held.pop_back();
  EXPECT_TRUE(sessionFrom("127.0.0.2", server.port(), "idle", 1500ms, &pass));
}

// When its address's places are taken, a connection that showed its
// address's pass is not closed for a newer one that showed none while any
// other one may go.
TEST(ServerRoom, AConnectionThatShowedItsAddressesPassKeepsItsPlaceAmongItsAddressesIdlers) {
  const Owners owners;
  ServerOptions o = owners.Options(100, 100);
  ServerRoomLimits limits{512, 4, o.newConnectionsPerSecond, o.newConnectionBurst};
  o.room = MakeServerRoom(limits);
  TestServer server(o);
  owners.Serve(server);
  ASSERT_TRUE(server.start());
  const std::string none;
  auto trader = sessionFrom("127.0.0.2", server.port(), "owner-a", 5000ms, &none);
  ASSERT_TRUE(trader);
  const std::string pass = logInForPass(*trader);
  ASSERT_EQ(pass.size(), net::kPassSize);
  // The newest of the trader's connections, still to log in.
  auto vouched = sessionFrom("127.0.0.2", server.port(), "idle", 5000ms, &pass);
  ASSERT_TRUE(vouched);
  std::vector<std::unique_ptr<net::Transport>> idlers;
  for (int i = 0; i < 6; ++i) {
    auto s = sessionFrom("127.0.0.2", server.port(), "idle");
    ASSERT_TRUE(s) << i;
    idlers.push_back(std::move(s));
  }
  EXPECT_TRUE(stillOpen(*vouched));
  EXPECT_TRUE(stillOpen(*trader));
}
