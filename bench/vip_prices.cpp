// Quotes from fxsim to the VIP price grid and depth frame, beside fxdesk's
// price page and the floor, in one run at the same rates.
//
// What a measured quote goes through: an in-process fxsim pushes quotes for
// 200 contracts an edition's push session subscribed (loopback TCP); the
// edition's push link and SDK callback queue the record for the market-price
// thread, which hands it to the main thread (Qt's event loop) by a
// synchronised call; the quote handler writes the row of the contract on the
// active price page and, for the frame's contract, the depth frame; the
// grid's coalesced repaint paints the cell. The windows are shown offscreen
// as a trader sees them (1400 x 900): the rows that fit the page are in
// view; the quotes of the other codes take the whole path and are dropped at
// the page, as the grid skips rows below its window. Each pushed quote
// carries a last price of its own.
//
//   VIP:    vip::TFuturesR4Comm, vip::TRCThreadManager, vip::TPushHandlers,
//           vip::TPricePages (TRCPriceGrid, TFrameLevelPrice).
//   fxdesk: fxdesk::TFuturesR4Comm, fxdesk::TMarketPriceProessThread,
//           fxdesk::TPricePages.
//
// Left out in both editions: the order entry's follow price. The windows
// here are the price pages alone, and FollowEntrustPrice is a stand-in that
// does nothing (the real one, in each edition's order entry, returns at once
// unless the trader set the entry to follow prices).
//
// Latency (every price to a row in view, from when its push was due to the
// first frame that paints it or a newer price of its contract), the longest
// wait, the backlog at the last push, drain, main-thread busy and the floor:
// as PricePaint.h measures them, the floor showing the VIP
// page's rows; the part of each wait spent before the page (push to the
// quote handler) is printed beside it, so that a tail shows whether the link
// and queue or the page and its frames made it. Lost: every quote fxsim
// dropped on the edition's full send queue (fxsim never waits for a client),
// and a contract in view that did not end painting its last pushed price.
// The link's ring grows as it must, so a page slower than the rate loses
// nothing: it falls behind, which its longest wait shows. The floor and the
// two editions run in interleaved rounds (the order turned round every other
// round), each round printed with its ratios.
//
// Goals (VIP at 20,000 quotes/s), each on the median over the rounds: p99 <=
// 1.10 x the floor's p99 in the same round, the page keeps up (the longest
// wait of a price <= 3 x the floor's longest in the same round), the main
// thread busy <= 1.2 x fxdesk's in the same round, nothing lost. fxdesk's
// page is the peer.
//
// The machine is shared: pin it (taskset -c 2-5 build/bench/bench_vip_prices);
// the load average is printed with the results.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BenchMain.h"
#include "Measure.h"
#include "PricePaint.h"
#include "Rounds.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/reports/uQuoteThreads.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/link/threads/uRCThreadManager.h"
#include "vip/window/prices/uLevelPriceFrame.h"
#include "vip/window/prices/uPricePages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kContracts = 200;
constexpr char kVipAccount[] = "80009001";
constexpr char kDeskAccount[] = "80001234";
constexpr double kRunSeconds = 1.5;
constexpr double kWarmUpSeconds = 0.3;
constexpr int kRounds = 9;
constexpr double kBusyToDeskGoal = 1.2;
constexpr int kDrainLimitMs = 5000;
constexpr int kPage = 2;  // the Dalian page

std::string CodeOf(bool vip, int i) { return (vip ? "vq" : "dq") + std::to_string(3000 + i); }

fxsim::Scenario BenchScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  s.subsystems = {1, 2};
  // Only push links connect here, with no trade link that logs in: fxsim
  // would end them as links that proved nothing after its 30 s, in the
  // middle of the rounds.
  s.unprovedLinkMs = 0;
  fxsim::SimAccount vipAccount = s.accounts.at(0);
  vipAccount.fundAccount = kVipAccount;
  vipAccount.subsystem = 2;
  s.accounts.push_back(vipAccount);
  for (bool vip : {true, false})
    fxbench::AddBenchContracts(s, kContracts, [vip](int i) { return CodeOf(vip, i); });
  return s;
}

QWidget* Panel(QWidget* parent, const char* name) {
  auto* p = new QWidget(parent);
  p->setObjectName(QString::fromLatin1(name));
  new platform::ui::AlignLayout(p);
  return p;
}

