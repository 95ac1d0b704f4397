// Quotes on the VIP edition's push link, beside fxdesk's, in one run.
//
// What a measured quote goes through: a server pushes it as a message of
// its own (620003, issue 16) to the push session that subscribed its
// contract: the VIP session's body carries the record's first 308 bytes,
// fxdesk's all 312 (the body is packed once and its record patched for each
// quote); loopback TCP; the client's r4sdk connection frames it and calls
// the link object's SDK callback on its thread, which opens the body,
// copies the record and queues it for the market-price thread; that thread
// hands the queued quotes to the main thread by a synchronised call, where
// the quote handler runs and calls the main window's price-row update. The
// probe is that update: it takes the quote's push time (written into the
// record just before the push) and its sequence number (the last price).
// Not measured: painting; the main window is each edition's recording fake
// with its quote views reduced to the probe (the VIP handler's move of the
// positions' profits by each quote, which fxdesk makes on a calculation
// queue this bench leaves out, reduced to nothing). The main thread here is the
// program's own thread running platform::PlainDispatcher (a task queue under
// a condition variable), not Qt's event loop as in the programs: alike for
// the three paths, so the ratios compare like with like, but each hand-over
// costs less than under Qt's loop (bench_queues measures both).
//
//   VIP:    vip::TFuturesR4Comm push link, its callback, vip::TRCThreadManager's
//           market-price thread, vip::TPushHandlers::ShowQuote.
//   fxdesk: fxdesk::TFuturesR4Comm push link, its callback,
//           fxdesk::TMarketPriceProessThread::ShowQuote.
//
// The floor, in the same run and from the same server: a bare r4sdk push
// connection whose callback copies the record out of each message at the
// place the run's message holds it (nothing parsed). For latency it puts
// the record into a list and, when the list was empty, posts one task to
// the main thread that takes every record waiting to the same probe: the
// transport, the SDK's framing and a batched hand-over to the main thread,
// and nothing else. For capacity the probe takes the record on the SDK's
// thread: the transport and the framing alone, less than any client of the
// quotes can do.
//
// Runs, each path (floor, VIP, fxdesk) in turn within a round, the order
// turning from round to round (fifteen rounds of the first kind, eleven of
// the second); every run is printed and the verdicts rest on the median of the
// rounds' ratios. A run that did not get every quote pushed and handled,
// in order, has no figure (0 quotes/s, an endless latency), is printed as
// such and fails its round.
// (1) the client's own capacity: 400,000 quotes a run (some half a second
// on a quiet machine: shorter runs made the rounds' ratios swing) from a
// source that is never the pace: a server on loopback in this process that
// writes the run's frames, made before the clock starts, as fast as the
// socket takes them, so that quotes wait in front of the client from the
// start. Goal: the VIP path at least 0.9 of fxdesk's quotes/s, none lost,
// none out of order; the VIP path at least 100,000 quotes/s (a goal on a
// figure alone: judged on a quiet machine only, bench/Rounds.h).
// (2) latency at 20,000 quotes/s for 1 s a run, pushed by an in-process
// fxsim to the sessions that subscribed (fxsim told to keep these push-only
// links, which never log in, through every round); goal: the VIP path's p50
// and p99 each at most 1.2 times fxdesk's.
// Each figure is also printed beside the floor's of the same round: a path
// that beats the floor says the floor is no floor.
//
// The machine is shared: pin it (taskset -c 2-5 build/bench/bench_vip_link);
// the load average is printed with the results.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Measure.h"
#include "Rounds.h"
#include "platform/core/Dispatcher.h"
#include "platform/r4sdk/Frame.h"
#include "platform/r4sdk/Handshake.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "platform/r4sdk/Transport.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/vip/VipEdition.h"
#include "tests/support/Loopback.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/requests/uRCTradeProc.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/link/threads/uRCThreadManager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kVipAccount[] = "80009001";
constexpr char kDeskAccount[] = "80001234";
constexpr int kCapacityRounds = 15;
constexpr int kLatencyRounds = 11;
constexpr long kCapacityQuotes = 400000;
constexpr double kCapacityGoal = 100000;
constexpr double kCapacityRatioGoal = 0.9;
constexpr double kLatencyRate = 20000;
constexpr double kLatencySeconds = 1.0;
constexpr long kLatencyQuotes = static_cast<long>(kLatencyRate * kLatencySeconds);
constexpr double kLatencyRatioGoal = 1.2;

