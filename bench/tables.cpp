// The pending-orders table, shown offscreen.
//
// Fill: a query answer of 5,000 orders read into the grid, as one page of
// 5,000 and as 100 pages of 50 appended one after the other, from the first
// read until the grid has painted the result. Floor: the same 5,000 rows of
// texts, taken from a filled grid beforehand, written straight into a new
// grid and painted (no reading, no formatting). The three run in interleaved
// rounds, the order turned round every other round. A fill is timed by the
// main thread's CPU time, which holds all of its work (reading, writing and
// painting) but not the time the shared machine gave to others, so that a
// longer fill is not penalised for being preempted more often; the
// wall-clock times are printed beside.
//
// Reports: 1,000 order reports a second for two seconds, put by a feeder
// thread into a queue thread of the trading link's kind, which hands them to
// the main thread in its synchronised call; there the table's push update
// applies each to its row of the shown 5,000-row grid. Half of them go to
// rows in view, half are spread over the table. A report's latency runs from
// when its put was due (the feeder's schedule: a feeder the machine starved
// adds its lateness rather than hiding it) until the grid paints its row (the frame that shows it), so the
// queue's wake-up, the hand-over, the main thread's wake-up, the coalesced
// repaint and the paint are all inside; rows out of view are applied but
// cannot be painted and carry no latency. The main thread runs its event loop
// and sleeps when idle; its busy share is its CPU time over the wall time of
// the run. Floor: the same reports through the same queue and hand-over,
// each writing its new status text into its row's cell and nothing else. The
// path and the floor run in interleaved rounds.
//
// Left out: the network and the report's decoding from a packet (reports
// arrive as the records the link makes), sounds and logs.
//
// Refill walk: the logged-in main window walks the orders query of an
// in-process fxsim page by page over the real trade link, 250 and 2,000
// working orders, the trader's wait beside the same page round trips plus
// the same rows written into a plain grid (RefillWalk.h).
//
// Goals, each on the median over the rounds: a 5,000-order answer in the grid
// within 2.5 times the floor (median ratio); the trader's wait for the
// refill walk within twice its floor (judged at any load), and one request a
// page; report to painted row p99 within 1.10 times the
// floor's (on a quiet machine the floor's p99 is the grid's 17 ms repaint
// cadence and a little, so about 20 ms), the main thread at most 25 % busy
// (a goal on a figure alone: judged on a quiet machine only,
// bench/Rounds.h), and every report painted.
//
// The program prints every round, the floors, the ratios and the verdicts
// after the benchmarks.

#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MainWindowLogIn.h"
#include "Measure.h"
#include "RefillWalk.h"
#include "Rounds.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "mainwindow/tables/uTradeTableColumns.h"
#include "mainwindow/tables/uTradeTableRules.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/core/Dispatcher.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/StringGrid.h"
#include "sim/SimPack.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/threads/uCommThread.h"

