#include "platform/r4sdk/Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/r4sdk/Handshake.h"
#include "platform/r4sdk/LinkEngine.h"

namespace r4sdk {

namespace {

using net::Status;
using Clock = std::chrono::steady_clock;

class Session final : public ServerSession,
                      public net::LinkSink,
                      public std::enable_shared_from_this<Session> {
 public:
  Session(std::uint64_t id, net::PeerInfo peer, std::string address, const ServerHandlers& handlers)
      : id_(id), peer_(std::move(peer)), address_(std::move(address)), handlers_(handlers) {}

  std::uint64_t Id() const override { return id_; }
  std::string LoginName() const override { return peer_.loginName; }
  std::string PeerAddress() const override { return address_; }
  int Lang() const override { return peer_.lang; }
  bool takesPass() const { return peer_.takesPass; }
  int Answer(std::uint32_t packetId, const void* data, std::size_t length) override {
    auto e = engine();
    return e ? e->send(wire::FrameKind::Answer, packetId, static_cast<const char*>(data), length)
             : kErrNotConnected;
  }
  int Push(const void* data, std::size_t length) override {
    auto e = engine();
    return e ? e->send(wire::FrameKind::Push, 0, static_cast<const char*>(data), length) : kErrNotConnected;
  }
  void Close() override {
    if (auto e = engine()) e->stop();
  }
  bool IsOpen() const override {
    auto e = engine();
    return e && e->isOpen();
  }

  void setEngine(std::shared_ptr<net::LinkEngine> e) {
    std::lock_guard lock(mutex_);
    engine_ = std::move(e);
  }
  std::shared_ptr<net::LinkEngine> engine() const {
    std::lock_guard lock(mutex_);
    return engine_;
  }
  // Closes the session from the server's side for a reason its handlers are
  // told (onClosed), unlike Close, which the application asks for itself.
  void end(const std::string& why) {
    {
      std::lock_guard lock(mutex_);
      if (ended_.empty()) ended_ = why;
    }
    Close();
  }
  std::string ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }

  void onLinkFrame(net::LinkEngine&, const wire::Frame& frame) override {
    if (frame.kind == wire::FrameKind::Request && handlers_.onRequest)
      handlers_.onRequest(shared_from_this(), frame.id, frame.payload.data(), frame.payload.size());
  }
  void onLinkClosed(net::LinkEngine&, int code, const std::string& detail) override {
    if (handlers_.onClosed) handlers_.onClosed(shared_from_this(), code, detail);
  }

 private:
  const std::uint64_t id_;
  const net::PeerInfo peer_;
  const std::string address_;
  const ServerHandlers& handlers_;
  mutable std::mutex mutex_;
  std::shared_ptr<net::LinkEngine> engine_;
  std::string ended_;
};

struct Worker {
  std::thread thread;
  std::atomic<bool> finished{false};
};

// Longest heart-beat a client may announce, as the client side clamps it.
constexpr int kMaxHeartbeatSeconds = 3600;
// Waits of the event loop while descriptors are exhausted and none can be freed.
constexpr int kFirstBackoffMs = 10;
constexpr int kLastBackoffMs = 500;
// Connections the event loop accepts in a row before it serves the others.
constexpr int kAcceptsInARow = 16;
// Events the event loop takes in one wait.
constexpr int kEventsAtOnce = 256;
// Bytes a turn of the loop reads from a session that proved nothing.
constexpr std::size_t kUnprovedReadPerTurn = 16 * 1024;
// A first request this soon after the session start is a log-in that came
// right after it.
constexpr auto kLogInRightAfterStart = std::chrono::seconds(1);
// A session younger than this that has asked nothing yet may be about to log
// in (a client sends its log-in right after its session start): it goes
// after the connections still in their start of addresses that hold or
// re-opened as many, before those of addresses that hold or re-opened fewer.
// A connection waiting for its address's turn looks this often whether a
// session of its address that idles since its start can give it its place.
constexpr auto kIdleAfterStart = std::chrono::milliseconds(50);

// Silence limit of a session: three heart-beats of the client, never more
// than the server's own limit (which also holds when the client sends none).
int silenceLimitMs(int heartbeatSeconds, int serverLimitMs) {
  const long long hb = std::clamp(heartbeatSeconds, 0, kMaxHeartbeatSeconds);
  long long limit = hb > 0 ? hb * 3000 : serverLimitMs;
  if (serverLimitMs > 0 && limit > serverLimitMs) limit = serverLimitMs;
  return static_cast<int>(limit);
}

// The address of the socket's peer as text; "" when it cannot be read.
std::string peerAddress(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&addr);
    return ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) ? text : "";
  }
  if (addr.ss_family != AF_INET6) return {};
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&addr);
  // An IPv4 client of a dual-stack socket is the same source as over IPv4.
  if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr))
    return ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text) ? text : "";
  return ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) ? text : "";
}

// What the event loop waits for, per registered descriptor: the kind of
// thing and its connection.
enum Kind : std::uint64_t { kListen = 0, kWake = 1, kConn = 2, kSessionSocket = 3, kSessionWake = 4 };
constexpr std::uint64_t key(Kind kind, std::uint64_t id) { return id * 8 + kind; }
constexpr Kind kindOf(std::uint64_t k) { return static_cast<Kind>(k % 8); }
constexpr std::uint64_t idOf(std::uint64_t k) { return k / 8; }

std::uint32_t epollEvents(short events) {
  std::uint32_t e = EPOLLRDHUP;
  if (events & POLLIN) e |= EPOLLIN;
  if (events & POLLOUT) e |= EPOLLOUT;
  return e;
}

short pollEvents(std::uint32_t e) {
  short r = 0;
  if (e & EPOLLIN) r |= POLLIN;
  if (e & EPOLLOUT) r |= POLLOUT;
  if (e & EPOLLERR) r |= POLLERR;
  if (e & EPOLLHUP) r |= POLLHUP;
  if (e & EPOLLRDHUP) r |= POLLIN;  // the read sees the end
  return r;
}

}  // namespace

std::string AddressGroup(const std::string& address) {
  in6_addr v6{};
  if (address.find(':') == std::string::npos || ::inet_pton(AF_INET6, address.c_str(), &v6) != 1)
    return address;
  std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
  char text[INET6_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET6, &v6, text, sizeof text)) return address;
  return std::string(text) + "/64";
}

// The places of the servers that share it: every connection of theirs is an
// entry, in the order they came; the entries of one network address form its
// group, which also keeps the address's turns for new connections. What an
// entry did (heard, its session start, its requests, beyond its budget) is
// noted as it happens, so that room is made by behaviour: each choice is one
// pass over the entries, whatever the number of addresses.
class ServerRoom {
 public:
  // A server with connections in the room.
  class Member {
   public:
    virtual ~Member() = default;
    // The application's word on the connection's session (Unproved for a
    // connection that is not a session yet).
    virtual SessionStanding standing(std::uint64_t conn) = 0;
    // Closes the connection to make room; it leaves the room once closed.
    virtual void evict(std::uint64_t conn, const std::string& why) = 0;
  };

  explicit ServerRoom(const ServerRoomLimits& limits) : limits_(limits) {
    if (limits_.maxConnections == 0) limits_.maxConnections = 1;
    if (limits_.newConnectionsPerSecond > 0 && limits_.newConnectionBurst == 0)
      limits_.newConnectionBurst = 1;
  }

  // `fd`: the connection's socket, open while it is in the room until work
  // on it begins (what it sent is looked at there for a pass).
  std::uint64_t enter(std::weak_ptr<Member> member, std::uint64_t conn, const std::string& group,
                      Clock::time_point now, int fd = -1) {
    std::lock_guard lock(mutex_);
    const std::uint64_t token = next_++;
    auto [g, fresh] = groups_.try_emplace(group);
    if (fresh) {
      g->second.turns = static_cast<double>(limits_.newConnectionBurst);
      g->second.counted = now;
    }
    ++g->second.count;
    ++count_;
    Entry& e = entries_[token];
    e.member = std::move(member);
    e.conn = conn;
    e.group = &*g;
    e.since = now;
    e.fd = fd;
    if (++entered_ % 1024 == 0) pruneGroups(now);
    return token;
  }

  void leave(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(token);
    if (it == entries_.end()) return;
    if (!it->second.leaving) uncount(it->second);
    release(it->second);
    entries_.erase(it);
  }

  // The pass of the owner's proof from the address: the one it holds while
  // it lasts (each proof makes it last longer), else a fresh random one.
  std::string issuePass(const std::string& group, const std::string& owner, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto& digest = passOf_[{group, owner}];
    if (auto it = passes_.find(digest); !digest.empty() && it != passes_.end() && !expired(it->second, now)) {
      it->second.proved = now;
      return it->second.pass;
    }
    if (!digest.empty()) passes_.erase(digest);
    std::string pass(net::kPassSize, '\0');
    if (!net::randomBytes(pass.data(), pass.size())) {
      passOf_.erase({group, owner});
      return {};
    }
    digest = Digest(pass);
    Pass& p = passes_[digest];
    p.pass = pass;
    p.group = group;
    p.owner = owner;
    p.proved = now;
    if (passes_.size() > kPassesKept) prunePasses(now);
    return pass;
  }

