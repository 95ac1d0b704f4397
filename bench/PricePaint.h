#pragma once
// The push-to-painted-cell harness of the price benchmarks: prices paced
// from a thread of their own, a paint hook on the grid's last-price column
// that notes what each frame shows, and the floor that every price path is
// set against.
//
// Latency: every price pushed for a row in the window counts, from when its
// push was due (the pacer's schedule, so that a pacer the machine starved
// adds its lateness rather than hiding it) until the first frame that paints its cell with it or with a newer
// price of the same contract. A price overtaken by a newer one before a frame showed it waits for that frame
// like any other (it is counted as merged too, as a share of the counted ones); leaving it out would flatter
// a page that paints seldom, whose prices are mostly overtaken. Drain: from the last push until every row in
// the window painted its last price. Dropped: fxsim never makes its pusher wait for a client; a quote that
// finds the client's send queue full is dropped (the push reports that no session took it). A dropped quote
// is counted as lost; its price is forgotten, so that neither a latency nor the row's last price rests on it.
// Few are ever dropped: the client's link copies each quote into a ring that grows as it must, so a page
// slower than the rate does not lose quotes, it shows them later and later. Whether it kept up is therefore
// judged by the waits: the longest wait of any price in the run (a price never shown waits for ever) and the
// backlog at the last push, the prices no frame had shown yet and the oldest one's wait.
//
// Floor, in the same run at the same rate: the same prices handed from a
// thread to the main thread by a posted task each, written into the price
// cell of a plain string grid that shows the same rows as the page (row
// heights, font, viewport and top row alike), which repaints the changed
// cells alone, and painted, latency measured the same way over the same
// contracts: the hand-over and the paint a price needs at least.
//
// The harness adds no work to the main thread but what it measures: the main
// thread runs its event loop and sleeps when idle. Main-thread busy: its CPU
// time over the wall time of the run.

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QObject>
#include <QPainter>
#include <QSize>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Measure.h"
#include "Rounds.h"
#include "platform/core/Dispatcher.h"
#include "platform/ui/DefaultFont.h"
#include "platform/ui/StringGrid.h"
#include "sim/Scenario.h"