namespace {

using Clock = std::chrono::steady_clock;
using fxdesk::TRCCommnGrid;
using platform::ui::StringGrid;

constexpr int kOrders = 5000;
constexpr int kPageRows = 50;
constexpr int kReportsPerSecond = 1000;
constexpr int kReports = 2 * kReportsPerSecond;
constexpr int kFillRounds = 11;
constexpr int kReportRounds = 9;
constexpr double kFillToFloorGoal = 2.5;
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr double kReportToFloorP99Goal = 1.10;
constexpr double kBusyGoalPercent = 25;

fxbench::RoundPairs gOnePage{"fill of 5,000 orders, one page, main thread CPU", "ms", {}, {}};
fxbench::RoundPairs gPaged{"fill in pages of 50, main thread CPU", "ms", {}, {}};
fxbench::RoundPairs gOnePageWall{"fill of 5,000 orders, one page, wall clock", "ms", {}, {}};

struct ReportRun {
  double p50 = 0;
  double p99 = 0;
  double busy = 0;
  std::size_t measured = 0;  // reports to rows in view, painted
  int unpainted = 0;         // reports to rows in view never painted
};
fxbench::RoundPairs gReportP99{"report to painted row p99", "ms", {}, {}};
fxbench::RoundPairs gReportP50{"report to painted row p50", "ms", {}, {}};
fxbench::RoundPairs gReportBusy{"main thread busy", "%", {}, {}};
int gUnpainted = 0;
std::size_t gMeasured = 0;

std::string OrdersPage(int first, int count) {
  fxsim::SimTable t({{"entrust_no", 'I'},
                     {"entrust_status"},
                     {"contract_code"},
                     {"entrust_bs"},
                     {"futures_direction"},
                     {"futu_entrust_price", 'F', 0, 3},
                     {"entrust_amount", 'I'},
                     {"business_amount", 'I'},
                     {"hedge_type"},
                     {"futu_entrust_prop"},
                     {"weave_type"},
                     {"arbitrage_code"},
                     {"position_str"}});
  for (int n = first; n < first + count; ++n)
    t.AddRow(
        {n, "2", "cu2601", n % 2 ? "1" : "2", "1", 70000.0 + n, 5, 0, "0", "0", "0", "", std::to_string(n)});
  return t.Pack(TBizFormat::Biz2);
}

std::unique_ptr<StringGrid> OrdersGrid() {
  auto grid = std::make_unique<StringGrid>();
  grid->setObjectName(QStringLiteral("AdvGridEntrust"));
  grid->setColumns(fxdesk::TradeGridColumns("AdvGridEntrust"));
  grid->setRepaintChangedCellsOnly(true);  // as the trade tables set their grids
  grid->resize(800, 400);
  grid->show();
  return grid;
}

TRCCommnGrid Commn() {
  TRCCommnGrid c(nullptr);
  c.PriceDecimals = [](std::string_view) { return 2; };
  return c;
}

// A new grid shown, then fill(grid) until the grid has painted the result:
// the main thread's CPU time in ms (the shared machine's other work left
// out), the wall-clock time in wallMs, the grid's row count afterwards in
// rows.
double TimedFill(const std::function<void(StringGrid&)>& fill, int& rows, double& wallMs) {
  auto grid = OrdersGrid();
  QCoreApplication::processEvents();
  QElapsedTimer t;
  const double cpu0 = fxbench::ThreadCpuSeconds();
  t.start();
  fill(*grid);
  fxbench::PaintPending(*grid);
  wallMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  const double ms = (fxbench::ThreadCpuSeconds() - cpu0) * 1e3;
  rows = grid->rowCount();
  return ms;
}

// The fills, one run each: the answer in one page, in pages of 50, and the
// floor; the main thread's CPU time in ms, or infinity when rows are
// missing.
class Fills {
 public:
  double lastWallMs = 0;  // the last run's wall-clock time
  Fills() {
    page_ = OrdersPage(1, kOrders);
    for (int first = 1; first <= kOrders; first += kPageRows) pages_.push_back(OrdersPage(first, kPageRows));
    // The floor's cells, from a filled grid.
    auto grid = OrdersGrid();
    commn_.FillGridByFunction(*grid, reader_.Open(page_), 634103);
    for (int r = 1; r < grid->rowCount(); ++r) {
      cells_.emplace_back();
      for (int c = 0; c < grid->colCount(); ++c) cells_.back().push_back(grid->cell(c, r));
    }
  }
  double OnePage() {
    int rows = 0;
    const double ms =
        TimedFill([&](StringGrid& grid) { commn_.FillGridByFunction(grid, reader_.Open(page_), 634103); },
                  rows, lastWallMs);
    return Checked(ms, rows);
  }
  double Paged() {
    int rows = 0;
    const double ms = TimedFill(
        [&](StringGrid& grid) {
          for (std::size_t i = 0; i < pages_.size(); ++i) {
            fxdesk::SetGridTag(grid, i == 0 ? 0 : 10);
            commn_.FillGridByFunction(grid, reader_.Open(pages_[i]), 634103);
          }
        },
        rows, lastWallMs);
    return Checked(ms, rows);
  }
  double Floor() {
    int rows = 0;
    const double ms = TimedFill(
        [&](StringGrid& grid) {
          StringGrid::UpdateBatch batch(grid);
          grid.setRowCount(static_cast<int>(cells_.size()) + 1);
          for (std::size_t r = 0; r < cells_.size(); ++r)
            for (std::size_t c = 0; c < cells_[r].size(); ++c)
              grid.setCell(static_cast<int>(c), static_cast<int>(r) + 1, cells_[r][c]);
        },
        rows, lastWallMs);
    return Checked(ms, rows);
  }

