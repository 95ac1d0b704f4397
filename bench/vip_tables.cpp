// The VIP orders tables: an orders answer of 5,000 rows into the orders grid
// and into the pending-orders grid (one answer, and pages of 50 appended one
// after the other), then pushed order and fill reports, 1,000 a second for
// two seconds, from an in-process fxsim through the VIP push link, its
// callback, the real-back thread and the push handlers to the order's row of
// the shown 5,000-row pending-orders grid of the trade pages, and on to the
// screen: the reports go to the orders whose rows are in view, each one
// changing its order's status, and each counts from when its push was due
// (the feeder's schedule: a feeder the machine starved adds its lateness
// rather than hiding it) until the first frame that paints the row's status cell after the handler wrote it
// (a frame paints what the row holds then, so it shows that report or a later one of the same order).
//
// Floors, in the same run: for each grid's fill, the same 5,000 rows of
// texts, taken from that grid filled beforehand, written straight into a new
// grid of the same columns and painted (no reading, no formatting); for the
// reports, the same reports through the same fxsim, push link, thread and
// push handlers, the window writing each report's status text into its
// order's cell and nothing else (no trade-table work). The fills run in
// interleaved rounds (every fill and floor once a round, the order turned
// round every other round), the reports in rounds of the path and the floor
// in turn; each fill is timed until the grid has painted it, by the main
// thread's CPU time, which holds all of its work (reading, writing and
// painting) but not the time the shared machine gave to others; the
// wall-clock times are printed beside.
//
// Refill walk: the VIP main window, started with fxdesk's hand-over and
// logged in, walks the orders query of an in-process fxsim page by page over
// the real trade link, 250 and 2,000 working orders, the trader's wait
// beside the same page round trips plus the same rows written into a plain
// grid (RefillWalk.h).
//
// Goals, each on the median over the rounds: a 5,000-order answer into
// either grid within 3 times that grid's floor (median ratio, judged at any
// load) and within 100 ms; the trader's wait for the refill walk within
// twice its floor (judged at any load), and one request a page;
// report-to-painted-row p99 within 1.10 times the floor's (on a quiet
// machine the floor's p99 is the grid's 17 ms repaint cadence and a little,
// so about 20 ms), with the main thread at most half busy, and every report
// painted. The 100 ms and the busy share are goals on a figure alone: judged
// on a quiet machine only (bench/Rounds.h). Each figure is printed round by
// round with its floor, the ratios and the verdict.
//
// The machine is shared: pin it (taskset -c 2-5 build/bench/bench_vip_tables);
// the load average is printed with the results.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "MainWindowLogIn.h"
#include "Measure.h"
#include "RefillWalk.h"
#include "Rounds.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "platform/core/LocalTime.h"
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
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "tradelink/toolkit/uSDK.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/FakeMainWindowServices.h"
#include "vip/link/threads/uRCThreadManager.h"
#include "vip/window/startup/uHandOver.h"
#include "vip/window/startup/uLoginSteps.h"
#include "vip/window/tables/uRCCommnGrid.h"
#include "vip/window/tables/uTradeTableColumns.h"
#include "vip/window/tables/uTradeTableRules.h"
#include "vip/window/tables/uTradeTables.h"
#include "vip/window/tables/uTradeTablesHost.h"
#include "vip/window/ufrmMain.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::ui::StringGrid;

constexpr int kOrders = 5000;
constexpr int kPageRows = 50;
constexpr int kReports = 2000;  // 1,000 a second
constexpr char kAccount[] = "80009001";
constexpr int kFillRounds = 11;
constexpr int kReportRounds = 9;
constexpr char kPassword[] = "123456";
constexpr double kFillGoalMs = 100;
constexpr double kFillToFloorGoal = 3.0;
constexpr double kReportToFloorP99Goal = 1.10;
constexpr double kBusyGoalPercent = 50;

fxbench::RoundPairs gOrdersFill{"orders grid fill, main thread CPU", "ms", {}, {}};
fxbench::RoundPairs gPendingFill{"pending-orders grid fill, main thread CPU", "ms", {}, {}};
fxbench::RoundPairs gPagedFill{"pending-orders grid fill in pages of 50, main thread CPU", "ms", {}, {}};
fxbench::RoundPairs gOrdersWall{"orders grid fill, wall clock", "ms", {}, {}};
fxbench::RoundPairs gPendingWall{"pending-orders grid fill, wall clock", "ms", {}, {}};
// One run of the pushed reports: the trade tables' path, or the floor.
struct ReportRun {
  double p50 = 0, p99 = 0, busy = 0;
  long lost = 0, counted = 0;
};
fxbench::RoundPairs gReportP99{"report to painted row p99", "ms", {}, {}};
fxbench::RoundPairs gReportP50{"report to painted row p50", "ms", {}, {}};
fxbench::RoundPairs gReportBusy{"main thread busy", "%", {}, {}};
long gLost = 0, gCounted = 0, gFloorLost = 0;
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