  // The connection shows the pass: it is vouched for when the pass is one
  // of its address that lasts and vouches for fewer than its most at once.
  bool vouch(std::uint64_t token, std::string_view pass, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto e = entries_.find(token);
    return e != entries_.end() && vouchLocked(e->second, pass, now);
  }

  // Work on the connection began: its socket is its server's to read (and
  // may go with a failed start) from now on.
  void workBegun(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(token); it != entries_.end()) it->second.fd = -1;
  }

  // The connection was heard from (it sent bytes).
  void noteHeard(std::uint64_t token, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(token); it != entries_.end() && !it->second.heard) {
      it->second.heard = true;
      it->second.since = now;
    }
  }

  // The connection became a session: from now on it counts as proved when
  // its server says so; `apart` when it runs on a thread of its own (for
  // having proved itself, or for a server that does not ask).
  void becameSession(std::uint64_t token, bool apart, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(token); it != entries_.end()) {
      Entry& e = it->second;
      if (!e.session) e.since = now;
      e.session = true;
      e.fd = -1;
      e.heard = true;
      e.apart = apart;
      if (apart) noteLocked(e, SessionStanding::Proved, now);
    }
  }
  // What the session's server last learnt of it.
  void noteStanding(std::uint64_t token, SessionStanding standing) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(token); it != entries_.end()) noteLocked(it->second, standing, Clock::now());
  }
  // The session asked something (a request handed on); `overBudget` when it
  // asked beyond what a session that proved nothing may ask.
  void noteRequest(std::uint64_t token, Clock::time_point now, bool overBudget) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(token); it != entries_.end()) {
      Entry& e = it->second;
      if (overBudget) {
        e.overBudget = true;
      } else {
        ++e.requests;
        e.since = now;
      }
    }
  }

  // Makes room for the connection under the limits by closing others that
  // have not proved themselves; false when there are none (then the
  // connection itself has to go).
  bool makeRoom(std::uint64_t token) {
    // Before a connection that may be a client on its way in goes to make
    // room in its address, the address's sessions that proved themselves
    // once are asked again, each once: a link that held its place may have
    // become surplus since (a push link behind newer ones of its program).
    std::set<std::uint64_t> askedAgain;
    for (const bool ofAddress : {true, false}) {
      for (;;) {
        Candidate c;
        {
          std::lock_guard lock(mutex_);
          auto me = entries_.find(token);
          if (me == entries_.end() || me->second.leaving) return false;
          const Group* group = me->second.group;
          if (ofAddress) {
            if (limits_.maxConnectionsPerAddress == 0 ||
                group->second.count <= limits_.maxConnectionsPerAddress)
              break;
          } else if (count_ <= limits_.maxConnections) {
            break;
          }
          Order lowest;
          c = lowestLocked(ofAddress ? group : nullptr, token, Clock::now(), &lowest);
          if (ofAddress && (c.token == 0 || MayBeLoggingIn(lowest))) {
            const Candidate again = provedOnceLocked(group, token, askedAgain);
            if (again.token != 0) c = again;
          }
        }
        if (c.token == 0) return false;
        closeIfNotProved(c, ofAddress ? "closed to make room for a newer connection of its address"
                                      : "closed to make room for a newer connection");
      }
    }
    return true;
  }

  // Of the tokens given, the one whose connection has done least to stay
  // (0 when none may go), taken from the address that holds the most of
  // them, its connections closed to make room lately counted too: a lone
  // machine's connection goes only when no address holds or re-opened more,
  // whatever it did; within the address, the same order as for room.
  std::uint64_t lowestOf(const std::vector<std::uint64_t>& tokens) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<std::uint64_t, Entry*>> open;
    open.reserve(tokens.size());
    for (std::uint64_t t : tokens) {
      auto it = entries_.find(t);
      if (it == entries_.end() || it->second.leaving || !it->second.group) continue;
      open.emplace_back(t, &it->second);
      ++it->second.group->second.held;
    }
    std::uint64_t best = 0;
    Order bestOrder{};
    for (const auto& [t, e] : open) {
      Order o = orderOf(*e, t, now);
      o.share = share(e->group->second, now);
      if (o.rank >= 0 && (best == 0 || o.before(bestOrder))) {
        best = t;
        bestOrder = o;
      }
    }
    for (const auto& [t, e] : open) e->group->second.held = 0;
    return best;
  }

  // The connection is closed to let a newer one start: it counts against
  // its address as one closed to make room.
  void expiring(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(token); it != entries_.end() && it->second.group)
      noteChurn(it->second.group->second, Clock::now());
  }

  // Whether work may start on a new connection of the group now; if not,
  // when its next turn comes.
  bool takeTurn(const std::string& group, Clock::time_point now, Clock::time_point& next) {
    if (limits_.newConnectionsPerSecond <= 0) return true;
    std::lock_guard lock(mutex_);
    Group& g = *groups_.try_emplace(group).first;
    refill(g.second, now);
    if (g.second.turns >= 1) {
      g.second.turns -= 1;
      return true;
    }
    const double wait = (1 - g.second.turns) / limits_.newConnectionsPerSecond;
    next = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
    return false;
  }
  // A connection that went on to its log-in right after its session start
  // cost no more than a log-in: its turn goes back to its address, so that
  // the address's turns are spent by the connections that idle, not by the
  // ones that log in.
  void giveBackTurn(const std::string& group, Clock::time_point now) {
    if (limits_.newConnectionsPerSecond <= 0) return;
    std::lock_guard lock(mutex_);
    auto g = groups_.find(group);
    if (g == groups_.end()) return;
    refill(g->second, now);
    g->second.turns = std::min(static_cast<double>(limits_.newConnectionBurst), g->second.turns + 1);
  }
  // When an address's turns are spent, a connection of it that waits for
  // its turn may have the place of one of the address's sessions that has
  // asked nothing since its session start: the longest idle goes, a young
  // one only when the address holds more idlers than its burst; false when
  // there is none. A connection thus never waits behind idlers of its own
  // address, however fast they come, and is served while it is there:
  // connections that wait cannot be told apart, sessions can (a client that
  // logs in asks at once, and is the newest of them meanwhile).
  bool takeTurnFromIdler(const std::string& group, Clock::time_point now) {
    Candidate c;
    {
      std::lock_guard lock(mutex_);
      auto g = groups_.find(group);
      if (g == groups_.end()) return false;
      Order best{};
      std::size_t idlers = 0;
      for (const auto& [token, e] : entries_) {
        if (e.group != &*g || e.leaving || e.apart || !e.session || e.requests > 0 ||
            e.seen == SessionStanding::Proved || !e.vouchedBy.empty())
          continue;
        ++idlers;
        const Order o{0, e.since, token};
        if (c.token == 0 || o < best) {
          best = o;
          c = Candidate::Of(token, e);
        }
      }
      // A session that just started may be about to log in: it goes only
      // among a crowd of idlers, of which it is not the longest idle.
      if (c.token != 0 && now - best.since < kIdleAfterStart && idlers <= limits_.newConnectionBurst)
        return false;
    }
    return c.token != 0 && closeIfNotProved(c, "closed: it idled since its session start");
  }

  bool paced() const { return limits_.newConnectionsPerSecond > 0; }

 private:
  struct GroupState {
    std::size_t count = 0;  // entries not leaving
    double turns = 0;       // new connections it may start now
    Clock::time_point counted;
    Clock::time_point proved{};  // when a link of it was last seen proved
    // Its connections closed to make room, fading with kChurnMemory: a
    // crowd that re-opens what is closed keeps it high, a machine's first
    // connection comes with none.
    double churn = 0;
    Clock::time_point churned{};
    std::size_t held = 0;  // of the connections a choice is made among (0 between choices)
  };
  using Group = std::pair<const std::string, GroupState>;
  struct Entry {
    std::weak_ptr<Member> member;
    std::uint64_t conn = 0;
    Group* group = nullptr;  // its address's (the room's map keeps it while entries hold it)
    bool session = false;
    bool apart = false;    // runs on a thread of its own: proved when it got there, most likely still
    bool leaving = false;  // closed to make room, not counted any more
    bool heard = false;    // sent bytes
    bool overBudget = false;
    int fd = -1;               // its socket until work on it began
    std::size_t requests = 0;  // handed on within its budget
    Clock::time_point since;   // of its last deed: entered, heard, session start, request
    SessionStanding seen = SessionStanding::Unproved;  // as its server last learnt
    std::string vouchedBy;  // the digest of the pass that vouches for it, until it proved itself
  };
  struct Pass {
    std::string pass;
    std::string group;
    std::string owner;
    Clock::time_point proved;  // its owner's last proof from its address
    std::size_t vouched = 0;   // connections it vouches for now
  };
  // A connection chosen to go, with what it had done when it was chosen.
  struct Candidate {
    std::uint64_t token = 0;
    std::weak_ptr<Member> member;
    std::uint64_t conn = 0;
    bool session = false;
    bool vouched = false;
    static Candidate Of(std::uint64_t token, const Entry& e) {
      return {token, e.member, e.conn, e.session, !e.vouchedBy.empty()};
    }
  };
  // Which goes first: the lower rank, then the longer without a deed, then
  // the older.
  struct Order {
    int rank = -1;
    Clock::time_point since;
    std::uint64_t token = 0;
    // Just connected and not heard yet (its first bytes may be on their
    // way), or vouched for by its address's pass: it may be a client on its
    // way in, whatever its deeds so far.
    bool mayBeClient = false;
    // Its address's share of the connections the choice is made among (the
    // ones held, and those closed to make room lately): 0 when one address
    // is chosen from.
    double share = 0;
    bool operator<(const Order& o) const {
      // One still in its start, one whose session just started and one in
      // the middle of its log-in may each be a client on its way in, and a
      // crowd's connections look alike (a crowd re-opening as fast as it is
      // closed never idles long enough to be taken for idlers, and may send
      // a request of its own): of these, the address that holds or re-opened
      // the most goes first, so that a crowd closes its own, not a lone
      // machine's connection on its way in.
      if (onItsWay() && o.onItsWay() && rank / kRanks == o.rank / kRanks && share != o.share)
        return share > o.share;
      if (rank != o.rank) return rank < o.rank;
      if (share != o.share) return share > o.share;
      if (since != o.since) return since < o.since;
      return token < o.token;
    }
    bool onItsWay() const { return rank % kRanks >= kInStart; }
    // The address that holds the most goes first, whatever the deeds, but
    // never before the trader's machine has given its strangers' links: a
    // link of an address that holds a proved one, or one vouched for by its
    // pass, goes after every other.
    bool before(const Order& o) const {
      if (rank / kRanks != o.rank / kRanks) return rank < o.rank;
      if (share != o.share) return share > o.share;
      return *this < o;
    }
  };
  // The ranks of what a connection did (orderOf), the lowest going first,
  // before an address that holds a proved link adds them again (kRanks
  // each band). From kInStart on, it may be a client on its way in.
  enum Deed : int { kSurplus, kSilent, kIdle, kOverBudget, kInStart, kJustStarted, kLoggingIn, kRanks };
  // A connection heard this recently and still in its start is on its way
  // to its session; one that came this recently and has sent nothing yet
  // may be a client whose first bytes are still to come (its program not
  // run yet on a busy machine), not one that never sends.
  static constexpr auto kOnItsWay = std::chrono::seconds(1);
  // A request this recent is a log-in under way.
  static constexpr auto kLogInUnderWay = std::chrono::seconds(3);
  // An address whose link proved itself this recently still counts as its
  // owner's machine.
  static constexpr auto kProvedMemory = std::chrono::minutes(15);
  // Passes kept at most (one per owner and address).
  static constexpr std::size_t kPassesKept = 4096;
  // How long an address's connections closed to make room count against it
  // (the time they take to fade to a third).
  static constexpr auto kChurnMemory = std::chrono::seconds(2);
  // Below this an address's churn is forgotten with it.
  static constexpr double kChurnForgotten = 0.05;

  // The address's connections closed to make room lately, faded to now.
  static double churnOf(const GroupState& g, Clock::time_point now) {
    if (g.churn <= 0) return 0;
    const double seconds = std::chrono::duration<double>(now - g.churned).count();
    return g.churn * std::exp(-seconds / std::chrono::duration<double>(kChurnMemory).count());
  }
  static double share(const GroupState& g, Clock::time_point now) {
    return static_cast<double>(g.held) + churnOf(g, now);
  }
  // One of the address's connections was closed to make room.
  static void noteChurn(GroupState& g, Clock::time_point now) {
    g.churn = churnOf(g, now) + 1;
    g.churned = now;
  }

  void noteLocked(Entry& e, SessionStanding standing, Clock::time_point now) {
    e.seen = standing;
    if (standing == SessionStanding::Proved && e.group) e.group->second.proved = now;
    // A connection that proved itself needs its pass no more.
    if (standing == SessionStanding::Proved) release(e);
  }

  bool vouchLocked(Entry& e, std::string_view pass, Clock::time_point now) {
    const std::string digest = Digest(pass);
    if (!e.vouchedBy.empty()) return e.vouchedBy == digest;  // the room looked before its server did
    auto p = passes_.find(digest);
    if (e.leaving || p == passes_.end() || expired(p->second, now) || p->second.group != e.group->first ||
        p->second.vouched >= limits_.vouchedPerPass)
      return false;
    ++p->second.vouched;
    e.vouchedBy = digest;
    return true;
  }

  // Before a connection that is not a session yet goes, what it sent by now
  // is looked at (its server may not have seen it yet, or another server
  // makes room): whether it spoke, and whether its session start shows a
  // pass of its address; true when it does, so that it stays.
  bool lookAgainLocked(Entry& e, Clock::time_point now) {
    if (e.session || e.fd < 0 || !e.vouchedBy.empty()) return false;
    char bytes[wire::kHeaderSize + wire::kMaxHandshakeFrame];
    const ssize_t n = ::recv(e.fd, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0) return false;
    if (!e.heard) {
      e.heard = true;
      e.since = now;
    }
    bool whole = false;
    const std::string pass = net::passInHello(std::string_view(bytes, static_cast<std::size_t>(n)), whole);
    return !pass.empty() && vouchLocked(e, pass, now);
  }

  // What a pass vouches for goes down when a connection it vouched for
  // proved itself or left.
  void release(Entry& e) {
    if (e.vouchedBy.empty()) return;
    if (auto p = passes_.find(e.vouchedBy); p != passes_.end() && p->second.vouched > 0) --p->second.vouched;
    e.vouchedBy.clear();
  }

  bool expired(const Pass& p, Clock::time_point now) const {
    return now - p.proved > std::chrono::milliseconds(limits_.passLifetimeMs);
  }

  // Expired passes go; beyond the most kept, those proved longest ago.
  void prunePasses(Clock::time_point now) {
    std::erase_if(passes_, [&](const auto& p) { return expired(p.second, now); });
    while (passes_.size() > kPassesKept) {
      auto oldest = passes_.begin();
      for (auto it = passes_.begin(); it != passes_.end(); ++it)
        if (it->second.proved < oldest->second.proved) oldest = it;
      passes_.erase(oldest);
    }
    std::erase_if(passOf_, [&](const auto& o) { return !passes_.count(o.second); });
  }

  // Passes are looked up by their digest, so that the time a lookup takes
  // tells nothing of a pass.
  static std::string Digest(std::string_view pass) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(pass.data(), pass.size(), md, &n, EVP_sha256(), nullptr) != 1) return std::string(pass);
    return std::string(reinterpret_cast<const char*>(md), n);
  }

  // What the connection did, as a rank: a surplus session, then one that
  // has sent nothing for kOnItsWay, then one idle since its session start
  // (or since its last request long ago), then one that asked beyond its
  // budget (no client's log-in does), then, from kInStart, the ones
  // that may be a client on its way in: one still in its start (one
  // that came within kOnItsWay and has sent nothing yet among them, before
  // the ones that spoke: a client's connection is taken from the listening
  // socket before its program had the core to send its session start, and
  // a crowd that makes room in that moment would close it first), then one
  // that has just started and may be about to log in or, on a machine that
  // holds a proved link, just connected and not heard yet (its owner's
  // program sends its session start, and with it his pass, at once, but its
  // first bytes may take a moment on a busy machine), then one whose log-in
  // is under way; the same ranks above all of these for an address that
  // holds or held a proved link. -1:
  // it proved itself, never closed to make room. Of those still in their
  // start, the ones heard within kOnItsWay go after the others and the
  // newest of them first: one that came earlier is nearer its session, and
  // a crowd re-opening connections as fast as they close closes its own
  // newest ones, not a client's that came between them.
  Order orderOf(const Entry& e, std::uint64_t token, Clock::time_point now) const {
    Order o{-1, e.since, token};
    if (e.seen == SessionStanding::Proved) return o;
    const Clock::time_point proved = e.group ? e.group->second.proved : Clock::time_point{};
    const bool ownersMachine = proved != Clock::time_point{} && now - proved < kProvedMemory;
    if (e.seen == SessionStanding::Surplus) {
      o.rank = kSurplus;
    } else if (!e.heard && now - e.since >= kOnItsWay) {
      o.rank = kSilent;
    } else if (!e.heard && ownersMachine) {
      o.mayBeClient = true;
      o.rank = kJustStarted;
    } else if (!e.session) {
      o.rank = kInStart;
      if (e.heard && now - e.since < kOnItsWay) {
        o.since = Clock::time_point(Clock::time_point::max() - e.since);
        o.token = ~token;
      }
    } else if (e.overBudget) {
      o.rank = kOverBudget;
    } else if (e.requests == 0 && now - e.since < kIdleAfterStart) {
      o.rank = kJustStarted;
    } else if (e.requests == 0 || now - e.since > kLogInUnderWay) {
      o.rank = kIdle;
    } else {
      o.rank = kLoggingIn;
    }
    if (ownersMachine) o.rank += kRanks;
    // One that showed a pass of its address goes after all that showed none.
    if (!e.vouchedBy.empty()) {
      o.rank += 2 * kRanks;
      o.mayBeClient = true;
    }
    return o;
  }

  // The entry, of the group or of all, that goes first; none when every
  // one proved itself. Of all, among those that did alike, the one of the
  // address that holds the most that may go (its connections closed to make
  // room lately counted too) goes first: a crowd's addresses give before a
  // machine that came once.
  Candidate lowestLocked(const Group* group, std::uint64_t except, Clock::time_point now,
                         Order* order = nullptr) {
    struct Open {
      std::uint64_t token;
      const Entry* entry;
      Order order;
    };
    std::vector<Open> open;
    open.reserve(group ? group->second.count : count_);
    for (const auto& [token, e] : entries_) {
      if (e.leaving || token == except || (group && e.group != group)) continue;
      const Order o = orderOf(e, token, now);
      if (o.rank < 0) continue;
      open.push_back({token, &e, o});
      if (!group && e.group) ++e.group->second.held;
    }
    Candidate c;
    Order best{};
    for (auto& [token, e, o] : open) {
      if (!group && e->group) o.share = share(e->group->second, now);
      if (c.token == 0 || o < best) {
        best = o;
        c = Candidate::Of(token, *e);
      }
    }
    if (!group)
      for (const Open& x : open)
        if (x.entry->group) x.entry->group->second.held = 0;
    if (order) *order = best;
    return c;
  }

  // Whether a connection of that rank may be a client on its way in: just
  // connected (a client sends its session start at once, but its bytes may
  // not have come yet), vouched for by a pass, in its start, just started,
  // or in the middle of its log-in.
  static bool MayBeLoggingIn(const Order& o) {
    const int deed = o.rank % kRanks;
    return o.mayBeClient || deed >= kInStart;
  }

  // The oldest session of the group noted as proved that was not asked
  // again yet (none when every one was), marked as asked.
  Candidate provedOnceLocked(const Group* group, std::uint64_t except, std::set<std::uint64_t>& asked) {
    for (const auto& [token, e] : entries_) {
      if (e.leaving || token == except || e.group != group || !e.session ||
          e.seen != SessionStanding::Proved || !asked.insert(token).second)
        continue;
      return Candidate::Of(token, e);
    }
    return {};
  }

  // Closes the candidate unless its server says now that it proved itself
  // (then noted, so that the next choice passes it by); whether it closed
  // it. Asked without the room's lock: a server's answer may take its own.
  bool closeIfNotProved(const Candidate& c, const std::string& why) {
    auto member = c.member.lock();
    const SessionStanding s = member && c.session ? member->standing(c.conn) : SessionStanding::Unproved;
    {
      std::lock_guard lock(mutex_);
      auto it = entries_.find(c.token);
      if (it == entries_.end() || it->second.leaving) return false;
      // Its own server (another port's loop) may have begun its session or
      // seen its address's pass since it was chosen: then it is chosen
      // again by what it did by now, not closed for what it had done then.
      if ((!c.session && it->second.session) || (!c.vouched && !it->second.vouchedBy.empty())) return false;
      if (member && s == SessionStanding::Proved) {
        noteLocked(it->second, s, Clock::now());
        return false;
      }
      if (!c.session && lookAgainLocked(it->second, Clock::now())) return false;
      // A server that has gone leaves its entries as it goes.
      it->second.seen = s;
      it->second.leaving = true;
      if (it->second.group) noteChurn(it->second.group->second, Clock::now());
      uncount(it->second);
      release(it->second);
    }
    if (member) member->evict(c.conn, why);
    return true;
  }

  void uncount(const Entry& e) {
    --count_;
    if (e.group && e.group->second.count > 0) --e.group->second.count;
  }

  void refill(GroupState& g, Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - g.counted).count();
    g.counted = now;
    if (seconds > 0)
      g.turns = std::min(static_cast<double>(limits_.newConnectionBurst),
                         g.turns + seconds * limits_.newConnectionsPerSecond);
  }

  // Groups without connections whose turns are whole again, and that hold
  // no recent proof, are forgotten.
  void pruneGroups(Clock::time_point now) {
    for (auto it = groups_.begin(); it != groups_.end();) {
      GroupState& g = it->second;
      if (g.count == 0) refill(g, now);
      const bool provedLately = g.proved != Clock::time_point{} && now - g.proved < kProvedMemory;
      if (g.count == 0 && g.turns >= static_cast<double>(limits_.newConnectionBurst) && !provedLately &&
          churnOf(g, now) < kChurnForgotten)
        it = groups_.erase(it);
      else
        ++it;
    }
  }

  std::mutex mutex_;
  ServerRoomLimits limits_;
  std::map<std::uint64_t, Entry> entries_;  // by token: the order they came
  std::map<std::string, GroupState> groups_;
  std::map<std::string, Pass> passes_;                                 // by digest
  std::map<std::pair<std::string, std::string>, std::string> passOf_;  // (address, owner): its digest
  std::size_t count_ = 0;
  std::uint64_t next_ = 1;
  std::uint64_t entered_ = 0;
};

