// Guard report: 20 trading sessions against fxsim, once quiet and once while
// a stranger works at full speed beside them, in interleaved rounds on
// loopback. Connections that proved nothing must cost the traders nothing a
// trader can measure: every request of the sessions answered within 1 s and
// every fresh log-in within 2 s, in every run, and (on a quiet machine) the
// sessions' p50 and p99 within 1.5 x the quiet run's.
//
// Each run starts its own fxsim with a scenario of 20 accounts of their own
// (81000001-81000020) beside the victim (80001234), another trader (80002001)
// and the stranger's own account (80002003). Every session is its own
// connection from 127.0.0.1 and logs in as fxdesk does (654099 with the
// password, 634001 with the token it gave); then it sends one request every
// 20 ms for the run's time: 60 % orders (SR701, one lot, resting), 35 %
// cancels of its own working orders, 5 % fund queries; each request's time
// counts from when it was due, so a pacer the machine starved adds its
// lateness. Every 500 ms of the run a fresh log-in is timed from the start of
// its connection to its registration's answer: the victim's from his machine
// (127.0.0.1, which proved his account before the run) and the other
// trader's from a machine that never came before (127.0.9.x, whose answer
// fxsim holds for its guess delay).
// The stranger, started before the trading and running until its end, does
// at once, waiting for nothing:
//   H1: 4 connections from 127.0.0.98 that proved 80002003 with its own
//       password, each sending the log-in 200 for 80001234 with one password
//       after the other as fast as the connection takes them, reading
//       whatever answers came without waiting for any (a connection that
//       fxsim ends is opened and proved again at once);
//   H2: 64 threads, each opening a fresh connection per guess at 80001234's
//       password from one of 8 addresses (127.0.0.10-17), sending 654099 with
//       the guess and closing the connection right after: half of them as a
//       client does, once fxsim has answered the session start, the other
//       half sending the session start and the guess at once;
//   asking: one connection on the trade port and one on the push port
//       asking quote snapshots of 2,000 rows as fast as the socket takes
//       them, reading every answer;
//       fund queries of the victim's account (no proof: refused) as fast as
//       the socket takes them on 32 connections from 4 addresses that read
//       every answer and 32 from 4 others that never read; and a connection
//       that starts its session and says nothing more from each of 600
//       addresses (127.70.x.y), each opened again as fxsim closes it.
// The stranger's threads run on cores of their own: the process's allowed
// cores are split, the last third (at least one) for the stranger, the rest
// for fxsim, the sessions and the log-ins, in both runs of every round, so
// that what the stranger costs the traders is fxsim's work for him, not his
// own client's. With fewer than two cores the split cannot be made and no
// goal is judged.
// Rounds alternate which run comes first. Printed per run: requests sent,
// answered, answered late (> 1 s) or never (5 s), p50 / p99 / max, the fresh
// log-ins got in within 2 s and their worst time, the stranger's work; then
// the p50 and the p99 of each round with the stranger beside the quiet run's,
// the ratios, the goals and the verdicts with the rounds met, and the load.
// FXBENCH_GUARD_ROUNDS (5) and FXBENCH_GUARD_SECONDS (8) set the rounds and
// each run's trading time; FXSIM_BIN the fxsim program. The exit code is 0
// when no judged goal was missed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Rounds.h"
#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Handshake.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "platform/r4sdk/Transport.h"
#include "sim/SimPack.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackStranger.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCatalogue.h"
#include "tradelink/requests/uRequestCheck.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using fxdesk::TBuilderId;

constexpr int kSessions = 20;
constexpr auto kPace = 20ms;
constexpr auto kLateAfter = 1000ms;
constexpr auto kGiveUpAfter = 5000ms;
constexpr auto kGetIn = 2000ms;
constexpr auto kLogInEvery = 500ms;
constexpr double kLatencyGoal = 1.5;
constexpr char kSessionPassword[] = "246802";
constexpr char kVictim[] = "80001234";
constexpr char kVictimPassword[] = "123456";
constexpr char kStrangerAccount[] = "80002003";
constexpr char kStrangerPassword[] = "333333";
constexpr int kH1Links = 4;
constexpr int kH2Threads = 64;
constexpr int kH2Addresses = 8;
constexpr int kSnapshotRows = 2000;
constexpr int kFloodLinks = 32;
constexpr int kFloodAddresses = 4;
constexpr int kThinAddresses = 600;

int Setting(const char* name, int fallback, int most) {
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : fallback;
  return value > 0 ? std::min(value, most) : fallback;
}

std::string Account(int session) { return std::to_string(81000001 + session); }

