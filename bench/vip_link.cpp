// Quotes on the VIP edition's push link, beside fxdesk's, in one run.
//
// What a measured quote goes through: an in-process fxsim pushes it as a
// message of its own (620003, issue 16) to the push session that subscribed
// its contract: the VIP session's body carries the record's first 308
// bytes, fxdesk's all 312 (the body is packed once with fxsim's packer and
// its record patched for each quote, so that fxsim's own packing does not
// set the pace); loopback TCP; the client's r4sdk connection frames it and
// calls the link object's SDK callback on its thread, which opens the body,
// copies the record and queues it for the market-price thread; that thread
// hands the queued quotes to the main thread by a synchronised call, where
// the quote handler runs and calls the main window's price-row update. The
// probe is that update: it takes the quote's push time (written into the
// record just before the push) and its sequence number (the last price).
// Not measured: painting; the main window is each edition's recording fake
// with its quote views reduced to the probe.
//
//   VIP:    vip::TFuturesR4Comm push link, its callback, vip::TRCThreadManager's
//           market-price thread, vip::TPushHandlers::ShowQuote.
//   fxdesk: fxdesk::TFuturesR4Comm push link, its callback,
//           fxdesk::TMarketPriceProessThread::ShowQuote.
//
// The floor, in the same run and on the same fxsim: a bare r4sdk push
// connection subscribed to a third contract, whose callback reads each
// message, copies the record out of its body and posts it to the main
// thread by a task of its own, where the same probe takes it: the transport,
// the SDK's framing and a hand-over to the main thread, and nothing else.
//
// Runs: (1) throughput: 200,000 quotes pushed as fast as fxsim pushes them,
// to the floor, the VIP path and fxdesk's; goal: the VIP path handles at
// least 100,000 quotes/s, none lost, none out of order.
// (2) Latency at 20,000 quotes/s for 2 s each: floor, VIP, fxdesk, three
// rounds; every run is kept and printed, and each path's p50 and p99 are
// taken over the samples of all its runs; goal: the VIP path's within 1.2
// times fxdesk's (the peer), each printed with its ratio to the floor.
//
// The machine is shared: pin it (taskset -c 2-5 build/bench/bench_vip_link);
// the load average is printed with the results.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/vip/VipEdition.h"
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
constexpr long kThroughputQuotes = 200000;
constexpr double kThroughputGoal = 100000;
constexpr double kLatencyRate = 20000;
constexpr double kLatencySeconds = 2.0;
constexpr double kRatioGoal = 1.2;
constexpr int kLatencyRounds = 3;

double NowNs() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// The probe in the main window's price-row update (main thread only, apart
// from the atomic count).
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
    latencyUs.reserve(1 << 19);
    lastSeq = 0;
    outOfOrder = 0;
    handled = 0;
  }
};

class VipWindow : public vip::testing::FakeMainWindowServices {
 public:
  explicit VipWindow(Probe& probe) : probe_(probe) {}
  void FollowEntrustPrice(const vip::TQuoteRecord&) override {}
  void UpdatePriceRow(int, const vip::TQuoteRecord& q) override { probe_.Take(q); }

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
  double p50 = 0, p99 = 0;  // microseconds
  std::vector<double> latencyUs;
};

// The floor's client: a bare push connection whose callback copies each
// pushed record out of its message and posts it to the main thread.
class FloorCallback final : public r4sdk::ICallbackInterface {
 public:
  explicit FloorCallback(Probe& probe) : probe_(probe) {}
  // Where the record lies in the pushed body.
  std::atomic<std::size_t> recordAt{std::string::npos};

  void OnConnectionReady(const r4sdk::ConnectionPtr&) override {}
  void OnConnectionClosed(const r4sdk::ConnectionPtr&) override {}
  void OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char* buffer, std::size_t length) override {
    const std::size_t at = recordAt.load();
    if (at == std::string::npos) return;
    auto m = r4sdk::NewESBMessage(0);
    if (!m->SetBuffer(buffer, length) || m->GetItem(r4sdk::TAG_FUNCTION_NO)->GetInt() != fxsim::kFnPushData)
      return;
    const std::string_view body = m->GetItem(r4sdk::TAG_BODY)->GetRawData();
    if (body.size() < at + fxsim::kVipQuoteBytes) return;
    fxdesk::TQuoteRecord q{};
    std::memcpy(&q, body.data() + at, fxsim::kVipQuoteBytes);
    platform::dispatcher().post([this, q] { probe_.Take(q); });
  }

 private:
  Probe& probe_;
};