double NowNs() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// The probe in the main window's price-row update: one thread takes the
// quotes of a run (the main thread, or the capacity floor's SDK thread);
// the count is what other threads read while it runs.
struct Probe {
  std::atomic<long> handled{0};
  std::vector<double> latencyUs;
  double lastSeq = 0;
  long outOfOrder = 0;

  void Take(const fxdesk::TQuoteRecord& q) {
    latencyUs.push_back((NowNs() - q.AvgPrice) / 1000.0);
    if (q.CurrentPrice <= lastSeq) ++outOfOrder;
    lastSeq = q.CurrentPrice;
    handled.fetch_add(1, std::memory_order_release);
  }
  void Reset() {
    latencyUs.clear();
    latencyUs.reserve(1 << 18);
    lastSeq = 0;
    outOfOrder = 0;
    handled = 0;
  }
};

// Each edition's quote views are reduced to the probe. The VIP handler also
// moves the positions' profits by every quote (fxdesk does that on its
// calculation queue, which this bench leaves out): here a view like the
// others, reduced to nothing, rather than the fake's record of every quote
// in a list that grows through the whole program.
class VipWindow : public vip::testing::FakeMainWindowServices {
 public:
  explicit VipWindow(Probe& probe) : probe_(probe) {}
  void FollowEntrustPrice(const vip::TQuoteRecord&) override {}
  void UpdatePriceRow(int, const vip::TQuoteRecord& q) override { probe_.Take(q); }
  void CalculateHoldProfits(const vip::TQuoteRecord&) override {}

 private:
  Probe& probe_;
};

class DeskWindow : public fxdesk::testing::FakeMainWindowServices {
 public:
  explicit DeskWindow(Probe& probe) : probe_(probe) {}
  void FollowEntrustPrice(const fxdesk::TQuoteRecord&) override {}
  void UpdatePriceRow(int, const fxdesk::TQuoteRecord& q) override { probe_.Take(q); }

 private:
  Probe& probe_;
};

struct RunResult {
  long pushed = 0;
  long handled = 0;
  long outOfOrder = 0;
  double perSecond = 0;
  double sourceSeconds = 0;     // until the last quote was handed to the server
  double sourceCpuSeconds = 0;  // the queued source's thread CPU time
  double p50 = 0, p99 = 0;      // microseconds
  std::vector<double> latencyUs;
};

// Every quote of the run pushed and handled, none out of order.
bool Complete(const RunResult& r, long count) {
  return r.pushed == count && r.handled == count && r.outOfOrder == 0;
}

// The floor's client: a bare push connection whose callback copies each
// pushed record out of its message (at the place the run's message has it,
// so nothing is parsed) into a list; the first record of an empty list
// posts the task that hands the list to the main thread.
class FloorCallback final : public r4sdk::ICallbackInterface {
 public:
  // handOver false: the probe takes each record on the SDK's thread, with
  // no hand-over at all.
  FloorCallback(Probe& probe, bool handOver) : probe_(probe), handOver_(handOver) {}
  // The run's message: its length and where the record lies in it.
  void Expect(std::size_t length, std::size_t recordAt) {
    length_ = length;
    recordAt_ = recordAt;
  }

  void OnConnectionReady(const r4sdk::ConnectionPtr&) override {}
  void OnConnectionClosed(const r4sdk::ConnectionPtr&) override {}
  void OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char* buffer, std::size_t length) override {
    if (length != length_.load() || recordAt_.load() + fxsim::kVipQuoteBytes > length) return;
    fxdesk::TQuoteRecord q{};
    std::memcpy(&q, buffer + recordAt_.load(), fxsim::kVipQuoteBytes);
    if (!handOver_) {
      probe_.Take(q);
      return;
    }
    bool first = false;
    {
      std::lock_guard lock(mutex_);
      first = waiting_.empty();
      waiting_.push_back(q);
    }
    if (first) platform::dispatcher().post([this] { HandOver(); });
  }

 private:
  void HandOver() {
    {
      std::lock_guard lock(mutex_);
      taken_.swap(waiting_);
    }
    for (const fxdesk::TQuoteRecord& q : taken_) probe_.Take(q);
    taken_.clear();
  }

  Probe& probe_;
  const bool handOver_;
  std::atomic<std::size_t> length_{0};
  std::atomic<std::size_t> recordAt_{0};
  std::mutex mutex_;
  std::vector<fxdesk::TQuoteRecord> waiting_;
  std::vector<fxdesk::TQuoteRecord> taken_;  // main thread only
};

