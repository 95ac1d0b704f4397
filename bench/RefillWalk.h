#pragma once
// The order list refilled as it runs, shared by the tables benchmarks of
// both editions: the logged-in window's trade tables walk the back end's
// orders query page by page (TListWalk: one page on its way at a time, the
// pages staged out of sight, the whole list shown once the last page is
// in), against an in-process fxsim over the real trade link.
//
// A sample: one more working order placed at another terminal (so that the
// list the walk shows differs from the one before), then the first page of
// the orders asked as the refresh asks it, until the grid lists every order
// with the newest on top and has painted that; the wall-clock time and the
// main thread's CPU time. Its floor: the walk's own page requests, as fxsim
// received them, sent again one at a time on a plain link of the same login
// name (no client threads, no grid work), each answer checked to hold the
// rows the client got; the sum of their round trips, the best of
// kFloorPasses passes, replayed against the book the walk saw: right after
// the walk in even rounds, in odd ones before the round's order is placed
// (replaying the round before's walk). The goal is on the median of the
// rounds' ratios, walk to floor, for each list size.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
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
#include "tradelink/packets/BizPacket.h"

namespace fxbench {

// The list sizes walked: 5 and 40 full pages and the short page that ends
// the walk (the last a list the busy trader has by the afternoon).
inline constexpr int kWalkSizes[] = {250, 2000};
inline constexpr int kWalkRounds = 11;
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

// The page requests sent again over a new plain link logged in as
// loginName, one at a time, each waiting for its answer, every answer's
// rows counted; the best sum of the round trips over `passes` passes, in
// ms. Negative when a request failed or the answers did not hold `rows`
// rows in all (`error` says which).
inline double PageRoundTrips(int tradePort, const std::string& loginName,
                             const std::vector<fxsim::SimRequest>& pages, int rows, int passes,
                             std::string& error) {
  class NullCallback : public r4sdk::ICallbackInterface {
   public:
    void OnConnectionReady(const r4sdk::ConnectionPtr&) override {}
    void OnConnectionClosed(const r4sdk::ConnectionPtr&) override {}
    void OnReceiveMessage(const r4sdk::ConnectionPtr&, int, const char*, std::size_t) override {}
  };
  using Clock = std::chrono::steady_clock;
  auto cfg = r4sdk::NewConfig();
  cfg->SetString("r4sdk", "servers", "127.0.0.1:" + std::to_string(tradePort));
  cfg->SetString("r4sdk", "login_name", loginName);
  auto conn = r4sdk::NewConnection(cfg);
  conn->Create(std::make_shared<NullCallback>());
  if (conn->Connect(3000) != 0) {
    error = "no link to fxsim";
    return -1;
  }
  std::vector<std::string> buffers;
  for (const auto& r : pages) {
    auto m = r4sdk::NewESBMessage();
    m->Prepare(r4sdk::PACKET_REQUEST, r.functionNo);
    if (!r.body.empty()) m->GetItem(r4sdk::TAG_BODY)->SetRawData(r.body.data(), r.body.size());
    buffers.emplace_back(m->GetBuffer());
  }
  double best = -1;
  std::string answer;
  auto reply = r4sdk::NewESBMessage();
  TBizPacketReader reader;
  for (int pass = 0; pass < passes; ++pass) {
    double sum = 0;
    int got = 0;
    for (const auto& b : buffers) {
      const auto t0 = Clock::now();
      const int h = conn->Send(b.data(), b.size(), r4sdk::kSendReceive);
      if (h <= 0 || conn->Receive(h, answer, 3000) != 0) {
        error = "a page request was not answered";
        conn->Close();
        return -1;
      }
      sum += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      // Counted outside the round trip: the floor has no reading.
      if (reply->SetBuffer(answer.data(), answer.size()) && reply->HasItem(r4sdk::TAG_BODY))
        got += reader.Open(reply->GetItem(r4sdk::TAG_BODY)->GetRawData()).GetRowCount();
    }
    if (got != rows) {
      error =
          "the pages sent again held " + std::to_string(got) + " rows, the walk's " + std::to_string(rows);
      conn->Close();
      return -1;
    }
    if (best < 0 || sum < best) best = sum;
  }
  conn->Close();
  return best;
}

// What one list size measured, round by round: the walk's wall-clock time
// beside its floor, and the main thread's CPU time beside the same floor.
struct WalkRounds {
  int orders = 0;
  std::size_t pages = 0;
  RoundPairs wall{"refill walk, wall clock", "ms", {}, {}};
  RoundPairs cpu{"refill walk, main thread CPU", "ms", {}, {}};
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
// and the floor replaying that walk's requests against the same book; in
// odd rounds the floor goes first, replaying the round before's walk
// before the order is placed. False with `error` when the orders could
// not be placed or the floor could not be measured.
inline bool MeasureWalks(fxsim::FxSim& sim, const WalkWindow& w, std::vector<WalkRounds>& out,
                         std::string& error) {
  int placed = 0;
  std::int32_t newest = 0;
  const auto place = [&](int upTo) {
    newest = PlaceWorkingOrders(sim, w.account, w.contract, w.price, upTo - placed, error);
    if (newest != 0) placed = upTo;
    return newest != 0;
  };
  std::vector<fxsim::SimRequest> pages;  // the last walk's, and the orders it listed
  int pagesRows = 0;
  double wall = 0, cpu = 0;
  const auto walk = [&] {
    sim.ClearRequests();
    TimedWalk(w, placed, newest, wall, cpu);
    pages.clear();
    for (const auto& q : sim.Requests(w.pageFunction))
      if (q.packetType == 0 && q.session.link == fxsim::Link::Trade) pages.push_back(q);
    pagesRows = placed;
  };
  const auto floor = [&] {
    return pages.empty() ? -1.0
                         : PageRoundTrips(sim.TradePort(), pages.front().session.loginName, pages, pagesRows,
                                          kFloorPasses, error);
  };
  for (int size : kWalkSizes) {
    WalkRounds r;
    r.orders = size;
    // The list of this size walked once unmeasured: the grid's rows and the
    // stage's are made once, as they are after the trader's first refill.
    if (!place(size)) return false;
    walk();
    if (!Measured(wall)) {
      error = "the list did not show the " + std::to_string(placed) + " orders";
      return false;
    }
    for (int round = 0; round < kWalkRounds; ++round) {
      double f = round % 2 != 0 ? floor() : 0;
      if (!place(placed + 1)) return false;
      walk();
      if (round % 2 == 0) f = floor();
      if (f < 0) return false;
      r.pages = pages.size();
      r.wall.Add(wall, f);
      r.cpu.Add(cpu, f);
    }
    out.push_back(std::move(r));
  }
  return true;
}

// Prints each list size's rounds and verdict on the wall clock's median
// ratio, goals[i] the bound of kWalkSizes[i]; returns whether every size met
// its goal.
inline bool PrintWalks(const std::vector<WalkRounds>& walks, const double (&goals)[std::size(kWalkSizes)]) {
  bool met = walks.size() == std::size(kWalkSizes);
  for (std::size_t i = 0; i < walks.size() && i < std::size(kWalkSizes); ++i) {
    const WalkRounds& r = walks[i];
    const double goal = goals[i];
    std::printf(
        "  refill walk of %d orders (%zu pages of at most 50, one on its way at a time) beside the same "
        "pages' round trips (floor: the walk's requests sent again one at a time on a plain link, "
        "best of %d passes):\n",
        r.orders, r.pages, kFloorPasses);
    met = PrintRounds(r.wall, Goal::AtMost, goal, "round trips") && met;
    PrintRoundLines(r.cpu, "round trips");
    std::printf(
        "    medians: walk %.1f ms wall, %.1f ms main thread CPU (%.1f us an order); round trips %.2f ms "
        "(%.0f %% of the walk)\n",
        MedianOf(r.wall.contender), MedianOf(r.cpu.contender), MedianOf(r.cpu.contender) * 1e3 / r.orders,
        MedianOf(r.wall.floor), 100 * MedianOf(r.wall.floor) / std::max(1e-9, MedianOf(r.wall.contender)));
  }
  return met;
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
  for (const WalkRounds& r : walks)
    state.counters["walk_" + std::to_string(r.orders) + "_ms"] = MedianOf(r.wall.contender);
}

}  // namespace fxbench