// A new grid of the name shown, then fill(grid) until it has painted the
// result: the main thread's CPU time in ms (the shared machine's other work
// left out), infinity when rows are missing. The wall-clock time goes to
// gLastWallMs.
double gLastWallMs = 0;
double TimedFill(const char* name, const std::function<void(StringGrid&)>& fill) {
  auto grid = Grid(name);
  QCoreApplication::processEvents();
  QElapsedTimer t;
  const double cpu0 = fxbench::ThreadCpuSeconds();
  t.start();
  fill(*grid);
  fxbench::PaintPending(*grid);
  gLastWallMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  const double ms = (fxbench::ThreadCpuSeconds() - cpu0) * 1e3;
  return grid->rowCount() == kOrders + 1 ? ms : std::numeric_limits<double>::infinity();
}

// The answer read into a grid, in one page or in pages appended.
double Fill(const char* name, std::int32_t gridFunction, const std::vector<std::string>& pages) {
  vip::TRCCommnGrid commn = Commn();
  TBizPacketReader reader;
  return TimedFill(name, [&](StringGrid& grid) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      vip::SetGridTag(grid, i == 0 ? 0 : 10);
      commn.FillGridByFunction(grid, reader.Open(pages[i]), gridFunction);
    }
  });
}

// The floor of a grid's fill: the cells of that grid, filled beforehand,
// written into a new grid of the same columns.
class FillFloor {
 public:
  FillFloor(const char* name, std::int32_t gridFunction) : name_(name) {
    vip::TRCCommnGrid commn = Commn();
    TBizPacketReader reader;
    auto grid = Grid(name);
    commn.FillGridByFunction(*grid, reader.Open(fxtest::VipOrdersAnswer(1, kOrders)), gridFunction);
    for (int r = 1; r < grid->rowCount(); ++r) {
      cells_.emplace_back();
      for (int c = 0; c < grid->colCount(); ++c) cells_.back().push_back(grid->cell(c, r));
    }
  }
  double Run() const {
    return TimedFill(name_, [&](StringGrid& grid) {
      StringGrid::UpdateBatch batch(grid);
      grid.setRowCount(static_cast<int>(cells_.size()) + 1);
      for (std::size_t r = 0; r < cells_.size(); ++r)
        for (std::size_t c = 0; c < cells_[r].size(); ++c)
          grid.setCell(static_cast<int>(c), static_cast<int>(r) + 1, cells_[r][c]);
    });
  }

 private:
  const char* name_;
  std::vector<std::vector<std::string>> cells_;
};

