#pragma once
// Order reports that overtake the answer to the orders query. Reports come on
// the push link and answers on the trade link, so a report can arrive after a
// query was sent and before its answer, whose picture of the orders was then
// taken before the report: laid down as it stands, the answer would put the
// order back to its earlier status (a confirmed cancel shown as still
// waiting) until the next refresh. The reports that arrive while a query is
// on its way are kept and laid over that query's answer again, oldest first;
// a report the answer already holds changes nothing when laid again (the
// status is the same, the filled amount is the report's total).

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vip/link/seam/IMainWindowServices.h"

namespace vip {

struct TKeptReport {
  std::int32_t entrustNo = 0;
  std::optional<TPushedFill> fill;
  std::string status;
};

class TReportsOverQuery {
 public:
  // An orders query has been sent.
  void QuerySent();
  // A report has been shown; kept while a query is on its way.
  void Reported(std::int32_t entrustNo, const std::optional<TPushedFill>& fill, std::string_view status);
  // The answer to the oldest query on its way has arrived (shown or not):
  // the reports that came after that query was sent, oldest first. Answers
  // come in the order of their queries on the one trade link.
  std::vector<TKeptReport> Answered();

 private:
  struct TKept {
    std::uint64_t sentBefore;  // queries sent when the report arrived
    TKeptReport report;
  };
  std::uint64_t sent_ = 0;
  std::uint64_t answered_ = 0;
  std::deque<TKept> kept_;
};

}  // namespace vip