std::shared_ptr<ServerRoom> MakeServerRoom(const ServerRoomLimits& limits) {
  return std::make_shared<ServerRoom>(limits);
}

struct Server::Impl : ServerRoom::Member, std::enable_shared_from_this<Server::Impl> {
  ServerOptions options;
  ServerHandlers handlers;
  net::Level level = net::Level::Plain;
  std::shared_ptr<net::TlsContext> tls;
  std::shared_ptr<ServerRoom> room;

  net::Fd listenFd;
  int wakeFd = -1;
  int epollFd = -1;
  std::uint16_t port = 0;
  std::thread loopThread;
  std::atomic<std::thread::id> loopId{};
  std::atomic<bool> stopping{false};

  // ---- the event loop's own, touched on its thread only ----

  // A connection before it is a session: waiting for its turn, in TLS or in
  // the session start.
  struct Conn {
    std::uint64_t token = 0;  // in the room
    int fd = -1;
    net::Fd owned;  // until a transport takes it
    std::string address;
    std::string group;
    Clock::time_point deadline;
    bool heard = false;     // the peer has sent something
    bool turn = false;      // work on it has begun
    bool tookTurn = false;  // of its address's turns
    bool waiting = false;   // for its turn
    bool passSeen = false;  // its session start was looked at for a pass
    bool vouched = false;   // it showed a pass of its address
    std::unique_ptr<net::TlsHandshake> tlsSteps;
    std::unique_ptr<net::Transport> transport;
    std::unique_ptr<wire::FrameReader> reader;
    std::unique_ptr<net::ServerHandshake> start;
    std::uint32_t interest = 0;
  };
  // A session served on the event loop until it has proved itself.
  struct LoopSession {
    std::shared_ptr<Session> session;
    std::shared_ptr<net::LinkEngine> engine;
    std::uint64_t token = 0;
    std::uint32_t interest = 0;
    std::string group;
    Clock::time_point opened;
    bool tookTurn = false;  // of its address's turns
    std::size_t asked = 0;  // requests handed on
    double turns = 0;       // requests beyond the first ones it may have handed on now
    Clock::time_point counted;
    bool overBudget = false;
  };
  // Requests an address's sessions that proved nothing may have handed on now.
  struct RequestTurns {
    double turns = 0;
    Clock::time_point counted;
  };
  std::map<std::uint64_t, Conn> conns;  // by connection id: the order they came
  std::map<std::uint64_t, LoopSession> loopSessions;
  std::map<std::string, RequestTurns> addressRequests;
  std::uint64_t requestsAsked = 0;
  // When each thing's next step is due: the key of what is due (its kind
  // and connection), and per key where it is in the timetable.
  std::multimap<Clock::time_point, std::uint64_t> timetable;
  std::map<std::uint64_t, std::multimap<Clock::time_point, std::uint64_t>::iterator> timed;
  // Connections waiting for their address's turn, per address, and when
  // each address's next turn comes.
  std::map<std::string, std::deque<std::uint64_t>> waiting;
  std::multimap<Clock::time_point, std::string> turns;
  // Unproved sessions to be closed, with when.
  std::multimap<Clock::time_point, std::uint64_t> unprovedDue;
  std::uint64_t nextConn = 1;
  int backoffMs = 0;  // while descriptors are exhausted
  Clock::time_point acceptAgain;
  bool listening = true;
  // A descriptor kept open so that one can be freed to accept and close a
  // connection when the process has none left.
  int reserveFd = -1;