 private:
  static double Checked(double ms, int rows) {
    return rows == kOrders + 1 ? ms : std::numeric_limits<double>::infinity();
  }
  TRCCommnGrid commn_ = Commn();
  TBizPacketReader reader_;
  std::string page_;
  std::vector<std::string> pages_;
  std::vector<std::vector<std::string>> cells_;
};

void BM_Fills(benchmark::State& state) {
  Fills fills;
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    // One of each first: no measured fill pays for the first grid's set-up.
    fills.OnePage();
    fills.Paged();
    fills.Floor();
    for (int round = 0; round < kFillRounds; ++round) {
      double one = 0, paged = 0, floor = 0, oneWall = 0, floorWall = 0;
      const auto runOne = [&] {
        one = fills.OnePage();
        oneWall = fills.lastWallMs;
      };
      const auto runFloor = [&] {
        floor = fills.Floor();
        floorWall = fills.lastWallMs;
      };
      if (round % 2 == 0) {
        runOne();
        paged = fills.Paged();
        runFloor();
      } else {
        runFloor();
        paged = fills.Paged();
        runOne();
      }
      gOnePage.Add(one, floor);
      gPaged.Add(paged, floor);
      gOnePageWall.Add(oneWall, floorWall);
    }
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
  }
  state.counters["one_page_ms"] = fxbench::MedianOf(gOnePage.contender);
  state.counters["paged_ms"] = fxbench::MedianOf(gPaged.contender);
  state.counters["floor_ms"] = fxbench::MedianOf(gOnePage.floor);
}

