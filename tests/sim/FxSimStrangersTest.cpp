// The fxsim program against a stranger at full speed, shape by shape: what
// connections that proved nothing ask (big quote snapshots, request floods
// read or never read), how many of them, from how many loopback addresses
// (one each from hundreds or thousands, the trader's own 127.0.0.1), on the
// trade, push and log-in ports, and the connections-only shapes (idle links
// re-opened as fxsim closes them, a byte a second, huge declared frames,
// garbage). Beside each: the trader's live session (a fund query every
// 200 ms), his fresh log-ins from his proved machine (the log-in server's
// reply, then the trade link's log-in), a new push link of his proved
// program, and another trader's fresh log-in from a machine that never came
// before. The trader's links are the client's own (the r4sdk client, which
// keeps the pass fxsim gives his proved program and shows it when the
// program connects again); the stranger's and the other trader's speak the
// wire from addresses of their own. What must hold in every shape: every fresh log-in and new push link
// within 2 s, every time; no live request later than 1 s; fxsim's resident
// size within 64 MB of its quiet size, its threads, descriptors and mappings
// bounded; fxsim ends within 2 s of SIGTERM.
//
// fxsim runs as a program of its own (its memory, threads and descriptors are
// read from /proc), with the demo scenario and its own room figures. The
// stranger's threads run on cores of their own, fxsim and the trader on the
// others, so that what is measured is fxsim's work for the stranger, not the
// stranger's client; with one core there is no such split and the times are
// not asserted. Every shape's stranger stops by himself after a few seconds.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Handshake.h"
#include "platform/r4sdk/Transport.h"
#include "sim/FxSim.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/SourceLink.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/LoopbackStranger.h"
#include "tests/support/ProcessStats.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/SourceTree.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/toolkit/uLoginFrame.h"

namespace {

using namespace simtest;
using namespace std::chrono_literals;
using fxdesk::TBuilderId;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr auto kGetIn = 2s;          // a fresh log-in or a new push link
constexpr auto kLiveLate = 1s;       // a live session's request
constexpr auto kStop = 2s;           // SIGTERM to exit
constexpr long kRoomKb = 64 * 1024;  // resident growth over the quiet size
constexpr auto kAttack = 2s;         // the stranger's time in each shape
constexpr auto kProbeEvery = 300ms;

const std::string kTrader = "80001234";
const std::string kTraderLink = kTrader + "_T_AABBCCDDEEFF_7";
const std::string kTraderPush = kTrader + "_H_AABBCCDDEEFF_7";

std::string RequestFrame(std::uint32_t id, int functionNo, std::string_view body, int tag = r4sdk::TAG_BODY,
                         const std::function<void(r4sdk::IESBMessage&)>& extra = {}) {
  return r4sdk::wire::makeFrame(r4sdk::wire::FrameKind::Request, id,
                                Client::Request(functionNo, body, tag, extra));
}

std::string Body(TBuilderId builder, const std::map<std::string, std::string, std::less<>>& values) {
  return ValidBody(fxdesk::RequestLayout(builder), {""}, values);
}

// A quote snapshot of `rows` rows, the demo's contracts over and over.
std::string SnapshotFrame(int rows) {
  static const char* const codes[] = {"SR701", "CF701", "TA701", "MA701", "RM701",
                                      "m2701", "y2701", "p2701", "c2701", "i2701"};
  std::vector<std::string> keys;
  for (int i = 0; i < rows; ++i) keys.emplace_back(codes[i % 10]);
  return RequestFrame(1, fxdesk::FN_QUERY_QUOTE_SNAPSHOT,
                      ValidBody(fxdesk::RequestLayout(TBuilderId::QueryQuoteSnapshot), keys));
}
// A fund query of the trader's account with no proof: refused.
std::string FundQueryFrame() {
  return RequestFrame(1, fxdesk::FN_QUERY_FUND, Body(TBuilderId::QueryFund, {{"fund_account", kTrader}}));
}
// A quote subscription on the push port.
std::string QuoteSubscriptionFrame(const std::string& name) {
  return RequestFrame(1, fxsim::kFnSubscribe, SubscribeBody(TBuilderId::SubscribeQuotes, {"SR701", "m2701"}),
                      r4sdk::TAG_SUBSCRIBE_KEYS, [&](r4sdk::IESBMessage& m) {
                        m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(name);
                        m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueQuote);
                      });
}
std::string OwnLogInFrame() {
  return RequestFrame(1, fxdesk::FN_GET_DB_TOKEN, DbTokenBody("80002003", "333333"));
}
// A subscription to the account's own system messages on a push link.
std::string SubscribeOwnBody() {
  return ValidBody(fxdesk::RequestLayout(TBuilderId::SubscribeSystemMessages), {""},
                   {{"branch_no", "1"}, {"fund_account", kTrader}});
}
std::function<void(r4sdk::IESBMessage&)> SubscribeOwnItems(const std::string& name) {
  return [name](r4sdk::IESBMessage& m) {
    m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(name);
    m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueSystemMessage);
  };
}
std::optional<Received> SubscribeOwn(SourceLink& push, const std::string& name) {
  if (!push.Send(fxsim::kFnSubscribe, SubscribeOwnBody(), r4sdk::TAG_SUBSCRIBE_KEYS, SubscribeOwnItems(name)))
    return std::nullopt;
  return push.Next();
}
std::optional<Received> SubscribeOwn(Client& push, const std::string& name) {
  return push.Call(fxsim::kFnSubscribe, SubscribeOwnBody(), r4sdk::TAG_SUBSCRIBE_KEYS,
                   SubscribeOwnItems(name));
}