// A window of an edition: a price panel above, the depth panel left.
struct Screen {
  QWidget window;
  QWidget* pnlPrice;
  QWidget* pnlLevelPrice;
  Screen() {
    auto* layout = new platform::ui::AlignLayout(&window);
    pnlLevelPrice = Panel(&window, "pnlLevelPrice");
    layout->addWidget(pnlLevelPrice, platform::ui::Align::Left, 175);
    pnlPrice = Panel(&window, "pnlPrice");
    layout->addWidget(pnlPrice, platform::ui::Align::Client);
    window.resize(1400, 900);
  }
};

// A quote the page's handler takes, noted on the price's way to the screen:
// contract n's code ends in 3000 + n.
void NoteHanded(fxbench::PaintProbe* probe, const fxdesk::TQuoteRecord& q) {
  if (probe == nullptr) return;
  const std::string code(q.ContractCode, strnlen(q.ContractCode, sizeof q.ContractCode));
  if (code.size() < 3) return;
  const int i = std::atoi(code.c_str() + 2) - 3000;
  if (i >= 0 && i < kContracts)
    probe->Tracker().Handed(i, static_cast<std::int64_t>(q.CurrentPrice), Clock::now());
}

// The VIP main window as the push handlers see it: the price pages.
class VipWindow : public vip::testing::FakeMainWindowServices {
 public:
  explicit VipWindow(vip::TPricePages& pages) : pages_(pages) {}
  int ActivePricePage() const override { return pages_.ActivePricePage(); }
  void UpdatePriceRow(int page, const vip::TQuoteRecord& q) override {
    NoteHanded(probe, q);
    pages_.UpdatePriceRow(page, q);
  }
  fxbench::PaintProbe* probe = nullptr;
  bool DepthFrameVisible() const override { return pages_.DepthFrameVisible(); }
  void ShowLevelQuote(const vip::TQuoteRecord& q) override { pages_.ShowLevelQuote(q); }
  void FollowEntrustPrice(const vip::TQuoteRecord&) override {}

 private:
  vip::TPricePages& pages_;
};

class DeskWindow : public fxdesk::testing::FakeMainWindowServices {
 public:
  fxdesk::TPricePages* pages = nullptr;
  int ActivePricePage() const override { return pages->ActivePricePage(); }
  void UpdatePriceRow(int page, const fxdesk::TQuoteRecord& q) override {
    NoteHanded(probe, q);
    pages->UpdatePriceRow(page, q);
  }
  fxbench::PaintProbe* probe = nullptr;
  bool DepthFrameVisible() const override { return pages->DepthFrameVisible(); }
  void ShowLevelQuote(const fxdesk::TQuoteRecord& q) override { pages->ShowLevelQuote(q); }
  void FollowEntrustPrice(const fxdesk::TQuoteRecord&) override {}
  int GetPriceDecimals(std::string_view) override { return 0; }
};

// The subscriptions are the bench's own: the pages ask for none.
class NoLink : public fxdesk::IQuoteSubscriptionLink {
 public:
  void CancelSubscription(std::int32_t, std::int32_t) override {}
  void SubscribeQuotes(const std::vector<std::string>&) override {}
  void QueryQuoteSnapshot(const std::vector<std::string>&) override {}
  void SubscribeArbitrageQuotes(const std::vector<std::string>&) override {}
  void QueryArbitrageSnapshot(const std::vector<std::string>&) override {}
};

// An edition's path at a rate.
struct PathResult {
  fxbench::PaintRun run;
  int lost = 0;
};
struct RateResult {
  double rate = 0;
  PathResult vip, desk;
  fxbench::PaintRun floor;                                      // at the same rate
  std::vector<fxbench::PaintRun> vipRuns, deskRuns, floorRuns;  // every run
};
std::vector<RateResult> gResults;