// kReports reports at kReportsPerSecond through a queue thread to the main
// thread; floorOnly writes each report's status text into its cell instead
// of the table's push update.
ReportRun RunReports(bool floorOnly) {
  TRCCommnGrid commn = Commn();
  TBizPacketReader reader;
  auto grid = OrdersGrid();
  commn.FillGridByFunction(*grid, reader.Open(OrdersPage(1, kOrders)), 634103);
  fxbench::PaintPending(*grid);
  const int inView = grid->topRow() + grid->visibleRowCount() - 1;
  const int statusCol = grid->columnByName("Status");
  // The order each row holds, as the fill laid the rows out.
  const int noCol = grid->columnByName("EntrustNo");
  std::vector<std::int32_t> noOnRow(static_cast<std::size_t>(kOrders) + 1, 0);
  for (int row = 1; row <= kOrders && row < grid->rowCount(); ++row)
    noOnRow[static_cast<std::size_t>(row)] = grid->cellText(noCol, row).toInt();

  // Which row each report goes to and the status it sets: a row's status
  // alternates, so that every report changes what the row shows.
  std::vector<int> rowOf(kReports);
  std::vector<char> statusOf(kReports);
  std::vector<int> reportsOnRow(kOrders + 1, 0);
  for (int i = 0; i < kReports; ++i) {
    const int row = i % 2 == 0 ? 1 + (i / 2) % inView : 1 + (i * 7919) % kOrders;
    rowOf[static_cast<std::size_t>(i)] = row;
    statusOf[static_cast<std::size_t>(i)] =
        reportsOnRow[static_cast<std::size_t>(row)]++ % 2 == 0 ? '7' : '2';
  }

  std::vector<Clock::time_point> put(kReports);
  std::vector<std::vector<int>> awaitingPaint(static_cast<std::size_t>(inView) + 1);  // main thread
  std::vector<double> latencies;
  latencies.reserve(kReports);
  std::atomic<int> outstanding{0};  // reports to rows in view put and not yet painted
  std::atomic<bool> fed{false};
  QEventLoop loop;

  grid->setCellPaintHook([&](QPainter&, const QRect&, int row, int col) {
    if (col != statusCol || row < 1 || row > inView) return false;
    auto& waiting = awaitingPaint[static_cast<std::size_t>(row)];
    if (waiting.empty()) return false;
    const Clock::time_point now = Clock::now();
    for (int i : waiting)
      latencies.push_back(
          std::chrono::duration<double, std::milli>(now - put[static_cast<std::size_t>(i)]).count());
    outstanding -= static_cast<int>(waiting.size());
    waiting.clear();
    if (fed && outstanding == 0) QTimer::singleShot(0, &loop, &QEventLoop::quit);
    return false;
  });

  TQueueWorkerThread reports("", [&](const TQueueNode& node) {
    fxdesk::TEntrustReportRecord r{};
    std::memcpy(&r, node.data.get(), std::min(sizeof r, static_cast<std::size_t>(node.length)));
    const int i = r.batch_no;
    const int row = rowOf[static_cast<std::size_t>(i)];
    if (floorOnly) {
      grid->setCell(statusCol, row, r.entrust_status == '7' ? "已撤" : "已报");
    } else {
      commn.UpdateEntrustByPush(*grid, r.entrust_no, std::string(1, r.entrust_status),
                                std::to_string(r.business_total_amount), &r, 0, 2, false);
    }
    if (row <= inView) awaitingPaint[static_cast<std::size_t>(row)].push_back(i);
  });

  const double cpu0 = fxbench::ThreadCpuSeconds();
  const Clock::time_point t0 = Clock::now();
  std::thread feeder([&] {
    for (int i = 0; i < kReports; ++i) {
      const Clock::time_point due = t0 + std::chrono::microseconds(1000000 / kReportsPerSecond * i);
      std::this_thread::sleep_until(due);
      fxdesk::TEntrustReportRecord r{};
      const int row = rowOf[static_cast<std::size_t>(i)];
      r.entrust_no = noOnRow[static_cast<std::size_t>(row)];
      r.batch_no = i;
      platform::writeFixed(r.contract_code, "cu2601");
      r.entrust_status = statusOf[static_cast<std::size_t>(i)];
      r.business_total_amount = i % 5;
      put[static_cast<std::size_t>(i)] = due;
      if (row <= inView) ++outstanding;
      reports.PushKind(&r, sizeof r, qkEntrustReport);
    }
    fed = true;
    QMetaObject::invokeMethod(&loop, [&] {
      if (outstanding == 0) loop.quit();
    });
  });
  QTimer::singleShot(kReports * 1000 / kReportsPerSecond + 5000, &loop, &QEventLoop::quit);
  loop.exec();
  const Clock::time_point t1 = Clock::now();
  const double cpu1 = fxbench::ThreadCpuSeconds();
  feeder.join();
  reports.Stop();

  ReportRun run;
  run.measured = latencies.size();
  run.unpainted = outstanding.load();
  fxbench::Percentiles(std::move(latencies), run.p50, run.p99);
  run.busy = (cpu1 - cpu0) / std::chrono::duration<double>(t1 - t0).count();
  return run;
}

void BM_ReportsAtOneThousandPerSecond(benchmark::State& state) {
  platform::ui::QtDispatcher dispatcher;
  platform::setDispatcher(&dispatcher);
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    for (int round = 0; round < kReportRounds; ++round) {
      ReportRun path, floor;
      if (round % 2 == 0) {
        path = RunReports(false);
        floor = RunReports(true);
      } else {
        floor = RunReports(true);
        path = RunReports(false);
      }
      gReportP99.Add(path.p99, floor.p99);
      gReportP50.Add(path.p50, floor.p50);
      gReportBusy.Add(path.busy * 100, floor.busy * 100);
      gUnpainted += path.unpainted;
      gMeasured += path.measured;
    }
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
  }
  platform::setDispatcher(nullptr);
  state.counters["p99_ms"] = fxbench::MedianOf(gReportP99.contender);
  state.counters["busy"] = fxbench::MedianOf(gReportBusy.contender) / 100;
  state.counters["floor_p99_ms"] = fxbench::MedianOf(gReportP99.floor);
  state.counters["floor_busy"] = fxbench::MedianOf(gReportBusy.floor) / 100;
  if (gUnpainted > 0) state.SkipWithError("reports to rows in view were never painted");
}