// A link of the trader's program from his machine, made by the client, which
// keeps its passes in the file given, as the programs do in the user's
// settings folder; "" when it connected, else why not.
std::string Connect(Client& link, std::uint16_t port, const std::string& name,
                    const std::filesystem::path& passes) {
  link.config->SetString("r4sdk", "pass_file", passes.string());
  const int rc = link.Connect(port, name);
  return rc == 0 ? std::string() : "no session start: " + link.connection->GetErrorMsg(rc);
}

enum class Port { Trade, Push, LogIn };

using fxtest::StrangerAct;
using Act = fxtest::StrangerAct;

struct Shape {
  const char* what;
  Port port;
  fxtest::StrangerCrowd crowd;
  bool borrowFirst = false;  // two push links of the trader's program's name before his own
  // How long the stranger works: longer where what he costs is memory that
  // grows while he goes on.
  std::chrono::milliseconds attack = kAttack;
};

// A crowd of `links` connections from `addresses` machines (0: 127.0.0.1).
fxtest::StrangerCrowd Crowd(Act act, int links, int addresses, bool reads = true,
                            std::function<std::string(const std::string&)> request = {}, bool push = false) {
  fxtest::StrangerCrowd c;
  c.act = act;
  c.links = links;
  c.addresses = addresses;
  c.reads = reads;
  c.request = std::move(request);
  if (push) c.name = [](int i) { return "80009999_H_EVIL_" + std::to_string(i); };
  return c;
}

// fxsim's costs sampled from /proc while it runs: the peaks.
class Monitor {
 public:
  explicit Monitor(pid_t pid) : pid_(pid) {
    thread_ = std::thread([this] {
      while (!stop_) {
        Sample();
        std::this_thread::sleep_for(50ms);
      }
    });
  }
  ~Monitor() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Sample() {
    const long threads = fxtest::ProcStatusKb(pid_, "Threads");
    const long fds = fxtest::OpenDescriptors(pid_);
    const long maps = Mappings(pid_);
    std::lock_guard lock(m_);
    peakThreads = std::max(peakThreads, threads);
    peakFds = std::max(peakFds, fds);
    peakMaps = std::max(peakMaps, maps);
  }
  static long Mappings(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    long n = 0;
    std::string line;
    while (std::getline(in, line)) ++n;
    return n;
  }
  long peakThreads = 0, peakFds = 0, peakMaps = 0;

