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
// Runs: (1) VIP throughput: 200,000 quotes pushed as fast as fxsim pushes
// them; floor 100,000 quotes/s handled, none lost, none out of order.
// (2) Latency at 20,000 quotes/s for 2 s each: p50 and p99 from push to
// handler, VIP, fxdesk, VIP, fxdesk; each path's better run (by p99) counts,
// so that one burst of the shared machine does not decide; goal: the VIP
// path's within 1.2 times fxdesk's (the baseline).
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
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/vip/VipEdition.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/link/threads/uRCThreadManager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kVipAccount[] = "80009001";
constexpr char kDeskAccount[] = "80001234";
constexpr long kThroughputQuotes = 200000;
constexpr double kFloorPerSecond = 100000;
constexpr double kLatencyRate = 20000;
constexpr double kLatencySeconds = 2.0;
constexpr double kRatioGoal = 1.2;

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
};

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
    sim_ = std::make_unique<fxsim::FxSim>(s);
    if (sim_->Start() != 0) return "fxsim: " + sim_->LastError();
    {
      std::lock_guard lock(sim_->StateMutex());
      vipQuote_ = *sim_->Quotes().Quote(vipCode_);
      deskQuote_ = *sim_->Quotes().Quote(deskCode_);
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

    if (!sim_->WaitForSubscription(fxsim::kIssueQuote, vipCode_, std::chrono::seconds(5)) ||
        !sim_->WaitForSubscription(fxsim::kIssueQuote, deskCode_, std::chrono::seconds(5)))
      return "subscriptions";
    return {};
  }

  ~Bench() {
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
  RunResult Run(bool vip, long count, double rate) {
    Probe& probe = vip ? vipProbe_ : deskProbe_;
    probe.Reset();
    // One push message body per edition, its record patched for every quote.
    fxdesk::TQuoteRecord base = vip ? vipQuote_ : deskQuote_;
    const std::string record(reinterpret_cast<const char*>(&base), vip ? fxsim::kVipQuoteBytes : sizeof base);
    std::string body = fxsim::PackQuoteRows({record});
    const std::size_t at = body.find(record);
    if (at == std::string::npos) return {};
    const std::string& code = vip ? vipCode_ : deskCode_;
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
    std::vector<double> lat = probe.latencyUs;
    std::sort(lat.begin(), lat.end());
    if (!lat.empty()) {
      r.p50 = lat[lat.size() / 2];
      r.p99 = lat[std::min(lat.size() - 1, lat.size() * 99 / 100)];
    }
    return r;
  }

 private:
  platform::PlainDispatcher main_;
  bool installed_ = [this] {
    platform::setDispatcher(&main_);
    return true;
  }();
  std::unique_ptr<fxsim::FxSim> sim_;
  std::string vipCode_, deskCode_;
  fxdesk::TQuoteRecord vipQuote_{}, deskQuote_{};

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
RunResult gThroughput;
RunResult gVipLatency, gDeskLatency;

void Report(benchmark::State& state, const RunResult& r) {
  state.counters["handled_per_s"] = r.perSecond;
  state.counters["lost"] = static_cast<double>(r.pushed - r.handled);
  state.counters["out_of_order"] = static_cast<double>(r.outOfOrder);
  state.counters["p50_us"] = r.p50;
  state.counters["p99_us"] = r.p99;
}

void BM_VipQuoteThroughput(benchmark::State& state) {
  for (auto _ : state) {
    gThroughput = gBench->Run(true, kThroughputQuotes, 0);
    state.SetIterationTime(static_cast<double>(gThroughput.handled) / std::max(1.0, gThroughput.perSecond));
  }
  Report(state, gThroughput);
  if (gThroughput.handled != kThroughputQuotes) state.SkipWithError("quotes lost");
}
BENCHMARK(BM_VipQuoteThroughput)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg 1: the VIP path, 0: fxdesk's; each runs twice, the better run counts.
void BM_QuoteLatencyAt20k(benchmark::State& state) {
  const bool vip = state.range(0) == 1;
  RunResult r;
  for (auto _ : state) {
    r = gBench->Run(vip, static_cast<long>(kLatencyRate * kLatencySeconds), kLatencyRate);
    state.SetIterationTime(kLatencySeconds);
  }
  Report(state, r);
  RunResult& kept = vip ? gVipLatency : gDeskLatency;
  if (kept.handled == 0 || r.p99 < kept.p99) kept = r;
}
BENCHMARK(BM_QuoteLatencyAt20k)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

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
  const RunResult& t = gThroughput;
  std::printf(
      "\n308-byte quotes pushed by fxsim to the main thread's handler (loopback, one quote a message):\n");
  std::printf(
      "  VIP throughput: %.0f quotes/s handled (floor %.0f), %ld of %ld pushed lost, %ld out of order: %s\n",
      t.perSecond, kFloorPerSecond, t.pushed - t.handled, t.pushed, t.outOfOrder,
      t.perSecond >= kFloorPerSecond && t.pushed == t.handled && t.outOfOrder == 0 ? "met" : "NOT MET");
  const RunResult& v = gVipLatency;
  const RunResult& d = gDeskLatency;
  std::printf(
      "  at %.0f quotes/s: VIP p50 %.1f us, p99 %.1f us; fxdesk (baseline) p50 %.1f us, p99 %.1f us\n",
      kLatencyRate, v.p50, v.p99, d.p50, d.p99);
  const double r50 = d.p50 > 0 ? v.p50 / d.p50 : 0, r99 = d.p99 > 0 ? v.p99 / d.p99 : 0;
  std::printf("  ratio VIP / fxdesk: p50 %.2f, p99 %.2f (goal <= %.1f): %s\n", r50, r99, kRatioGoal,
              r50 <= kRatioGoal && r99 <= kRatioGoal ? "met" : "NOT MET");
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