enum class Path { Floor, Vip, Desk };
constexpr Path kPaths[] = {Path::Floor, Path::Vip, Path::Desk};
const char* PathName(Path p) { return p == Path::Floor ? "floor" : p == Path::Vip ? "VIP" : "fxdesk"; }

// Who pushes a run's quotes: the in-process fxsim to the sessions that
// subscribed, or the source server straight into its sessions' queues.
enum class Source { FxSim, Queued };

// The source that is never the pace: a server on loopback that starts each
// client's session as the SDK's servers do, then writes a run's messages,
// framed in advance, as fast as the socket takes them, so that quotes wait
// in front of the client from the start. Its thread's CPU time beside the
// run's length shows that it waited for the client, not the other way.
class QueuedSource {
 public:
  std::string Start() {
    listener_ = fxtest::ListenLoopback(4, port_);
    return listener_ < 0 ? "source: no listening socket" : std::string();
  }
  ~QueuedSource() {
    if (listener_ >= 0) ::close(listener_);
  }
  std::uint16_t Port() const { return port_; }

  // The next client's session, started; null when none came within 5 s.
  std::unique_ptr<r4sdk::net::Transport> Accept() {
    using namespace r4sdk;
    const auto deadline = net::Clock::now() + std::chrono::seconds(5);
    if (!net::waitFd(listener_, POLLIN, deadline)) return nullptr;
    net::Fd fd(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd) return nullptr;
    auto transport = net::makePlainTransport(std::move(fd));
    wire::FrameReader reader(wire::kMaxHandshakeFrame, wire::kServerHandshakeKinds, 1024);
    net::PeerInfo peer;
    if (!net::serverHandshake(*transport, reader, net::ServerAuth{}, deadline, peer).ok()) return nullptr;
    return transport;
  }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
};

// The push message fxsim sends for a body (see its PushData).
std::string PushMessage(const std::string& body) {
  auto m = r4sdk::NewESBMessage(0);
  m->Prepare(r4sdk::PACKET_ANSWER, fxsim::kFnPushData);
  m->GetItem(r4sdk::TAG_RETURN_CODE)->SetInt(0);
  m->GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueQuote);
  m->GetItem(r4sdk::TAG_BODY)->SetRawData(body.data(), body.size());
  return std::string(m->GetBuffer());
}

// Writes the quote's sequence number (as its last price) and the time now
// (as its average price) into the record at `at`.
void Patch(std::string& bytes, std::size_t at, long n) {
  const double seq = static_cast<double>(n + 1);
  const double now = NowNs();
  std::memcpy(bytes.data() + at + offsetof(fxdesk::TQuoteRecord, CurrentPrice), &seq, sizeof seq);
  std::memcpy(bytes.data() + at + offsetof(fxdesk::TQuoteRecord, AvgPrice), &now, sizeof now);
}