 private:
  pid_t pid_;
  std::mutex m_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// How often something got in, and its worst time.
struct Tally {
  int tried = 0, in = 0;
  double worstMs = 0;
  std::string firstFailure;
  void Note(bool ok, double ms, const std::string& why) {
    ++tried;
    worstMs = std::max(worstMs, ms);
    if (ok && ms < Ms(kGetIn).count())
      ++in;
    else if (firstFailure.empty())
      firstFailure = ok ? "took " + std::to_string(static_cast<long>(ms)) + " ms" : why;
  }
  std::string Text() const {
    char b[64];
    std::snprintf(b, sizeof b, "%d/%d worst %.0f ms", in, tried, worstMs);
    return b;
  }
};

double Since(Clock::time_point t) { return Ms(Clock::now() - t).count(); }

// fxsim for one shape, with its ports.
struct Program {
  std::unique_ptr<fxtest::ChildProcess> child;
  std::uint16_t trade = 0, push = 0, login = 0;

  bool Start() {
    child = std::make_unique<fxtest::ChildProcess>(std::vector<std::string>{
        fxtest::FxSimProgramPath(), "--scenario",
        (fxtest::SourceRoot() / "sim" / "demo-scenario.ini").string(), "--login-port", "0"});
    if (!child->Running()) return false;
    const std::string line = child->ReadLine();
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(R"(trade_port=(\d+) push_port=(\d+) login_port=(\d+))")))
      return false;
    trade = static_cast<std::uint16_t>(std::stoi(m[1]));
    push = static_cast<std::uint16_t>(std::stoi(m[2]));
    login = static_cast<std::uint16_t>(std::stoi(m[3]));
    return true;
  }
};

// The log-in server's reply to fxdesk's request, from the trader's machine.
bool LogInServerReplies(std::uint16_t port, Clock::time_point deadline) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  timeval tv{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool replied = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) {
    const std::string request = *fxdesk::BuildLoginRequest("C01|80001234|******|1.0.0.0|U");
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      fxdesk::TLoginFrameReader reader;
      char buf[4096];
      while (!replied && Clock::now() < deadline) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        replied = reader.Feed(std::string_view(buf, static_cast<std::size_t>(n))) ==
                  fxdesk::TLoginFrameReader::TResult::Frame;
      }
    }
  }
  ::close(fd);
  return replied;
}

// A token session's log-in as fxdesk makes it (the database token, then the
// registration) on a link from `from`; "" when it got in, else what failed.
// A probe gives up a little after it failed its 2 s.
constexpr auto kGiveUp = 2500ms;

std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::max(1ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}
std::optional<Received> CallBy(SourceLink& link, Clock::time_point deadline, int functionNo,
                               std::string_view body) {
  if (!link.Send(functionNo, body)) return std::nullopt;
  return link.Next(Left(deadline));
}

std::string LogIn(SourceLink& link, std::uint16_t port, const std::string& name, const std::string& from,
                  const std::string& account, const std::string& password,
                  Clock::time_point deadline = Clock::now() + kGiveUp) {
  if (!link.Open(port, name, from, Left(deadline))) return "no session start";
  const auto db = CallBy(link, deadline, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, password));
  if (!db) return "654099 unanswered";
  if (db->returnCode != 0) return "654099 refused: " + db->errorInfo;
  const auto opened =
      CallBy(link, deadline, fxdesk::FN_OPEN_TOKEN_SESSION,
             RegistrationBody(account, fxdesk::DecodeRequestBody(db->body).Value("db_token").value_or("")));
  if (!opened) return "634001 unanswered";
  if (opened->returnCode != 0) return "634001 refused: " + opened->errorInfo;
  return {};
}
// The same, as fxdesk makes it on a link of the trader's program.
std::string LogIn(Client& link, std::uint16_t port, const std::string& name,
                  const std::filesystem::path& passes, std::string* token = nullptr) {
  if (std::string failed = Connect(link, port, name, passes); !failed.empty()) return failed;
  const auto db = link.Call(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, "123456"));
  if (!db) return "654099 unanswered";
  if (db->returnCode != 0) return "654099 refused: " + db->errorInfo;
  const auto opened = link.Call(
      fxdesk::FN_OPEN_TOKEN_SESSION,
      RegistrationBody(kTrader, fxdesk::DecodeRequestBody(db->body).Value("db_token").value_or("")));
  if (!opened) return "634001 unanswered";
  if (opened->returnCode != 0) return "634001 refused: " + opened->errorInfo;
  if (token) *token = fxdesk::DecodeRequestBody(opened->body).Value("token").value_or("");
  return {};
}