class Bench {
 public:
  std::string Start() {
    sim_ = std::make_unique<fxsim::FxSim>(BenchScenario());
    if (sim_->Start() != 0) return "fxsim: " + sim_->LastError();
    std::vector<std::string> vipLines, deskLines, vipCodes, deskCodes;
    for (int i = 0; i < kContracts; ++i) {
      vipCodes.push_back(CodeOf(true, i));
      deskCodes.push_back(CodeOf(false, i));
      vipLines.push_back("F2," + vipCodes.back() + ",合约" + std::to_string(i));
      deskLines.push_back("F2," + deskCodes.back() + ",合约" + std::to_string(i));
      std::lock_guard lock(sim_->StateMutex());
      vipRecords_.push_back(*sim_->Quotes().Quote(vipCodes.back()));
      deskRecords_.push_back(*sim_->Quotes().Quote(deskCodes.back()));
    }

    // VIP: the price pages in their panels, the push link and its threads.
    vip::TPricePages::TContext vc;
    vc.pnlPrice = vipScreen_.pnlPrice;
    vc.pnlLevelPrice = vipScreen_.pnlLevelPrice;
    vc.priceDecimals = [](std::string_view) { return 0; };
    vipPages_ = std::make_unique<vip::TPricePages>(std::move(vc));
    vipPages_->FPriceGrid.LoadExchangeCodes(vipPages_->Grid(kPage), kPage, vipLines);
    vipPages_->SetActivePage(kPage);
    vipPages_->FLevelPrice->SetLevelCode(CodeOf(true, 0));
    vipScreen_.window.show();
    vipWindow_ = std::make_unique<VipWindow>(*vipPages_);
    vipThreads_ = std::make_unique<vip::TRCThreadManager>(*vipWindow_);
    if (!vipThreads_->CreateThreads()) return "VIP threads";
    vipWindow_->marketQueue = vipThreads_->MarketPriceThread();

    vipWindow_->op.FundAccount = kVipAccount;
    vipWindow_->op.PushServer = "127.0.0.1";
    vipWindow_->op.PushPort = sim_->PushPort();
    vipPush_ = std::make_unique<vip::TFuturesR4Comm>(vipWindow_.get());
    vipPush_->ConfigPushConnection(vipWindow_->op, {});
    vipPush_->CreatePushConnection();
    if (vipPush_->ConnectPush() != 0 ||
        !fxbench::WaitUntil([&] { return vipPush_->IsPushConnected(); }, 5000))
      return "VIP push link";
    vipPush_->SubscribeQuotes(vipCodes);

    // fxdesk: its price pages, push link and market-price thread.
    deskWindow_ = std::make_unique<DeskWindow>();
    fxdesk::TPricePages::TContext dc;
    dc.pnlPrice = deskScreen_.pnlPrice;
    dc.pnlLevelPrice = deskScreen_.pnlLevelPrice;
    dc.services = deskWindow_.get();
    dc.link = &noLink_;
    deskPages_ = std::make_unique<fxdesk::TPricePages>(std::move(dc));
    deskWindow_->pages = deskPages_.get();
    deskPages_->FPriceGrid.LoadExchangeCodes(deskPages_->Grid(kPage), kPage, deskLines);
    deskPages_->SetActivePage(kPage);
    deskPages_->FLevelPrice->SetLevelCode(CodeOf(false, 0));
    deskScreen_.window.show();
    deskMarket_ = std::make_unique<fxdesk::TMarketPriceProessThread>(*deskWindow_);
    deskWindow_->marketPriceQueue = deskMarket_.get();
    deskWindow_->op.FundAccount = kDeskAccount;
    deskWindow_->op.PushServer = "127.0.0.1";
    deskWindow_->op.PushPort = sim_->PushPort();
    deskPush_ = std::make_unique<fxdesk::TFuturesR4Comm>(deskWindow_.get());
    deskPush_->ConfigPushConnection(deskWindow_->op, {});
    deskPush_->CreatePushConnection();
    if (deskPush_->ConnectPush() != 0 ||
        !fxbench::WaitUntil([&] { return deskPush_->IsPushConnected(); }, 5000))
      return "fxdesk push link";
    deskPush_->SubscribeQuotes(deskCodes);

    for (bool vip : {true, false}) {
      if (!sim_->WaitForSubscription(fxsim::kIssueQuote, CodeOf(vip, kContracts - 1),
                                     std::chrono::seconds(5)))
        return "subscriptions";
      const int visible = Grid(vip).visibleRowCount();
      if (visible < 10) return "only " + std::to_string(visible) + " rows in view";
    }
    fxbench::WaitUntil([] { return false; }, 300);  // what fxsim pushed on its own lands first
    vipProbe_ = std::make_unique<fxbench::PaintProbe>(Grid(true), kContracts);
    deskProbe_ = std::make_unique<fxbench::PaintProbe>(Grid(false), kContracts);
    vipWindow_->probe = vipProbe_.get();
    deskWindow_->probe = deskProbe_.get();
    return {};
  }

