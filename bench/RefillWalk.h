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
// with the newest on top and has painted that; the wall-clock time and the
// main thread's CPU time. The trader waits for the link and for the main
// thread; the link's round trips are fxsim's and the loopback's, a floor
// that swings with the machine and is a tenth of the walk, so the walk is
// judged on what the client adds: its main thread's CPU time beside the
// same rows written into a plain grid of the same columns and painted (no
// reading, no paging, no staging: the fill's floor). A round takes the
// best of kWalksPerRound walks and the floor's best of kFloorPasses passes,
// measured right after the walks in even rounds and before them in odd ones
// (with the round before's rows): a round lasts a few tens to a few hundred
// milliseconds, and a busy machine's spell of that length would otherwise
// swell one side alone. The requests fxsim received are counted for every
// walk: one a page, never more. The goal is on the median of the rounds'
// ratios, walk to floor, for each list size. The programs' bounds stand
// some 40 % above what the walks cost beside their plain fill on a quiet
// machine (some 6 x for 250 orders in both editions, 32 x for 2,000 in
// fxdesk and 29 x in the VIP edition; the plain fill's fixed part, painting
// the rows in view, weighs more beside the shorter list), so that a walk
// whose main thread does half as much again fails them. They are judged on
// a quiet machine only: the ratio moves with what else the machine runs
// (24 to 48 x for 2,000 orders on a machine shared by others, its 1-minute
// load from 8 to 48, more than half as much again either way): the walk
// wakes for every page with caches the others' work has cooled, the plain
// fill does not. The page requests are judged at any load.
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

// The floor of a walk: its rows written into a new plain grid of the walk's
// grid's columns and size, shown, then painted; the main thread's CPU ms,
// the best of `passes` passes; infinity when a pass did not list them all.
inline double PlainFillMs(const platform::ui::StringGrid& like, const GridRows& rows, int passes) {
  double best = std::numeric_limits<double>::infinity();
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
    const double cpu0 = ThreadCpuSeconds();
    {
      platform::ui::StringGrid::UpdateBatch batch(grid);
      grid.setRowCount(grid.fixedRows() + static_cast<int>(rows.size()));
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
          grid.setCellText(static_cast<int>(c), grid.fixedRows() + static_cast<int>(r), rows[r][c]);
    }
    PaintPending(grid);
    const double ms = (ThreadCpuSeconds() - cpu0) * 1e3;
    if (grid.rowCount() != grid.fixedRows() + static_cast<int>(rows.size()))
      return std::numeric_limits<double>::infinity();
    best = std::min(best, ms);
  }
  return best;
}

// The requests a walk of `orders` orders needs: a page of kWalkPageRows
// rows after another until one comes back short (the last may be empty).
inline constexpr int kWalkPageRows = 50;
inline std::size_t PagesFor(int orders) { return static_cast<std::size_t>(orders / kWalkPageRows + 1); }

// What one list size measured, round by round: the main thread's CPU time
// beside its floor (judged), the wall-clock time beside the same floor
// (printed), and the page requests fxsim received for each walk beside the
// pages the list needs. The first walk of the size, measured apart.
struct WalkRounds {
  int orders = 0;
  RoundPairs cpu{"refill walk, main thread CPU", "ms", {}, {}};
  RoundPairs wall{"refill walk, wall clock", "ms", {}, {}};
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
  GridRows rows;  // the last walk's
  std::size_t requests = 0;
  double wall = 0, cpu = 0;
  const auto walk = [&] {
    sim.ClearRequests();
    TimedWalk(w, placed, newest, wall, cpu);
    requests = 0;
    for (const auto& q : sim.Requests(w.pageFunction))
      if (q.packetType == 0 && q.session.link == fxsim::Link::Trade) ++requests;
    rows = RowsOf(*w.grid);
    if (!Measured(wall)) error = "the list did not show the " + std::to_string(placed) + " orders";
    return Measured(wall);
  };
  const auto floor = [&] { return PlainFillMs(*w.grid, rows, kFloorPasses); };
  for (int size : kWalkSizes) {
    WalkRounds r;
    r.orders = size;
    // The first walk of this size makes the grid's and the stage's rows, as
    // the trader's first refill does: measured apart.
    if (!place(size) || !walk()) return false;
    r.firstOrders = placed;
    r.firstWallMs = wall;
    r.firstCpuMs = cpu;
    r.firstFloorMs = floor();
    for (int round = 0; round < kWalkRounds; ++round) {
      double f = round % 2 != 0 ? floor() : 0;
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
      r.cpu.Add(bestCpu, f);
      r.wall.Add(bestWall, f);
    }
    out.push_back(std::move(r));
  }
  return true;
}

// Prints each list size's rounds and verdict on the main thread's median
// ratio to the plain fill, goals[i] the bound of kWalkSizes[i], and the
// requests beside the pages; returns whether every size met its goal and
// every walk asked each page once.
inline Outcome PrintWalks(const std::vector<WalkRounds>& walks, const double (&goals)[std::size(kWalkSizes)]) {
  std::vector<Outcome> outcomes{OutcomeOf(walks.size() == std::size(kWalkSizes))};
  for (std::size_t i = 0; i < walks.size() && i < std::size(kWalkSizes); ++i) {
    const WalkRounds& r = walks[i];
    std::printf(
        "  refill walk of %d orders and more (pages of %d, one on its way at a time; a round the best of %d "
        "walks) beside the same rows written into a plain grid and painted (floor: main thread CPU, best of "
        "%d passes):\n",
        r.orders, kWalkPageRows, kWalksPerRound, kFloorPasses);
    outcomes.push_back(PrintRoundsQuiet(r.cpu, Goal::AtMost, goals[i], "plain fill"));
    PrintRoundLines(r.wall, "plain fill");
    const double cpu = MedianOf(r.cpu.contender), wall = MedianOf(r.wall.contender);
    std::printf(
        "    medians: walk %.1f ms wall, %.1f ms main thread CPU (%.1f us an order, %.0f %% of the wall "
        "time); plain fill %.2f ms\n",
        wall, cpu, cpu * 1e3 / r.orders, 100 * cpu / std::max(1e-9, wall), MedianOf(r.cpu.floor));
    const bool requests = r.RequestsMet();
    std::printf("    page requests per walk:");
    for (std::size_t k = 0; k < r.requests.size(); ++k)
      std::printf(" %zu/%zu", r.requests[k], r.pagesNeeded[k]);
    std::printf(" (asked / the list's pages); goal: one a page in every walk: %s\n", Verdict(requests));
    outcomes.push_back(OutcomeOf(requests));
    std::printf(
        "    the first walk of %d orders%s: %.1f ms wall, %.1f ms main thread CPU, x%.2f its plain fill "
        "(%.2f ms), x%.2f the later walks' median CPU (printed, not judged)\n",
        r.firstOrders, i == 0 ? " (the first after the log-in)" : "", r.firstWallMs, r.firstCpuMs,
        r.firstCpuMs / std::max(1e-9, r.firstFloorMs), r.firstFloorMs, r.firstCpuMs / std::max(1e-9, cpu));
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
    state.counters["walk_" + std::to_string(r.orders) + "_ms"] = MedianOf(r.wall.contender);
    state.counters["walk_" + std::to_string(r.orders) + "_cpu_ms"] = MedianOf(r.cpu.contender);
  }
}

}  // namespace fxbench