// What one shape measured.
struct Figures {
  Tally trader, other, push;
  int liveSent = 0, liveLate = 0, liveFailed = 0;
  double liveWorstMs = 0;
  long quietRssKb = 0, peakRssKb = 0;
  long quietThreads = 0, peakThreads = 0, quietFds = 0, peakFds = 0, quietMaps = 0, peakMaps = 0;
  double stopMs = -1;
  bool traderPushKept = true;
  long connections = 0, closed = 0, requests = 0, answers = 0;
};

void Print(const Shape& shape, const Figures& f) {
  std::printf(
      "[shape] %s\n  trader %s; other trader %s; new push link %s; live %d sent, %d late, %d failed, worst "
      "%.0f "
      "ms\n  RSS %ld -> %ld KiB, threads %ld -> %ld, descriptors %ld -> %ld, mappings %ld -> %ld, SIGTERM to "
      "exit %.0f ms; stranger: %ld connections, %ld closed by fxsim, %ld requests, %ld answers read\n",
      shape.what, f.trader.Text().c_str(), f.other.Text().c_str(), f.push.Text().c_str(), f.liveSent,
      f.liveLate, f.liveFailed, f.liveWorstMs, f.quietRssKb, f.peakRssKb, f.quietThreads, f.peakThreads,
      f.quietFds, f.peakFds, f.quietMaps, f.peakMaps, f.stopMs, f.connections, f.closed, f.requests,
      f.answers);
  std::fflush(stdout);
}