  // ---- shared, under mutex ----
  mutable std::mutex mutex;
  std::map<std::uint64_t, std::shared_ptr<Session>> sessions;
  std::list<Worker> workers;
  std::atomic<int> finishedWorkers{0};
  std::vector<std::pair<std::uint64_t, std::string>> evictions;  // for the loop
  bool reviewAsked = false;
  std::shared_ptr<net::ByteBudget> receiveBudget;
  std::string lastError;

  ~Impl() override {
    if (wakeFd >= 0) ::close(wakeFd);
    if (epollFd >= 0) ::close(epollFd);
  }

  int fail(int code, std::string detail) {
    std::lock_guard lock(mutex);
    lastError = ErrorText(code) + ": " + detail;
    return code;
  }

  void refused(const Status& st) {
    if (handlers.onRefused && !stopping.load()) handlers.onRefused(st.code, st.detail);
  }

  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
  }

  // ---- the room's questions (any thread) ----

  SessionStanding standing(std::uint64_t conn) override {
    std::shared_ptr<Session> s;
    {
      std::lock_guard lock(mutex);
      auto it = sessions.find(conn);
      if (it == sessions.end()) return SessionStanding::Unproved;
      s = it->second;
    }
    return options.standing ? options.standing(*s) : SessionStanding::Proved;
  }
  bool proved(const Session& s) const {
    return !options.standing || options.standing(s) == SessionStanding::Proved;
  }

  void evict(std::uint64_t conn, const std::string& why) override {
    if (std::this_thread::get_id() == loopId.load()) {
      evictNow(conn, why);
      return;
    }
    std::shared_ptr<Session> apart;
    {
      std::lock_guard lock(mutex);
      auto it = sessions.find(conn);
      if (it != sessions.end() && !loopServes(conn)) {
        apart = it->second;
      } else {
        evictions.emplace_back(conn, why);
      }
    }
    if (apart)
      apart->end(why);
    else
      wake();
  }

  // Whether the loop serves the connection (under mutex: the sessions it
  // moved apart are the ones with a worker; read by the loop only for its own).
  std::set<std::uint64_t> apartIds;  // under mutex
  bool loopServes(std::uint64_t conn) const { return apartIds.count(conn) == 0; }

  // ---- timetable ----

  void schedule(std::uint64_t k, Clock::time_point due) {
    unschedule(k);
    timed[k] = timetable.emplace(due, k);
  }
  void unschedule(std::uint64_t k) {
    if (auto it = timed.find(k); it != timed.end()) {
      timetable.erase(it->second);
      timed.erase(it);
    }
  }

  void watch(int fd, std::uint64_t k, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = k;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
  }
  void rewatch(int fd, std::uint64_t k, std::uint32_t events, std::uint32_t& current) {
    if (events == current) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = k;
    ::epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev);
    current = events;
  }
  void unwatch(int fd) { ::epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr); }

  // ---- accepting ----

  void openReserve() {
    if (reserveFd < 0) reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

  // Accepts and closes one waiting connection with the reserve descriptor;
  // false when that is not possible now.
  bool shedOne() {
    if (reserveFd < 0) return false;
    ::close(reserveFd);
    reserveFd = -1;
    const int fd = ::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ::close(fd);
    openReserve();
    if (fd < 0) return false;
    refused(Status::fail(kErrRejected, "out of descriptors: connection closed"));
    return true;
  }

  void acceptSome() {
    for (int i = 0; i < kAcceptsInARow && !stopping.load(); ++i) {
      const int fd = ::accept4(listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // The connection stays in the backlog, so waiting for it again
          // would spin: close it with the reserve descriptor, or pause.
          if (shedOne()) {
            backoffMs = 0;
            continue;
          }
          backoffMs = backoffMs == 0 ? kFirstBackoffMs : std::min(backoffMs * 2, kLastBackoffMs);
          if (listening) unwatch(listenFd.get());
          listening = false;
          acceptAgain = Clock::now() + std::chrono::milliseconds(backoffMs);
          return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          backoffMs = 0;
          return;
        }
        continue;  // the connection went before it was accepted
      }
      backoffMs = 0;
      openReserve();
      admit(fd);
    }
  }

  void admit(int fd) {
    // A client that has left already (it sent what it had and closed, as a
    // stranger who waits for nothing does) can be answered nothing: it goes
    // before any work is done for it, unreported, and its socket without a
    // farewell.
    pollfd gone{fd, POLLRDHUP, 0};
    if (::poll(&gone, 1, 0) > 0 && (gone.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
      const linger abort{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      ::close(fd);
      return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::uint64_t id = nextConn++;
    Conn& c = conns[id];
    c.fd = fd;
    c.owned = net::Fd(fd);
    c.address = peerAddress(fd);
    c.group = AddressGroup(c.address);
    // A client that spoke at once is heard from the start.
    char b;
    c.heard = ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    const auto now = Clock::now();
    c.deadline = now + std::chrono::milliseconds(options.startupTimeoutMs);
    c.token = room->enter(weak_from_this(), id, c.group, now, fd);
    if (c.heard) {
      room->noteHeard(c.token, now);
      lookForPass(c, now);
    }
    c.interest = EPOLLIN | EPOLLRDHUP;
    watch(fd, key(kConn, id), c.interest);
    schedule(key(kConn, id), c.deadline);
    hearGroup(c.group, id, now);
    if (!room->makeRoom(c.token)) {
      closeConn(id, Status::fail(kErrRejected, "too many connections"));
      return;
    }
    if (conns.size() > options.maxStarting) expireOne(id);
  }

  // Notes which connections of the address have spoken by now, though the
  // loop has not seen their bytes yet (they connected in the same moment as
  // the newest): one that spoke is not taken for one that never sends.
  void hearGroup(const std::string& group, std::uint64_t newest, Clock::time_point now) {
    for (auto& [id, c] : conns) {
      if (id == newest || c.heard || c.group != group) continue;
      char b;
      if (::recv(c.fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0) {
        c.heard = true;
        room->noteHeard(c.token, now);
        if (!c.turn) lookForPass(c, now);
      }
    }
  }

  // Makes room among the connections logging in: closes, of the address
  // that has the most of them (counting its connections closed to make room
  // lately: a crowd of addresses that each re-open one as it is closed has
  // more than a machine that came once), the one that has done least to
  // stay, as the room ranks them (one never heard from before one in its
  // session start, the longest silent first; vouched for by a pass last),
  // so that a crowd of one address, its owner's machine too, expires its
  // own, and a crowd of many addresses theirs, not another machine's client
  // whose session start is still on its way. Whether a connection not heard from yet
  // has bytes waiting unread is looked at only when it is the one to go
  // (hearing it only ranks it higher), not for every connection at each
  // newcomer: a crowd of silent connections would cost a system call per
  // starting place for each of its own.
  void expireOne(std::uint64_t newest) {
    const auto now = Clock::now();
    std::vector<std::uint64_t> tokens;
    tokens.reserve(conns.size());
    for (const auto& [id, c] : conns)
      if (id != newest) tokens.push_back(c.token);
    for (;;) {
      const std::uint64_t victim = room->lowestOf(tokens);
      if (victim == 0) return;
      auto it =
          std::find_if(conns.begin(), conns.end(), [&](const auto& e) { return e.second.token == victim; });
      if (it == conns.end()) return;
      Conn& c = it->second;
      char b;
      if (!c.heard && ::recv(c.fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0) {
        c.heard = true;
        room->noteHeard(c.token, now);
        if (!c.turn) lookForPass(c, now);
        continue;
      }
      room->expiring(c.token);
      closeConn(it->first, Status::fail(kErrRejected, "expired to let a newer connection log in"));
      return;
    }
  }

  // Closes a connection and reports why (a copy: the reason may live in
  // what closes with it).
  void closeConn(std::uint64_t id, Status why) {
    if (dropConn(id)) refused(why);
  }
  // Closes a connection unreported; false when there is none.
  bool dropConn(std::uint64_t id) {
    auto it = conns.find(id);
    if (it == conns.end()) return false;
    Conn& c = it->second;
    unwatch(c.fd);
    unschedule(key(kConn, id));
    room->leave(c.token);
    conns.erase(it);  // closes its socket (before the number can come again)
    return true;
  }

  // ---- a connection before it is a session ----

  void onConn(std::uint64_t id, std::uint32_t events) {
    auto it = conns.find(id);
    if (it == conns.end()) return;
    Conn& c = it->second;
    if ((events & EPOLLIN) && !c.heard) {
      c.heard = true;
      room->noteHeard(c.token, Clock::now());
    }
    const bool gone = (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
    if (!c.turn) {
      // A client that left before its turn costs nothing more (and is no
      // refusal: it asked for nothing that could be answered).
      if (gone) {
        dropConn(id);
        return;
      }
      if (c.waiting || !(events & EPOLLIN)) return;
      Clock::time_point next;
      const auto now = Clock::now();
      lookForPass(c, now);
      if (c.vouched) {
        // Vouched for by its address's pass: no turn of the address's.
      } else if (room->takeTurn(c.group, now, next)) {
        c.tookTurn = true;
      } else if (!room->takeTurnFromIdler(c.group, now)) {
        // It waits, before any work is done for it, watched only for its end.
        c.waiting = true;
        rewatch(c.fd, key(kConn, id), EPOLLRDHUP, c.interest);
        auto& queue = waiting[c.group];
        queue.push_back(id);
        if (queue.size() == 1) turns.emplace(std::min(next, now + kIdleAfterStart), c.group);
        return;
      }
      beginWork(c);
    }
    advance(id, c);
  }

  // Looks at the connection's session start, as far as it has come, for a
  // pass of its address that a server of its room gave (once it is whole,
  // or once more has come than a session start may be), without taking its
  // bytes: a connection vouched for is served before its address's turn. At
  // level "ssl" the session start comes only after the TLS handshake, the
  // work the turns pace.
  void lookForPass(Conn& c, Clock::time_point now) {
    if (c.passSeen || level == net::Level::Ssl) return;
    char bytes[wire::kHeaderSize + wire::kMaxHandshakeFrame];
    const ssize_t n = ::recv(c.fd, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0) return;
    bool whole = false;
    const std::string pass = net::passInHello(std::string_view(bytes, static_cast<std::size_t>(n)), whole);
    if (!whole && static_cast<std::size_t>(n) < sizeof bytes) return;
    c.passSeen = true;
    if (!pass.empty()) c.vouched = room->vouch(c.token, pass, now);
  }

  // Gives the client of a session that proved itself its address's pass of
  // what it proved, when it keeps passes.
  void offerPass(const std::shared_ptr<Session>& session, const std::shared_ptr<net::LinkEngine>& engine) {
    if (!options.passOwner || !session->takesPass()) return;
    const std::string owner = options.passOwner(*session);
    if (owner.empty()) return;
    const std::string pass = room->issuePass(AddressGroup(session->PeerAddress()), owner, Clock::now());
    if (!pass.empty()) engine->send(wire::FrameKind::Pass, 0, pass.data(), pass.size());
  }

  void beginWork(Conn& c) {
    // From now on the start-up takes its bytes: the room looks no more.
    room->workBegun(c.token);
    c.turn = true;
    c.waiting = false;
    if (tls) {
      if (Status st = tls->beginHandshake(std::move(c.owned), {}, c.tlsSteps); !st.ok()) c.tlsSteps.reset();
    } else {
      c.transport = net::makePlainTransport(std::move(c.owned));
    }
    // Until the client has logged in it may send no more than a start-up frame.
    c.reader =
        std::make_unique<wire::FrameReader>(wire::kMaxHandshakeFrame, wire::kServerHandshakeKinds, 1024);
    c.start = std::make_unique<net::ServerHandshake>(net::ServerAuth{level, options.commPwd});
  }

  // Takes the connection's start-up as far as it goes now.
  void advance(std::uint64_t id, Conn& c) {
    short events = 0;
    if (!c.transport) {
      if (!c.tlsSteps) {
        closeConn(id, Status::fail(kErrTls, "TLS handshake failed: no TLS session for the connection"));
        return;
      }
      Status why;
      const auto state = c.tlsSteps->step(events, why);
      if (state == net::TlsHandshake::State::Failed) {
        closeConn(id, why);
        return;
      }
      if (state == net::TlsHandshake::State::Working) {
        rewatch(c.fd, key(kConn, id), epollEvents(events), c.interest);
        return;
      }
      c.transport = c.tlsSteps->take();
      c.tlsSteps.reset();
    }
    const auto state = c.start->step(*c.transport, *c.reader, events);
    if (state == net::ServerHandshake::State::Failed) {
      closeConn(id, c.start->status());
      return;
    }
    if (state == net::ServerHandshake::State::Working) {
      rewatch(c.fd, key(kConn, id), epollEvents(events), c.interest);
      return;
    }
    openSession(id);
  }

  // The address's connections whose turn has come start their work.
  void serveTurns(Clock::time_point now) {
    while (!turns.empty() && turns.begin()->first <= now) {
      const std::string group = turns.begin()->second;
      turns.erase(turns.begin());
      auto q = waiting.find(group);
      if (q == waiting.end()) continue;
      while (!q->second.empty()) {
        auto c = conns.find(q->second.front());
        if (c == conns.end() || !c->second.waiting) {
          q->second.pop_front();  // closed meanwhile
          continue;
        }
        Clock::time_point next;
        const bool took = room->takeTurn(group, now, next);
        if (!took && !room->takeTurnFromIdler(group, now)) {
          turns.emplace(std::min(next, now + kIdleAfterStart), group);
          break;
        }
        c->second.tookTurn = took;
        q->second.pop_front();
        const std::uint64_t id = c->first;
        beginWork(c->second);
        rewatch(c->second.fd, key(kConn, id), EPOLLIN | EPOLLRDHUP, c->second.interest);
        guarded(id, [&] { advance(id, c->second); });
      }
      if (q->second.empty()) waiting.erase(q);
    }
  }

  // ---- sessions ----

  void openSession(std::uint64_t id) {
    auto it = conns.find(id);
    Conn& c = it->second;
    wire::FrameReader reader = std::move(*c.reader);
    reader.setAccepted(wire::kServerLinkKinds);
    reader.setMaxFrame(options.maxFrameSize);
    net::LinkOptions linkOptions;
    linkOptions.sendQueueSize = options.sendQueueSize;
    linkOptions.sendQueueBytes = options.sendQueueBytes;
    linkOptions.maxFrame = options.maxFrameSize;
    linkOptions.silenceLimitMs = silenceLimitMs(c.start->peer().heartbeatSeconds, options.maxSilenceMs);
    // Idle clients are pinged so that a live one always has something to answer.
    linkOptions.pingIntervalMs = linkOptions.silenceLimitMs / 3;
    linkOptions.receiveBudget = receiveBudget;
    linkOptions.partialFrameSilenceMs = options.partialFrameSilenceMs;

    auto session = std::make_shared<Session>(id, c.start->peer(), c.address, handlers);
    const std::uint64_t token = c.token;
    unwatch(c.fd);
    unschedule(key(kConn, id));
    const std::string group = c.group;
    const bool tookTurn = c.tookTurn;
    if (options.standing) {
      // Bounded until it proves itself (loosened when it moves apart).
      linkOptions.sendQueueBytes = std::min(options.sendQueueBytes, options.unprovedSendQueueBytes);
      linkOptions.readPerTurn = kUnprovedReadPerTurn;
      linkOptions.framesPerTurn = 1;
      linkOptions.quietWhileSending = true;
      linkOptions.mayHandOn = [this, id](Clock::time_point now, Clock::time_point& retry) {
        return mayHandOn(id, now, retry);
      };
    }
    auto engine = std::make_shared<net::LinkEngine>(std::move(c.transport), std::move(reader), linkOptions,
                                                    std::weak_ptr<net::LinkSink>(session));
    conns.erase(it);
    if (!engine->usable()) {
      room->leave(token);
      refused(Status::fail(kErrRejected, "out of descriptors: session closed"));
      return;
    }
    session->setEngine(engine);
    {
      std::lock_guard lock(mutex);
      sessions.emplace(id, session);
    }
    const auto now = Clock::now();
    room->becameSession(token, false, now);
    if (handlers.onOpened) handlers.onOpened(session);
    if (!options.standing) {
      moveApart(id, session, engine, token, false);
      return;
    }
    LoopSession& ls = loopSessions[id];
    ls.session = session;
    ls.engine = engine;
    ls.token = token;
    ls.group = group;
    ls.opened = now;
    ls.tookTurn = tookTurn;
    ls.counted = now;
    ls.interest = EPOLLIN | EPOLLRDHUP;
    watch(engine->fd(), key(kSessionSocket, id), ls.interest);
    watch(engine->wakeFd(), key(kSessionWake, id), EPOLLIN);
    if (options.unprovedLimitMs > 0)
      unprovedDue.emplace(Clock::now() + std::chrono::milliseconds(options.unprovedLimitMs), id);
    engine->start();
    drive(id, 0, false, false);
  }

  // Serves a session of the loop: what is due after its wait (stepFirst),
  // then what it waits for next; moves it apart once it has proved itself.
  void drive(std::uint64_t id, short revents, bool woken, bool stepFirst) {
    auto it = loopSessions.find(id);
    if (it == loopSessions.end()) return;
    LoopSession& ls = it->second;
    bool up = !stepFirst || ls.engine->step(revents, woken);
    short events = 0;
    int timeout = -1;
    if (up) up = ls.engine->await(events, timeout);
    if (!up) {
      endLoopSession(id);
      return;
    }
    const SessionStanding standing = options.standing(*ls.session);
    room->noteStanding(ls.token, standing);
    if (standing == SessionStanding::Proved) {
      auto session = ls.session;
      auto engine = ls.engine;
      const std::uint64_t token = ls.token;
      forgetLoopSession(id);
      moveApart(id, session, engine, token, true);
      return;
    }
    rewatch(ls.engine->fd(), key(kSessionSocket, id), epollEvents(events), ls.interest);
    if (timeout >= 0)
      schedule(key(kSessionSocket, id), Clock::now() + std::chrono::milliseconds(timeout));
    else
      unschedule(key(kSessionSocket, id));
  }

  // Whether a session that proved nothing may have its next request handed
  // on now (its log-in's first ones always), else when to ask again; the
  // room hears of each, and of a session that asked beyond its budget.
  bool mayHandOn(std::uint64_t id, Clock::time_point now, Clock::time_point& retry) {
    auto it = loopSessions.find(id);
    if (it == loopSessions.end()) return true;
    LoopSession& ls = it->second;
    const double perLink = options.unprovedRequestsPerSecond;
    const double perAddress = options.unprovedAddressRequestsPerSecond;
    if (ls.asked >= options.unprovedRequestsAtOnce && (perLink > 0 || perAddress > 0)) {
      auto refill = [now](double& turns, Clock::time_point& counted, double rate, double most) {
        const double seconds = std::chrono::duration<double>(now - counted).count();
        counted = now;
        if (seconds > 0) turns = std::min(most, turns + seconds * rate);
      };
      const double addressMost = std::max(1.0, perAddress);
      auto [a, fresh] = addressRequests.try_emplace(ls.group);
      if (fresh) {
        a->second.turns = addressMost;
        a->second.counted = now;
      }
      if (++requestsAsked % 1024 == 0) pruneAddressRequests(now);
      if (perLink > 0) refill(ls.turns, ls.counted, perLink, 1.0);
      if (perAddress > 0) refill(a->second.turns, a->second.counted, perAddress, addressMost);
      const double linkWait = perLink > 0 && ls.turns < 1 ? (1 - ls.turns) / perLink : 0;
      const double addressWait =
          perAddress > 0 && a->second.turns < 1 ? (1 - a->second.turns) / perAddress : 0;
      if (linkWait > 0 || addressWait > 0) {
        retry = now + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(std::max(linkWait, addressWait)));
        if (!ls.overBudget) {
          ls.overBudget = true;
          room->noteRequest(ls.token, now, true);
        }
        return false;
      }
      if (perLink > 0) ls.turns -= 1;
      if (perAddress > 0) a->second.turns -= 1;
    }
    if (++ls.asked == 1 && ls.tookTurn && now - ls.opened <= kLogInRightAfterStart)
      room->giveBackTurn(ls.group, now);
    room->noteRequest(ls.token, now, false);
    return true;
  }

  // Addresses whose request turns are whole again are forgotten.
  void pruneAddressRequests(Clock::time_point now) {
    const double rate = options.unprovedAddressRequestsPerSecond;
    const double most = std::max(1.0, rate);
    for (auto it = addressRequests.begin(); it != addressRequests.end();) {
      const double seconds = std::chrono::duration<double>(now - it->second.counted).count();
      if (rate <= 0 || it->second.turns + seconds * rate >= most)
        it = addressRequests.erase(it);
      else
        ++it;
    }
  }

  void forgetLoopSession(std::uint64_t id) {
    auto it = loopSessions.find(id);
    if (it == loopSessions.end()) return;
    unwatch(it->second.engine->fd());
    unwatch(it->second.engine->wakeFd());
    unschedule(key(kSessionSocket, id));
    loopSessions.erase(it);
  }

  void endLoopSession(std::uint64_t id) {
    auto it = loopSessions.find(id);
    if (it == loopSessions.end()) return;
    auto session = it->second.session;
    auto engine = it->second.engine;
    const std::uint64_t token = it->second.token;
    forgetLoopSession(id);
    engine->finish();
    sessionEnded(session, token);
  }

  // What a session leaves behind once it ended, however it ended: its place,
  // its listing, its engine's buffers (now, not when the last handle to the
  // session goes), and the report of a close the server made itself.
  void sessionEnded(const std::shared_ptr<Session>& session, std::uint64_t token) {
    {
      std::lock_guard lock(mutex);
      sessions.erase(session->Id());
      apartIds.erase(session->Id());
    }
    room->leave(token);
    const std::string why = session->ended();
    if (!why.empty() && handlers.onClosed && !stopping.load()) handlers.onClosed(session, kErrRejected, why);
    session->setEngine(nullptr);
  }

  // Runs the session on a thread of its own from now on; `started` when the
  // loop served it so far.
  void moveApart(std::uint64_t id, const std::shared_ptr<Session>& session,
                 const std::shared_ptr<net::LinkEngine>& engine, std::uint64_t token, bool started) {
    room->becameSession(token, true, Clock::now());
    if (started) engine->loosen(options.sendQueueBytes);
    offerPass(session, engine);
    std::string why;
    Worker* worker = nullptr;
    try {
      std::lock_guard lock(mutex);
      apartIds.insert(id);
      worker = &workers.emplace_back();
    } catch (const std::exception& e) {
      why = std::string("cannot keep the session: ") + e.what();
    }
    // The thread starts outside the lock (the loop alone reaps workers).
    if (worker) {
      try {
        Worker& w = *worker;
        w.thread = std::thread([this, session, engine, token, started, &w] {
          // A session that fails (the process out of memory, say) is closed;
          // the server and its other sessions go on.
          try {
            if (started)
              engine->resume();
            else
              engine->run();
          } catch (const std::exception& e) {
            session->end(std::string("the session failed: ") + e.what());
            try {
              engine->finish();
            } catch (const std::exception&) {  // no memory to end it politely either
            }
          }
          try {
            sessionEnded(session, token);
          } catch (const std::exception&) {  // no memory to tell it with
          }
          w.finished.store(true);
          ++finishedWorkers;
          wake();
        });
      } catch (const std::exception& e) {
        std::lock_guard lock(mutex);
        workers.remove_if([worker](const Worker& w) { return &w == worker; });
        apartIds.erase(id);
        why = std::string("cannot start a thread for the session: ") + e.what();
      }
    }
    if (!why.empty()) {
      session->end(why);
      if (!started) engine->start();
      engine->finish();
      sessionEnded(session, token);
    }
  }

  // Closes what the room chose, on the loop.
  void evictNow(std::uint64_t conn, const std::string& why) {
    if (conns.count(conn)) {
      closeConn(conn, Status::fail(kErrRejected, why));
      return;
    }
    if (auto it = loopSessions.find(conn); it != loopSessions.end()) {
      it->second.session->end(why);
      endLoopSession(conn);
      return;
    }
    std::shared_ptr<Session> apart;
    {
      std::lock_guard lock(mutex);
      if (auto it = sessions.find(conn); it != sessions.end()) apart = it->second;
    }
    if (apart) apart->end(why);
  }

  // Sessions that have not proved themselves in time are closed.
  void endUnproved(Clock::time_point now) {
    while (!unprovedDue.empty() && unprovedDue.begin()->first <= now) {
      const std::uint64_t id = unprovedDue.begin()->second;
      unprovedDue.erase(unprovedDue.begin());
      if (standing(id) != SessionStanding::Proved) evictNow(id, "closed: it proved nothing in time");
    }
  }

  void review() {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, ls] : loopSessions) ids.push_back(id);
    for (std::uint64_t id : ids) {
      auto it = loopSessions.find(id);
      if (it == loopSessions.end() || !proved(*it->second.session)) continue;
      auto session = it->second.session;
      auto engine = it->second.engine;
      const std::uint64_t token = it->second.token;
      forgetLoopSession(id);
      moveApart(id, session, engine, token, true);
    }
  }

  void reapWorkers() {
    if (finishedWorkers.load() == 0) return;
    std::list<Worker> done;
    {
      std::lock_guard lock(mutex);
      for (auto it = workers.begin(); it != workers.end();) {
        auto next = std::next(it);
        if (it->finished.load()) {
          done.splice(done.end(), workers, it);
          --finishedWorkers;
        }
        it = next;
      }
    }
    for (auto& w : done) w.thread.join();
  }

  // Runs fn for a connection or session of the loop; one that fails (out of
  // memory, say) is closed while the loop goes on.
  template <typename Fn>
  void guarded(std::uint64_t id, Fn&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      try {
        const std::string why = std::string("the connection failed: ") + e.what();
        if (conns.count(id)) {
          closeConn(id, Status::fail(kErrRejected, why));
        } else if (auto it = loopSessions.find(id); it != loopSessions.end()) {
          it->second.session->end(why);
          endLoopSession(id);
        }
      } catch (const std::exception&) {  // no memory to tell it with either
      }
    }
  }

  // ---- the loop ----

  void loop() {
    loopId = std::this_thread::get_id();
    epoll_event events[kEventsAtOnce];
    while (!stopping.load()) {
      const auto now = Clock::now();
      auto next = Clock::time_point::max();
      if (!timetable.empty()) next = std::min(next, timetable.begin()->first);
      if (!turns.empty()) next = std::min(next, turns.begin()->first);
      if (!unprovedDue.empty()) next = std::min(next, unprovedDue.begin()->first);
      if (!listening) next = std::min(next, acceptAgain);
      int timeout = -1;
      if (next != Clock::time_point::max()) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        timeout = ms <= 0 ? 0 : static_cast<int>(std::min<long long>(ms, 3600000));
      }
      const int n = ::epoll_wait(epollFd, events, kEventsAtOnce, timeout);
      if (n < 0 && errno != EINTR) break;
      // Session starts and sessions that have not asked anything yet (a
      // log-in) first; then new connections, which may take the places of
      // those that did less, once these had their turn; then the sessions
      // that asked before, one turn each. The stop is looked at between any
      // two.
      int pass[kEventsAtOnce] = {};
      for (int i = 0; i < n; ++i) {
        switch (kindOf(events[i].data.u64)) {
          case kSessionSocket:
          case kSessionWake:
            pass[i] = askedBefore(idOf(events[i].data.u64)) ? 2 : 0;
            break;
          case kListen:
            pass[i] = 1;
            break;
          default:
            pass[i] = 0;
        }
      }
      for (const int round : {0, 1, 2}) {
        for (int i = 0; i < n && !stopping.load(); ++i) {
          if (pass[i] != round) continue;
          const std::uint64_t k = events[i].data.u64;
          const std::uint32_t e = events[i].events;
          const std::uint64_t id = idOf(k);
          switch (kindOf(k)) {
            case kListen:
              acceptSome();
              break;
            case kWake:
              onWake();
              break;
            case kConn:
              guarded(id, [&] { onConn(id, e); });
              break;
            case kSessionSocket:
              guarded(id, [&] { drive(id, sessionEvents(e), false, true); });
              break;
            case kSessionWake:
              guarded(id, [&] { drive(id, 0, true, true); });
              break;
          }
        }
      }
      if (stopping.load()) break;
      const auto after = Clock::now();
      while (!timetable.empty() && timetable.begin()->first <= after && !stopping.load()) {
        const std::uint64_t k = timetable.begin()->second;
        unschedule(k);
        const std::uint64_t id = idOf(k);
        if (kindOf(k) == kConn) {
          guarded(id, [&] {
            auto c = conns.find(id);
            if (c == conns.end()) return;
            closeConn(id, Status::fail(kErrTimeout, c->second.transport ? "session start-up timed out"
                                                                        : "TLS handshake timed out"));
          });
        } else {
          guarded(id, [&] { drive(id, 0, false, true); });
        }
      }
      serveTurns(after);
      endUnproved(after);
      if (!listening && after >= acceptAgain && !stopping.load()) {
        listening = true;
        watch(listenFd.get(), key(kListen, 0), EPOLLIN);
      }
      reapWorkers();
    }
    shutdownLoop();
  }

  bool askedBefore(std::uint64_t id) const {
    auto it = loopSessions.find(id);
    return it != loopSessions.end() && it->second.asked > 0;
  }

  // A session socket's events as the engine takes them: a peer that shut
  // its side is gone (the engine drops what it left unread when it must
  // not read more of it now).
  static short sessionEvents(std::uint32_t e) {
    short r = pollEvents(e);
    if (e & EPOLLRDHUP) r |= POLLHUP;
    return r;
  }

  void onWake() {
    std::uint64_t v;
    [[maybe_unused]] ssize_t n = ::read(wakeFd, &v, sizeof v);
    std::vector<std::pair<std::uint64_t, std::string>> evict;
    bool again = false;
    {
      std::lock_guard lock(mutex);
      evict.swap(evictions);
      again = reviewAsked;
      reviewAsked = false;
    }
    for (const auto& e : evict) guarded(e.first, [&] { evictNow(e.first, e.second); });
    if (again) review();
  }

  // The loop's end: what it serves goes, unreported.
  void shutdownLoop() {
    if (listening) unwatch(listenFd.get());
    listening = false;
    while (!conns.empty()) closeConn(conns.begin()->first, Status::fail(kErrRejected, "the server stops"));
    while (!loopSessions.empty()) {
      const std::uint64_t id = loopSessions.begin()->first;
      loopSessions.begin()->second.engine->stop();
      endLoopSession(id);
    }
    if (reserveFd >= 0) ::close(reserveFd);
    reserveFd = -1;
  }
};