namespace fxbench {

using Clock = std::chrono::steady_clock;

// The prices in flight per contract (pushed, not yet painted) and what the
// painted frames showed; latencies are noted for the contracts counted (the
// rows in the window: a row cut at the window's edge paints too, and is left
// out). Pushed on the pusher thread, Painted on the main thread from the
// grid's paint hook.
class PaintTracker {
 public:
  explicit PaintTracker(int contracts) : contracts_(static_cast<std::size_t>(contracts)) { Reset(); }
  // Forgets every price; contracts [first, end) are counted from now on.
  void Reset(int first = 0, int end = -1) {
    std::lock_guard lock(mu_);
    first_ = first;
    end_ = end < 0 ? static_cast<int>(contracts_) : end;
    inFlight_.assign(contracts_, {});
    samples_.clear();
    pushedAt_.clear();
    merged_ = 0;
    shown_.assign(contracts_, 0);
    last_.assign(contracts_, 0);
    pushes_.assign(contracts_, 0);
    lastBefore_.assign(contracts_, 0);
    dropped_ = 0;
    handed_.clear();
  }
  // A price about to be pushed, due at t.
  void Pushed(int contract, std::int64_t price, Clock::time_point t) {
    std::lock_guard lock(mu_);
    inFlight_[static_cast<std::size_t>(contract)].emplace(price, t);
    lastBefore_[static_cast<std::size_t>(contract)] = last_[static_cast<std::size_t>(contract)];
    last_[static_cast<std::size_t>(contract)] = price;
    ++pushes_[static_cast<std::size_t>(contract)];
  }
  // The price just noted by Pushed never reached the client: fxsim dropped
  // it. Called on the pusher thread before the contract's next push.
  void Dropped(int contract, std::int64_t price) {
    std::lock_guard lock(mu_);
    const auto c = static_cast<std::size_t>(contract);
    inFlight_[c].erase(price);
    if (last_[c] == price) last_[c] = lastBefore_[c];
    ++dropped_;
  }
  // The prices for the contracts counted that no frame has shown yet, and
  // how long the oldest of them has waited at `now` (from when it was due):
  // the backlog a page that falls behind piles up.
  void Backlog(Clock::time_point now, std::size_t& count, double& oldestMs) {
    std::lock_guard lock(mu_);
    count = 0;
    oldestMs = 0;
    for (int i = first_; i < end_ && i < static_cast<int>(contracts_); ++i)
      for (const auto& [price, due] : inFlight_[static_cast<std::size_t>(i)]) {
        ++count;
        oldestMs = std::max(oldestMs, std::chrono::duration<double, std::milli>(now - due).count());
      }
  }
  // Prices fxsim dropped since the reset, of every contract.
  std::size_t DroppedCount() {
    std::lock_guard lock(mu_);
    return dropped_;
  }
  // The page's quote handler took the price on the main thread: the part
  // of its wait spent before the page (link, queue, hand-over), noted for
  // the contracts counted.
  void Handed(int contract, std::int64_t price, Clock::time_point t) {
    std::lock_guard lock(mu_);
    if (contract < first_ || contract >= end_ || contract >= static_cast<int>(contracts_)) return;
    const auto& m = inFlight_[static_cast<std::size_t>(contract)];
    const auto it = m.find(price);
    if (it != m.end()) handed_.push_back(std::chrono::duration<double, std::milli>(t - it->second).count());
  }
  // A frame painted the contract's cell with this price: it and every older
  // price still waiting for the contract are shown, each after its own wait.
  // Prices rise with every push, so the older ones are the smaller ones.
  void Painted(int contract, std::int64_t price, Clock::time_point t) {
    std::lock_guard lock(mu_);
    shown_[static_cast<std::size_t>(contract)] = price;
    auto& m = inFlight_[static_cast<std::size_t>(contract)];
    const auto end = m.upper_bound(price);
    if (contract >= first_ && contract < end_) {
      for (auto it = m.begin(); it != end; ++it) {
        samples_.push_back(std::chrono::duration<double, std::milli>(t - it->second).count());
        pushedAt_.push_back(it->second);
        if (it->first != price) ++merged_;  // overtaken before a frame showed it
      }
    }
    m.erase(m.begin(), end);
  }
  // The last price pushed, and whether a frame painted it.
  std::int64_t Last(int contract) {
    std::lock_guard lock(mu_);
    return last_[static_cast<std::size_t>(contract)];
  }
  bool PaintedLast(int contract) {
    std::lock_guard lock(mu_);
    return shown_[static_cast<std::size_t>(contract)] == last_[static_cast<std::size_t>(contract)];
  }
  // Whether contracts [first, end) painted their last price.
  bool PaintedLast(int first, int end) {
    for (int i = first; i < end; ++i)
      if (!PaintedLast(i)) return false;
    return true;
  }
  std::vector<double> Samples() {
    std::lock_guard lock(mu_);
    return samples_;
  }
  // When each sample's price was pushed (in the order of Samples()).
  std::vector<Clock::time_point> PushedAt() {
    std::lock_guard lock(mu_);
    return pushedAt_;
  }
  std::vector<double> HandedSamples() {
    std::lock_guard lock(mu_);
    return handed_;
  }
  std::size_t Merged() {
    std::lock_guard lock(mu_);
    return merged_;
  }
  // Prices pushed for the contracts counted since the reset.
  std::size_t Pushes() {
    std::lock_guard lock(mu_);
    std::size_t n = 0;
    for (int i = first_; i < end_; ++i) n += pushes_[static_cast<std::size_t>(i)];
    return n;
  }