Figures RunShape(const Shape& shape, const fxtest::CoreSplit& cores) {
  Figures f;
  Program sim;
  if (!sim.Start()) {
    ADD_FAILURE() << "fxsim did not start";
    return f;
  }
  const pid_t pid = sim.child->Pid();
  // Where the trader's programs keep their passes: a file of this fxsim's.
  static std::atomic<int> shapes{0};
  const std::filesystem::path passes =
      std::filesystem::temp_directory_path() /
      ("fxsim_strangers_passes_" + std::to_string(::getpid()) + "_" + std::to_string(shapes++));
  std::filesystem::remove(passes);
  struct Removed {
    std::filesystem::path file;
    ~Removed() { std::filesystem::remove(file); }
  } removed{passes};

  // The trader's live session and his program's push link, from his machine.
  Client live;
  std::string token;
  const std::string why = LogIn(live, sim.trade, kTraderLink, passes, &token);
  EXPECT_EQ(why, "") << "the trader's live session";
  // His program keeps the pass fxsim gave it for his machine.
  EXPECT_TRUE(fxdesk::testing::eventually([&] { return std::filesystem::exists(passes); }))
      << "the trader's program was given no pass";
  std::vector<std::unique_ptr<SourceLink>> borrowed;
  if (shape.borrowFirst) {
    // Another user of the trader's machine takes his program's push name first.
    for (int i = 0; i < 2; ++i) {
      borrowed.push_back(std::make_unique<SourceLink>());
      EXPECT_TRUE(borrowed.back()->Open(sim.push, kTraderPush, "127.0.0.1"));
      EXPECT_TRUE(SubscribeOwn(*borrowed.back(), kTraderPush));
    }
  }
  Client livePush;
  EXPECT_EQ(Connect(livePush, sim.push, kTraderPush, passes), "");
  const auto subscribed = SubscribeOwn(livePush, kTraderPush);
  EXPECT_TRUE(subscribed && subscribed->returnCode == 0) << "the trader's push link";

  f.quietRssKb = fxtest::RssKb(pid);
  f.quietThreads = fxtest::ProcStatusKb(pid, "Threads");
  f.quietFds = fxtest::OpenDescriptors(pid);
  f.quietMaps = Monitor::Mappings(pid);
  fxtest::ResetPeakRss(pid);
  Monitor monitor(pid);

  std::atomic<bool> done{false};
  std::thread liveThread([&] {
    fxtest::CoreSplit::Pin(cores.traders);
    for (auto due = Clock::now(); !done; due += 200ms) {
      std::this_thread::sleep_until(due);
      const auto sent = Clock::now();
      const auto answer = live.Call(
          fxdesk::FN_QUERY_FUND, Body(TBuilderId::QueryFund, {{"fund_account", kTrader}, {"token", token}}));
      const double ms = Since(sent);
      ++f.liveSent;
      if (!answer || answer->returnCode != 0) ++f.liveFailed;
      if (ms > Ms(kLiveLate).count()) ++f.liveLate;
      f.liveWorstMs = std::max(f.liveWorstMs, ms);
      if (live.recorder->WaitClosed(0ms)) break;
    }
  });

  const std::uint16_t port = shape.port == Port::Trade  ? sim.trade
                             : shape.port == Port::Push ? sim.push
                                                        : sim.login;
  fxtest::LoopbackStranger stranger(shape.crowd, port, cores.stranger);
  // The stranger at work before the trader comes.
  fxdesk::testing::eventually(
      [&] { return stranger.connections.load() >= std::min(shape.crowd.links, 100); });
  const auto end = Clock::now() + shape.attack;

  std::atomic<int> program{30};
  std::atomic<int> machine{1};
  auto paced = [&](const std::function<void()>& probe) {
    return std::thread([&, probe] {
      fxtest::CoreSplit::Pin(cores.traders);
      for (auto due = Clock::now(); due < end; due = std::max(due + kProbeEvery, Clock::now())) {
        std::this_thread::sleep_until(due);
        probe();
      }
    });
  };
  std::vector<std::thread> probes;
  // The trader's fresh log-in from his machine: the log-in server, then his
  // program's trade link.
  probes.push_back(paced([&] {
    const auto started = Clock::now();
    std::string failed;
    if (!LogInServerReplies(sim.login, started + kGiveUp)) failed = "the log-in server did not reply";
    Client link;
    if (failed.empty())
      failed = LogIn(link, sim.trade, kTrader + "_T_AABBCCDDEEFF_" + std::to_string(program++), passes);
    f.trader.Note(failed.empty(), Since(started), failed);
  }));
  // Another trader from a machine that never came before.
  probes.push_back(paced([&] {
    const auto started = Clock::now();
    SourceLink link;
    const std::string failed = LogIn(link, sim.trade, "80002001_T_112233445566_9",
                                     "127.0.9." + std::to_string(machine++), "80002001", "111111");
    f.other.Note(failed.empty(), Since(started), failed);
  }));
  // A new push link of the trader's program.
  probes.push_back(paced([&] {
    const auto started = Clock::now();
    Client link;
    std::string failed = Connect(link, sim.push, kTraderPush, passes);
    if (failed.empty()) {
      const auto answer = SubscribeOwn(link, kTraderPush);
      if (!answer)
        failed = "subscription unanswered";
      else if (answer->returnCode != 0)
        failed = "subscription refused: " + answer->errorInfo;
    }
    f.push.Note(failed.empty(), Since(started), failed);
  }));
  for (auto& t : probes) t.join();
  done = true;
  liveThread.join();
  f.traderPushKept = !livePush.recorder->WaitClosed(0ms);
  f.connections = stranger.connections;
  f.closed = stranger.closedByServer;
  f.requests = stranger.requests;
  f.answers = stranger.answers;
  // The stranger's program ends, fxsim is told to stop.
  stranger.Stop();
  monitor.Stop();
  monitor.Sample();
  f.peakRssKb = fxtest::PeakRssKb(pid);
  f.peakThreads = monitor.peakThreads;
  f.peakFds = monitor.peakFds;
  f.peakMaps = monitor.peakMaps;
  const auto stopAt = Clock::now();
  sim.child->Signal(SIGTERM);
  const int status = sim.child->Wait(std::chrono::seconds(10));
  f.stopMs = status == -1 ? -1 : Since(stopAt);
  return f;
}

std::string Snapshots(const std::string&) { return SnapshotFrame(2000); }
std::string FundQueries(const std::string&) { return FundQueryFrame(); }