Server::Server(ServerOptions options, ServerHandlers handlers) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
  impl_->handlers = std::move(handlers);
  // Made now, before any other thread may wake the server (Review); it stays
  // until the server goes.
  impl_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Server::~Server() { Stop(); }

int Server::Start() {
  Impl& d = *impl_;
  if (d.loopThread.joinable()) return d.fail(kErrBadArgument, "server already started");
  net::ignoreSigpipe();
  if (!net::parseLevel(d.options.safeLevel, d.level))
    return d.fail(kErrSecurity, "unknown security level \"" + d.options.safeLevel + "\"");
  if (d.level == net::Level::Ssl) {
    Status st = net::TlsContext::server(d.options.certFile, d.options.keyFile, d.options.keyPassword,
                                        d.options.caFile, d.tls);
    if (!st.ok()) return d.fail(st.code, st.detail);
  }
  if (d.level == net::Level::Pwd && d.options.commPwd.empty())
    return d.fail(kErrSecurity, "security level \"pwd\" needs a communication password");
  if (d.options.maxStarting == 0) d.options.maxStarting = 1;
  if (d.options.maxConnections == 0) d.options.maxConnections = 1;
  if (d.options.maxFrameSize < wire::kMinMaxFrame) d.options.maxFrameSize = wire::kMinMaxFrame;
  if (d.options.maxFrameSize > wire::kMaxMaxFrame) d.options.maxFrameSize = wire::kMaxMaxFrame;
  d.receiveBudget = std::make_shared<net::ByteBudget>(d.options.partialFrameBudget);
  d.room = d.options.room;
  if (!d.room)
    d.room = MakeServerRoom({d.options.maxConnections, d.options.maxConnectionsPerAddress,
                             d.options.newConnectionsPerSecond, d.options.newConnectionBurst});

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(d.options.port);
  if (int rc = ::getaddrinfo(d.options.host.c_str(), service.c_str(), &hints, &list); rc != 0)
    return d.fail(kErrResolve, d.options.host + ": " + gai_strerror(rc));
  std::string why = "no address";
  for (addrinfo* a = list; a && !d.listenFd; a = a->ai_next) {
    net::Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd) continue;
    int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd.get(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) {
      why = net::errnoText(errno);
      continue;
    }
    d.listenFd = std::move(fd);
  }
  ::freeaddrinfo(list);
  if (!d.listenFd)
    return d.fail(kErrConnectFailed, "cannot listen on " + d.options.host + ":" + service + ": " + why);
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ::getsockname(d.listenFd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  d.port = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  if (d.epollFd < 0) d.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  if (d.wakeFd < 0 || d.epollFd < 0) {
    const int err = errno;
    d.listenFd = net::Fd();
    return d.fail(kErrConnectFailed, "event loop: " + net::errnoText(err));
  }
  d.watch(d.listenFd.get(), key(kListen, 0), EPOLLIN);
  d.watch(d.wakeFd, key(kWake, 0), EPOLLIN);
  d.openReserve();
  d.stopping = false;
  d.loopThread = std::thread([impl = impl_] { impl->loop(); });
  return kOk;
}