 private:
  std::size_t contracts_;
  std::mutex mu_;
  int first_ = 0;
  int end_ = 0;
  std::vector<std::map<std::int64_t, Clock::time_point>> inFlight_;
  std::vector<double> samples_;
  std::vector<Clock::time_point> pushedAt_;
  std::size_t merged_ = 0;
  std::vector<std::int64_t> shown_;
  std::vector<std::int64_t> last_;
  std::vector<std::size_t> pushes_;
  std::vector<std::int64_t> lastBefore_;  // a contract's last price before its latest push
  std::size_t dropped_ = 0;
  std::vector<double> handed_;
};

// The contracts the price benchmarks quote, named by code(i) for i below
// count: on exchange F2, price step 1, 10 a lot, settled at 100,000, 8 %
// margin.
inline void AddBenchContracts(fxsim::Scenario& s, int count, const std::function<std::string(int)>& code) {
  for (int i = 0; i < count; ++i) {
    fxsim::SimContract& c = s.contracts.emplace_back();
    c.code = code(i);
    c.exchange = "F2";
    c.name = std::string("合约").append(std::to_string(i));
    c.priceStep = 1.0;
    c.multiplier = 10;
    c.preSettlement = 100000;
    c.longMargin = c.shortMargin = 0.08;
  }
}

// The cell's text as a price; 0 when it holds none.
inline std::int64_t PriceIn(const QString& text) {
  bool ok = false;
  const qlonglong v = text.toLongLong(&ok);
  return ok ? v : 0;
}

// Paces `total` items at `rate` a second from a thread of its own; each
// item is `send(n, due)`, due the time the schedule gave it. `done` runs on
// that thread after the last one.
inline std::thread Pace(double rate, long total, std::function<void(long, Clock::time_point)> send,
                        std::function<void()> done) {
  return std::thread([=] {
    const auto start = Clock::now();
    for (long n = 0; n < total; ++n) {
      const auto due =
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate));
      if (Clock::now() < due) std::this_thread::sleep_until(due);
      send(n, due);
    }
    done();
  });
}

// The paint hook on a grid's "CurrentPrice" column (data row n is contract
// n - 1), and the event loop a measurement waits in: it ends when the
// awaited condition holds after a paint or a Recheck().
class PaintProbe {
 public:
  PaintProbe(platform::ui::StringGrid& grid, int contracts)
      : grid_(grid), col_(grid.columnByName("CurrentPrice")), tracker_(contracts) {
    grid_.setCellPaintHook([this, contracts](QPainter&, const QRect&, int row, int col) {
      NoteFrame(Clock::now());
      if (col == col_ && row >= 1 && row <= contracts) {
        tracker_.Painted(row - 1, PriceIn(grid_.cellText(col_, row)), Clock::now());
        Check();
      }
      return false;
    });
  }
  ~PaintProbe() { grid_.setCellPaintHook({}); }

  PaintTracker& Tracker() { return tracker_; }
  // Frames the grid painted since the last call, and the longest one's paint
  // (from its first cell to its last).
  void TakeFrames(int& frames, double& longestMs) {
    NoteFrame(Clock::now() + std::chrono::seconds(1));  // ends the frame in progress
    frames = frames_;
    longestMs = longestMs_;
    frames_ = 0;
    longestMs_ = 0;
    frameStart_ = lastCell_ = {};
  }
  platform::ui::StringGrid& Grid() { return grid_; }
  int Column() const { return col_; }

  // Runs the event loop until done() holds or timeoutMs passes.
  void RunUntil(std::function<bool()> done, int timeoutMs) {
    QEventLoop loop;
    loop_ = &loop;
    done_ = std::move(done);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    Check();
    loop.exec();
    loop_ = nullptr;
    done_ = nullptr;
  }
  // From any thread: the condition is checked once more on the main thread.
  void Recheck() {
    QMetaObject::invokeMethod(&context_, [this] { Check(); });
  }