// Links that log in to the stranger's own account and then stay idle: a
// crowd whose session start carries the log-in along.
fxtest::StrangerCrowd OwnAccount(int links, int addresses) {
  fxtest::StrangerCrowd c =
      Crowd(Act::Hello, links, addresses, true, [](const std::string&) { return OwnLogInFrame(); });
  c.name = [](int i) { return "80002003_T_EVIL_" + std::to_string(i); };
  return c;
}

// Runs each shape against a fresh fxsim and holds it to what a trader needs.
void HoldsAgainst(const std::vector<Shape>& shapes) {
  const fxtest::CoreSplit cores = fxtest::CoreSplit::Split();
  // fxsim, started from this thread, inherits the trader's cores.
  fxtest::CoreSplit::Pin(cores.traders);
  if (!cores.Apart())
    std::printf("one core: the stranger cannot have a core of his own, times are printed, not asserted\n");
  // A sanitized fxsim is unoptimised and checks every memory access: its
  // loop does the same work several times slower, so a time bound of the
  // unsanitized program would measure the sanitizer. Its times are printed;
  // what it holds (threads, descriptors, mappings), that it stops and that
  // nothing of the trader's failed are asserted in every build. How soon it
  // stops is asserted unsanitized only: a sanitized fxsim's exit includes the
  // leak checker's scan of its whole memory.
  const bool timed = cores.Apart() && !fxtest::kSanitized;
  if (fxtest::kSanitized) std::printf("sanitized: times are printed, not asserted\n");
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const Figures f = RunShape(shape, cores);
    Print(shape, f);
    if (timed) {
      EXPECT_EQ(f.trader.in, f.trader.tried)
          << "the trader's fresh log-ins, first failure: " << f.trader.firstFailure;
      EXPECT_EQ(f.other.in, f.other.tried)
          << "another trader's fresh log-ins, first failure: " << f.other.firstFailure;
      EXPECT_EQ(f.push.in, f.push.tried)
          << "the trader's new push links, first failure: " << f.push.firstFailure;
      EXPECT_EQ(f.liveLate, 0) << "live requests later than 1 s, worst " << f.liveWorstMs << " ms";
    }
    EXPECT_GT(f.trader.tried, 0);
    EXPECT_EQ(f.liveFailed, 0) << "live requests failed";
    EXPECT_TRUE(f.traderPushKept) << "the trader's push link was closed";
    // A sanitized fxsim's resident memory is mostly its shadow.
    if (fxtest::kMemoryMeasured) {
      EXPECT_LE(f.peakRssKb - f.quietRssKb, kRoomKb) << "KiB grown";
    }
    EXPECT_LE(f.peakThreads - f.quietThreads, 32) << "threads grown";
    EXPECT_LE(f.peakFds - f.quietFds, 1100) << "descriptors grown";
    EXPECT_LE(f.peakMaps - f.quietMaps, 256) << "mappings grown";
    EXPECT_GE(f.stopMs, 0) << "fxsim still ran 10 s after SIGTERM";
    if (!fxtest::kSanitized) {
      EXPECT_LE(f.stopMs, Ms(kStop).count()) << "ms from SIGTERM to exit";
    }
  }
}