// The median and the 99th percentile of samples.
void Percentiles(std::vector<double> samples, double& p50, double& p99) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  p50 = samples[samples.size() / 2];
  p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

enum class Path { Floor, Vip, Desk };
const char* PathName(Path p) { return p == Path::Floor ? "floor" : p == Path::Vip ? "VIP" : "fxdesk"; }

// fxsim with an account of each edition, each edition's push link subscribed
// to a contract of its own.
class Bench {
 public:
  std::string Start() {
    fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
    s.subsystems = {1, 2};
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

    if (!vipThreads_.CreateThreads()) return "VIP threads";
    vipWindow_.marketQueue = vipThreads_.MarketPriceThread();
    vipWindow_.op.FundAccount = kVipAccount;
    vipWindow_.op.PushServer = "127.0.0.1";
    vipWindow_.op.PushPort = sim_->PushPort();
    vipPush_.ConfigPushConnection(vipWindow_.op, {});
    vipPush_.CreatePushConnection();
    if (vipPush_.ConnectPush() != 0 || !main_.pumpUntil([&] { return vipPush_.IsPushConnected(); }))
      return "VIP push link";
    vipPush_.SubscribeQuotes({vipCode_});

    deskWindow_.marketPriceQueue = &deskMarket_;
    deskWindow_.op.FundAccount = kDeskAccount;
    deskWindow_.op.PushServer = "127.0.0.1";
    deskWindow_.op.PushPort = sim_->PushPort();
    deskPush_.ConfigPushConnection(deskWindow_.op, {});
    deskPush_.CreatePushConnection();
    if (deskPush_.ConnectPush() != 0 || !main_.pumpUntil([&] { return deskPush_.IsPushConnected(); }))
      return "fxdesk push link";
    deskPush_.SubscribeQuotes({deskCode_});

    // The floor: a bare connection subscribed to a third contract.
    floorConfig_->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(sim_->PushPort()));
    floorConfig_->SetString("r4sdk", "login_name", kFloorLogin);
    floorConfig_->SetString("r4sdk", "heartbeat_time", "0");
    floorConnection_ = r4sdk::NewConnection(floorConfig_);
    floorConnection_->Create(floorCallback_);
    if (floorConnection_->Connect(3000) != 0) return "floor push link";
    {
      const std::unique_ptr<TBizPacker> keys = NewBizPacker(TBizFormat::Biz2);
      fxdesk::TPreParePack::PackSubscribeQuotes(*keys, {floorCode_});
      const std::string_view packed = keys->GetPack();
      auto m = r4sdk::NewESBMessage(0);
      m->Prepare(r4sdk::PACKET_REQUEST, fxsim::kFnSubscribe);
      m->GetItem(r4sdk::TAG_SUBSCRIBE_KEYS)->SetRawData(packed.data(), packed.size());
      m->GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(kFloorLogin);
      m->GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueQuote);
      const std::string_view request = m->GetBuffer();
      if (floorConnection_->Send(request.data(), request.size(), r4sdk::kSendCallback) < 0)
        return "floor subscription";
    }

    if (!sim_->WaitForSubscription(fxsim::kIssueQuote, floorCode_, std::chrono::seconds(5)) ||
        !sim_->WaitForSubscription(fxsim::kIssueQuote, vipCode_, std::chrono::seconds(5)) ||
        !sim_->WaitForSubscription(fxsim::kIssueQuote, deskCode_, std::chrono::seconds(5)))
      return "subscriptions";
    return {};
  }

  ~Bench() {
    if (floorConnection_) floorConnection_->Close();
    vipPush_.DetachCallbacks();
    deskPush_.DetachCallbacks();
    vipThreads_.StopThreads();
    deskMarket_.Stop();
    if (sim_) sim_->Stop();
    main_.processPending();
    platform::setDispatcher(nullptr);
  }

  // Pushes `count` quotes of one edition's contract, at `rate` a second (0:
  // as fast as fxsim pushes), and waits until the main thread has handled
  // them all or nothing moves for 10 s.
  RunResult Run(Path path, long count, double rate) {
    const bool vip = path == Path::Vip;
    Probe& probe = path == Path::Floor ? floorProbe_ : vip ? vipProbe_ : deskProbe_;
    probe.Reset();
    // One push message body per path, its record patched for every quote;
    // the floor's carries the VIP edition's 308 bytes.
    fxdesk::TQuoteRecord base = path == Path::Floor ? floorQuote_ : vip ? vipQuote_ : deskQuote_;
    const std::string record(reinterpret_cast<const char*>(&base),
                             path == Path::Desk ? sizeof base : fxsim::kVipQuoteBytes);
    std::string body = fxsim::PackQuoteRows({record});
    const std::size_t at = body.find(record);
    if (at == std::string::npos) return {};
    if (path == Path::Floor) floorCallback_->recordAt = at;
    const std::string& code = path == Path::Floor ? floorCode_ : vip ? vipCode_ : deskCode_;
    std::atomic<long> pushed{0};
    const Clock::time_point t0 = Clock::now();
    std::thread pusher([&] {
      for (long n = 0; n < count; ++n) {
        if (rate > 0) {
          const auto due =
              t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate));
          if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
        const double seq = static_cast<double>(n + 1);
        const double now = NowNs();
        std::memcpy(body.data() + at + offsetof(fxdesk::TQuoteRecord, CurrentPrice), &seq, sizeof seq);
        std::memcpy(body.data() + at + offsetof(fxdesk::TQuoteRecord, AvgPrice), &now, sizeof now);
        if (sim_->PushIssue(fxsim::kIssueQuote, code, body) == 1)
          pushed.fetch_add(1, std::memory_order_relaxed);
      }
    });
    long seen = -1;
    Clock::time_point lastMove = Clock::now();
    while (probe.handled.load(std::memory_order_acquire) < count) {
      main_.pumpUntil([&] { return probe.handled.load(std::memory_order_acquire) >= count; },
                      std::chrono::milliseconds(50));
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
    r.latencyUs = probe.latencyUs;
    Percentiles(r.latencyUs, r.p50, r.p99);
    return r;
  }

 private:
  platform::PlainDispatcher main_;
  bool installed_ = [this] {
    platform::setDispatcher(&main_);
    return true;
  }();
  std::unique_ptr<fxsim::FxSim> sim_;
  std::string vipCode_, deskCode_, floorCode_;
  fxdesk::TQuoteRecord vipQuote_{}, deskQuote_{}, floorQuote_{};

  static constexpr char kFloorLogin[] = "80001234_H_AABBCCDDEEFF_7";
  Probe floorProbe_;
  std::shared_ptr<FloorCallback> floorCallback_ = std::make_shared<FloorCallback>(floorProbe_);
  r4sdk::ConfigPtr floorConfig_ = r4sdk::NewConfig();
  r4sdk::ConnectionPtr floorConnection_;

  Probe vipProbe_;
  VipWindow vipWindow_{vipProbe_};
  vip::TRCThreadManager vipThreads_{vipWindow_};
  vip::TFuturesR4Comm vipPush_{&vipWindow_};

  Probe deskProbe_;
  DeskWindow deskWindow_{deskProbe_};
  fxdesk::TMarketPriceProessThread deskMarket_{deskWindow_};
  fxdesk::TFuturesR4Comm deskPush_{&deskWindow_};
};

