// The pending-orders table: filled from query pages of 5,000 orders (pages of
// 50 appended one after the other, and one page of 5,000), then 1,000 pushed
// order reports a second handed from a worker thread to the main thread by
// the synchronised call the report thread uses, each applied to its row of
// the shown 5,000-row grid.
//
// Goals: a fill of 5,000 orders within 100 ms; report-to-row p99 within
// 20 ms; the main thread less than half busy at 1,000 reports/s.
//
// The program prints a summary after the benchmarks.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

namespace {

using fxdesk::TRCCommnGrid;
using platform::ui::StringGrid;

constexpr int kOrders = 5000;
constexpr int kPageRows = 50;

double gPagedMs = 0;
double gOnePageMs = 0;
double gP99Ms = 0;
double gBusy = 0;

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
  grid->resize(800, 400);
  grid->show();
  return grid;
}

TRCCommnGrid Commn() {
  TRCCommnGrid c(nullptr);
  c.PriceDecimals = [](std::string_view) { return 2; };
  return c;
}

void BM_FillPagedOrders(benchmark::State& state) {
  std::vector<std::string> pages;
  for (int first = 1; first <= kOrders; first += kPageRows) pages.push_back(OrdersPage(first, kPageRows));
  TRCCommnGrid commn = Commn();
  TBizPacketReader reader;
  double total = 0;
  for (auto _ : state) {
    auto grid = OrdersGrid();
    QElapsedTimer t;
    t.start();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      fxdesk::SetGridTag(*grid, i == 0 ? 0 : 10);
      commn.FillGridByFunction(*grid, reader.Open(pages[i]), 634103);
    }
    QApplication::processEvents();
    total += static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (grid->rowCount() != kOrders + 1) state.SkipWithError("rows missing");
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
    auto grid = OrdersGrid();
    QElapsedTimer t;
    t.start();
    commn.FillGridByFunction(*grid, reader.Open(page), 634103);
    QApplication::processEvents();
    total += static_cast<double>(t.nsecsElapsed()) / 1e6;
  }
  gOnePageMs = total / static_cast<double>(state.iterations());
  state.counters["ms"] = gOnePageMs;
}

// 1,000 reports a second for three seconds, each from a worker thread through
// the synchronised call to the main thread.
void BM_ReportsAtOneThousandPerSecond(benchmark::State& state) {
  platform::ui::QtDispatcher dispatcher;
  platform::setDispatcher(&dispatcher);
  TRCCommnGrid commn = Commn();
  TBizPacketReader reader;
  for (auto _ : state) {
    auto grid = OrdersGrid();
    const std::string page = OrdersPage(1, kOrders);
    commn.FillGridByFunction(*grid, reader.Open(page), 634103);
    constexpr int kReports = 3000;
    std::vector<double> latencies;
    latencies.reserve(kReports);
    std::atomic<long long> busyNs{0};
    std::atomic<bool> done{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread feeder([&] {
      for (int i = 0; i < kReports; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * i));
        fxdesk::TEntrustReportRecord r{};
        r.entrust_no = 1 + (i * 7919) % kOrders;  // spread over the table
        platform::writeFixed(r.contract_code, "cu2601");
        r.entrust_status = i % 2 ? '7' : '2';
        r.business_total_amount = i % 5;
        const auto sent = std::chrono::steady_clock::now();
        platform::dispatcher().invoke([&, r, sent] {
          const auto begin = std::chrono::steady_clock::now();
          commn.UpdateEntrustByPush(*grid, r.entrust_no, std::string(1, r.entrust_status),
                                    std::to_string(r.business_total_amount), &r, 0, 2, false);
          const auto end = std::chrono::steady_clock::now();
          busyNs += std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
          latencies.push_back(std::chrono::duration<double, std::milli>(end - sent).count());
        });
      }
      done = true;
    });
    QElapsedTimer wall;
    wall.start();
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
    feeder.join();
    QApplication::processEvents();
    std::sort(latencies.begin(), latencies.end());
    gP99Ms = latencies[latencies.size() * 99 / 100];
    gBusy = static_cast<double>(busyNs.load()) / static_cast<double>(wall.nsecsElapsed());
    state.counters["p99_ms"] = gP99Ms;
    state.counters["busy"] = gBusy;
  }
  platform::setDispatcher(nullptr);
}

}  // namespace

BENCHMARK(BM_FillPagedOrders)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillOnePage)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportsAtOneThousandPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::ui::applyDefaultUiFont();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("fill of %d orders in pages of %d: %.1f ms (goal <= 100); in one page: %.1f ms\n", kOrders,
              kPageRows, gPagedMs, gOnePageMs);
  std::printf(
      "report-to-row p99 at 1000 reports/s: %.2f ms (goal <= 20); main thread busy %.1f%% (goal < 50%%)\n",
      gP99Ms, gBusy * 100.0);
  return 0;
}