// fxsim with an account of each edition, each edition's push link subscribed
// to a contract of its own; and the queued source, with a second push link
// of each path connected to it.
class Bench {
 public:
  std::string Start() {
    fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
    s.subsystems = {1, 2};
    // Only push links connect to fxsim here, with no trade link that logs
    // in: fxsim would end them as links that proved nothing after its 30 s,
    // in the middle of the rounds, and every later run of theirs would get
    // no quote at all.
    s.unprovedLinkMs = 0;
    fxsim::SimAccount vipAccount = s.accounts.at(0);
    vipAccount.fundAccount = kVipAccount;
    vipAccount.subsystem = 2;
    s.accounts.push_back(vipAccount);
    vipCode_ = s.contracts.at(0).code;
    deskCode_ = s.contracts.at(1).code;
    floorCode_ = s.contracts.at(2).code;
    sim_ = std::make_unique<fxsim::FxSim>(s);
    if (sim_->Start() != 0) return "fxsim: " + sim_->LastError();
    {
      std::lock_guard lock(sim_->StateMutex());
      vipQuote_ = *sim_->Quotes().Quote(vipCode_);
      deskQuote_ = *sim_->Quotes().Quote(deskCode_);
      floorQuote_ = *sim_->Quotes().Quote(floorCode_);
    }
    if (std::string e = source_.Start(); !e.empty()) return e;

    if (!vipThreads_.CreateThreads()) return "VIP threads";
    vipWindow_.marketQueue = vipThreads_.MarketPriceThread();
    vipWindow_.op.FundAccount = kVipAccount;
    vipWindow_.op.PushServer = "127.0.0.1";
    deskWindow_.marketPriceQueue = &deskMarket_;
    deskWindow_.op.FundAccount = kDeskAccount;
    deskWindow_.op.PushServer = "127.0.0.1";

    // fxsim's links, subscribed.
    vipWindow_.op.PushPort = sim_->PushPort();
    vipPush_.ConfigPushConnection(vipWindow_.op, {});
    vipPush_.CreatePushConnection();
    if (vipPush_.ConnectPush() != 0 || !main_.pumpUntil([&] { return vipPush_.IsPushConnected(); }))
      return "VIP push link";
    vipPush_.SubscribeQuotes({vipCode_});
    deskWindow_.op.PushPort = sim_->PushPort();
    deskPush_.ConfigPushConnection(deskWindow_.op, {});
    deskPush_.CreatePushConnection();
    if (deskPush_.ConnectPush() != 0 || !main_.pumpUntil([&] { return deskPush_.IsPushConnected(); }))
      return "fxdesk push link";
    deskPush_.SubscribeQuotes({deskCode_});
    floorConnection_ = FloorConnection(sim_->PushPort(), floorCallback_);
    if (!floorConnection_) return "floor push link";
    if (!SubscribeFloor()) return "floor subscription";
    if (!sim_->WaitForSubscription(fxsim::kIssueQuote, floorCode_, std::chrono::seconds(5)) ||
        !sim_->WaitForSubscription(fxsim::kIssueQuote, vipCode_, std::chrono::seconds(5)) ||
        !sim_->WaitForSubscription(fxsim::kIssueQuote, deskCode_, std::chrono::seconds(5)))
      return "subscriptions";

    // The queued source's links, one at a time, so that each session is
    // known by the order it started in.
    const auto connect = [this](Path path, const std::function<bool()>& link) {
      auto accepted = std::async(std::launch::async, [this] { return source_.Accept(); });
      const bool linked = link();
      queued_[static_cast<int>(path)] = accepted.get();
      return linked && queued_[static_cast<int>(path)] != nullptr;
    };
    if (!connect(Path::Floor, [this] {
          queuedFloorConnection_ = FloorConnection(source_.Port(), queuedFloorCallback_);
          return queuedFloorConnection_ != nullptr;
        }))
      return "floor link to the source";
    if (!connect(Path::Vip, [this] {
          auto op = vipWindow_.op;
          op.PushPort = source_.Port();
          vipQueued_.ConfigPushConnection(op, {});
          vipQueued_.CreatePushConnection();
          return vipQueued_.ConnectPush() == 0;
        }))
      return "VIP link to the source";
    if (!connect(Path::Desk, [this] {
          auto op = deskWindow_.op;
          op.PushPort = source_.Port();
          deskQueued_.ConfigPushConnection(op, {});
          deskQueued_.CreatePushConnection();
          return deskQueued_.ConnectPush() == 0;
        }))
      return "fxdesk link to the source";
    return {};
  }

  ~Bench() {
    if (floorConnection_) floorConnection_->Close();
    if (queuedFloorConnection_) queuedFloorConnection_->Close();
    vipPush_.DetachCallbacks();
    vipQueued_.DetachCallbacks();
    deskPush_.DetachCallbacks();
    deskQueued_.DetachCallbacks();
    vipThreads_.StopThreads();
    deskMarket_.Stop();
    if (sim_) sim_->Stop();
    main_.processPending();
    platform::setDispatcher(nullptr);
  }