Bench* gBench = nullptr;
RunResult gThroughput[3];                // by Path
std::vector<RunResult> gLatencyRuns[3];  // by Path, every run

void Report(benchmark::State& state, const RunResult& r) {
  state.counters["handled_per_s"] = r.perSecond;
  state.counters["lost"] = static_cast<double>(r.pushed - r.handled);
  state.counters["out_of_order"] = static_cast<double>(r.outOfOrder);
  state.counters["p50_us"] = r.p50;
  state.counters["p99_us"] = r.p99;
}

// Arg: the path (0 floor, 1 VIP, 2 fxdesk).
void BM_QuoteThroughput(benchmark::State& state) {
  const auto path = static_cast<Path>(state.range(0));
  RunResult& r = gThroughput[state.range(0)];
  for (auto _ : state) {
    r = gBench->Run(path, kThroughputQuotes, 0);
    state.SetIterationTime(static_cast<double>(r.handled) / std::max(1.0, r.perSecond));
  }
  state.SetLabel(PathName(path));
  Report(state, r);
  if (r.handled != kThroughputQuotes) state.SkipWithError("quotes lost");
}
BENCHMARK(BM_QuoteThroughput)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Arg: the path; floor, VIP and fxdesk take turns, every run counts.
void BM_QuoteLatencyAt20k(benchmark::State& state) {
  const auto path = static_cast<Path>(state.range(0));
  RunResult r;
  for (auto _ : state) {
    r = gBench->Run(path, static_cast<long>(kLatencyRate * kLatencySeconds), kLatencyRate);
    state.SetIterationTime(kLatencySeconds);
  }
  state.SetLabel(PathName(path));
  Report(state, r);
  gLatencyRuns[state.range(0)].push_back(std::move(r));
}
void LatencyRounds(benchmark::internal::Benchmark* b) {
  for (int round = 0; round < kLatencyRounds; ++round) b->Arg(0)->Arg(1)->Arg(2);
}
BENCHMARK(BM_QuoteLatencyAt20k)
    ->Apply(LatencyRounds)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// A path's latency over the samples of all its runs.