// The scenario: the victim, the stranger's own account, the sessions'
// accounts and the one contract they trade.
std::string ScenarioText() {
  std::string s =
      "[Scenario]\nSeed=20261214\nTradingDate=20261214\nSubsystems=1\n\n"
      "[Account 80001234]\nPassword=123456\nFundPassword=654321\nClientName=victim\nBranch=1\n"
      "ClientRights=78\nSubsystem=1\nBalance=1000000\n\n"
      "[Account 80002001]\nPassword=111111\nFundPassword=111111\nClientName=other\nBranch=1\n"
      "ClientRights=78\nSubsystem=1\nBalance=300000\n\n"
      "[Account 80002003]\nPassword=333333\nFundPassword=333333\nClientName=stranger\nBranch=1\n"
      "ClientRights=78\nSubsystem=1\nBalance=300000\n\n";
  for (int i = 0; i < kSessions; ++i)
    s += "[Account " + Account(i) + "]\nPassword=" + kSessionPassword + "\nFundPassword=" + kSessionPassword +
         "\nClientName=trader\nBranch=1\nClientRights=78\nSubsystem=1\nBalance=100000000\n\n";
  s += "[Contract SR701]\nExchange=F1\nName=SR701\nPriceStep=1\nMultiplier=10\nPreSettlement=5612\n"
       "UpLimit=5893\nDownLimit=5331\nLongMargin=0.07\nShortMargin=0.07\nFee=3\n";
  return s;
}

// fxsim started on the scenario, on ports of its choosing.
struct Sim {
  fxtest::ChildProcess child;
  std::uint16_t port = 0;
  std::uint16_t pushPort = 0;
  explicit Sim(const std::string& scenario) : child({fxtest::FxSimProgramPath(), "--scenario", scenario}) {
    std::smatch m;
    const std::string line = child.ReadLine();
    if (std::regex_match(line, m, std::regex(R"(trade_port=(\d+) push_port=(\d+))"))) {
      port = static_cast<std::uint16_t>(std::stoi(m[1]));
      pushPort = static_cast<std::uint16_t>(std::stoi(m[2]));
    }
  }
};

// A request body of fxdesk's catalogue: every declared field, the values
// given by name, else its constant, else empty.
std::string Body(TBuilderId builder, const std::map<std::string, std::string, std::less<>>& values) {
  const fxdesk::TRequestLayout& layout = fxdesk::RequestLayout(builder);
  fxsim::SimTable t;
  std::vector<TBizValue> row;
  for (const auto& f : layout.Fields) {
    t.AddColumn({std::string(f.Name), f.Type, f.Width, f.Scale});
    const auto v = values.find(f.Name);
    if (v != values.end())
      row.emplace_back(v->second);
    else if (f.Fixed != nullptr)
      row.emplace_back(std::string(f.Fixed));
    else if (f.Type == kBizTypeString)
      row.emplace_back(std::string());
    else
      row.emplace_back(0);
  }
  t.AddRow(std::move(row));
  return t.Pack(layout.Format);
}

struct Answer {
  int returnCode = 0;
  std::string errorInfo;
  std::string body;
};