  // Pushes `count` quotes of one path's contract from the source, at `rate`
  // a second (0: as fast as the source takes them), and waits until the
  // main thread has handled them all or nothing moves for 10 s.
  RunResult Run(Path path, Source source, long count, double rate) {
    const bool vip = path == Path::Vip;
    Probe& probe = path == Path::Floor ? floorProbe_ : vip ? vipProbe_ : deskProbe_;
    probe.Reset();
    // One push message body per path, its record patched for every quote;
    // the floor's carries the VIP edition's 308 bytes.
    fxdesk::TQuoteRecord base = path == Path::Floor ? floorQuote_ : vip ? vipQuote_ : deskQuote_;
    const std::string record(reinterpret_cast<const char*>(&base),
                             path == Path::Desk ? sizeof base : fxsim::kVipQuoteBytes);
    const std::string body = fxsim::PackQuoteRows({record});
    const std::size_t inBody = body.find(record);
    if (inBody == std::string::npos) return {};
    {
      const std::string message = PushMessage(body);
      const std::size_t inMessage = message.find(record);
      if (inMessage == std::string::npos) return {};
      floorCallback_->Expect(message.size(), inMessage);
      queuedFloorCallback_->Expect(message.size(), inMessage);
    }
    const std::string& code = path == Path::Floor ? floorCode_ : vip ? vipCode_ : deskCode_;
    std::atomic<long> pushed{0};
    std::atomic<bool> sourceDone{false};
    std::atomic<double> sourceSeconds{0}, sourceCpu{0};
    std::thread pusher;
    Clock::time_point t0;
    if (source == Source::FxSim) {
      t0 = Clock::now();
      // The body's record patched for every quote; fxsim packs it into its
      // message.
      std::string bytes = body;
      pusher = std::thread([&, bytes]() mutable {
        for (long n = 0; n < count; ++n) {
          if (rate > 0) {
            const auto due =
                t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate));
            if (Clock::now() < due) std::this_thread::sleep_until(due);
          }
          Patch(bytes, inBody, n);
          if (sim_->PushIssue(fxsim::kIssueQuote, code, bytes) == 1)
            pushed.fetch_add(1, std::memory_order_relaxed);
        }
        sourceSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        sourceDone = true;
      });
    } else {
      // Every quote's frame made before the clock starts, written as fast
      // as the socket takes them. The buffer is the bench's, kept from run
      // to run: its pages are not faulted in afresh for every run.
      const std::string message = PushMessage(body);
      const std::size_t inMessage = message.find(record);
      frames_.clear();
      frames_.reserve(static_cast<std::size_t>(count) * (message.size() + r4sdk::wire::kHeaderSize));
      std::string m = message;
      for (long n = 0; n < count; ++n) {
        Patch(m, inMessage, n);
        r4sdk::wire::appendFrame(frames_, r4sdk::wire::FrameKind::Push, 0, m);
      }
      r4sdk::net::Transport& out = *queued_[static_cast<int>(path)];
      t0 = Clock::now();
      pusher = std::thread([&] {
        const double cpu0 = fxbench::ThreadCpuSeconds();
        const auto start = Clock::now();
        if (r4sdk::net::writeAll(out, frames_, r4sdk::net::Clock::now() + std::chrono::seconds(60)).ok())
          pushed = count;
        sourceSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        sourceCpu = fxbench::ThreadCpuSeconds() - cpu0;
        sourceDone = true;
      });
    }
    // Done when every quote was handled, or when the source has finished
    // and every quote it got out was (it got fewer out when a link was
    // gone); a quote lost on the way ends the wait once nothing has moved
    // for 10 s.
    const auto done = [&] {
      const long handled = probe.handled.load(std::memory_order_acquire);
      return handled >= count || (sourceDone.load() && handled >= pushed.load());
    };
    long seen = -1;
    Clock::time_point lastMove = Clock::now();
    while (!done()) {
      main_.pumpUntil(done, std::chrono::milliseconds(50));
      const long now = probe.handled.load();
      if (now != seen) {
        seen = now;
        lastMove = Clock::now();
      } else if (Clock::now() - lastMove > std::chrono::seconds(10)) {
        break;
      }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    pusher.join();
    RunResult r;
    r.pushed = pushed.load();
    r.handled = probe.handled.load();
    r.outOfOrder = probe.outOfOrder;
    r.perSecond = static_cast<double>(r.handled) / wall;
    r.sourceSeconds = sourceSeconds.load();
    r.sourceCpuSeconds = sourceCpu.load();
    r.latencyUs = probe.latencyUs;
    fxbench::Percentiles(r.latencyUs, r.p50, r.p99);
    // A run that did not deliver every quote, in order, has no figure: the
    // rate of a failed run is 0, its latency endless (bench/Rounds.h).
    if (!Complete(r, count)) {
      r.perSecond = 0;
      r.p50 = r.p99 = std::numeric_limits<double>::infinity();
    }
    return r;
  }

 private:
  static constexpr char kFloorLogin[] = "80001234_H_AABBCCDDEEFF_7";

  r4sdk::ConnectionPtr FloorConnection(std::uint16_t port, const std::shared_ptr<FloorCallback>& callback) {
    auto config = r4sdk::NewConfig();
    config->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(port));
    config->SetString("r4sdk", "login_name", kFloorLogin);
    config->SetString("r4sdk", "heartbeat_time", "0");
    auto connection = r4sdk::NewConnection(config);
    connection->Create(callback);
    if (connection->Connect(3000) != 0) return nullptr;
    return connection;
  }

  bool SubscribeFloor() {
    const std::unique_ptr<TBizPacker> keys = NewBizPacker(TBizFormat::Biz2);
    fxdesk::TPreParePack::PackSubscribeQuotes(*keys, {floorCode_});
    const std::string_view packed = keys->GetPack();
    auto m = r4sdk::NewESBMessage(0);
    m->Prepare(r4sdk::PACKET_REQUEST, fxsim::kFnSubscribe);
    m->GetItem(r4sdk::TAG_SUBSCRIBE_KEYS)->SetRawData(packed.data(), packed.size());
    m->GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(kFloorLogin);
    m->GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueQuote);
    const std::string_view request = m->GetBuffer();
    return floorConnection_->Send(request.data(), request.size(), r4sdk::kSendCallback) >= 0;
  }

  platform::PlainDispatcher main_;
  bool installed_ = [this] {
    platform::setDispatcher(&main_);
    return true;
  }();
  std::unique_ptr<fxsim::FxSim> sim_;
  QueuedSource source_;
  std::string frames_;                                // the queued source's frames of the current run
  std::unique_ptr<r4sdk::net::Transport> queued_[3];  // by Path
  std::string vipCode_, deskCode_, floorCode_;
  fxdesk::TQuoteRecord vipQuote_{}, deskQuote_{}, floorQuote_{};

  Probe floorProbe_;
  std::shared_ptr<FloorCallback> floorCallback_ = std::make_shared<FloorCallback>(floorProbe_, true);
  std::shared_ptr<FloorCallback> queuedFloorCallback_ = std::make_shared<FloorCallback>(floorProbe_, false);
  r4sdk::ConnectionPtr floorConnection_;
  r4sdk::ConnectionPtr queuedFloorConnection_;

  Probe vipProbe_;
  VipWindow vipWindow_{vipProbe_};
  vip::TRCThreadManager vipThreads_{vipWindow_};
  vip::TFuturesR4Comm vipPush_{&vipWindow_};
  vip::TFuturesR4Comm vipQueued_{&vipWindow_};

  Probe deskProbe_;
  DeskWindow deskWindow_{deskProbe_};
  fxdesk::TMarketPriceProessThread deskMarket_{deskWindow_};
  fxdesk::TFuturesR4Comm deskPush_{&deskWindow_};
  fxdesk::TFuturesR4Comm deskQueued_{&deskWindow_};
};

