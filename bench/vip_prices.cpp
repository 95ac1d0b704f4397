// Quotes from fxsim to the VIP price grid and depth frame, beside fxdesk's
// price page, in one run.
//
// What a measured quote goes through: an in-process fxsim pushes quotes for
// 200 contracts an edition's push session subscribed (loopback TCP); the
// edition's push link and SDK callback queue the record for the market-price
// thread, which hands it to the main thread (Qt's event loop) by a
// synchronised call; the quote handler writes the row of the contract on the
// active price page and, for the frame's contract, the depth frame. The
// windows are shown offscreen as a trader sees them (1400 x 900): the rows
// that fit the page are in view; the quotes of the other codes take the
// whole path and are dropped at the page, as the grid skips rows below its
// window. Each pushed quote carries a last price of its own; its latency
// runs from the push to the moment its row's cell holds that price (rows in
// view).
//
//   VIP:    vip::TFuturesR4Comm, vip::TRCThreadManager, vip::TPushHandlers,
//           vip::TPricePages (TRCPriceGrid, TFrameLevelPrice).
//   fxdesk: fxdesk::TFuturesR4Comm, fxdesk::TMarketPriceProessThread,
//           fxdesk::TPricePages.
//
// Per edition and rate: quotes/s applied, p50/p99 latency, the main thread's
// share of busy time (its CPU time over the run's wall time), and how many
// contracts in view did not end showing their last pushed price.
// Goal (VIP at 20,000 quotes/s): p99 <= 20 ms, main thread < 50 % busy,
// nothing lost.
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
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Measure.h"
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
constexpr double kRunSeconds = 2.0;
constexpr int kPage = 2;  // the Dalian page

std::string CodeOf(bool vip, int i) { return (vip ? "vq" : "dq") + std::to_string(3000 + i); }

fxsim::Scenario BenchScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  s.subsystems = {1, 2};
  fxsim::SimAccount vipAccount = s.accounts.at(0);
  vipAccount.fundAccount = kVipAccount;
  vipAccount.subsystem = 2;
  s.accounts.push_back(vipAccount);
  for (bool vip : {true, false})
    for (int i = 0; i < kContracts; ++i) {
      fxsim::SimContract c;
      c.code = CodeOf(vip, i);
      c.exchange = "F2";
      c.name = "合约" + std::to_string(i);
      c.priceStep = 1.0;
      c.multiplier = 10;
      c.preSettlement = 100000;
      c.longMargin = c.shortMargin = 0.08;
      s.contracts.push_back(std::move(c));
    }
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

// The VIP main window as the push handlers see it: the price pages.
class VipWindow : public vip::testing::FakeMainWindowServices {
 public:
  VipWindow(vip::TPricePages& pages, fxbench::Latencies& lat) : pages_(pages), lat_(lat) {}
  int ActivePricePage() const override { return pages_.ActivePricePage(); }
  void UpdatePriceRow(int page, const vip::TQuoteRecord& q) override {
    pages_.UpdatePriceRow(page, q);
    ++handled;
    Probe(pages_.FPriceGrid.RowOfCode(page, pages_.Grid(page), fxdesk::TrimmedField(q.ContractCode)), q);
  }
  bool DepthFrameVisible() const override { return pages_.DepthFrameVisible(); }
  void ShowLevelQuote(const vip::TQuoteRecord& q) override { pages_.ShowLevelQuote(q); }
  void FollowEntrustPrice(const vip::TQuoteRecord&) override {}
  long handled = 0;

 private:
  void Probe(int row, const vip::TQuoteRecord& q) {
    if (row > 0) lat_.Shown(row - 1, static_cast<std::int64_t>(q.CurrentPrice), Clock::now());
  }
  vip::TPricePages& pages_;
  fxbench::Latencies& lat_;
};

class DeskWindow : public fxdesk::testing::FakeMainWindowServices {
 public:
  DeskWindow(fxbench::Latencies& lat) : lat_(lat) {}
  fxdesk::TPricePages* pages = nullptr;
  int ActivePricePage() const override { return pages->ActivePricePage(); }
  void UpdatePriceRow(int page, const fxdesk::TQuoteRecord& q) override {
    pages->UpdatePriceRow(page, q);
    ++handled;
    const int row =
        pages->FPriceGrid.FindVisibleRow(page, pages->Grid(page), fxdesk::TrimmedField(q.ContractCode));
    if (row > 0) lat_.Shown(row - 1, static_cast<std::int64_t>(q.CurrentPrice), Clock::now());
  }
  bool DepthFrameVisible() const override { return pages->DepthFrameVisible(); }
  void ShowLevelQuote(const fxdesk::TQuoteRecord& q) override { pages->ShowLevelQuote(q); }
  void FollowEntrustPrice(const fxdesk::TQuoteRecord&) override {}
  int GetPriceDecimals(std::string_view) override { return 0; }
  long handled = 0;