 private:
  void Check() {
    if (loop_ && done_ && done_()) QTimer::singleShot(0, loop_, &QEventLoop::quit);
  }
  // Cells painted less than 2 ms apart belong to one frame.
  void NoteFrame(Clock::time_point now) {
    if (lastCell_ != Clock::time_point{} && now - lastCell_ < std::chrono::milliseconds(2)) {
      lastCell_ = now;
      return;
    }
    if (lastCell_ != Clock::time_point{}) {
      ++frames_;
      longestMs_ =
          std::max(longestMs_, std::chrono::duration<double, std::milli>(lastCell_ - frameStart_).count());
    }
    frameStart_ = lastCell_ = now;
  }
  Clock::time_point frameStart_{}, lastCell_{};
  int frames_ = 0;
  double longestMs_ = 0;

  platform::ui::StringGrid& grid_;
  int col_;
  PaintTracker tracker_;
  QObject context_;  // queued checks go with the probe
  QEventLoop* loop_ = nullptr;
  std::function<bool()> done_;
};

// What one paced run measured.
struct PaintRun {
  double pushed = 0;        // quotes/s the pusher managed
  std::size_t dropped = 0;  // quotes fxsim dropped on the client's full send queue
  std::size_t inView = 0;   // prices pushed for the rows in the window
  std::size_t counted = 0;  // of them, shown by a frame: the latency samples
  std::size_t merged = 0;   // of the counted, overtaken before a frame showed them
  double p50 = 0, p99 = 0;
  // Push to the page's quote handler, where the bench can see it (none
  // otherwise): the share of the wait spent before the page.
  std::size_t handed = 0;
  double handP50 = 0, handP99 = 0;
  double busy = 0;
  double drainMs = 0;
  // Whether the page kept up, as the trader sees it: the longest wait of a
  // price to a row in the window until a frame showed it (infinity when one
  // was never shown), and the backlog when the last price was pushed: the
  // prices to those rows no frame had shown yet and the oldest one's wait.
  // A page slower than the rate piles prices up in the client's queues
  // (nothing is dropped: the link's ring grows), so its backlog and its
  // longest wait grow with the run; one that keeps up has no price older
  // than a frame or two unshown.
  double worstMs = 0;
  std::size_t backlog = 0;
  double backlogAgeMs = 0;
  // The prices at or above the p99 latency, by when they were pushed: in how
  // many bursts (pushes more than 20 ms apart start a new one), and when the
  // first bursts began (ms from the start of the run). A tail made by one
  // stall of the process is one burst; a cost that comes back now and then
  // shows as bursts spread over the run.
  int frames = 0;
  double longestFrameMs = 0;
  int tailBursts = 0;
  std::vector<double> tailBurstStartsMs;
  int runs = 1;
  std::vector<double> samples, handedSamples;  // as measured, for pooling
  // The grid's data rows in view (the floor's, to show they are the page's).
  int firstRow = 0, rowsInView = 0;
};

// Several runs of one path taken together: percentiles over all their
// samples, counts summed, busy averaged, the worst drain, wait, backlog and
// frame kept.
inline PaintRun Pool(const std::vector<PaintRun>& runs) {
  PaintRun all;
  if (runs.empty()) return all;
  all.runs = static_cast<int>(runs.size());
  all.firstRow = runs.front().firstRow;
  all.rowsInView = runs.front().rowsInView;
  for (const PaintRun& r : runs) {
    all.pushed += r.pushed / static_cast<double>(runs.size());
    all.dropped += r.dropped;
    all.inView += r.inView;
    all.counted += r.counted;
    all.merged += r.merged;
    all.handed += r.handed;
    all.busy += r.busy / static_cast<double>(runs.size());
    all.drainMs = std::max(all.drainMs, r.drainMs);
    all.worstMs = std::max(all.worstMs, r.worstMs);
    all.backlog = std::max(all.backlog, r.backlog);
    all.backlogAgeMs = std::max(all.backlogAgeMs, r.backlogAgeMs);
    all.frames += r.frames;
    all.longestFrameMs = std::max(all.longestFrameMs, r.longestFrameMs);
    all.tailBursts += r.tailBursts;
    all.samples.insert(all.samples.end(), r.samples.begin(), r.samples.end());
    all.handedSamples.insert(all.handedSamples.end(), r.handedSamples.begin(), r.handedSamples.end());
  }
  Percentiles(all.samples, all.p50, all.p99);
  Percentiles(all.handedSamples, all.handP50, all.handP99);
  return all;
}

