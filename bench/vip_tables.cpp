// The VIP orders tables: an orders answer of 5,000 rows into the orders grid
// and into the pending-orders grid (one answer, and pages of 50 appended one
// after the other), then pushed order and fill reports, 1,000 a second for
// three seconds, from an in-process fxsim through the VIP push link, its
// callback, the real-back thread and the push handlers to the order's row of
// the shown 5,000-row pending-orders grid of the trade pages, and on to the
// screen: the reports go to the orders whose rows are in view, each one
// changing its order's status, and each counts from its push until the first
// frame that paints the row's status cell after the handler wrote it (a
// frame paints what the row holds then, so it shows that report or a later
// one of the same order).
//
// Goals: a 5,000-order answer into the grid within 100 ms; report-to-painted-
// row p99 within 20 ms, with the main thread less than half busy.
//
// The machine is shared: pin it (taskset -c 2-5 build/bench/bench_vip_tables);
// the load average is printed with the results.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Measure.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/vip/VipAnswers.h"
#include "tradelink/packets/BizPacket.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/link/threads/uRCThreadManager.h"
#include "vip/window/tables/uRCCommnGrid.h"
#include "vip/window/tables/uTradeTableColumns.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/tables/uTradeTablesHost.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::ui::StringGrid;

constexpr int kOrders = 5000;
constexpr int kPageRows = 50;
constexpr int kReports = 3000;  // 1,000 a second
constexpr char kAccount[] = "80009001";

double gOnePageMs = 0, gPendingMs = 0, gPagedMs = 0;
double gP50Ms = 0, gP99Ms = 0, gBusy = 0;
long gLost = 0, gCounted = 0;
int gInView = 0;

std::string OrdersAnswer(int first, int count) {
  fxsim::SimTable t({{"entrust_no", 'I'},
                     {"entrust_time"},
                     {"entrust_status"},
                     {"contract_code"},
                     {"entrust_bs"},
                     {"futures_direction"},
                     {"futu_entrust_price", 'F', 0, 3},
                     {"entrust_amount", 'F'},
                     {"business_amount", 'F'},
                     {"business_balance", 'F'},
                     {"amount_per_hand", 'F'},
                     {"hold_balance", 'F'},
                     {"hedge_type"},
                     {"futu_entrust_prop"},
                     {"weave_type"},
                     {"arbitrage_code"},
                     {"futures_account"},
                     {"position_str"}});
  for (int n = first; n < first + count; ++n)
    t.AddRow({n, "93000", "2", "cu2601", n % 2 ? "1" : "2", "1", 70000.0 + n, 5.0, 0.0, 0.0, 5.0, 1234.5, "0",
              "0", "0", "", "T01", std::to_string(n)});
  return t.Pack(TBizFormat::Biz2);
}

std::unique_ptr<StringGrid> Grid(const char* name) {
  auto grid = std::make_unique<StringGrid>();
  grid->setObjectName(QString::fromLatin1(name));
  grid->setColumns(vip::TradeGridColumns(name));
  grid->resize(900, 400);
  grid->show();
  return grid;
}

vip::TRCCommnGrid Commn() {
  vip::TRCCommnGrid c(nullptr);
  c.PriceDecimals = [](std::string_view) { return 2; };
  return c;
}

double Fill(const char* name, std::int32_t gridFunction, const std::vector<std::string>& pages) {
  vip::TRCCommnGrid commn = Commn();
  TBizPacketReader reader;
  auto grid = Grid(name);
  QElapsedTimer t;
  t.start();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    vip::SetGridTag(*grid, i == 0 ? 0 : 10);
    commn.FillGridByFunction(*grid, reader.Open(pages[i]), gridFunction);
  }
  QApplication::processEvents();
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  return grid->rowCount() == kOrders + 1 ? ms : -1;
}

void BM_FillOrders(benchmark::State& state) {
  const std::vector<std::string> one{OrdersAnswer(1, kOrders)};
  for (auto _ : state) gOnePageMs = Fill("AdvGridQueryEntrust", vip::kFillEntrusts, one);
  state.counters["ms"] = gOnePageMs;
  if (gOnePageMs < 0) state.SkipWithError("rows missing");
}
BENCHMARK(BM_FillOrders)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPendingOrders(benchmark::State& state) {
  const std::vector<std::string> one{OrdersAnswer(1, kOrders)};
  for (auto _ : state) gPendingMs = Fill("AdvGridEntrust", vip::kFillPendingEntrusts, one);
  state.counters["ms"] = gPendingMs;
  if (gPendingMs < 0) state.SkipWithError("rows missing");
}
BENCHMARK(BM_FillPendingOrders)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPagedOrders(benchmark::State& state) {
  std::vector<std::string> pages;
  for (int first = 1; first <= kOrders; first += kPageRows) pages.push_back(OrdersAnswer(first, kPageRows));
  for (auto _ : state) gPagedMs = Fill("AdvGridEntrust", vip::kFillPendingEntrusts, pages);
  state.counters["ms"] = gPagedMs;
  if (gPagedMs < 0) state.SkipWithError("rows missing");
}
BENCHMARK(BM_FillPagedOrders)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

