// The pending-orders table, shown offscreen.
//
// Fill: a query answer of 5,000 orders read into the grid, as one page of
// 5,000 and as 100 pages of 50 appended one after the other; the time runs
// from the first read until the grid has painted the result. Floor, in the
// same run: the same 5,000 rows of texts, taken from a filled grid beforehand,
// written straight into a new grid and painted (no reading, no formatting).
//
// Reports: 1,000 order reports a second for three seconds, put by a feeder
// thread into a queue thread of the trading link's kind, which hands them to
// the main thread in its synchronised call; there the table's push update
// applies each to its row of the shown 5,000-row grid. Half of them go to
// rows in view, half are spread over the table. A report's latency runs from
// its put until the grid paints its row (the frame that shows it), so the
// queue's wake-up, the hand-over, the main thread's wake-up, the coalesced
// repaint and the paint are all inside; rows out of view are applied but
// cannot be painted and carry no latency. The main thread runs its event loop
// and sleeps when idle; its busy share is its CPU time over the wall time of
// the run. Floor, in the same run: the same reports through the same queue
// and hand-over, each writing its new status text into its row's cell and
// nothing else.
//
// Left out: the network and the report's decoding from a packet (reports
// arrive as the records the link makes), sounds and logs.
//
// Goals: a 5,000-order answer in the grid within 50 ms; report to painted row
// p99 within 20 ms with the main thread at most 25 % busy.
//
// The program prints a summary with floors and ratios after the benchmarks.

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
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Measure.h"
#include "mainwindow/tables/uRCCommnGrid.h"
#include "mainwindow/tables/uTradeTableColumns.h"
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
constexpr int kReports = 3 * kReportsPerSecond;

double gPagedMs = 0;
double gOnePageMs = 0;
double gFillFloorMs = 0;

struct ReportRun {
  double p50 = 0;
  double p99 = 0;
  double busy = 0;
  std::size_t measured = 0;  // reports to rows in view, painted
  int unpainted = 0;         // reports to rows in view never painted
};
ReportRun gReports;
ReportRun gReportsFloor;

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

// Runs the event loop until the grid has painted what it was told.
void Paint(StringGrid& grid) {
  while (grid.hasPendingRepaint()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();  // the paint the last change asked for
}

// A new grid shown, then the time from fill(grid) until the grid has
// painted the result; the grid's row count afterwards in rows.
double TimedFill(const std::function<void(StringGrid&)>& fill, int& rows) {
  auto grid = OrdersGrid();
  QCoreApplication::processEvents();
  QElapsedTimer t;
  t.start();
  fill(*grid);
  Paint(*grid);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  rows = grid->rowCount();
  return ms;
}

void BM_FillPagedOrders(benchmark::State& state) {
  std::vector<std::string> pages;
  for (int first = 1; first <= kOrders; first += kPageRows) pages.push_back(OrdersPage(first, kPageRows));
  TRCCommnGrid commn = Commn();
  TBizPacketReader reader;
  double total = 0;
  for (auto _ : state) {
    int rows = 0;
    total += TimedFill(
        [&](StringGrid& grid) {
          for (std::size_t i = 0; i < pages.size(); ++i) {
            fxdesk::SetGridTag(grid, i == 0 ? 0 : 10);
            commn.FillGridByFunction(grid, reader.Open(pages[i]), 634103);
          }
        },
        rows);
    if (rows != kOrders + 1) state.SkipWithError("rows missing");
  }
  gPagedMs = total / static_cast<double>(state.iterations());
  state.counters["ms"] = gPagedMs;
}

void BM_FillOnePage(benchmark::State& state) {
  const std::string page = OrdersPage(1, kOrders);
  TRCCommnGrid commn = Commn();
  TBizPacketReader reader;
  double total = 0;
  for (auto _ : state) {
    int rows = 0;
    total +=
        TimedFill([&](StringGrid& grid) { commn.FillGridByFunction(grid, reader.Open(page), 634103); }, rows);
    if (rows != kOrders + 1) state.SkipWithError("rows missing");
  }
  gOnePageMs = total / static_cast<double>(state.iterations());
  state.counters["ms"] = gOnePageMs;
}

// The floor of the fill: the cells of a filled grid written into a new one.
void BM_FillFloor(benchmark::State& state) {
  std::vector<std::vector<std::string>> cells;
  {
    TRCCommnGrid commn = Commn();
    TBizPacketReader reader;
    auto grid = OrdersGrid();
    commn.FillGridByFunction(*grid, reader.Open(OrdersPage(1, kOrders)), 634103);
    for (int r = 1; r < grid->rowCount(); ++r) {
      cells.emplace_back();
      for (int c = 0; c < grid->colCount(); ++c) cells.back().push_back(grid->cell(c, r));
    }
  }
  double total = 0;
  for (auto _ : state) {
    int rows = 0;
    total += TimedFill(
        [&](StringGrid& grid) {
          StringGrid::UpdateBatch batch(grid);
          grid.setRowCount(static_cast<int>(cells.size()) + 1);
          for (std::size_t r = 0; r < cells.size(); ++r)
            for (std::size_t c = 0; c < cells[r].size(); ++c)
              grid.setCell(static_cast<int>(c), static_cast<int>(r) + 1, cells[r][c]);
        },
        rows);
  }
  gFillFloorMs = total / static_cast<double>(state.iterations());
  state.counters["ms"] = gFillFloorMs;
}

// kReports reports at kReportsPerSecond through a queue thread to the main
// thread; floorOnly writes each report's status text into its cell instead
// of the table's push update.
ReportRun RunReports(bool floorOnly) {
  TRCCommnGrid commn = Commn();
  TBizPacketReader reader;
  auto grid = OrdersGrid();
  commn.FillGridByFunction(*grid, reader.Open(OrdersPage(1, kOrders)), 634103);
  Paint(*grid);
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
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(1000000 / kReportsPerSecond * i));
      fxdesk::TEntrustReportRecord r{};
      const int row = rowOf[static_cast<std::size_t>(i)];
      r.entrust_no = noOnRow[static_cast<std::size_t>(row)];
      r.batch_no = i;
      platform::writeFixed(r.contract_code, "cu2601");
      r.entrust_status = statusOf[static_cast<std::size_t>(i)];
      r.business_total_amount = i % 5;
      put[static_cast<std::size_t>(i)] = Clock::now();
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
    gReportsFloor = RunReports(true);
    gReports = RunReports(false);
  }
  platform::setDispatcher(nullptr);
  state.counters["p99_ms"] = gReports.p99;
  state.counters["busy"] = gReports.busy;
  state.counters["floor_p99_ms"] = gReportsFloor.p99;
  state.counters["floor_busy"] = gReportsFloor.busy;
  if (gReports.unpainted > 0) state.SkipWithError("reports to rows in view were never painted");
}

}  // namespace