// Pushes rate * seconds prices from a thread of its own, contract n %
// contracts for the n-th, each a price of its own from `seq`, by
// push(contract, price), which tells whether the client's link took it
// (false: fxsim dropped it); then waits until rows [first, end) of the probe's
// grid painted their last price, drainLimitMs at the most.
inline PaintRun RunPaced(PaintProbe& probe, double rate, double seconds, int contracts, int first, int end,
                         std::atomic<std::int64_t>& seq, const std::function<bool(int, std::int64_t)>& push,
                         int drainLimitMs) {
  PaintRun r;
  PaintTracker& tracker = probe.Tracker();
  tracker.Reset(first, end);
  probe.TakeFrames(r.frames, r.longestFrameMs);
  const long total = static_cast<long>(rate * seconds);
  std::atomic<bool> pushedAll{false};
  const double cpu0 = ThreadCpuSeconds();
  const Clock::time_point t0 = Clock::now();
  Clock::time_point lastPush;
  std::thread pusher = Pace(
      rate, total,
      [&](long n, Clock::time_point due) {
        const int i = static_cast<int>(n % contracts);
        const std::int64_t price = ++seq;
        tracker.Pushed(i, price, due);
        if (!push(i, price)) tracker.Dropped(i, price);
      },
      [&] {
        lastPush = Clock::now();
        tracker.Backlog(lastPush, r.backlog, r.backlogAgeMs);
        pushedAll = true;
        probe.Recheck();
      });
  probe.RunUntil([&] { return pushedAll.load() && tracker.PaintedLast(first, end); },
                 static_cast<int>(seconds * 1000) + drainLimitMs);
  const Clock::time_point t1 = Clock::now();
  const double cpu1 = ThreadCpuSeconds();
  probe.TakeFrames(r.frames, r.longestFrameMs);
  pusher.join();
  const double wall = std::chrono::duration<double>(t1 - t0).count();
  const double pushSeconds = std::chrono::duration<double>(lastPush - t0).count();
  r.dropped = tracker.DroppedCount();
  r.pushed = static_cast<double>(total) / pushSeconds;
  r.busy = (cpu1 - cpu0) / wall;
  // A run that ended (its time limit) before the last push or before the
  // rows showed their last prices never drained.
  const bool drained = lastPush <= t1 && tracker.PaintedLast(first, end);
  r.drainMs = drained ? std::chrono::duration<double, std::milli>(t1 - lastPush).count()
                      : std::numeric_limits<double>::infinity();
  const std::vector<double> samples = tracker.Samples();
  r.inView = tracker.Pushes();
  r.counted = samples.size();
  r.merged = tracker.Merged();
  Percentiles(samples, r.p50, r.p99);
  // A price a row in the window never showed waited for ever.
  r.worstMs = !tracker.PaintedLast(first, end) ? std::numeric_limits<double>::infinity()
              : samples.empty()                ? 0.0
                                               : *std::max_element(samples.begin(), samples.end());
  {
    const std::vector<Clock::time_point> at = tracker.PushedAt();
    std::vector<double> tail;
    for (std::size_t i = 0; i < samples.size() && i < at.size(); ++i)
      if (samples[i] >= r.p99) tail.push_back(std::chrono::duration<double, std::milli>(at[i] - t0).count());
    std::sort(tail.begin(), tail.end());
    for (std::size_t i = 0; i < tail.size(); ++i)
      if (i == 0 || tail[i] - tail[i - 1] > 20) {
        ++r.tailBursts;
        r.tailBurstStartsMs.push_back(tail[i]);
      }
  }
  const std::vector<double> handed = tracker.HandedSamples();
  r.handed = handed.size();
  Percentiles(handed, r.handP50, r.handP99);
  r.samples = samples;
  r.handedSamples = handed;
  return r;
}