class Host : public vip::ITradeTablesHost {
 public:
  vip::TRequestHeader FillRequestHeader() override { return {}; }
  void SendQuery(std::int32_t, const vip::TRequestHeader&) override {}
  void ShowWaitingAnswer(std::int32_t) override {}
  int PriceDecimals(std::string_view) override { return 2; }
  const fxdesk::TMemDB* Dictionary() override { return nullptr; }
  std::filesystem::path UserDir() override { return {}; }
  bool ContractListLoaded() override { return true; }
};

// The reports on their way per order: pushed at, and whether the push
// handler has written them into the pending-orders grid. Pushed on the
// feeder thread; written and painted on the main thread.
class ReportTracker {
 public:
  void Pushed(std::int32_t no) {
    std::lock_guard lock(mu_);
    pending_[no].push_back({Clock::now(), false});
    ++pushed_;
  }
  // The handler wrote the order's oldest report not yet written.
  void Written(std::int32_t no) {
    std::lock_guard lock(mu_);
    const auto it = pending_.find(no);
    if (it == pending_.end()) return;
    for (Report& r : it->second)
      if (!r.written) {
        r.written = true;
        return;
      }
  }
  // A frame painted the order's status cell: it shows every report written
  // by now.
  void Painted(std::int32_t no) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mu_);
    const auto it = pending_.find(no);
    if (it == pending_.end()) return;
    auto& reports = it->second;
    while (!reports.empty() && reports.front().written) {
      samples_.push_back(std::chrono::duration<double, std::milli>(now - reports.front().pushed).count());
      ++painted_;
      reports.pop_front();
    }
  }
  // Every report pushed has been painted.
  bool AllPainted() {
    std::lock_guard lock(mu_);
    return painted_ == pushed_;
  }
  long Pushed() {
    std::lock_guard lock(mu_);
    return pushed_;
  }
  // The latencies noted so far, taken out.
  std::vector<double> TakeSamples() {
    std::lock_guard lock(mu_);
    std::vector<double> out;
    out.swap(samples_);
    return out;
  }

 private:
  struct Report {
    Clock::time_point pushed;
    bool written;
  };
  std::mutex mu_;
  std::unordered_map<std::int32_t, std::deque<Report>> pending_;
  std::vector<double> samples_;
  long pushed_ = 0;
  long painted_ = 0;
};

// The VIP window as the push handlers see it: the trade pages, noting each
// report written into the pending-orders grid.
class Window : public vip::testing::FakeMainWindowServices {
 public:
  Window(vip::TTradeTables& tables, ReportTracker& tracker) : tables_(tables), tracker_(tracker) {}
  int ActiveTradePage() const override { return tables_.ActiveTradePage(); }
  void RemoveEntrustRow(vip::TTradeGrid grid, std::int32_t no) override {
    tables_.RemoveEntrustRow(grid, no);
  }
  void UpdateEntrustByPush(vip::TTradeGrid grid, std::int32_t no, const std::optional<vip::TPushedFill>& fill,
                           std::string_view status) override {
    tables_.UpdateEntrustByPush(grid, no, fill, status);
    if (grid == vip::TTradeGrid::AdvGridEntrust) tracker_.Written(no);
  }
  void AddBusinessByPush(vip::TTradeGrid grid, const vip::TBusinessReportRecord& r) override {
    tables_.AddBusinessByPush(grid, r);
  }
  void ShowEntrustHint(int, std::string_view) override {}

 private:
  vip::TTradeTables& tables_;
  ReportTracker& tracker_;
};

// The n-th report (from 0) of an order: its status turns from the answer's
// 2 (reported) to 7 (part filled) and back, so that every report changes
// what the row shows; every other 7 is a fill of one lot more.
std::string Report(std::int32_t no, int n) {
  std::string record(vip::kReportRecordSize, '\0');
  const bool fill = n % 4 == 2;
  if (fill) {
    vip::TBusinessReportRecord r{};
    r.entrust_no = no;
    r.fund_account = std::atoi(kAccount);
    platform::writeFixed(r.futu_business_no, "B" + std::to_string(no) + "-" + std::to_string(n));
    platform::writeFixed(r.contract_code, "cu2601");
    r.business_amount = 1;
    r.business_total_amount = 1 + (n / 4) % 4;
    r.entrust_status = '7';
    std::memcpy(record.data(), &r, sizeof r);
  } else {
    fxdesk::TEntrustReportRecord r{};
    r.entrust_no = no;
    r.fund_account = std::atoi(kAccount);
    platform::writeFixed(r.contract_code, "cu2601");
    r.entrust_status = n % 2 == 0 ? '7' : '2';
    std::memcpy(record.data(), &r, sizeof r);
  }
  return fxsim::PackVipReportRows({{record, fill}});
}