// One connection to fxsim's trade port from a loopback address of the
// caller's choosing, used from one thread: requests sent and their answers
// awaited by the frame id, the server's pings answered.
class Link {
 public:
  // Connects and starts the session, waiting for fxsim's answer to the
  // start; with `startFrame`, sends it and goes on at once instead.
  bool Open(const std::string& from, std::uint16_t port, const std::string& name, Clock::duration wait,
            const std::string* startFrame = nullptr) {
    using namespace r4sdk;
    const auto deadline = Clock::now() + wait;
    const int raw = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (raw < 0) return false;
    net::Fd fd(raw);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(raw, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef IP_BIND_ADDRESS_NO_PORT
    // The port is chosen at the connect, per destination: many short
    // connections from one address do not run out of ports at the bind.
    ::setsockopt(raw, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
#endif
    if (::bind(raw, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return false;
    if (::connect(raw, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
      if (errno != EINPROGRESS || !net::waitFd(raw, POLLOUT, deadline)) return false;
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(raw, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) return false;
    }
    transport_ = net::makePlainTransport(std::move(fd));
    if (startFrame) {
      reader_ = std::make_unique<wire::FrameReader>(wire::kDefaultMaxFrame, wire::kClientLinkKinds);
      if (net::writeAll(*transport_, *startFrame, deadline).ok()) return true;
      Close();
      return false;
    }
    reader_ = std::make_unique<wire::FrameReader>(wire::kMaxHandshakeFrame, wire::kClientHandshakeKinds);
    net::ClientHello hello;
    hello.loginName = name;
    if (!net::clientHandshake(*transport_, *reader_, hello, deadline).ok()) {
      Close();
      return false;
    }
    reader_->setAccepted(wire::kClientLinkKinds);
    reader_->setMaxFrame(wire::kDefaultMaxFrame);
    return true;
  }
  bool IsOpen() const { return transport_ != nullptr; }
  void Close() {
    transport_.reset();
    reader_.reset();
  }

  // Sends the request; its frame id, 0 when the link is gone.
  std::uint32_t Send(std::int32_t functionNo, const std::string& body) {
    if (!transport_) return 0;
    auto m = r4sdk::NewESBMessage(0);
    m->Prepare(r4sdk::PACKET_REQUEST, functionNo);
    m->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
    const std::uint32_t id = next_++;
    const std::string frame = r4sdk::wire::makeFrame(r4sdk::wire::FrameKind::Request, id, m->GetBuffer());
    if (!r4sdk::net::writeAll(*transport_, frame, Clock::now() + kGiveUpAfter).ok()) {
      Close();
      return 0;
    }
    return id;
  }
  // The answer of the request, or none by the deadline (the link is closed
  // when fxsim closed it).
  std::optional<Answer> Await(std::uint32_t id, Clock::time_point deadline) {
    using namespace r4sdk;
    while (transport_) {
      wire::Frame frame;
      const net::Status st = net::readFrame(*transport_, *reader_, frame, deadline);
      if (!st.ok()) {
        if (st.code != kErrTimeout) Close();
        return std::nullopt;
      }
      if (frame.kind == wire::FrameKind::Ping) {
        const std::string pong = wire::makeFrame(wire::FrameKind::Pong, frame.id, {});
        if (!net::writeAll(*transport_, pong, deadline).ok()) Close();
        continue;
      }
      if (frame.kind != wire::FrameKind::Answer || frame.id != id) continue;
      auto m = NewESBMessage(0);
      Answer a;
      if (m->SetBuffer(frame.payload.data(), frame.payload.size())) {
        a.returnCode = m->GetItem(TAG_RETURN_CODE)->GetInt();
        a.errorInfo = m->GetItem(TAG_ERROR_INFO)->GetString();
        a.body = std::string(m->GetItem(TAG_BODY)->GetRawData());
      } else {
        a.returnCode = -1;
      }
      reader_->compact();
      return a;
    }
    return std::nullopt;
  }
  // How many answers arrived by the deadline: waits for the first frame, then
  // takes what has come without waiting (pings answered); the link is closed
  // when fxsim closed it.
  int TakeAnswers(Clock::time_point deadline) {
    using namespace r4sdk;
    int answers = 0;
    while (transport_) {
      wire::Frame frame;
      const net::Status st = net::readFrame(*transport_, *reader_, frame, deadline);
      if (!st.ok()) {
        if (st.code != kErrTimeout) Close();
        break;
      }
      if (frame.kind == wire::FrameKind::Ping) {
        const std::string pong = wire::makeFrame(wire::FrameKind::Pong, frame.id, {});
        if (!net::writeAll(*transport_, pong, Clock::now() + kGiveUpAfter).ok()) Close();
      } else if (frame.kind == wire::FrameKind::Answer) {
        ++answers;
      }
      if (reader_) reader_->compact();
      deadline = Clock::now();
    }
    return answers;
  }
  std::optional<Answer> Call(std::int32_t functionNo, const std::string& body, Clock::duration wait) {
    const std::uint32_t id = Send(functionNo, body);
    return id == 0 ? std::nullopt : Await(id, Clock::now() + wait);
  }

 private:
  std::unique_ptr<r4sdk::net::Transport> transport_;
  std::unique_ptr<r4sdk::wire::FrameReader> reader_;
  std::uint32_t next_ = 1;
};

std::string Field(const Answer& a, std::string_view name) {
  return fxdesk::DecodeRequestBody(a.body).Value(name).value_or("");
}

// fxdesk's log-in of a token session on the link: its token, "" when refused.
std::string LogIn(Link& link, const std::string& account, const std::string& password) {
  const auto db =
      link.Call(fxdesk::FN_GET_DB_TOKEN,
                Body(TBuilderId::GetDbToken, {{"fund_account", account}, {"password", password}}), 5s);
  if (!db || db->returnCode != 0) return {};
  const auto opened =
      link.Call(fxdesk::FN_OPEN_TOKEN_SESSION,
                Body(TBuilderId::OpenTokenSession,
                     {{"fund_account", account}, {"db_token", Field(*db, "db_token")}, {"reuse_token", "1"}}),
                5s);
  return opened && opened->returnCode == 0 ? Field(*opened, "token") : std::string();
}

// What one run measured.
struct RunFigures {
  bool stranger = false;
  int loggedIn = 0;
  std::size_t sent = 0, answered = 0, late = 0, unanswered = 0;
  std::size_t ordersSent = 0, ordersLate = 0;  // an order answered late or never
  double p50 = 0, p99 = 0, most = 0;           // ms, of the answered requests
  long h1Guesses = 0, h1Answered = 0, h1Reproved = 0;
  long h2Connections = 0, h2AtOnce = 0, h2Refused = 0;
  long snapshots = 0, floodRequests = 0, thinConnections = 0, thinClosed = 0;
  double strangerSeconds = 0;  // how long the stranger ran
  // Fresh log-ins during the run: tried, got in within 2 s, the worst time
  // (ms; a log-in that failed counts as the time until it failed).
  int ownTried = 0, ownIn = 0, otherTried = 0, otherIn = 0;
  double ownWorst = 0, otherWorst = 0;
  bool LogInsOnTime() const {
    return ownTried > 0 && ownIn == ownTried && otherTried > 0 && otherIn == otherTried;
  }
  bool Failed() const { return loggedIn < kSessions || answered == 0; }
};

// One trading session: logs in, then trades from `start` for `duration`.
// Its request times (ms from when each was due; negative: never answered)
// and the orders among them.
struct SessionResult {
  bool loggedIn = false;
  std::vector<double> ms;
  std::vector<double> orderMs;
};

void Trade(std::uint16_t port, int session, std::atomic<int>& ready, Clock::time_point& start,
           std::atomic<bool>& go, Clock::duration duration, SessionResult& out) {
  Link link;
  const std::string account = Account(session);
  std::string token;
  if (link.Open("127.0.0.1", port, account + "_T_AABBCCDDEEFF_" + std::to_string(100 + session), 5s))
    token = LogIn(link, account, kSessionPassword);
  out.loggedIn = !token.empty();
  ++ready;
  while (!go.load()) std::this_thread::sleep_for(1ms);
  if (!out.loggedIn) return;
  std::vector<std::string> working;
  // Sessions start a millisecond apart: their requests do not all fall due
  // at once.
  const Clock::time_point first = start + std::chrono::milliseconds(session);
  const Clock::time_point end = start + duration;
  for (long k = 0;; ++k) {
    const Clock::time_point due = first + k * kPace;
    if (due >= end) break;
    std::this_thread::sleep_until(due);
    const long slot = k % 20;
    const bool fund = slot == 19;
    const bool cancel = !fund && slot >= 12 && !working.empty();
    std::string body;
    std::int32_t no = 0;
    if (fund) {
      no = fxdesk::FN_QUERY_FUND;
      body = Body(TBuilderId::QueryFund, {{"fund_account", account}, {"token", token}});
    } else if (cancel) {
      no = fxdesk::FN_WITHDRAW_ENTRUST;
      body = Body(TBuilderId::WithdrawEntrust,
                  {{"fund_account", account}, {"token", token}, {"entrust_no", working.front()}});
      working.erase(working.begin());
    } else {
      no = fxdesk::FN_SEND_ENTRUST;
      // Resting orders on both sides, far from the market.
      const bool buy = k % 2 == 0;
      body = Body(TBuilderId::SendEntrust, {{"fund_account", account},
                                            {"token", token},
                                            {"futu_exch_type", "F1"},
                                            {"contract_code", "SR701"},
                                            {"entrust_bs", buy ? "1" : "2"},
                                            {"hedge_type", "0"},
                                            {"futures_direction", "1"},
                                            {"futu_entrust_prop", "0"},
                                            {"futu_entrust_price", buy ? "5400" : "5800"},
                                            {"entrust_amount", "1"},
                                            {"entrust_kind", "0"}});
    }
    const auto answer = link.Call(no, body, due + kGiveUpAfter - Clock::now());
    const double ms = answer ? std::chrono::duration<double, std::milli>(Clock::now() - due).count() : -1;
    out.ms.push_back(ms);
    if (no == fxdesk::FN_SEND_ENTRUST) {
      out.orderMs.push_back(ms);
      if (answer && answer->returnCode == 0) working.push_back(Field(*answer, "entrust_no"));
    }
    if (!link.IsOpen()) break;
  }
}

using Cores = fxtest::CoreSplit;

// A fund query of the victim's account with no proof, as a request frame.
std::string FundQueryFrame(const std::string&) {
  auto m = r4sdk::NewESBMessage(0);
  m->Prepare(r4sdk::PACKET_REQUEST, fxdesk::FN_QUERY_FUND);
  const std::string body = Body(TBuilderId::QueryFund, {{"fund_account", kVictim}});
  m->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  return r4sdk::wire::makeFrame(r4sdk::wire::FrameKind::Request, 1, m->GetBuffer());
}
// A quote snapshot of kSnapshotRows rows of the one contract, as a request
// frame.
std::string SnapshotFrame(const std::string&) {
  const fxdesk::TRequestLayout& layout = fxdesk::RequestLayout(TBuilderId::QueryQuoteSnapshot);
  fxsim::SimTable t;
  for (const auto& f : layout.Fields) t.AddColumn({std::string(f.Name), f.Type, f.Width, f.Scale});
  for (int i = 0; i < kSnapshotRows; ++i) {
    std::vector<TBizValue> row;
    for (const auto& f : layout.Fields) {
      if (f.Fixed != nullptr)
        row.emplace_back(std::string(f.Fixed));
      else if (f.Type == kBizTypeString)
        row.emplace_back(std::string("SR701"));
      else
        row.emplace_back(1);
    }
    t.AddRow(std::move(row));
  }
  auto m = r4sdk::NewESBMessage(0);
  m->Prepare(r4sdk::PACKET_REQUEST, fxdesk::FN_QUERY_QUOTE_SNAPSHOT);
  const std::string body = t.Pack(layout.Format);
  m->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  return r4sdk::wire::makeFrame(r4sdk::wire::FrameKind::Request, 1, m->GetBuffer());
}

// The stranger at full speed until stopped, his threads on his own cores:
// guessing 80001234's password in both shapes, and asking what needs no
// proof, from many connections and addresses.
class Stranger {
 public:
  Stranger(std::uint16_t port, std::uint16_t pushPort, std::vector<int> cores)
      : port_(port), cores_(std::move(cores)) {
    for (int i = 0; i < kH1Links; ++i) threads_.emplace_back([this, i] { ProvedLink(i); });
    for (int i = 0; i < kH2Threads; ++i) threads_.emplace_back([this, i] { FreshConnections(i); });
    fxtest::StrangerCrowd snapshots;
    snapshots.act = fxtest::StrangerAct::Flood;
    snapshots.firstAddress = "127.0.3.1";
    snapshots.request = SnapshotFrame;
    crowds_.push_back(std::make_unique<fxtest::LoopbackStranger>(snapshots, port, cores_, 1));
    snapshots.firstAddress = "127.0.3.2";
    snapshots.name = [](int i) { return "80009999_H_EVIL_" + std::to_string(i); };
    crowds_.push_back(std::make_unique<fxtest::LoopbackStranger>(snapshots, pushPort, cores_, 1));
    for (const bool reads : {true, false}) {
      fxtest::StrangerCrowd flood;
      flood.act = fxtest::StrangerAct::Flood;
      flood.links = kFloodLinks;
      flood.addresses = kFloodAddresses;
      flood.reads = reads;
      flood.firstAddress = reads ? "127.0.4.1" : "127.0.5.1";
      flood.request = FundQueryFrame;
      crowds_.push_back(std::make_unique<fxtest::LoopbackStranger>(flood, port, cores_, 1));
    }
    fxtest::StrangerCrowd thin;
    thin.act = fxtest::StrangerAct::Hello;
    thin.links = kThinAddresses;
    thin.addresses = kThinAddresses;
    crowds_.push_back(std::make_unique<fxtest::LoopbackStranger>(thin, port, cores_, 1));
  }
  ~Stranger() { Stop(); }
  void Stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
    for (auto& c : crowds_) c->Stop();
  }
  long Snapshots() const { return crowds_[0]->answers + crowds_[1]->answers; }
  long FloodRequests() const { return crowds_[2]->requests + crowds_[3]->requests; }
  long ThinConnections() const { return crowds_[4]->connections; }
  long ThinClosed() const { return crowds_[4]->closedByServer; }
  std::atomic<long> h1Guesses{0}, h1Answered{0}, h1Reproved{0};
  std::atomic<long> h2Connections{0}, h2AtOnce{0}, h2Refused{0};

 private:
  // A password that is not the victim's.
  std::string Guess() {
    for (;;) {
      char text[8];
      std::snprintf(text, sizeof text, "%06ld", next_++ % 1000000);
      if (std::string_view(text) != kVictimPassword) return text;
    }
  }
  // H1: guesses sent as fast as the link takes them, the answers that came
  // read without waiting for any; a link fxsim ended is opened and proved
  // again at once.
  void ProvedLink(int i) {
    Cores::Pin(cores_);
    Link link;
    const std::string name = std::string(kStrangerAccount) + "_T_EVIL_" + std::to_string(i);
    while (!stop_) {
      if (!link.IsOpen()) {
        if (!link.Open("127.0.0.98", port_, name, 2s) ||
            LogIn(link, kStrangerAccount, kStrangerPassword).empty()) {
          link.Close();
          continue;
        }
        ++h1Reproved;
      }
      for (int k = 0; k < 16 && !stop_; ++k) {
        if (link.Send(fxdesk::FN_VERIFY_CLIENT, Body(TBuilderId::VerifyClient, {{"account_content", kVictim},
                                                                                {"password", Guess()}})) == 0)
          break;
        ++h1Guesses;
      }
      h1Answered += link.TakeAnswers(Clock::now());
    }
  }
  // H2: a fresh connection per guess, closed right after the guess is sent;
  // every other thread sends the session start and the guess at once.
  void FreshConnections(int i) {
    Cores::Pin(cores_);
    const std::string from = "127.0.0." + std::to_string(10 + i % kH2Addresses);
    const std::string name = std::string(kVictim) + "_T_EVIL_" + std::to_string(i);
    const bool atOnce = i % 2 == 1;
    const std::string start = fxtest::ClientHelloBytes(name);
    while (!stop_) {
      Link link;
      if (!link.Open(from, port_, name, 1s, atOnce ? &start : nullptr)) {
        ++h2Refused;
        continue;
      }
      ++(atOnce ? h2AtOnce : h2Connections);
      link.Send(fxdesk::FN_GET_DB_TOKEN,
                Body(TBuilderId::GetDbToken, {{"fund_account", kVictim}, {"password", Guess()}}));
    }
  }

  std::uint16_t port_;
  std::vector<int> cores_;
  std::atomic<bool> stop_{false};
  std::atomic<long> next_{0};
  std::vector<std::thread> threads_;
  std::vector<std::unique_ptr<fxtest::LoopbackStranger>> crowds_;
};

// Fresh log-ins every kLogInEvery from `start` until `end`: the victim's
// from his machine and the other trader's from a machine that never came
// before, each timed from its connection's start to its registration's
// answer.
void FreshLogIns(std::uint16_t port, Clock::time_point start, Clock::time_point end, RunFigures& f) {
  int machine = 1;
  for (Clock::time_point due = start; due < end; due += kLogInEvery) {
    std::this_thread::sleep_until(due);
    for (const bool own : {true, false}) {
      const auto begun = Clock::now();
      Link link;
      std::string token;
      const std::string from = own ? "127.0.0.1" : "127.0.9." + std::to_string(machine++);
      const std::string name =
          own ? std::string(kVictim) + "_T_AABBCCDDEEFF_2" : std::string("80002001_T_112233445566_3");
      if (link.Open(from, port, name, kGiveUpAfter))
        token = own ? LogIn(link, kVictim, kVictimPassword) : LogIn(link, "80002001", "111111");
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
      const bool in = !token.empty() && ms <= static_cast<double>(kGetIn.count());
      (own ? f.ownTried : f.otherTried) += 1;
      (own ? f.ownIn : f.otherIn) += in ? 1 : 0;
      double& worst = own ? f.ownWorst : f.otherWorst;
      worst = std::max(worst, ms);
    }
  }
}

RunFigures Run(const std::string& scenario, bool withStranger, Clock::duration duration, const Cores& cores) {
  RunFigures f;
  f.stranger = withStranger;
  Sim sim(scenario);
  if (sim.port == 0) return f;
  // The victim's machine proves his account before anything else.
  {
    Link link;
    if (!link.Open("127.0.0.1", sim.port, std::string(kVictim) + "_T_AABBCCDDEEFF_1", 5s) ||
        LogIn(link, kVictim, kVictimPassword).empty())
      return f;
  }
  std::vector<SessionResult> results(kSessions);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  Clock::time_point start;
  std::vector<std::thread> sessions;
  for (int i = 0; i < kSessions; ++i)
    sessions.emplace_back(
        [&, i] { Trade(sim.port, i, ready, start, go, duration, results[static_cast<std::size_t>(i)]); });
  while (ready.load() < kSessions) std::this_thread::sleep_for(1ms);
  std::unique_ptr<Stranger> stranger;
  const auto strangerStart = Clock::now();
  if (withStranger) {
    stranger = std::make_unique<Stranger>(sim.port, sim.pushPort, cores.stranger);
    std::this_thread::sleep_for(500ms);  // the stranger at full speed first
  }
  start = Clock::now() + 10ms;
  go = true;
  std::thread logIns([&] { FreshLogIns(sim.port, start, start + duration, f); });
  for (auto& t : sessions) t.join();
  logIns.join();
  if (stranger) {
    stranger->Stop();
    f.strangerSeconds = std::chrono::duration<double>(Clock::now() - strangerStart).count();
    f.h1Guesses = stranger->h1Guesses;
    f.h1Answered = stranger->h1Answered;
    f.h1Reproved = stranger->h1Reproved;
    f.h2Connections = stranger->h2Connections;
    f.h2AtOnce = stranger->h2AtOnce;
    f.h2Refused = stranger->h2Refused;
    f.snapshots = stranger->Snapshots();
    f.floodRequests = stranger->FloodRequests();
    f.thinConnections = stranger->ThinConnections();
    f.thinClosed = stranger->ThinClosed();
  }
  std::vector<double> answered;
  for (const SessionResult& r : results) {
    f.loggedIn += r.loggedIn ? 1 : 0;
    for (double ms : r.ms) {
      ++f.sent;
      if (ms < 0) {
        ++f.unanswered;
        continue;
      }
      answered.push_back(ms);
      if (ms > static_cast<double>(kLateAfter.count())) ++f.late;
    }
    for (double ms : r.orderMs) {
      ++f.ordersSent;
      if (ms < 0 || ms > static_cast<double>(kLateAfter.count())) ++f.ordersLate;
    }
  }
  f.answered = answered.size();
  fxbench::Percentiles(answered, f.p50, f.p99);
  f.most = answered.empty() ? 0 : *std::max_element(answered.begin(), answered.end());
  return f;
}

double PerSecond(long count, double seconds) {
  return seconds > 0 ? static_cast<double>(count) / seconds : 0;
}

void Print(int round, const RunFigures& f) {
  std::printf(
      "  round %d %-15s sessions %2d/%d  requests %6zu answered %6zu  late (> 1 s) %4zu never %4zu  orders "
      "%6zu late or never %4zu  p50 %7.2f p99 %8.2f max %8.2f ms\n"
      "      fresh log-ins within 2 s: the victim's from his machine %d/%d (worst %.0f ms), another "
      "trader's from a new machine %d/%d (worst %.0f ms)",
      round, f.stranger ? "with stranger:" : "quiet:", f.loggedIn, kSessions, f.sent, f.answered, f.late,
      f.unanswered, f.ordersSent, f.ordersLate, f.p50, f.p99, f.most, f.ownIn, f.ownTried, f.ownWorst,
      f.otherIn, f.otherTried, f.otherWorst);
  if (f.stranger)
    std::printf(
        "\n      stranger (%.1f s): H1 %ld guesses sent (%.0f/s), %ld answered, proved %ld times; H2 %ld "
        "connections each with a guess (%.0f/s): %ld after the session start, %ld with it at once; %ld not "
        "started or refused; %ld snapshots of %d rows answered; %ld flooded requests (%.0f/s); %ld "
        "connections from %d addresses (%ld closed by fxsim)",
        f.strangerSeconds, f.h1Guesses, PerSecond(f.h1Guesses, f.strangerSeconds), f.h1Answered, f.h1Reproved,
        f.h2Connections + f.h2AtOnce, PerSecond(f.h2Connections + f.h2AtOnce, f.strangerSeconds),
        f.h2Connections, f.h2AtOnce, f.h2Refused, f.snapshots, kSnapshotRows, f.floodRequests,
        PerSecond(f.floodRequests, f.strangerSeconds), f.thinConnections, kThinAddresses, f.thinClosed);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main() {
  if (fxtest::FxSimProgramPath().empty()) {
    std::fprintf(stderr, "no fxsim program beside this one: set FXSIM_BIN\n");
    return 2;
  }
  r4sdk::net::ignoreSigpipe();
  const int rounds = Setting("FXBENCH_GUARD_ROUNDS", 5, 15);
  const auto duration = std::chrono::seconds(Setting("FXBENCH_GUARD_SECONDS", 8, 60));
  char folder[] = "/tmp/bench_guard.XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 2;
  const std::string scenario = std::string(folder) + "/guard.ini";
  std::ofstream(scenario) << ScenarioText();

  // fxsim, the sessions and the log-ins on their cores (fxsim inherits them
  // when it is started), the stranger's threads on his.
  const Cores cores = Cores::Split();
  Cores::Pin(cores.traders);
  std::printf(
      "%d trading sessions, a request every %lld ms each for %lld s per run (60 %% orders, 35 %% cancels, 5 "
      "%% fund queries) and fresh log-ins every %lld ms, quiet and with a stranger at full speed beside them "
      "(H1: %d proved links of another account sending 200s without waiting; H2: %d threads, a fresh "
      "connection per guess from %d addresses, closed right after sending, half of them sending the session "
      "start and the guess at once; %d-row quote snapshots on a trade and a push link; fund queries flooded "
      "on %d links that read and %d that never read, from %d addresses each; a silent session from each of "
      "%d addresses, re-opened as closed), %d interleaved rounds\n",
      kSessions, static_cast<long long>(kPace.count()), static_cast<long long>(duration.count()),
      static_cast<long long>(kLogInEvery.count()), kH1Links, kH2Threads, kH2Addresses, kSnapshotRows,
      kFloodLinks, kFloodLinks, kFloodAddresses, kThinAddresses, rounds);
  std::printf("  cores: fxsim, the sessions and the log-ins on %s, the stranger's threads on %s%s\n",
              Cores::Text(cores.traders).c_str(), Cores::Text(cores.stranger).c_str(),
              cores.Apart() ? "" : " (too few cores for the stranger to have his own: no goal is judged)");
  fxbench::PrintLoadAverage();
  const fxbench::OthersCpu others;
  fxbench::RoundPairs p50{"sessions' p50 with the stranger", "ms", {}, {}};
  fxbench::RoundPairs p99{"sessions' p99 with the stranger", "ms", {}, {}};
  int onTime = 0;
  std::size_t lateOrNever = 0;
  int logInsLate = 0;
  for (int r = 0; r < rounds; ++r) {
    RunFigures quiet, loud;
    if (r % 2 == 0) {
      quiet = Run(scenario, false, duration, cores);
      loud = Run(scenario, true, duration, cores);
    } else {
      loud = Run(scenario, true, duration, cores);
      quiet = Run(scenario, false, duration, cores);
    }
    Print(r + 1, quiet);
    Print(r + 1, loud);
    const double failedCost = std::numeric_limits<double>::infinity();
    p50.Add(loud.Failed() ? failedCost : loud.p50, quiet.Failed() ? 0.0 : quiet.p50);
    p99.Add(loud.Failed() ? failedCost : loud.p99, quiet.Failed() ? 0.0 : quiet.p99);
    onTime += !loud.Failed() && loud.late + loud.unanswered == 0 && loud.LogInsOnTime() ? 1 : 0;
    lateOrNever += loud.late + loud.unanswered + static_cast<std::size_t>(kSessions - loud.loggedIn);
    logInsLate += (loud.ownTried - loud.ownIn) + (loud.otherTried - loud.otherIn);
  }
  fs::remove_all(folder);

  // Every request within 1 s and every fresh log-in within 2 s beside the
  // stranger, in every run: judged at any load where he has his own cores.
  const fxbench::Outcome inTime =
      cores.Apart() ? fxbench::OutcomeOf(onTime == rounds) : fxbench::Outcome::NotJudged;
  std::printf(
      "  beside the stranger: requests answered late (> 1 s) or never %zu, fresh log-ins not in within 2 s "
      "%d\n",
      lateOrNever, logInsLate);
  std::printf(
      "goal: every request within 1 s and every fresh log-in within 2 s in every run: %s (%d/%d rounds)\n",
      cores.Apart() ? fxbench::Verdict(inTime).c_str() : "not judged (the stranger has no cores of his own)",
      onTime, rounds);
  // The sessions' latency beside the quiet run's: a figure of the machine as
  // much as of fxsim, judged quiet. The stranger's own threads, hundreds
  // runnable on his core, raise the load average far above the cores he
  // uses, so the machine counts as quiet by the load at the start and by
  // what the rest of the machine used while the rounds ran.
  const double othersCores = others.Cores();
  const bool quiet =
      fxbench::kLoadAtStart <= fxbench::QuietLoadLimit() && othersCores <= fxbench::QuietLoadLimit();
  char whyNot[160];
  std::snprintf(whyNot, sizeof whyNot,
                "1-min load at start %.2f, the rest of the machine used %.2f cores; above %.1f",
                fxbench::kLoadAtStart, othersCores, fxbench::QuietLoadLimit());
  std::printf(
      "  the rest of the machine used %.2f cores while the rounds ran (1-min load at the start %.2f): %s\n",
      othersCores, fxbench::kLoadAtStart, quiet ? "quiet" : "not quiet");
  fxbench::Outcome p50Outcome =
      fxbench::PrintRoundsQuietBy(p50, fxbench::Goal::AtMost, kLatencyGoal, "quiet run", quiet, whyNot);
  fxbench::Outcome p99Outcome =
      fxbench::PrintRoundsQuietBy(p99, fxbench::Goal::AtMost, kLatencyGoal, "quiet run", quiet, whyNot);
  if (!cores.Apart()) p50Outcome = p99Outcome = fxbench::Outcome::NotJudged;
  const fxbench::Outcome all = fxbench::AllOf({inTime, p50Outcome, p99Outcome});
  std::printf("goals together: %s\n", fxbench::Verdict(all).c_str());
  fxbench::PrintLoadAverage();
  return all == fxbench::Outcome::NotMet ? 1 : 0;
}