Bench* gBench = nullptr;
// Every run by round and path.
std::vector<std::array<RunResult, 3>> gCapacity, gLatency;

// One round: every path once, the order turning with the round.
std::array<RunResult, 3> Round(int round, Source source, long count, double rate) {
  std::array<RunResult, 3> r;
  for (int k = 0; k < 3; ++k) {
    const int p = (round + k) % 3;
    r[static_cast<std::size_t>(p)] = gBench->Run(kPaths[p], source, count, rate);
  }
  return r;
}

void BM_CapacityRounds(benchmark::State& state) {
  for (auto _ : state) {
    gCapacity.clear();
    for (int round = 0; round < kCapacityRounds; ++round)
      gCapacity.push_back(Round(round, Source::Queued, kCapacityQuotes, 0));
  }
  for (const auto& round : gCapacity)
    for (const RunResult& r : round)
      if (!Complete(r, kCapacityQuotes)) return state.SkipWithError("quotes lost or out of order");
  std::vector<double> vip, desk;
  for (const auto& round : gCapacity) {
    vip.push_back(round[1].perSecond);
    desk.push_back(round[2].perSecond);
  }
  state.counters["vip_per_s"] = fxbench::MedianOf(vip);
  state.counters["fxdesk_per_s"] = fxbench::MedianOf(desk);
}
BENCHMARK(BM_CapacityRounds)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LatencyRoundsAt20k(benchmark::State& state) {
  const long count = kLatencyQuotes;
  for (auto _ : state) {
    gLatency.clear();
    for (int round = 0; round < kLatencyRounds; ++round)
      gLatency.push_back(Round(round, Source::FxSim, count, kLatencyRate));
  }
  for (const auto& round : gLatency)
    for (const RunResult& r : round)
      if (!Complete(r, count)) return state.SkipWithError("quotes not pushed, lost or out of order");
}
BENCHMARK(BM_LatencyRoundsAt20k)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// A path's latency over the samples of all its runs.
RunResult Pooled(const std::vector<std::array<RunResult, 3>>& rounds, int path) {
  RunResult all;
  for (const auto& round : rounds) {
    const RunResult& r = round[static_cast<std::size_t>(path)];
    all.pushed += r.pushed;
    all.handled += r.handled;
    all.outOfOrder += r.outOfOrder;
    all.latencyUs.insert(all.latencyUs.end(), r.latencyUs.begin(), r.latencyUs.end());
  }
  fxbench::Percentiles(all.latencyUs, all.p50, all.p99);
  return all;
}