void BM_PushedReportsToRows(benchmark::State& state) {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  s.subsystems = {1, 2};
  fxsim::SimAccount account = s.accounts.at(0);
  account.fundAccount = kAccount;
  account.subsystem = 2;
  s.accounts.push_back(account);
  fxsim::FxSim sim(s);
  if (sim.Start() != 0) return state.SkipWithError("fxsim");
  const std::string branch = std::to_string(account.branch);
  platform::ui::ScopedQtDispatcher dispatcher;

  QWidget panel;
  new platform::ui::AlignLayout(&panel);
  panel.resize(1000, 500);
  Host host;
  vip::TTradeTables tables(&panel, host);
  panel.show();
  TBizPacketReader reader;
  const std::string answer = OrdersAnswer(1, kOrders);
  tables.FillGridByFunction(vip::TTradeGrid::AdvGridEntrust, reader.Open(answer), vip::kFillPendingEntrusts);

  StringGrid* pending = tables.Grid(vip::TTradeGrid::AdvGridEntrust);
  if (pending == nullptr) return state.SkipWithError("no pending-orders grid");
  QCoreApplication::processEvents();
  // The orders whose rows are in view.
  const int noCol = pending->columnByName("EntrustNo");
  const int statusCol = pending->columnByName("Status");
  std::vector<std::int32_t> inView;
  for (int d = pending->topRow(); d < pending->topRow() + pending->visibleRowCount(); ++d)
    inView.push_back(pending->cellText(noCol, pending->rowAtDisplay(d)).toInt());
  gInView = static_cast<int>(inView.size());
  if (inView.size() < 5) return state.SkipWithError("fewer than five rows in view");
  ReportTracker tracker;
  pending->setCellPaintHook([&](QPainter&, const QRect&, int row, int col) {
    if (col == statusCol) tracker.Painted(pending->cellText(noCol, row).toInt());
    return false;
  });

  Window window(tables, tracker);
  vip::SetSessionFundAccount(window.session, kAccount);
  vip::TRCThreadManager threads(window);
  if (!threads.CreateThreads()) return state.SkipWithError("threads");
  window.realBackQueue = threads.RealBackThread();
  window.op.FundAccount = kAccount;
  window.op.PushServer = "127.0.0.1";
  window.op.PushPort = sim.PushPort();
  vip::TFuturesR4Comm push(&window);
  push.ConfigPushConnection(window.op, {});
  push.CreatePushConnection();
  if (push.ConnectPush() != 0 || !fxbench::WaitUntil([&] { return push.IsPushConnected(); }, 5000))
    return state.SkipWithError("push link");
  push.SubscribeEntrustReports(kAccount, branch);
  const std::string key = fxsim::FxSim::AccountKey(branch, kAccount);
  if (!sim.WaitForSubscription(fxsim::kIssueOrderReport, key, std::chrono::seconds(5)))
    return state.SkipWithError("subscription");

  for (auto _ : state) {
    std::atomic<bool> done{false};
    const Clock::time_point start = Clock::now();
    const double cpu0 = fxbench::ThreadCpuSeconds();
    std::thread feeder([&] {
      for (int i = 0; i < kReports; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * i));
        const std::size_t k = static_cast<std::size_t>(i) % inView.size();
        const std::int32_t no = inView[k];
        tracker.Pushed(no);
        sim.PushIssue(fxsim::kIssueOrderReport, key, Report(no, i / static_cast<int>(inView.size())));
      }
      done = true;
    });
    // The wait sets no timer of its own: the handlers' events and the paints
    // wake the loop.
    fxbench::WaitUntil([&] { return done.load() && tracker.AllPainted(); }, 20000, 0);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    gBusy = (fxbench::ThreadCpuSeconds() - cpu0) / wall;
    feeder.join();
    const std::vector<double> samples = tracker.TakeSamples();
    gCounted = static_cast<long>(samples.size());
    gLost = tracker.Pushed() - gCounted;
    fxbench::Percentiles(samples, gP50Ms, gP99Ms);
    state.SetIterationTime(wall);
  }
  state.counters["p50_ms"] = gP50Ms;
  state.counters["p99_ms"] = gP99Ms;
  state.counters["main_busy"] = gBusy;
  state.counters["lost"] = static_cast<double>(gLost);
  push.DetachCallbacks();
  threads.StopThreads();
  pending->setCellPaintHook({});
  sim.Stop();
}
BENCHMARK(BM_PushedReportsToRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("\nVIP orders tables:\n");
  std::printf(
      "  a %d-order answer: orders grid %.1f ms, pending grid %.1f ms (goal <= 100); in pages of %d: %.1f "
      "ms\n",
      kOrders, gOnePageMs, gPendingMs, kPageRows, gPagedMs);
  std::printf(
      "  pushed report to its painted row at 1000/s through fxsim and the push link (%d orders in view, "
      "every "
      "report changes its row's status; from the push to the first frame painting the status cell after the "
      "handler wrote it): p50 %.2f ms, p99 %.2f ms over %ld reports (goal <= 20); main thread %.0f %% busy; "
      "%ld never painted\n",
      gInView, gP50Ms, gP99Ms, gCounted, gBusy * 100, gLost);
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
