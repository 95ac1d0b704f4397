#pragma once
// The order list refilled as it runs, shared by the tables benchmarks of
// both editions: the logged-in window's trade tables walk the back end's
// orders query page by page (TListWalk: one page on its way at a time, the
// pages staged out of sight, the whole list shown once the last page is
// in), against an in-process fxsim over the real trade link.
//
// A walk: one more working order placed at another terminal (so that the
// list the walk shows differs from the one before), then the first page of
// the orders asked as the refresh asks it, until the grid lists every order
// with the newest on top and has painted that: the time the trader waits,
// by the wall clock, and the main thread's CPU time.
//
// What the trader must wait for at least is the floor: the same page round
// trips, the walk's own page requests sent again one at a time over a trade
// link of the same kind to the same fxsim (the SDK's connection, made once
// and kept as the window keeps its link), each waiting for its answer, plus
// the same rows written into a plain grid of the same columns and painted
// (no reading, no paging, no staging), by the wall clock. Whatever else the
// walk waits for (its reading of the pages, the staging, a timer or a lock
// between pages, a sleep) is the client's. A round takes the best of
// kWalksPerRound walks and of kFloorPasses passes of each floor part,
// measured right after the walks in even rounds and before them in odd
// ones (with the round before's requests and rows): a round lasts a few tens
// to a few hundred milliseconds, and a busy machine's spell of that length
// would otherwise swell one side alone. Both sides are wall-clock times of
// the same kind of work in the same round, so the ratio holds at any load.
// The requests fxsim received are counted for every walk: one a page,
// never more.
//
// The goal (kWalkWaitGoal, both editions, both sizes) is on the median of the
// rounds' ratios, the trader's wait to the floor, judged at any load; the
// main thread's CPU beside the plain fill's is printed.
//
// The first walk of each list size (the first after the log-in for the
// shorter list) makes the grid's and the stage's rows: it is measured and
// printed beside the later walks, not judged.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Measure.h"
#include "Rounds.h"
#include "platform/r4sdk/R4Sdk.h"
#include "platform/r4sdk/Tags.h"
#include "platform/ui/StringGrid.h"
#include "sim/FxSim.h"
#include "sim/answers/Orders.h"

namespace fxbench {

// The list sizes walked: 5 and 40 full pages and the short page that ends
// the walk (the last a list the busy trader has by the afternoon).
inline constexpr int kWalkSizes[] = {250, 2000};
inline constexpr int kWalkRounds = 11;
inline constexpr int kWalksPerRound = 3;
inline constexpr int kFloorPasses = 5;
// The goal on the trader's wait beside its floor, for both list sizes and
// both editions: the trader asked for the list and waits for the link to
// bring the pages and for the rows to be written; what the client adds to
// that (reading the pages, staging them, showing the whole list) may make
// him wait as long again, no more.
inline constexpr double kWalkWaitGoal = 2.0;

// Working orders placed for the account at another terminal (session 0:
// no session of the client gets their reports, so only the walk brings
// them): buys of one lot below the market, which never fill. The number of
// the last one; 0 when fxsim refused one (error says why).
inline std::int32_t PlaceWorkingOrders(fxsim::FxSim& sim, const std::string& account,
                                       const std::string& contract, double price, int count,
                                       std::string& error) {
  std::int32_t last = 0;
  for (int i = 0; i < count; ++i) {
    fxsim::LedgerTicket t;
    t.account = account;
    t.contract = contract;
    t.bs = "1";
    t.direction = "1";
    t.hedge = "0";
    t.price = price;
    t.amount = 1;
    fxsim::SimRefusal why;
    last = fxsim::PlaceSimOrder(sim, t, 0, fxsim::kSimChannelDesk, &why);
    if (last == 0) {
      error = "fxsim refused a working order: " + why.text;
      return 0;
    }
  }
  return last;
}

// The rows a grid lists, as their texts.
using GridRows = std::vector<std::vector<QString>>;
inline GridRows RowsOf(const platform::ui::StringGrid& grid) {
  GridRows rows;
  for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < grid.colCount(); ++c) rows.back().push_back(grid.cellText(c, r));
  }
  return rows;
}