// The refill walk: fxdesk's logged-in main window against an in-process
// fxsim, its pending-orders page shown (RefillWalk.h).
std::vector<fxbench::WalkRounds> gWalks;
std::string gWalkError;

class WalkBench : public fxbench::MainWindowHarness {
 public:
  WalkBench() : MainWindowHarness("tables_walk") {}
  ~WalkBench() { form_.reset(); }

  std::string Run() {
    fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
    s.accounts.at(0).balance = 1e9;  // margin for the 2,000 working orders
    if (std::string error = StartSim(std::move(s)); !error.empty()) return error;
    form_ = std::make_unique<fxdesk::TfrmMain>(nullptr, dir_);
    if (!form_->InitMainForm()) return "InitMainForm failed";
    form_->resize(1280, 900);
    form_->show();
    if (std::string error = LogIn(*form_, kAccount, kPassword); !error.empty()) return error;
    fxdesk::TTradeTables& tables = form_->Tables();
    tables.SetActivePage(fxdesk::tpEntrust);
    QCoreApplication::processEvents();
    fxbench::WalkWindow w;
    w.refill = [&tables] { tables.QueryEntrusts(""); };
    w.grid = tables.Grid("AdvGridEntrust");
    if (w.grid == nullptr) return "no pending-orders grid";
    w.pageFunction = 634103;
    w.account = kAccount;
    w.contract = "m2601";
    w.price = 2900;  // below the market: the orders wait
    std::string error;
    if (!fxbench::MeasureWalks(*sim_, w, gWalks, error)) return error;
    return {};
  }

 private:
  std::unique_ptr<fxdesk::TfrmMain> form_;
};

void BM_RefillWalk(benchmark::State& state) {
  fxbench::RunRefillWalkBenchmark<WalkBench>(state, gWalks, gWalkError);
}

}  // namespace

BENCHMARK(BM_Fills)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportsAtOneThousandPerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillWalk)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\npending-orders table, offscreen:\n");
  if (gOnePage.contender.empty()) {
    std::printf("  fill goal: not run\n");
  } else {
    fxbench::PrintRounds(gOnePage, fxbench::Goal::AtMost, kFillToFloorGoal);
    std::printf("    median fill %.1f ms, floor %.1f ms; wall clock %.1f ms, floor %.1f ms (ratio %.3f)\n",
                fxbench::MedianOf(gOnePage.contender), fxbench::MedianOf(gOnePage.floor),
                fxbench::MedianOf(gOnePageWall.contender), fxbench::MedianOf(gOnePageWall.floor),
                fxbench::MedianOf(gOnePageWall.Ratios()));
    fxbench::PrintRoundLines(gPaged);
    std::printf("    median ratio %.3f (no goal)\n", fxbench::MedianOf(gPaged.Ratios()));
  }
  if (gReportP99.contender.empty()) {
    std::printf("  report goals: not run\n");
  } else {
    std::printf(
        "  reports at %d/s through a queue thread to the painted row (floor: the hand-over writing one "
        "cell):\n",
        kReportsPerSecond);
    fxbench::PrintRoundLines(gReportP50);
    const bool p99 = fxbench::PrintRounds(gReportP99, fxbench::Goal::AtMost, kReportToFloorP99Goal);
    const fxbench::Outcome busy =
        fxbench::PrintRoundsFigure(gReportBusy, fxbench::Goal::AtMost, kBusyGoalPercent);
    std::printf("  %zu reports to rows in view painted, %d never painted (goal 0): %s\n", gMeasured,
                gUnpainted, fxbench::Verdict(gUnpainted == 0));
    std::printf(
        "  goal: report p99 <= %.2f x the floor's, main thread <= %.0f %% busy, every report painted: %s\n",
        kReportToFloorP99Goal, kBusyGoalPercent,
        fxbench::Verdict(fxbench::AllParts({fxbench::OutcomeOf(p99 && gUnpainted == 0), busy})).c_str());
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