  ~Bench() {
    if (vipWindow_) vipWindow_->probe = nullptr;
    if (deskWindow_) deskWindow_->probe = nullptr;
    vipProbe_.reset();
    deskProbe_.reset();
    if (vipPush_) vipPush_->DetachCallbacks();
    if (deskPush_) deskPush_->DetachCallbacks();
    if (vipThreads_) vipThreads_->StopThreads();
    if (deskMarket_) deskMarket_->Stop();
    if (sim_) sim_->Stop();
  }

  platform::ui::StringGrid& Grid(bool vip) { return vip ? vipPages_->Grid(kPage) : deskPages_->Grid(kPage); }
  int Visible(bool vip) { return Grid(vip).visibleRowCount(); }

  // Both editions' paths and the floor at a rate.
  RateResult Run(double rate) {
    RateResult r;
    r.rate = rate;
    // A short run of each first, so that no measured run pays for the first
    // paints, the worker threads' start or the allocations of a first run.
    RunPath(true, rate, kWarmUpSeconds);
    RunPath(false, rate, kWarmUpSeconds);
    const fxbench::GridWindow page = fxbench::GridWindow::Of(Grid(true));
    fxbench::RunFloor(rate, kWarmUpSeconds, kContracts, page, kDrainLimitMs);
    // Rounds of the three, the order turned round every other round: a
    // stall of the shared machine meets one run, not one path.
    for (int round = 0; round < kRounds; ++round) {
      fxbench::PaintRun floor;
      PathResult v, d;
      if (round % 2 == 0) {
        floor = fxbench::RunFloor(rate, kRunSeconds, kContracts, page, kDrainLimitMs);
        v = RunPath(true, rate, kRunSeconds);
        d = RunPath(false, rate, kRunSeconds);
      } else {
        d = RunPath(false, rate, kRunSeconds);
        v = RunPath(true, rate, kRunSeconds);
        floor = fxbench::RunFloor(rate, kRunSeconds, kContracts, page, kDrainLimitMs);
      }
      r.floorRuns.push_back(floor);
      r.vipRuns.push_back(v.run);
      r.vip.lost += v.lost;
      r.deskRuns.push_back(d.run);
      r.desk.lost += d.lost;
    }
    r.vip.run = fxbench::Pool(r.vipRuns);
    r.desk.run = fxbench::Pool(r.deskRuns);
    r.floor = fxbench::Pool(r.floorRuns);
    return r;
  }

 private:
  platform::ui::ScopedQtDispatcher dispatcher_;
  std::unique_ptr<fxsim::FxSim> sim_;
  std::vector<fxdesk::TQuoteRecord> vipRecords_, deskRecords_;
  std::atomic<std::int64_t> priceSeq_{200000};

  Screen vipScreen_;
  std::unique_ptr<vip::TPricePages> vipPages_;
  std::unique_ptr<VipWindow> vipWindow_;
  std::unique_ptr<vip::TRCThreadManager> vipThreads_;
  std::unique_ptr<vip::TFuturesR4Comm> vipPush_;

  Screen deskScreen_;
  NoLink noLink_;
  std::unique_ptr<DeskWindow> deskWindow_;
  std::unique_ptr<fxdesk::TPricePages> deskPages_;
  std::unique_ptr<fxdesk::TMarketPriceProessThread> deskMarket_;
  std::unique_ptr<fxdesk::TFuturesR4Comm> deskPush_;

  std::unique_ptr<fxbench::PaintProbe> vipProbe_, deskProbe_;

  // An edition's path: the contracts in view (the page's top rows) must end
  // painting their last price.
  PathResult RunPath(bool vip, double rate, double seconds) {
    PathResult p;
    fxbench::PaintProbe& probe = vip ? *vipProbe_ : *deskProbe_;
    const std::vector<fxdesk::TQuoteRecord>& records = vip ? vipRecords_ : deskRecords_;
    const int visible = Visible(vip);
    p.run = fxbench::RunPaced(
        probe, rate, seconds, kContracts, 0, visible, priceSeq_,
        [&](int i, std::int64_t price) {
          fxdesk::TQuoteRecord q = records[static_cast<std::size_t>(i)];
          q.CurrentPrice = static_cast<double>(price);
          // Each edition's codes are its own session's alone: none took it
          // when fxsim dropped it on a full send queue.
          return sim_->PushQuote(q) > 0;
        },
        kDrainLimitMs);
    p.lost = static_cast<int>(p.run.dropped);
    for (int i = 0; i < visible; ++i)
      if (!probe.Tracker().PaintedLast(i)) ++p.lost;
    return p;
  }
};

Bench* gBench = nullptr;