// A walk's rows written into a new plain grid of the walk's grid's columns
// and size, shown, then painted: the wall-clock and the main thread's CPU
// ms, each the best of `passes` passes; infinity when a pass did not list
// them all.
struct PlainFill {
  double wallMs = std::numeric_limits<double>::infinity();
  double cpuMs = std::numeric_limits<double>::infinity();
};
inline PlainFill PlainFillMs(const platform::ui::StringGrid& like, const GridRows& rows, int passes) {
  PlainFill best;
  std::vector<platform::ui::ColumnSpec> columns;
  for (int c = 0; c < like.colCount(); ++c)
    columns.push_back({like.columnName(c), like.columnTag(c), like.columnCaption(c), like.colWidth(c)});
  for (int pass = 0; pass < passes; ++pass) {
    platform::ui::StringGrid grid;
    grid.setColumns(columns);
    grid.setRepaintChangedCellsOnly(true);
    grid.resize(like.size());
    grid.show();
    QCoreApplication::processEvents();
    QElapsedTimer wall;
    const double cpu0 = ThreadCpuSeconds();
    wall.start();
    {
      platform::ui::StringGrid::UpdateBatch batch(grid);
      grid.setRowCount(grid.fixedRows() + static_cast<int>(rows.size()));
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
          grid.setCellText(static_cast<int>(c), grid.fixedRows() + static_cast<int>(r), rows[r][c]);
    }
    PaintPending(grid);
    const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const double cpuMs = (ThreadCpuSeconds() - cpu0) * 1e3;
    if (grid.rowCount() != grid.fixedRows() + static_cast<int>(rows.size())) return {};
    best.wallMs = std::min(best.wallMs, wallMs);
    best.cpuMs = std::min(best.cpuMs, cpuMs);
  }
  return best;
}

// The page round trips of a walk: its page requests, as fxsim received
// them, sent again one at a time over a trade link to the same fxsim, each
// waiting for its answer. The link is the SDK's connection under the
// walk's login name, made at the first use and kept, as the window keeps
// its own.
class PageRoundTrips {
 public:
  explicit PageRoundTrips(int tradePort) : port_(tradePort) {}
  ~PageRoundTrips() {
    if (conn_) conn_->Close();
  }
  PageRoundTrips(const PageRoundTrips&) = delete;
  PageRoundTrips& operator=(const PageRoundTrips&) = delete;

  // The wall-clock ms of the requests' round trips, the best of `passes`
  // passes; infinity when the link failed or a request went unanswered.
  // The answers' bytes of the last pass in answerBytes.
  double Ms(const std::vector<fxsim::SimRequest>& requests, int passes, std::size_t& answerBytes) {
    answerBytes = 0;
    if (requests.empty() || !Connect(requests.front().session.loginName))
      return std::numeric_limits<double>::infinity();
    std::vector<std::string> buffers;
    for (const auto& r : requests) {
      auto m = r4sdk::NewESBMessage();
      m->Prepare(r4sdk::PACKET_REQUEST, r.functionNo);
      if (!r.body.empty()) m->GetItem(r4sdk::TAG_BODY)->SetRawData(r.body.data(), r.body.size());
      buffers.emplace_back(m->GetBuffer());
    }
    double best = std::numeric_limits<double>::infinity();
    std::string answer;
    for (int pass = 0; pass < passes; ++pass) {
      std::size_t bytes = 0;
      QElapsedTimer t;
      t.start();
      for (const auto& b : buffers) {
        const int h = conn_->Send(b.data(), b.size(), r4sdk::kSendReceive);
        if (h <= 0 || conn_->Receive(h, answer, 3000) != 0) return std::numeric_limits<double>::infinity();
        bytes += answer.size();
      }
      best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
      answerBytes = bytes;
    }
    return best;
  }

 private:
  bool Connect(const std::string& loginName) {
    if (conn_) return true;
    class NullCallback : public r4sdk::ICallbackInterface {
     public:
      void OnConnectionReady(const r4sdk::ConnectionPtr&) override {}
      void OnConnectionClosed(const r4sdk::ConnectionPtr&) override {}
      void OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char*, std::size_t) override {}
    };
    auto cfg = r4sdk::NewConfig();
    cfg->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(port_));
    cfg->SetString("r4sdk", "login_name", loginName);
    auto conn = r4sdk::NewConnection(cfg);
    conn->Create(std::make_shared<NullCallback>());
    if (conn->Connect(3000) != 0) return false;
    conn_ = conn;
    return true;
  }

  int port_;
  r4sdk::ConnectionPtr conn_;
};

// The requests a walk of `orders` orders needs: a page of kWalkPageRows
// rows after another until one comes back short (the last may be empty).
inline constexpr int kWalkPageRows = 50;
inline std::size_t PagesFor(int orders) { return static_cast<std::size_t>(orders / kWalkPageRows + 1); }