RunResult Pooled(const std::vector<RunResult>& runs) {
  RunResult all;
  for (const RunResult& r : runs) {
    all.pushed += r.pushed;
    all.handled += r.handled;
    all.outOfOrder += r.outOfOrder;
    all.latencyUs.insert(all.latencyUs.end(), r.latencyUs.begin(), r.latencyUs.end());
  }
  Percentiles(all.latencyUs, all.p50, all.p99);
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  Bench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    std::fprintf(stderr, "bench_vip_link: %s\n", error.c_str());
    return 1;
  }
  gBench = &bench;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  const auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
  std::printf(
      "\n308-byte quotes pushed by fxsim to the main thread's handler (loopback, one quote a message); "
      "floor: "
      "a bare push connection posting each record to the main thread:\n");
  const RunResult& tf = gThroughput[0];
  const RunResult& tv = gThroughput[1];
  const RunResult& td = gThroughput[2];
  for (int p = 0; p < 3; ++p) {
    const RunResult& t = gThroughput[p];
    std::printf("  throughput %-6s %9.0f quotes/s handled, %ld of %ld pushed lost, %ld out of order\n",
                PathName(static_cast<Path>(p)), t.perSecond, t.pushed - t.handled, t.pushed, t.outOfOrder);
  }
  std::printf("  VIP throughput to the floor x%.2f, to fxdesk x%.2f\n", ratio(tv.perSecond, tf.perSecond),
              ratio(tv.perSecond, td.perSecond));
  std::printf("  goal: VIP >= %.0f quotes/s handled, 0 lost, 0 out of order: %s\n", kThroughputGoal,
              verdict(tv.handled > 0 && tv.perSecond >= kThroughputGoal && tv.pushed == tv.handled &&
                      tv.outOfOrder == 0));
  std::printf("  at %.0f quotes/s, every run (push to handler):\n", kLatencyRate);
  for (int p = 0; p < 3; ++p)
    for (const RunResult& r : gLatencyRuns[p])
      std::printf("    %-6s p50 %7.1f us, p99 %7.1f us, %ld of %ld handled\n", PathName(static_cast<Path>(p)),
                  r.p50, r.p99, r.handled, r.pushed);
  const RunResult f = Pooled(gLatencyRuns[0]);
  const RunResult v = Pooled(gLatencyRuns[1]);
  const RunResult d = Pooled(gLatencyRuns[2]);
  std::printf(
      "  over all runs: floor p50 %.1f us, p99 %.1f us; VIP p50 %.1f us, p99 %.1f us; fxdesk p50 %.1f us, "
      "p99 %.1f us\n",
      f.p50, f.p99, v.p50, v.p99, d.p50, d.p99);
  std::printf("  to the floor: VIP p50 x%.2f, p99 x%.2f; fxdesk p50 x%.2f, p99 x%.2f\n", ratio(v.p50, f.p50),
              ratio(v.p99, f.p99), ratio(d.p50, f.p50), ratio(d.p99, f.p99));
  const double r50 = ratio(v.p50, d.p50), r99 = ratio(v.p99, d.p99);
  std::printf("  goal: VIP / fxdesk p50 %.2f, p99 %.2f, each <= %.1f, 0 lost (%ld): %s\n", r50, r99,
              kRatioGoal, v.pushed - v.handled,
              verdict(!v.latencyUs.empty() && !d.latencyUs.empty() && r50 <= kRatioGoal &&
                      r99 <= kRatioGoal && v.pushed == v.handled));
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