std::uint16_t Server::Port() const { return impl_->port; }

void Server::Stop() {
  Impl& d = *impl_;
  if (!d.loopThread.joinable()) return;
  d.stopping = true;
  d.wake();
  d.loopThread.join();
  d.listenFd = net::Fd();
  {
    std::lock_guard lock(d.mutex);
    for (auto& [id, s] : d.sessions) s->Close();
  }
  std::list<Worker> workers;
  {
    std::lock_guard lock(d.mutex);
    workers.splice(workers.end(), d.workers);
  }
  for (auto& w : workers) w.thread.join();
  std::lock_guard lock(d.mutex);
  d.sessions.clear();
  d.apartIds.clear();
  d.finishedWorkers = 0;
}

void Server::Review() {
  Impl& d = *impl_;
  {
    std::lock_guard lock(d.mutex);
    if (d.reviewAsked) return;
    d.reviewAsked = true;
  }
  d.wake();
}

std::vector<SessionPtr> Server::Sessions() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<SessionPtr> out;
  for (auto& [id, s] : impl_->sessions) out.push_back(s);
  return out;
}

int Server::PushAll(const void* data, std::size_t length) {
  int reached = 0;
  for (auto& s : Sessions())
    if (s->Push(data, length) == kOk) ++reached;
  return reached;
}

std::string Server::LastError() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lastError;
}

}  // namespace r4sdk