// What a page's window shows: its size, font, row heights and rows in view,
// taken while it is scrolled as a run measures it.
struct GridWindow {
  QSize size, viewport;
  QFont font;
  int headerRowHeight = 0, dataRowHeight = 0;
  int topRow = 1, rowsInView = 0;
  static GridWindow Of(const platform::ui::StringGrid& grid) {
    return {grid.size(),           grid.view()->viewport()->size(),
            grid.font(),           grid.headerRowHeight(),
            grid.dataRowHeight(),  grid.topRow(),
            grid.visibleRowCount()};
  }
};

// The floor at a rate: a plain grid that shows the same rows as the page
// (its row heights, font, viewport size and top row), the same prices handed
// over by a posted task each; the same contracts are counted, the rows in
// the page's window. A floor whose window does not come out the same counts
// nothing, so that no verdict rests on it.
inline PaintRun RunFloor(double rate, double seconds, int contracts, const GridWindow& page,
                         int drainLimitMs) {
  platform::ui::StringGrid plain;
  plain.setColumns({{"Code", 0, "代码", 70},
                    {"Name", 1, "名称", 90},
                    {"CurrentPrice", 2, "最新价", 70},
                    {"Rest", 3, "", 600}});
  plain.setRowCount(contracts + 1);
  plain.setRepaintChangedCellsOnly(true);  // a frame paints the changed cells alone
  plain.setFont(page.font);
  plain.setHeaderRowHeight(page.headerRowHeight);
  plain.setDataRowHeight(page.dataRowHeight);
  for (int i = 0; i < contracts; ++i) {
    plain.setCell(0, i + 1, "c" + std::to_string(i));
    plain.setCell(2, i + 1, "0");
  }
  plain.resize(page.size);
  plain.show();
  QCoreApplication::processEvents();
  // The viewports alike, whatever scroll bars either grid shows.
  plain.resize(plain.size() + (page.viewport - plain.view()->viewport()->size()));
  QCoreApplication::processEvents();
  plain.setTopRow(page.topRow);
  QCoreApplication::processEvents();
  const int first = page.topRow - 1;
  const int end = first + page.rowsInView;
  const bool same = plain.topRow() == page.topRow && plain.visibleRowCount() == page.rowsInView;
  PaintRun r;
  {
    PaintProbe probe(plain, contracts);
    std::atomic<std::int64_t> seq{0};
    r = RunPaced(
        probe, rate, seconds, contracts, same ? first : 0, same ? end : 0, seq,
        [&plain, &probe](int i, std::int64_t price) {
          platform::dispatcher().post([&plain, &probe, i, price] {
            probe.Tracker().Handed(i, price, Clock::now());
            plain.setCell(2, i + 1, std::to_string(price));
          });
          return true;
        },
        drainLimitMs);
    QCoreApplication::processEvents();  // tasks still queued run while the grid lives
  }
  r.firstRow = plain.topRow();
  r.rowsInView = plain.visibleRowCount();
  if (!same) {
    std::fprintf(stderr, "floor: rows %d-%d in view, the page's %d-%d: not counted\n", r.firstRow,
                 r.firstRow + r.rowsInView - 1, page.topRow, page.topRow + page.rowsInView - 1);
    r.counted = 0;
    r.samples.clear();
    r.p50 = r.p99 = r.worstMs = 0;
  }
  return r;
}

inline void PrintTail(const PaintRun& r);