// What one list size measured, round by round: the trader's wait (wall
// clock) beside the floor, the page round trips plus the plain fill
// (judged), the main thread's CPU time beside the plain fill's (printed),
// the floor's parts, and the page requests fxsim received for each walk
// beside the pages the list needs. The first walk of the size, measured
// apart.
struct WalkRounds {
  int orders = 0;
  RoundPairs wait{"refill walk, the trader's wait (wall clock)", "ms", {}, {}};
  RoundPairs cpu{"refill walk, main thread CPU", "ms", {}, {}};
  std::vector<double> roundTripsMs, plainFillMs;
  std::size_t answerBytes = 0;  // the floor's page answers, the last pass
  std::vector<std::size_t> requests, pagesNeeded;
  int firstOrders = 0;
  double firstWallMs = 0, firstCpuMs = 0, firstFloorMs = 0;
  bool RequestsMet() const {
    if (requests.empty() || requests.size() != pagesNeeded.size()) return false;
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (requests[i] != pagesNeeded[i]) return false;
    return true;
  }
};

// The windows of an edition as the walk benchmark drives them.
struct WalkWindow {
  // Asks the first page of the orders shown, as the refresh does.
  std::function<void()> refill;
  // The grid that lists them.
  platform::ui::StringGrid* grid = nullptr;
  // The page request's function number, the account and the contract and
  // price of the working orders.
  std::int32_t pageFunction = 0;
  std::string account, contract;
  double price = 0;
};

// One walk: the orders asked from the first page until the grid lists
// `orders` orders, the newest (number `newest`) on top, and has painted
// them. Wall-clock and main-thread CPU ms; infinity when it did not get
// there within 30 s.
inline void TimedWalk(const WalkWindow& w, int orders, std::int32_t newest, double& wallMs, double& cpuMs) {
  platform::ui::StringGrid& grid = *w.grid;
  const int noCol = grid.columnByName("EntrustNo");
  const QString top = QString::number(newest);
  QCoreApplication::processEvents();
  QElapsedTimer t;
  const double cpu0 = ThreadCpuSeconds();
  t.start();
  w.refill();
  const bool shown = WaitUntil(
      [&] {
        return grid.rowCount() == grid.fixedRows() + orders && grid.cellText(noCol, grid.fixedRows()) == top;
      },
      30000, 0);
  PaintPending(grid);
  wallMs = shown ? static_cast<double>(t.nsecsElapsed()) / 1e6 : std::numeric_limits<double>::infinity();
  cpuMs = shown ? (ThreadCpuSeconds() - cpu0) * 1e3 : std::numeric_limits<double>::infinity();
}

// The rounds of every list size: per round one more order and its walk,
// and the floor writing that walk's rows into a plain grid; in odd rounds
// the floor goes first, with the round before's rows, before the order is
// placed. False with `error` when the orders could not be placed or a walk
// did not show them.
inline bool MeasureWalks(fxsim::FxSim& sim, const WalkWindow& w, std::vector<WalkRounds>& out,
                         std::string& error) {
  int placed = 0;
  std::int32_t newest = 0;
  const auto place = [&](int upTo) {
    newest = PlaceWorkingOrders(sim, w.account, w.contract, w.price, upTo - placed, error);
    if (newest != 0) placed = upTo;
    return newest != 0;
  };
  GridRows rows;                            // the last walk's
  std::vector<fxsim::SimRequest> pageAsks;  // the last walk's page requests
  std::size_t requests = 0;
  double wall = 0, cpu = 0;
  const auto walk = [&] {
    sim.ClearRequests();
    TimedWalk(w, placed, newest, wall, cpu);
    requests = 0;
    pageAsks.clear();
    for (const auto& q : sim.Requests(w.pageFunction))
      if (q.packetType == 0 && q.session.link == fxsim::Link::Trade) {
        ++requests;
        pageAsks.push_back(q);
      }
    rows = RowsOf(*w.grid);
    if (!Measured(wall)) error = "the list did not show the " + std::to_string(placed) + " orders";
    return Measured(wall);
  };
  PageRoundTrips trips(sim.TradePort());
  // The floor's parts: the page round trips and the plain fill.
  struct Floor {
    double tripsMs = 0;
    PlainFill fill;
    std::size_t bytes = 0;
    double WallMs() const { return tripsMs + fill.wallMs; }
  };
  const auto floor = [&] {
    Floor f;
    f.tripsMs = trips.Ms(pageAsks, kFloorPasses, f.bytes);
    f.fill = PlainFillMs(*w.grid, rows, kFloorPasses);
    return f;
  };
  for (int size : kWalkSizes) {
    WalkRounds r;
    r.orders = size;
    // The first walk of this size makes the grid's and the stage's rows, as
    // the trader's first refill does: measured apart.
    if (!place(size) || !walk()) return false;
    r.firstOrders = placed;
    r.firstWallMs = wall;
    r.firstCpuMs = cpu;
    r.firstFloorMs = floor().WallMs();
    for (int round = 0; round < kWalkRounds; ++round) {
      Floor f;
      if (round % 2 != 0) f = floor();
      double bestCpu = std::numeric_limits<double>::infinity();
      double bestWall = std::numeric_limits<double>::infinity();
      for (int n = 0; n < kWalksPerRound; ++n) {
        if (!place(placed + 1) || !walk()) return false;
        bestCpu = std::min(bestCpu, cpu);
        bestWall = std::min(bestWall, wall);
        r.requests.push_back(requests);
        r.pagesNeeded.push_back(PagesFor(placed));
      }
      if (round % 2 == 0) f = floor();
      r.wait.Add(bestWall, f.WallMs());
      r.cpu.Add(bestCpu, f.fill.cpuMs);
      r.roundTripsMs.push_back(f.tripsMs);
      r.plainFillMs.push_back(f.fill.wallMs);
      r.answerBytes = f.bytes;
    }
    out.push_back(std::move(r));
  }
  return true;
}