BENCHMARK(BM_FillFloor)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillOnePage)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillPagedOrders)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportsAtOneThousandPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  std::printf("\npending-orders table, offscreen (load average %.2f %.2f %.2f):\n", load[0], load[1],
              load[2]);
  std::printf("  fill of %d orders, one page: %7.1f ms   floor %6.1f ms   ratio %4.1f   (goal <= 50 ms)\n",
              kOrders, gOnePageMs, gFillFloorMs, ratio(gOnePageMs, gFillFloorMs));
  std::printf("  fill in pages of %d:        %7.1f ms   floor %6.1f ms   ratio %4.1f\n", kPageRows, gPagedMs,
              gFillFloorMs, ratio(gPagedMs, gFillFloorMs));
  std::printf(
      "  reports at %d/s, report to painted row: p50 %5.2f ms, p99 %5.2f ms (goal <= 20), main thread %4.1f "
      "%% "
      "busy (goal <= 25 %%); %zu painted, %d never painted\n",
      kReportsPerSecond, gReports.p50, gReports.p99, gReports.busy * 100, gReports.measured,
      gReports.unpainted);
  std::printf(
      "  floor (hand-over writing one cell):  p50 %5.2f ms, p99 %5.2f ms, main thread %4.1f %% busy\n",
      gReportsFloor.p50, gReportsFloor.p99, gReportsFloor.busy * 100);
  std::printf("  ratio to the floor: p99 %4.2f, busy %4.2f\n", ratio(gReports.p99, gReportsFloor.p99),
              ratio(gReports.busy, gReportsFloor.busy));
  const auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
  std::printf(
      "  goal: fill <= 50 ms (%.1f): %s; report p99 <= 20 ms (%.2f), main thread <= 25 %% busy (%.1f %%), "
      "every report painted (%d not): %s\n",
      gOnePageMs, verdict(gOnePageMs > 0 && gOnePageMs <= 50), gReports.p99, gReports.busy * 100,
      gReports.unpainted,
      verdict(gReports.measured > 0 && gReports.p99 <= 20 && gReports.busy <= 0.25 &&
              gReports.unpainted == 0));
  return 0;
}