// The result lines: a path at a rate with its ratios to the floor, and the
// floor itself.
inline void PrintRun(const char* path, double rate, const PaintRun& r, int lost, const PaintRun& floor) {
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  char lostText[32] = "";
  if (lost >= 0) std::snprintf(lostText, sizeof lostText, "%d lost; ", lost);
  std::printf(
      "  %-6s %6.0f/s (%6.0f/s pushed, %zu dropped by fxsim): p50 %6.2f ms, p99 %6.2f ms, longest %6.2f ms "
      "over %zu of %zu prices to rows in view (%zu of them overtaken before a frame), main thread %4.1f %% "
      "busy; %sbacklog at the last push %zu prices, the oldest %.1f ms; drain %.1f ms; to the floor: p99 "
      "x%.2f, longest x%.2f, busy x%.2f\n",
      path, rate, r.pushed, r.dropped, r.p50, r.p99, r.worstMs, r.counted, r.inView, r.merged, r.busy * 100,
      lostText, r.backlog, r.backlogAgeMs, r.drainMs, ratio(r.p99, floor.p99),
      ratio(r.worstMs, floor.worstMs), ratio(r.busy, floor.busy));
  if (r.handed > 0)
    std::printf(
        "  %-6s %6s   of which push to the page's handler: p50 %6.2f ms, p99 %6.2f ms (floor %.2f, %.2f)\n",
        "", "", r.handP50, r.handP99, floor.handP50, floor.handP99);
  PrintTail(r);
}
inline void PrintTail(const PaintRun& r) {
  std::printf(
      "  %-6s %6s   %d frames, the longest painted in %.2f ms; the slowest 1 %% of each run pushed in %d "
      "burst(s)",
      "", "", r.frames, r.longestFrameMs, r.tailBursts);
  if (r.runs == 1) {
    std::printf(", from ms");
    for (std::size_t i = 0; i < r.tailBurstStartsMs.size() && i < 8; ++i)
      std::printf(" %.0f", r.tailBurstStartsMs[i]);
    if (r.tailBurstStartsMs.size() > 8) std::printf(" ...");
  }
  std::printf("\n");
}
inline void PrintFloor(double rate, const PaintRun& floor) {
  std::printf(
      "  %-6s %6.0f/s (%6.0f/s pushed): p50 %6.2f ms, p99 %6.2f ms, longest %6.2f ms over %zu of %zu prices "
      "to rows in view (rows %d-%d, as the page's), main thread %4.1f %% busy, backlog at the last push %zu "
      "prices, the oldest %.1f ms; drain %.1f ms (posted task, plain grid)\n",
      "floor", rate, floor.pushed, floor.p50, floor.p99, floor.worstMs, floor.counted, floor.inView,
      floor.firstRow, floor.firstRow + floor.rowsInView - 1, floor.busy * 100, floor.backlog,
      floor.backlogAgeMs, floor.drainMs);
  PrintTail(floor);
}

// The latency goal of the price pages: the 99th percentile at most this
// many times the floor's at the same rate in the same run.
inline constexpr double kFloorP99Goal = 1.10;
inline bool P99WithinFloorGoal(const PaintRun& r, const PaintRun& floor) {
  return floor.counted > 0 && r.counted > 0 && r.p99 <= kFloorP99Goal * floor.p99;
}

// The keep-up goal of the price pages: every price to a row in the window
// shown within this many times the floor's longest wait at the same rate in
// the same round. A page that keeps up waits for its frame as the floor
// does (the grid's 17 ms cadence, a stall of the machine now and then); one
// that falls behind shows its last prices of a round after the backlog it
// piled up, a wait that grows with the round.
inline constexpr double kKeepUpGoal = 3.0;

// Qt for a price benchmark: offscreen unless told otherwise, the default
// font.
class WidgetApp {
 public:
  WidgetApp(int& argc, char** argv) : app_(Offscreen(argc), argv) { platform::ui::applyDefaultUiFont(); }

 private:
  static int& Offscreen(int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
  }
  QApplication app_;
};

}  // namespace fxbench