// Prints each list size's rounds and verdict on the median ratio of the
// trader's wait to the floor (page round trips plus plain fill) against
// the goal, judged at any load; the main thread's CPU
// beside the plain fill's; and the requests beside the pages. Met when
// every size met its goal and every walk asked each page once.
inline Outcome PrintWalks(const std::vector<WalkRounds>& walks, double goal) {
  std::vector<Outcome> outcomes{OutcomeOf(walks.size() == std::size(kWalkSizes))};
  for (std::size_t i = 0; i < walks.size() && i < std::size(kWalkSizes); ++i) {
    const WalkRounds& r = walks[i];
    std::printf(
        "  refill walk of %d orders and more (pages of %d, one on its way at a time; a round the best of %d "
        "walks), from the first page asked to the list painted, beside the same page round trips over a "
        "trade link to fxsim plus the same rows written into a plain grid and painted (floor: wall clock, "
        "each part the best of %d passes):\n",
        r.orders, kWalkPageRows, kWalksPerRound, kFloorPasses);
    outcomes.push_back(OutcomeOf(PrintRounds(r.wait, Goal::AtMost, goal, "round trips + plain fill")));
    PrintRoundLines(r.cpu, "plain fill");
    const double wait = MedianOf(r.wait.contender), cpu = MedianOf(r.cpu.contender);
    std::printf(
        "    medians: walk %.1f ms wall, %.1f ms main thread CPU (%.1f us an order, %.0f %% of the wall "
        "time, x%.2f the plain fill's CPU); floor %.2f ms: page round trips %.2f ms (%zu bytes of answers) + "
        "plain fill %.2f ms\n",
        wait, cpu, cpu * 1e3 / r.orders, 100 * cpu / std::max(1e-9, wait), MedianOf(r.cpu.Ratios()),
        MedianOf(r.wait.floor), MedianOf(r.roundTripsMs), r.answerBytes, MedianOf(r.plainFillMs));
    const bool requests = r.RequestsMet();
    std::printf("    page requests per walk:");
    for (std::size_t k = 0; k < r.requests.size(); ++k)
      std::printf(" %zu/%zu", r.requests[k], r.pagesNeeded[k]);
    std::printf(" (asked / the list's pages); goal: one a page in every walk: %s\n", Verdict(requests));
    outcomes.push_back(OutcomeOf(requests));
    std::printf(
        "    the first walk of %d orders%s: %.1f ms wall, %.1f ms main thread CPU, x%.2f its floor (%.2f "
        "ms), "
        "x%.2f the later walks' median wait (printed, not judged)\n",
        r.firstOrders, i == 0 ? " (the first after the log-in)" : "", r.firstWallMs, r.firstCpuMs,
        r.firstWallMs / std::max(1e-9, r.firstFloorMs), r.firstFloorMs, r.firstWallMs / std::max(1e-9, wait));
  }
  Outcome all = Outcome::Met;
  for (Outcome o : outcomes) all = AllOf({all, o});
  return all;
}

// The benchmark body both editions share: one run of Bench (a logged-in
// window that measures its walks into `walks`), timed by hand, the walks'
// medians as counters; a run that failed says why.
template <class Bench>
void RunRefillWalkBenchmark(benchmark::State& state, std::vector<WalkRounds>& walks, std::string& error) {
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    walks.clear();
    {
      Bench bench;
      error = bench.Run();
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
  }
  for (const WalkRounds& r : walks) {
    state.counters["walk_" + std::to_string(r.orders) + "_ms"] = MedianOf(r.wait.contender);
    state.counters["walk_" + std::to_string(r.orders) + "_cpu_ms"] = MedianOf(r.cpu.contender);
  }
}

}  // namespace fxbench