TEST(FxSimStrangers, NoShapeOfAStrangerKeepsATraderOutOrGrowsFxSim) {
  if (fxtest::FxSimProgramPath().empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  const auto fund = FundQueries;
  const auto quotes = [](const std::string& name) { return QuoteSubscriptionFrame(name); };
  const std::vector<Shape> shapes = {
      // What one connection asks.
      {"one link asking 2,000-row quote snapshots at full speed on the trade port, every answer read",
       Port::Trade, Crowd(Act::Flood, 1, 1, true, Snapshots)},
      {"one link asking 2,000-row quote snapshots at full speed on the push port, every answer read",
       Port::Push, Crowd(Act::Flood, 1, 1, true, Snapshots, true)},
      // Request floods on links that proved nothing.
      {"fund queries flooded on 64 links from 8 addresses, never read", Port::Trade,
       Crowd(Act::Flood, 64, 8, false, fund), false, 5s},
      {"fund queries flooded on 64 links from 8 addresses, every answer read", Port::Trade,
       Crowd(Act::Flood, 64, 8, true, fund)},
      {"fund queries flooded on 8 links from one address, never read", Port::Trade,
       Crowd(Act::Flood, 8, 1, false, fund), false, 5s},
      {"quote subscriptions flooded on 64 push links from 8 addresses, never read", Port::Push,
       Crowd(Act::Flood, 64, 8, false, quotes, true), false, 5s},
      {"quote subscriptions flooded on 64 push links from 8 addresses, every answer read", Port::Push,
       Crowd(Act::Flood, 64, 8, true, quotes, true)},
      // Never reading.
      {"500 push links from 8 addresses asking 2,000-row snapshots, never read", Port::Push,
       Crowd(Act::Flood, 500, 8, false, Snapshots, true), false, 5s},
      // One connection from each of many addresses.
      {"a silent connection from each of 3,000 addresses, re-opened as closed", Port::Trade,
       Crowd(Act::Silent, 3000, 3000)},
      // The log-in server.
      {"connect-and-close on the log-in port, 64 links from 8 addresses", Port::LogIn,
       Crowd(Act::ConnectClose, 64, 8)},
      // Connections alone.
      {"64 links from each of 9 addresses logged in to the stranger's own account", Port::Trade,
       OwnAccount(576, 9)},
      {"300 addresses sending a request a byte a second", Port::Trade,
       Crowd(Act::Drip, 300, 300, true, fund)},
      {"frames declaring 16 MiB on 50 links, a byte every 0.5 s", Port::Trade, Crowd(Act::HugeFrame, 50, 50)},
      {"garbage instead of the session start from 200 addresses, re-opened", Port::Trade,
       Crowd(Act::Garbage, 200, 200)},
  };

  HoldsAgainst(shapes);
}

// Another user of the trader's own machine: his connections and the
// trader's come from one address, and before its session start a trader's
// connection looks like any other but for the pass his program keeps (which
// the other user cannot read): his fresh log-ins and new push links get in
// while that user re-opens hundreds of idle connections, also after push
// links of his program's name were opened before his own. The crowd's
// connections are chosen to make room on one port's loop while the
// trader's are taken in on the other's: one of his chosen in the moment
// before its pass was seen or its session began must not be closed.
TEST(FxSimStrangers, AnotherUserOfTheTradersMachineKeepsNoFreshLogInOut) {
  if (fxtest::FxSimProgramPath().empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  HoldsAgainst({
      {"another user of 127.0.0.1 re-opening 200 hello-only connections", Port::Trade,
       Crowd(Act::Hello, 200, 0)},
  });
}

// Push links of the trader's program's name opened before his own, then idle
// links from 127.0.0.1 on the trade port while his new push links come on
// the push port.
TEST(FxSimStrangers, BorrowedPushNamesBeforeHisOwnKeepNoNewPushLinkOut) {
  if (fxtest::FxSimProgramPath().empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  HoldsAgainst({
      {"two push links of the trader's program's name before his own, then idle links from 127.0.0.1",
       Port::Trade, Crowd(Act::Hello, 70, 0), true},
  });
}

// Crowds re-opened as fxsim closes them: 64 idle links from each of 9
// addresses, a hello-only link from each of 600, or one from each of 600
// that asks one request (refused) as a log-in would. On two cores (fxsim and
// the trader on one, the stranger on the other) another trader's connection
// from a new machine may be taken in before his program had the core to
// send its session start: it must not be the one closed to make room for
// the crowd's re-opened connections.
TEST(FxSimStrangers, CrowdsReOpenedKeepNoNewMachineOut) {
  if (fxtest::FxSimProgramPath().empty()) GTEST_SKIP() << "no fxsim program: set FXSIM_BIN";
  HoldsAgainst({{"64 idle links from each of 9 addresses, re-opened as closed", Port::Trade,
                 Crowd(Act::Hello, 576, 9)},
                {"a hello-only link from each of 600 addresses, re-opened as closed", Port::Trade,
                 Crowd(Act::Hello, 600, 600)},
                {"a hello and a fund query from each of 600 addresses, re-opened as closed", Port::Trade,
                 Crowd(Act::Hello, 600, 600, true, FundQueries)}});
}

}  // namespace