// The rounds of one figure of a path beside the same figure of another.
fxbench::RoundPairs Pairs(const std::vector<std::array<RunResult, 3>>& rounds, const char* figure,
                          const char* unit, int path, int beside, double RunResult::*field) {
  fxbench::RoundPairs p{figure, unit, {}, {}};
  for (const auto& round : rounds)
    p.Add(round[static_cast<std::size_t>(path)].*field, round[static_cast<std::size_t>(beside)].*field);
  return p;
}

// Each round's ratio of a path to the floor, and their median: a quotes/s
// ratio above 1 or a latency ratio below 1 says the floor was beaten.
void PrintFloorCheck(const fxbench::RoundPairs& p, bool higherIsBetter) {
  const std::vector<double> ratios = p.Ratios();
  std::printf("    %s to the floor by round:", p.figure.c_str());
  for (double r : ratios) std::printf(" %.2f", r);
  const double median = fxbench::MedianOf(ratios);
  const bool beaten = higherIsBetter ? median > 1.0 : median < 1.0;
  std::printf("; median %.2f%s\n", median, beaten ? " (the floor is beaten: it is no floor)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  Bench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    std::fprintf(stderr, "bench_vip_link: %s\n", error.c_str());
    return 1;
  }
  gBench = &bench;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("load average before: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n308-byte quotes to the main thread's handler (loopback, one quote a message):\n");
  if (gCapacity.size() == static_cast<std::size_t>(kCapacityRounds)) {
    std::printf("  the client's own capacity, %ld quotes a run from the queued source:\n", kCapacityQuotes);
    bool complete = true;
    for (std::size_t i = 0; i < gCapacity.size(); ++i) {
      std::printf("    round %zu:", i + 1);
      for (int p = 0; p < 3; ++p) {
        const RunResult& r = gCapacity[i][static_cast<std::size_t>(p)];
        complete = complete && Complete(r, kCapacityQuotes);
        std::printf("  %s %.0f/s (source busy %.0f %% of its %.0f ms, %ld lost, %ld out of order)",
                    PathName(kPaths[p]), r.perSecond,
                    r.sourceSeconds > 0 ? 100 * r.sourceCpuSeconds / r.sourceSeconds : 0.0,
                    r.sourceSeconds * 1000, r.pushed - r.handled, r.outOfOrder);
      }
      std::printf("\n");
    }
    const fxbench::RoundPairs vd =
        Pairs(gCapacity, "VIP quotes handled a second", "quotes/s", 1, 2, &RunResult::perSecond);
    const bool ratioMet = fxbench::PrintRounds(vd, fxbench::Goal::AtLeast, kCapacityRatioGoal, "fxdesk");
    PrintFloorCheck(Pairs(gCapacity, "VIP", "quotes/s", 1, 0, &RunResult::perSecond), true);
    PrintFloorCheck(Pairs(gCapacity, "fxdesk", "quotes/s", 2, 0, &RunResult::perSecond), true);
    const double vipMedian = fxbench::MedianOf(vd.contender);
    std::printf("  goal: VIP >= %.1f x fxdesk's quotes/s (median ratio), 0 lost, 0 out of order: %s\n",
                kCapacityRatioGoal, fxbench::Verdict(ratioMet && complete));
    std::printf("  goal: VIP >= %.0f quotes/s (median of its rounds %.0f): %s %s\n", kCapacityGoal, vipMedian,
                fxbench::Verdict(fxbench::Absolute(complete && vipMedian >= kCapacityGoal)).c_str(),
                fxbench::RoundsMet(vd.Figures(fxbench::Goal::AtLeast), fxbench::Goal::AtLeast, kCapacityGoal)
                    .c_str());
  } else {
    std::printf("  capacity: not run\n");
  }
  if (gLatency.size() == static_cast<std::size_t>(kLatencyRounds)) {
    std::printf("  at %.0f quotes/s from fxsim, %ld quotes a run, every run (push to handler):\n",
                kLatencyRate, kLatencyQuotes);
    int incomplete = 0;
    for (std::size_t i = 0; i < gLatency.size(); ++i)
      for (int p = 0; p < 3; ++p) {
        const RunResult& r = gLatency[i][static_cast<std::size_t>(p)];
        const bool complete = Complete(r, kLatencyQuotes);
        incomplete += complete ? 0 : 1;
        std::printf(
            "    round %zu %-6s p50 %7.1f us, p99 %8.1f us, %ld pushed, %ld handled, %ld out of order%s\n",
            i + 1, PathName(kPaths[p]), r.p50, r.p99, r.pushed, r.handled, r.outOfOrder,
            complete ? "" : " (incomplete: no figure)");
      }
    const RunResult f = Pooled(gLatency, 0), v = Pooled(gLatency, 1), d = Pooled(gLatency, 2);
    std::printf(
        "  over all runs: floor p50 %.1f us, p99 %.1f us; VIP p50 %.1f us, p99 %.1f us; fxdesk p50 %.1f us, "
        "p99 %.1f us\n",
        f.p50, f.p99, v.p50, v.p99, d.p50, d.p99);
    const bool p50Met = fxbench::PrintRounds(Pairs(gLatency, "VIP latency p50", "us", 1, 2, &RunResult::p50),
                                             fxbench::Goal::AtMost, kLatencyRatioGoal, "fxdesk");
    const bool p99Met = fxbench::PrintRounds(Pairs(gLatency, "VIP latency p99", "us", 1, 2, &RunResult::p99),
                                             fxbench::Goal::AtMost, kLatencyRatioGoal, "fxdesk");
    PrintFloorCheck(Pairs(gLatency, "VIP p50", "us", 1, 0, &RunResult::p50), false);
    PrintFloorCheck(Pairs(gLatency, "fxdesk p50", "us", 2, 0, &RunResult::p50), false);
    PrintFloorCheck(Pairs(gLatency, "VIP p99", "us", 1, 0, &RunResult::p99), false);
    PrintFloorCheck(Pairs(gLatency, "fxdesk p99", "us", 2, 0, &RunResult::p99), false);
    std::printf(
        "  goal: VIP / fxdesk p50 and p99 each <= %.1f (median ratios), every run complete (%d incomplete): "
        "%s\n",
        kLatencyRatioGoal, incomplete, fxbench::Verdict(p50Met && p99Met && incomplete == 0));
  } else {
    std::printf("  latency: not run\n");
  }
  fxbench::PrintLoadAverage();
  return 0;
}
