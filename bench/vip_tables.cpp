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
// Floors, in the same run: for the fill, the same 5,000 rows of texts, taken
// from a filled pending-orders grid beforehand, written straight into a new
// grid of the same columns and painted (no reading, no formatting); for the
// reports, the same reports through the same fxsim, push link, thread and
// push handlers, the window writing each report's status text into its
// order's cell and nothing else (no trade-table work).
//
// Goals: a 5,000-order answer into the grid within 100 ms; report-to-painted-
// row p99 within 20 ms, with the main thread less than half busy, and every
// report painted. Each figure is printed with its floor, the ratio and the
// verdict.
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
#include "tests/support/VipOrdersAnswer.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/records/uFunctionNumbers.h"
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

double gOnePageMs = 0, gPendingMs = 0, gPagedMs = 0, gFillFloorMs = 0;
// One run of the pushed reports: the trade tables' path, or the floor.
struct ReportRun {
  double p50 = 0, p99 = 0, busy = 0;
  long lost = 0, counted = 0;
};
ReportRun gReports, gReportsFloor;
int gInView = 0;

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
  const std::vector<std::string> one{fxtest::VipOrdersAnswer(1, kOrders)};
  for (auto _ : state) gOnePageMs = Fill("AdvGridQueryEntrust", vip::kFillEntrusts, one);
  state.counters["ms"] = gOnePageMs;
  if (gOnePageMs < 0) state.SkipWithError("rows missing");
}
BENCHMARK(BM_FillOrders)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPendingOrders(benchmark::State& state) {
  const std::vector<std::string> one{fxtest::VipOrdersAnswer(1, kOrders)};
  for (auto _ : state) gPendingMs = Fill("AdvGridEntrust", vip::kFillPendingEntrusts, one);
  state.counters["ms"] = gPendingMs;
  if (gPendingMs < 0) state.SkipWithError("rows missing");
}
BENCHMARK(BM_FillPendingOrders)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillPagedOrders(benchmark::State& state) {
  std::vector<std::string> pages;
  for (int first = 1; first <= kOrders; first += kPageRows)
    pages.push_back(fxtest::VipOrdersAnswer(first, kPageRows));
  for (auto _ : state) gPagedMs = Fill("AdvGridEntrust", vip::kFillPendingEntrusts, pages);
  state.counters["ms"] = gPagedMs;
  if (gPagedMs < 0) state.SkipWithError("rows missing");
}
BENCHMARK(BM_FillPagedOrders)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the fill: the cells of a filled pending-orders grid written
// into a new one and painted.
void BM_FillFloor(benchmark::State& state) {
  std::vector<std::vector<std::string>> cells;
  {
    vip::TRCCommnGrid commn = Commn();
    TBizPacketReader reader;
    auto grid = Grid("AdvGridEntrust");
    commn.FillGridByFunction(*grid, reader.Open(fxtest::VipOrdersAnswer(1, kOrders)),
                             vip::kFillPendingEntrusts);
    for (int r = 1; r < grid->rowCount(); ++r) {
      cells.emplace_back();
      for (int c = 0; c < grid->colCount(); ++c) cells.back().push_back(grid->cell(c, r));
    }
  }
  for (auto _ : state) {
    auto grid = Grid("AdvGridEntrust");
    QElapsedTimer t;
    t.start();
    {
      StringGrid::UpdateBatch batch(*grid);
      grid->setRowCount(static_cast<int>(cells.size()) + 1);
      for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c)
          grid->setCell(static_cast<int>(c), static_cast<int>(r) + 1, cells[r][c]);
    }
    QApplication::processEvents();
    gFillFloorMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  }
  state.counters["ms"] = gFillFloorMs;
  if (cells.size() != static_cast<std::size_t>(kOrders)) state.SkipWithError("rows missing");
}
BENCHMARK(BM_FillFloor)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  // Forgets every report, for the next run.
  void Reset() {
    std::lock_guard lock(mu_);
    pending_.clear();
    samples_.clear();
    pushed_ = painted_ = 0;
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
// report written into the pending-orders grid. As the floor it writes the
// report's status text into its order's cell and does nothing else.
class Window : public vip::testing::FakeMainWindowServices {
 public:
  Window(vip::TTradeTables& tables, ReportTracker& tracker) : tables_(tables), tracker_(tracker) {}
  // The floor: rows of the orders by number, and the status column.
  void SetFloor(StringGrid* grid, int statusCol, std::unordered_map<std::int32_t, int> rows) {
    floorGrid_ = grid;
    floorStatusCol_ = statusCol;
    floorRows_ = std::move(rows);
  }
  int ActiveTradePage() const override { return tables_.ActiveTradePage(); }
  void RemoveEntrustRow(vip::TTradeGrid grid, std::int32_t no) override {
    if (!floorGrid_) tables_.RemoveEntrustRow(grid, no);
  }
  void UpdateEntrustByPush(vip::TTradeGrid grid, std::int32_t no, const std::optional<vip::TPushedFill>& fill,
                           std::string_view status) override {
    if (floorGrid_) {
      const auto row = floorRows_.find(no);
      if (grid == vip::TTradeGrid::AdvGridEntrust && row != floorRows_.end())
        floorGrid_->setCell(floorStatusCol_, row->second, std::string(status));
    } else {
      tables_.UpdateEntrustByPush(grid, no, fill, status);
    }
    if (grid == vip::TTradeGrid::AdvGridEntrust) tracker_.Written(no);
  }
  void AddBusinessByPush(vip::TTradeGrid grid, const vip::TBusinessReportRecord& r) override {
    if (!floorGrid_) tables_.AddBusinessByPush(grid, r);
  }
  void ShowEntrustHint(int, std::string_view) override {}

 private:
  vip::TTradeTables& tables_;
  ReportTracker& tracker_;
  StringGrid* floorGrid_ = nullptr;
  int floorStatusCol_ = -1;
  std::unordered_map<std::int32_t, int> floorRows_;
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
  const std::string answer = fxtest::VipOrdersAnswer(1, kOrders);
  tables.FillGridByFunction(vip::TTradeGrid::AdvGridEntrust, reader.Open(answer), vip::kFillPendingEntrusts);

  StringGrid* pending = tables.Grid(vip::TTradeGrid::AdvGridEntrust);
  if (pending == nullptr) return state.SkipWithError("no pending-orders grid");
  QCoreApplication::processEvents();
  // The orders whose rows are in view.
  const int noCol = pending->columnByName("EntrustNo");
  const int statusCol = pending->columnByName("Status");
  std::vector<std::int32_t> inView;
  std::unordered_map<std::int32_t, int> floorRows;  // their rows
  for (int d = pending->topRow(); d < pending->topRow() + pending->visibleRowCount(); ++d) {
    const int row = pending->rowAtDisplay(d);
    inView.push_back(pending->cellText(noCol, row).toInt());
    floorRows[inView.back()] = row;
  }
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
  // The edition logs in on its trade link first: the back end sends an
  // account's reports only to the push link of a client that proved its
  // password (the log-in's station names the same network card as the push
  // link's name).
  window.op.TradeServer = "127.0.0.1";
  window.op.TradePort = sim.TradePort();
  vip::TFuturesR4Comm trade(&window);
  trade.ConfigTradeConnection(window.op, {});
  trade.CreateTradeConnection();
  if (trade.ConnectTrade() != 0 || !fxbench::WaitUntil([&] { return trade.IsTradeConnected(); }, 5000))
    return state.SkipWithError("trade link");
  vip::SetSessionPassword(window.session, vip::ScramblePassword(account.password));
  vip::SetSessionOpStation(window.session, "127.0.0.1;" + ::TToolKit::GetMacAddress(""));
  trade.VerifyClient(window.session);
  if (!sim.WaitForRequest(vip::FN_VERIFY_CLIENT, std::chrono::seconds(5)))
    return state.SkipWithError("log-in");
  vip::TFuturesR4Comm push(&window);
  push.ConfigPushConnection(window.op, {});
  push.CreatePushConnection();
  if (push.ConnectPush() != 0 || !fxbench::WaitUntil([&] { return push.IsPushConnected(); }, 5000))
    return state.SkipWithError("push link");
  push.SubscribeEntrustReports(kAccount, branch);
  const std::string key = fxsim::FxSim::AccountKey(branch, kAccount);
  if (!sim.WaitForSubscription(fxsim::kIssueOrderReport, key, std::chrono::seconds(5)))
    return state.SkipWithError("subscription");

  // One run of kReports reports, 1,000 a second, to the orders in view.
  const auto run = [&] {
    ReportRun r;
    tracker.Reset();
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
    r.busy = (fxbench::ThreadCpuSeconds() - cpu0) / wall;
    feeder.join();
    const std::vector<double> samples = tracker.TakeSamples();
    r.counted = static_cast<long>(samples.size());
    r.lost = tracker.Pushed() - r.counted;
    fxbench::Percentiles(samples, r.p50, r.p99);
    return std::make_pair(r, wall);
  };
  for (auto _ : state) {
    const auto [tablesRun, wall] = run();
    gReports = tablesRun;
    state.SetIterationTime(wall);
    // The floor: the same reports, each writing its status text alone.
    window.SetFloor(pending, statusCol, floorRows);
    gReportsFloor = run().first;
    window.SetFloor(nullptr, -1, {});
  }
  state.counters["p50_ms"] = gReports.p50;
  state.counters["p99_ms"] = gReports.p99;
  state.counters["main_busy"] = gReports.busy;
  state.counters["lost"] = static_cast<double>(gReports.lost);
  state.counters["floor_p99_ms"] = gReportsFloor.p99;
  state.counters["floor_busy"] = gReportsFloor.busy;
  push.DetachCallbacks();
  trade.DetachCallbacks();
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
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  const auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
  const double fillMs = std::max(gOnePageMs, gPendingMs);
  std::printf("\nVIP orders tables:\n");
  std::printf(
      "  a %d-order answer: orders grid %.1f ms, pending grid %.1f ms; floor (its texts written into a new "
      "grid) %.1f ms; ratio %.1f, %.1f\n",
      kOrders, gOnePageMs, gPendingMs, gFillFloorMs, ratio(gOnePageMs, gFillFloorMs),
      ratio(gPendingMs, gFillFloorMs));
  std::printf("  in pages of %d: %.1f ms, ratio %.1f to the floor\n", kPageRows, gPagedMs,
              ratio(gPagedMs, gFillFloorMs));
  std::printf("  goal: a %d-order answer into either grid <= 100 ms (%.1f ms): %s\n", kOrders, fillMs,
              verdict(gOnePageMs > 0 && gPendingMs > 0 && fillMs <= 100));
  std::printf(
      "  pushed report to its painted row at 1000/s through fxsim and the push link (%d orders in view, "
      "every report changes its row's status; from the push to the first frame painting the status cell "
      "after the handler wrote it): p50 %.2f ms, p99 %.2f ms over %ld reports; main thread %.1f %% busy; "
      "%ld never painted\n",
      gInView, gReports.p50, gReports.p99, gReports.counted, gReports.busy * 100, gReports.lost);
  std::printf(
      "  floor (the same reports and link, the window writing the status text alone): p50 %.2f ms, p99 %.2f "
      "ms over %ld reports; main thread %.1f %% busy; %ld never painted\n",
      gReportsFloor.p50, gReportsFloor.p99, gReportsFloor.counted, gReportsFloor.busy * 100,
      gReportsFloor.lost);
  std::printf("  ratio to the floor: p99 x%.2f, busy x%.2f\n", ratio(gReports.p99, gReportsFloor.p99),
              ratio(gReports.busy, gReportsFloor.busy));
  std::printf(
      "  goal: report p99 <= 20 ms (%.2f), main thread < 50 %% busy (%.1f %%), 0 never painted (%ld): %s\n",
      gReports.p99, gReports.busy * 100, gReports.lost,
      verdict(gReports.counted > 0 && gReports.p99 <= 20 && gReports.busy < 0.5 && gReports.lost == 0));
  std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
