#pragma once
// Order reports that overtake the answer to the orders query. The answer is
// the back end's picture of the orders when the query reached it; a report
// of a later change can be handled before that answer (it comes on another
// link, or through another queue), and the answer laid down as it stands
// would put the order back to its earlier status (a confirmed cancel shown
// as still waiting) until the next refresh. So the reports handled while a
// query is on its way are kept and laid over that query's answer again,
// oldest first; a report the answer already holds changes nothing when laid
// again (the same status, the filled amount as the report's total).
//
// Answers come in the order of their queries on the one trade link. A query
// whose answer never comes makes later answers take a few reports too many,
// which only lays known reports again; and the reports kept while it is
// still awaited are held to the latest kMaxKept.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace fxdesk {

template <typename Report>
class TReportsOverQuery {
 public:
  static constexpr std::size_t kMaxKept = 4096;

  // An orders query has been sent.
  void QuerySent() { ++sent_; }
  // Whether a query is on its way, so that a report would be kept: a caller
  // builds the report to keep only then.
  bool QueryOnItsWay() const { return answered_ < sent_; }
  // A report has been handled; kept while a query is on its way.
  void Reported(Report report) {
    if (!QueryOnItsWay()) return;
    if (kept_.size() == kMaxKept) kept_.pop_front();
    kept_.push_back({sent_, std::move(report)});
  }
  // The answer to the oldest query on its way has been handled (shown or
  // not): the reports that came after that query was sent, oldest first.
  std::vector<Report> Answered() {
    std::vector<Report> over;
    if (!QueryOnItsWay()) return over;
    const std::uint64_t query = ++answered_;
    for (const TKept& k : kept_)
      if (k.sentBefore >= query) over.push_back(k.report);
    // Reports handled before the next query was sent are in its answer.
    while (!kept_.empty() && kept_.front().sentBefore <= query) kept_.pop_front();
    return over;
  }
  // The link went down: no query on its way will be answered. The reports
  // kept for them are dropped (the next query's answer holds what they
  // said), and the next answer is the next query's.
  void LinkLost() {
    answered_ = sent_;
    kept_.clear();
  }

 private:
  struct TKept {
    std::uint64_t sentBefore;  // queries sent when the report was handled
    Report report;
  };
  std::uint64_t sent_ = 0;
  std::uint64_t answered_ = 0;
  std::deque<TKept> kept_;
};

}  // namespace fxdesk