void BM_Fills(benchmark::State& state) {
  const std::vector<std::string> one{fxtest::VipOrdersAnswer(1, kOrders)};
  std::vector<std::string> pages;
  for (int first = 1; first <= kOrders; first += kPageRows)
    pages.push_back(fxtest::VipOrdersAnswer(first, kPageRows));
  const FillFloor ordersFloor("AdvGridQueryEntrust", vip::kFillEntrusts);
  const FillFloor pendingFloor("AdvGridEntrust", vip::kFillPendingEntrusts);
  // Each figure of a round, by position: orders, its floor, pending, its
  // floor, paged.
  const std::vector<std::function<double()>> runs{
      [&] { return Fill("AdvGridQueryEntrust", vip::kFillEntrusts, one); }, [&] { return ordersFloor.Run(); },
      [&] { return Fill("AdvGridEntrust", vip::kFillPendingEntrusts, one); },
      [&] { return pendingFloor.Run(); },
      [&] { return Fill("AdvGridEntrust", vip::kFillPendingEntrusts, pages); }};
  for (auto _ : state) {
    QElapsedTimer elapsed;
    elapsed.start();
    for (const auto& run : runs) run();  // no measured fill pays for the first grids' set-up
    for (int round = 0; round < kFillRounds; ++round) {
      std::vector<double> ms(runs.size()), wall(runs.size());
      for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::size_t i = round % 2 == 0 ? k : runs.size() - 1 - k;
        ms[i] = runs[i]();
        wall[i] = gLastWallMs;
      }
      gOrdersFill.Add(ms[0], ms[1]);
      gPendingFill.Add(ms[2], ms[3]);
      gPagedFill.Add(ms[4], ms[3]);
      gOrdersWall.Add(wall[0], wall[1]);
      gPendingWall.Add(wall[2], wall[3]);
    }
    state.SetIterationTime(static_cast<double>(elapsed.nsecsElapsed()) / 1e9);
  }
  state.counters["orders_ms"] = fxbench::MedianOf(gOrdersFill.contender);
  state.counters["pending_ms"] = fxbench::MedianOf(gPendingFill.contender);
  state.counters["paged_ms"] = fxbench::MedianOf(gPagedFill.contender);
}
BENCHMARK(BM_Fills)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
  // A report about to be pushed, due at t.
  void Pushed(std::int32_t no, Clock::time_point t) {
    std::lock_guard lock(mu_);
    pending_[no].push_back({t, false});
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
        const Clock::time_point due = start + std::chrono::microseconds(1000 * i);
        std::this_thread::sleep_until(due);
        const std::size_t k = static_cast<std::size_t>(i) % inView.size();
        const std::int32_t no = inView[k];
        tracker.Pushed(no, due);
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
    double wall = 0;
    // The floor: the same reports, each writing its status text alone.
    const auto floorRun = [&] {
      window.SetFloor(pending, statusCol, floorRows);
      const auto [r, seconds] = run();
      window.SetFloor(nullptr, -1, {});
      wall += seconds;
      return r;
    };
    const auto pathRun = [&] {
      const auto [r, seconds] = run();
      wall += seconds;
      return r;
    };
    for (int round = 0; round < kReportRounds; ++round) {
      ReportRun path, floor;
      if (round % 2 == 0) {
        path = pathRun();
        floor = floorRun();
      } else {
        floor = floorRun();
        path = pathRun();
      }
      gReportP99.Add(path.p99, floor.p99);
      gReportP50.Add(path.p50, floor.p50);
      gReportBusy.Add(path.busy * 100, floor.busy * 100);
      gLost += path.lost;
      gCounted += path.counted;
      gFloorLost += floor.lost;
    }
    state.SetIterationTime(wall);
  }
  state.counters["p99_ms"] = fxbench::MedianOf(gReportP99.contender);
  state.counters["main_busy"] = fxbench::MedianOf(gReportBusy.contender) / 100;
  state.counters["lost"] = static_cast<double>(gLost);
  state.counters["floor_p99_ms"] = fxbench::MedianOf(gReportP99.floor);
  state.counters["floor_busy"] = fxbench::MedianOf(gReportBusy.floor) / 100;
  push.DetachCallbacks();
  trade.DetachCallbacks();
  threads.StopThreads();
  pending->setCellPaintHook({});
  sim.Stop();
}
BENCHMARK(BM_PushedReportsToRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The refill walk: the VIP main window started with fxdesk's hand-over and
// logged in against an in-process fxsim, its pending-orders page shown
// (RefillWalk.h).
std::vector<fxbench::WalkRounds> gWalks;
std::string gWalkError;

// What fxdesk's hand-over of the account writes on the VIP program's
// standard input, read as the program entry reads it.
std::optional<vip::THandOver> HandOver() {
  const platform::LocalTime today = platform::localNow();
  fxdesk::TSessionRecord desk{};
  fxdesk::SetSessionFundAccount(desk, kAccount);
  fxdesk::SetSessionPassword(desk, ::EncryptText(kPassword));
  const auto line = fxdesk::HandOverArguments(desk, today);
  int fds[2];
  if (!line || ::pipe(fds) != 0) return std::nullopt;
  const std::string input = *line + "\n";
  const bool written = ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(fds[1]);
  const char* args[] = {"fxdeskvip", "--handover-stdin"};
  auto handOver = written ? vip::ReadHandOver(2, args, fds[0], today) : std::nullopt;
  ::close(fds[0]);
  return handOver;
}

class WalkBench : public fxbench::MainWindowHarness {
 public:
  WalkBench() : MainWindowHarness("vip_tables_walk") {}
  ~WalkBench() { form_.reset(); }

  std::string Run() {
    fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
    s.subsystems = {1, 2};
    fxsim::SimAccount account = s.accounts.at(0);
    account.fundAccount = kAccount;
    account.password = kPassword;
    account.subsystem = 2;
    account.balance = 1e9;  // margin for the 2,000 working orders
    s.accounts.push_back(account);
    if (std::string error = StartSim(std::move(s)); !error.empty()) return error;
    auto handOver = HandOver();
    if (!handOver) return "no hand-over";
    form_ = std::make_unique<vip::TfrmMain>(nullptr, dir_);
    form_->SetHandOver(std::move(*handOver));
    if (!form_->InitMainForm()) return "InitMainForm failed";
    form_->resize(1280, 900);
    // The hidden log-in runs to its end by itself.
    modals_.answerWith([](QDialog& d) {
      d.show();
      fxbench::WaitUntil([&] { return d.result() != 0; }, 15000);
      d.hide();
      return d.result();
    });
    form_->FormShow();
    if (!form_->LoggedIn()) return "log-in failed";
    if (!fxbench::WaitUntil(
            [&] { return form_->Steps().Remaining() == 0 && form_->Steps().CurrentStep() == 0; }, 30000))
      return "steps stuck";
    vip::TTradeTables& tables = form_->Tables();
    tables.SetActivePage(fxdesk::tpEntrust);
    QCoreApplication::processEvents();
    fxbench::WalkWindow w;
    w.refill = [&tables] { tables.QueryEntrusts(vip::kFirstEntrustPage); };
    w.grid = tables.Grid("AdvGridEntrust");
    if (w.grid == nullptr) return "no pending-orders grid";
    w.pageFunction = vip::FN_QUERY_ENTRUSTS;
    w.account = kAccount;
    w.contract = "m2601";
    w.price = 2900;  // below the market: the orders wait
    std::string error;
    if (!fxbench::MeasureWalks(*sim_, w, gWalks, error)) return error;
    return {};
  }

 private:
  std::unique_ptr<vip::TfrmMain> form_;
};

void BM_RefillWalk(benchmark::State& state) {
  fxbench::RunRefillWalkBenchmark<WalkBench>(state, gWalks, gWalkError);
}
BENCHMARK(BM_RefillWalk)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nVIP orders tables (each grid's floor: its own texts written into a new grid):\n");
  if (gOrdersFill.contender.empty()) {
    std::printf("  fill goal: not run\n");
  } else {
    const fxbench::Outcome orders =
        fxbench::PrintRoundsFigure(gOrdersFill, fxbench::Goal::AtMost, kFillGoalMs);
    const bool ordersRatio = fxbench::PrintRatioGoal(gOrdersFill, fxbench::Goal::AtMost, kFillToFloorGoal);
    const fxbench::Outcome pending =
        fxbench::PrintRoundsFigure(gPendingFill, fxbench::Goal::AtMost, kFillGoalMs);
    const bool pendingRatio = fxbench::PrintRatioGoal(gPendingFill, fxbench::Goal::AtMost, kFillToFloorGoal);
    fxbench::PrintRoundLines(gPagedFill, "pending floor");
    std::printf("    median ratio %.3f, median %.1f ms (no goal)\n", fxbench::MedianOf(gPagedFill.Ratios()),
                fxbench::MedianOf(gPagedFill.contender));
    std::printf(
        "    wall clock medians: orders grid %.1f ms (floor %.1f), pending-orders grid %.1f ms (floor "
        "%.1f)\n",
        fxbench::MedianOf(gOrdersWall.contender), fxbench::MedianOf(gOrdersWall.floor),
        fxbench::MedianOf(gPendingWall.contender), fxbench::MedianOf(gPendingWall.floor));
    std::printf(
        "  goal: a %d-order answer into either grid <= %.1f x that grid's floor (median ratios, judged at "
        "any load) and <= %.0f ms (medians, judged quiet): %s\n",
        kOrders, kFillToFloorGoal, kFillGoalMs,
        fxbench::Verdict(
            fxbench::AllParts({fxbench::OutcomeOf(ordersRatio && pendingRatio), orders, pending}))
            .c_str());
  }
  if (gReportP99.contender.empty()) {
    std::printf("  report goals: not run\n");
  } else {
    std::printf(
        "  pushed report to its painted row at 1000/s through fxsim and the push link (%d orders in view, "
        "every report changes its row's status; from when the push was due to the first frame painting the "
        "status cell "
        "after the handler wrote it); floor: the same reports and link, the window writing the status text "
        "alone:\n",
        gInView);
    fxbench::PrintRoundLines(gReportP50);
    const bool p99 = fxbench::PrintRounds(gReportP99, fxbench::Goal::AtMost, kReportToFloorP99Goal);
    const fxbench::Outcome busy =
        fxbench::PrintRoundsFigure(gReportBusy, fxbench::Goal::AtMost, kBusyGoalPercent);
    std::printf("  %ld reports painted, %ld never painted (floor: %ld never painted)\n", gCounted, gLost,
                gFloorLost);
    std::printf(
        "  goal: report p99 <= %.2f x the floor's, main thread <= %.0f %% busy, 0 never painted (medians): "
        "%s\n",
        kReportToFloorP99Goal, kBusyGoalPercent,
        fxbench::Verdict(fxbench::AllParts({fxbench::OutcomeOf(p99 && gLost == 0), busy})).c_str());
  }
  if (gWalks.empty()) {
    std::printf("  refill walk goal: not run%s%s\n", gWalkError.empty() ? "" : ": ", gWalkError.c_str());
  } else {
    const fxbench::Outcome walks = fxbench::PrintWalks(gWalks, fxbench::kWalkWaitGoal);
    std::printf(
        "  goal: the trader's wait for the refill walk, of 250 and of 2,000 orders, <= %.2f x the same page "
        "round trips plus the same rows written into a plain grid (median ratios, any load), one request a "
        "page: %s\n",
        fxbench::kWalkWaitGoal, fxbench::Verdict(walks).c_str());
  }
  fxbench::PrintLoadAverage();
  return 0;
}
