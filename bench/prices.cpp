// Quotes from fxsim to the price page: an in-process fxsim pushes quotes for
// 200 subscribed contracts through the real push link, its callback, the
// market-price thread and the main window's self-select page (offscreen,
// shown as a trader sees it: the rows that fit the page are visible, the
// other codes are subscribed as a plug-in would subscribe them, so their
// quotes take the whole path and are dropped at the page). Each pushed quote
// carries a last price of its own; the time from its push to the moment its
// row's cell holds that price is its latency (visible rows).
//
// Per rate: quotes/s applied, p50/p99 latency, the main thread's share of
// busy time (its CPU time over the wall time of the run), and how many
// contracts did not end showing their last pushed price (none may).
//
// Goal: p99 <= 20 ms at 20,000 quotes/s with the main thread less than half
// busy, and no quote lost for a visible code.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "MainWindowLogIn.h"
#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmLogin.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/startup/uLoginSteps.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/LoginServer.h"
#include "sim/QuoteGenerator.h"
#include "tradelink/links/uPushNumbers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kContracts = 200;
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr double kRunSeconds = 2.0;

struct RateResult {
  double rate = 0;
  double applied = 0;  // quotes the page handled
  double shown = 0;    // of them, quotes of visible rows
  double p50 = 0, p99 = 0;
  double mainBusy = 0;
  int lost = 0;
};
std::vector<RateResult> gResults;

std::string CodeOf(int i) { return "bz" + std::to_string(3000 + i); }

fxsim::Scenario BenchScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  for (int i = 0; i < kContracts; ++i) {
    fxsim::SimContract c;
    c.code = CodeOf(i);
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

// The main window with a probe after each price-row write.
class ProbedMain : public fxdesk::TfrmMain {
 public:
  ProbedMain(std::filesystem::path dir, fxbench::Latencies& latencies)
      : TfrmMain(nullptr, std::move(dir)), lat_(latencies) {}
  void UpdatePriceRow(int page, const fxdesk::TQuoteRecord& quote) override {
    TfrmMain::UpdatePriceRow(page, quote);
    ++handled;
    // Only a row in the window shows the quote.
    const std::string code = platform::readFixed(quote.ContractCode, sizeof quote.ContractCode);
    if (code.size() > 2 && code.rfind("bz", 0) == 0 &&
        PricePages().FPriceGrid.FindVisibleRow(page, PricePages().Grid(page), code) > 0)
      lat_.Shown(std::stoi(code.substr(2)) - 3000, static_cast<std::int64_t>(quote.CurrentPrice),
                 Clock::now());
  }

 private:
  fxbench::Latencies& lat_;

 public:
  std::atomic<long> handled{0};  // main thread only; atomic for the report
};

class PricesBench : public fxbench::MainWindowHarness {
 public:
  PricesBench() : MainWindowHarness("prices") {}
  ~PricesBench() { form_.reset(); }

  // fxsim, the log-in, the self-select page with the 200 contracts, all of
  // them subscribed.
  std::string Start() {
    if (std::string error = StartSim(BenchScenario()); !error.empty()) return error;
    std::filesystem::create_directories(dir_ / kAccount);
    std::vector<std::string> lines;
    for (int i = 0; i < kContracts; ++i) lines.push_back(CodeOf(i) + "|合约" + std::to_string(i) + "|F2");
    if (!platform::writeGbkLines(dir_ / kAccount / "SelectPriceCode.ini", lines))
      return "SelectPriceCode.ini";

    form_ = std::make_unique<ProbedMain>(dir_, latencies_);
    if (!form_->InitMainForm()) return "InitMainForm failed";
    form_->resize(1280, 1000);
    form_->SetPanelExtent(form_->Panels().pnlPrice, 600);
    form_->show();
    fxbench::ScriptLogIn(modals_, kAccount, kPassword);
    form_->FormShow();
    if (!form_->LoggedIn()) return "log-in failed";
    if (!fxbench::RunSteps(*form_)) return "steps stuck";
    fxdesk::TPricePages& pages = form_->PricePages();
    std::string all;
    for (int i = 0; i < kContracts; ++i) all += CodeOf(i) + ",";
    pages.SubscribeVisibleQuotes(all, true);
    pages.AdvGridPrice_SelectTopLeftChanged(nullptr);
    visible_ = pages.Grid(0).visibleRowCount();
    if (!fxbench::WaitUntil(
            [&] {
              return sim_->WaitForSubscription(fxdesk::ISSUE_QUOTE, CodeOf(kContracts - 1),
                                               std::chrono::milliseconds(0));
            },
            5000))
      return "not every row is subscribed (visible rows: " + std::to_string(pages.Grid(0).visibleRowCount()) +
             ")";
    for (int i = 0; i < kContracts; ++i) {
      auto q = sim_->Quotes().Quote(CodeOf(i));
      if (!q) return "no quote for " + CodeOf(i);
      records_.push_back(*q);
    }
    fxbench::WaitUntil([] { return false; }, 300);  // the snapshot's rows land first
    latencies_.Take();
    return {};
  }

  RateResult Run(double rate) {
    RateResult r;
    r.rate = rate;
    std::atomic<bool> done{false};
    std::vector<std::int64_t> lastPrice(kContracts, 0);
    long pushed = 0;
    const long handled0 = form_->handled;
    const double cpu0 = fxbench::ThreadCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    std::thread pusher([&] {
      const auto start = Clock::now();
      const long total = static_cast<long>(rate * kRunSeconds);
      for (long n = 0; n < total; ++n) {
        const auto due =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate));
        if (Clock::now() < due) std::this_thread::sleep_until(due);
        const int i = static_cast<int>(n % kContracts);
        fxdesk::TQuoteRecord q = records_[static_cast<std::size_t>(i)];
        const std::int64_t price = ++priceSeq_;
        q.CurrentPrice = static_cast<double>(price);
        lastPrice[static_cast<std::size_t>(i)] = price;
        latencies_.Pushed(i, price, Clock::now());
        sim_->PushQuote(q);
        ++pushed;
      }
      done = true;
    });
    fxdesk::TPricePages& pages = form_->PricePages();
    platform::ui::StringGrid& grid = pages.Grid(0);
    const int col = grid.columnByName("CurrentPrice");
    fxbench::WaitUntil([&] { return done.load(); }, static_cast<int>(kRunSeconds * 1000) + 10000);
    // Every visible contract ends showing its last pushed price.
    const auto allShown = [&] {
      for (int i = 0; i < visible_; ++i)
        if (grid.cell(col, i + 1) != std::to_string(lastPrice[static_cast<std::size_t>(i)])) return false;
      return true;
    };
    fxbench::WaitUntil(allShown, 3000);
    const Clock::time_point t1 = Clock::now();
    const double cpu1 = fxbench::ThreadCpuSeconds();
    pusher.join();
    for (int i = 0; i < visible_; ++i)
      if (grid.cell(col, i + 1) != std::to_string(lastPrice[static_cast<std::size_t>(i)])) ++r.lost;
    std::vector<double> samples = latencies_.Take();
    std::sort(samples.begin(), samples.end());
    const double wall = std::chrono::duration<double>(t1 - t0).count();
    r.applied = static_cast<double>(form_->handled - handled0) / wall;
    r.shown = static_cast<double>(samples.size()) / wall;
    if (!samples.empty()) {
      r.p50 = samples[samples.size() / 2];
      r.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    r.mainBusy = (cpu1 - cpu0) / wall;
    return r;
  }

 private:
  std::unique_ptr<ProbedMain> form_;
  fxbench::Latencies latencies_;
  std::vector<fxdesk::TQuoteRecord> records_;
  std::int64_t priceSeq_ = 200000;

 public:
  int visible_ = 0;
};