 private:
  fxbench::Latencies& lat_;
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

struct RateResult {
  bool vip = false;
  double rate = 0;
  double applied = 0;
  double p50 = 0, p99 = 0;
  double mainBusy = 0;
  int lost = 0;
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
    vipWindow_ = std::make_unique<VipWindow>(*vipPages_, latencies_);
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
    deskWindow_ = std::make_unique<DeskWindow>(latencies_);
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
      visible_ = (vip ? vipPages_->Grid(kPage) : deskPages_->Grid(kPage)).visibleRowCount();
      if (visible_ < 10) return "only " + std::to_string(visible_) + " rows in view";
    }
    fxbench::WaitUntil([] { return false; }, 300);  // what fxsim pushed on its own lands first
    latencies_.Take();
    return {};
  }

  ~Bench() {
    if (vipPush_) vipPush_->DetachCallbacks();
    if (deskPush_) deskPush_->DetachCallbacks();
    if (vipThreads_) vipThreads_->StopThreads();
    if (deskMarket_) deskMarket_->Stop();
    if (sim_) sim_->Stop();
  }

  RateResult Run(bool vip, double rate) {
    RateResult r;
    r.vip = vip;
    r.rate = rate;
    std::atomic<bool> done{false};
    std::vector<std::int64_t> lastPrice(kContracts, 0);
    const std::vector<fxdesk::TQuoteRecord>& records = vip ? vipRecords_ : deskRecords_;
    const long handled0 = vip ? vipWindow_->handled : deskWindow_->handled;
    const double cpu0 = fxbench::ThreadCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    std::thread pusher([&] {
      const long total = static_cast<long>(rate * kRunSeconds);
      for (long n = 0; n < total; ++n) {
        const auto due =
            t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate));
        if (Clock::now() < due) std::this_thread::sleep_until(due);
        const int i = static_cast<int>(n % kContracts);
        fxdesk::TQuoteRecord q = records[static_cast<std::size_t>(i)];
        const std::int64_t price = ++priceSeq_;
        q.CurrentPrice = static_cast<double>(price);
        lastPrice[static_cast<std::size_t>(i)] = price;
        latencies_.Pushed(i, price, Clock::now());
        sim_->PushQuote(q);
      }
      done = true;
    });
    platform::ui::StringGrid& grid = vip ? vipPages_->Grid(kPage) : deskPages_->Grid(kPage);
    const int col = grid.columnByName("CurrentPrice");
    fxbench::WaitUntil([&] { return done.load(); }, static_cast<int>(kRunSeconds * 1000) + 10000, 10);
    const auto allShown = [&] {
      for (int i = 0; i < visible_; ++i)
        if (grid.cell(col, i + 1) != std::to_string(lastPrice[static_cast<std::size_t>(i)])) return false;
      return true;
    };
    fxbench::WaitUntil(allShown, 3000, 10);
    const Clock::time_point t1 = Clock::now();
    const double cpu1 = fxbench::ThreadCpuSeconds();
    pusher.join();
    for (int i = 0; i < visible_; ++i)
      if (grid.cell(col, i + 1) != std::to_string(lastPrice[static_cast<std::size_t>(i)])) ++r.lost;
    std::vector<double> samples = latencies_.Take();
    std::sort(samples.begin(), samples.end());
    const double wall = std::chrono::duration<double>(t1 - t0).count();
    const long handled = (vip ? vipWindow_->handled : deskWindow_->handled) - handled0;
    r.applied = static_cast<double>(handled) / wall;
    if (!samples.empty()) {
      r.p50 = samples[samples.size() / 2];
      r.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    r.mainBusy = (cpu1 - cpu0) / wall;
    return r;
  }

 private:
  platform::ui::ScopedQtDispatcher dispatcher_;
  std::unique_ptr<fxsim::FxSim> sim_;
  fxbench::Latencies latencies_;
  std::vector<fxdesk::TQuoteRecord> vipRecords_, deskRecords_;
  std::int64_t priceSeq_ = 200000;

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

 public:
  int visible_ = 0;
};

Bench* gBench = nullptr;

// Arg 0: rate; arg 1: 1 the VIP path, 0 fxdesk's.
void BM_QuotesToPriceGrid(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const bool vip = state.range(1) == 1;
  RateResult r;
  for (auto _ : state) {
    r = gBench->Run(vip, rate);
    state.SetIterationTime(kRunSeconds);
  }
  state.counters["applied_per_s"] = r.applied;
  state.counters["p50_ms"] = r.p50;
  state.counters["p99_ms"] = r.p99;
  state.counters["main_busy"] = r.mainBusy;
  state.counters["lost"] = r.lost;
  gResults.push_back(r);
}
BENCHMARK(BM_QuotesToPriceGrid)
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  Bench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    std::fprintf(stderr, "bench_vip_prices: %s\n", error.c_str());
    return 1;
  }
  gBench = &bench;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("\nquotes pushed by fxsim to the price grid and depth frame (%d contracts, %d rows in view):\n",
              kContracts, bench.visible_);
  for (const RateResult& r : gResults)
    std::printf(
        "  %-6s %6.0f/s pushed: %8.0f/s applied, p50 %6.2f ms, p99 %6.2f ms, main thread %4.0f %% busy, "
        "%d lost\n",
        r.vip ? "VIP" : "fxdesk", r.rate, r.applied, r.p50, r.p99, r.mainBusy * 100, r.lost);
  bool met = false;
  for (const RateResult& r : gResults)
    if (r.vip && r.rate == 20000) met = r.p99 <= 20 && r.mainBusy < 0.5 && r.lost == 0;
  std::printf("  goal (VIP at 20000/s): p99 <= 20 ms, main thread < 50 %% busy, 0 lost: %s\n",
              met ? "met" : "NOT MET");
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