void BM_QuotesToPriceGrid(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  RateResult r;
  for (auto _ : state) {
    r = gBench->Run(rate);
    state.SetIterationTime(3 * kRounds * kRunSeconds);
  }
  state.counters["vip_p99_ms"] = r.vip.run.p99;
  state.counters["vip_main_busy"] = r.vip.run.busy;
  state.counters["vip_lost"] = r.vip.lost;
  state.counters["fxdesk_p99_ms"] = r.desk.run.p99;
  state.counters["fxdesk_main_busy"] = r.desk.run.busy;
  state.counters["fxdesk_lost"] = r.desk.lost;
  state.counters["floor_p99_ms"] = r.floor.p99;
  gResults.push_back(r);
}
BENCHMARK(BM_QuotesToPriceGrid)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  fxbench::WidgetApp app(argc, argv);
  Bench bench;
  gBench = &bench;
  if (!fxbench::RunBenchmarks(argc, argv, "bench_vip_prices", bench.Start())) return 1;
  std::printf(
      "\nquotes pushed by fxsim to the price grid and depth frame (%d contracts; rows in view: VIP %d, "
      "fxdesk "
      "%d); latency: every price to a row in view, from when its push was due to the first frame that paints "
      "it "
      "or a "
      "newer "
      "price of its contract:\n",
      kContracts, bench.Visible(true), bench.Visible(false));
  for (const RateResult& r : gResults) {
    for (std::size_t i = 0; i < r.vipRuns.size(); ++i) {
      std::printf(" round %zu of %zu:\n", i + 1, r.vipRuns.size());
      fxbench::PrintFloor(r.rate, r.floorRuns[i]);
      fxbench::PrintRun("VIP", r.rate, r.vipRuns[i], -1, r.floorRuns[i]);
      fxbench::PrintRun("fxdesk", r.rate, r.deskRuns[i], -1, r.floorRuns[i]);
    }
    std::printf(" all %d rounds at %.0f/s (percentiles over every sample of a path):\n", kRounds, r.rate);
    fxbench::PrintFloor(r.rate, r.floor);
    fxbench::PrintRun("VIP", r.rate, r.vip.run, r.vip.lost, r.floor);
    fxbench::PrintRun("fxdesk", r.rate, r.desk.run, r.desk.lost, r.floor);
    std::printf("  VIP to fxdesk (peer): p99 x%.2f, busy x%.2f\n",
                r.desk.run.p99 > 0 ? r.vip.run.p99 / r.desk.run.p99 : 0.0,
                r.desk.run.busy > 0 ? r.vip.run.busy / r.desk.run.busy : 0.0);
  }
  bool ran = false;
  for (const RateResult& r : gResults) {
    if (r.rate != 20000) continue;
    ran = true;
    fxbench::RoundPairs p99{"VIP p99", "ms", {}, {}}, busy{"VIP main thread busy", "%", {}, {}};
    fxbench::RoundPairs worst{"VIP longest wait of a price (kept up)", "ms", {}, {}};
    for (std::size_t i = 0; i < r.vipRuns.size(); ++i) {
      p99.Add(r.vipRuns[i].p99, r.floorRuns[i].p99);
      worst.Add(r.vipRuns[i].worstMs, r.floorRuns[i].worstMs);
      busy.Add(r.vipRuns[i].busy * 100, r.deskRuns[i].busy * 100);
    }
    std::printf(" goals at 20000/s (medians over the rounds):\n");
    const bool latency = fxbench::PrintRounds(p99, fxbench::Goal::AtMost, fxbench::kFloorP99Goal);
    const bool keptUp = fxbench::PrintRounds(worst, fxbench::Goal::AtMost, fxbench::kKeepUpGoal);
    const bool idle = fxbench::PrintRounds(busy, fxbench::Goal::AtMost, kBusyToDeskGoal, "fxdesk page");
    std::printf(
        "  goal (VIP at 20000/s): p99 <= %.2f x floor, longest wait <= %.1f x floor's, main thread busy <= "
        "%.2f x fxdesk's, 0 lost (%d): %s\n",
        fxbench::kFloorP99Goal, fxbench::kKeepUpGoal, kBusyToDeskGoal, r.vip.lost,
        fxbench::Verdict(latency && keptUp && idle && r.vip.lost == 0));
  }
  if (!ran) std::printf("  goal (VIP at 20000/s): not run\n");
  fxbench::PrintLoadAverage();
  return 0;
}