PricesBench* gBench = nullptr;

void BM_QuotesToPricePage(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  RateResult r;
  for (auto _ : state) {
    r = gBench->Run(rate);
    state.SetIterationTime(kRunSeconds);
  }
  state.counters["applied_per_s"] = r.applied;
  state.counters["visible_per_s"] = r.shown;
  state.counters["p50_ms"] = r.p50;
  state.counters["p99_ms"] = r.p99;
  state.counters["main_busy"] = r.mainBusy;
  state.counters["lost"] = r.lost;
  gResults.push_back(r);
}

}  // namespace

BENCHMARK(BM_QuotesToPricePage)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  PricesBench bench;
  if (std::string error = bench.Start(); !error.empty()) {
    std::fprintf(stderr, "bench_prices: %s\n", error.c_str());
    return 1;
  }
  gBench = &bench;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "\nquotes pushed by fxsim to the self-select page (%d contracts subscribed, %d rows visible, "
      "offscreen):\n",
      kContracts, bench.visible_);
  for (const RateResult& r : gResults)
    std::printf(
        "  %6.0f/s pushed: %8.0f/s applied, p50 %6.2f ms, p99 %6.2f ms, main thread %4.0f %% busy, "
        "%d lost\n",
        r.rate, r.applied, r.p50, r.p99, r.mainBusy * 100, r.lost);
  std::printf(
      "  goal at 20000/s: p99 <= 20 ms, main thread < 50 %% busy, 0 lost; load average %.2f %.2f %.2f\n",
      load[0], load[1], load[2]);
  return 0;
}
