#include "vip/window/tables/uReportsOverQuery.h"

namespace vip {

void TReportsOverQuery::QuerySent() { ++sent_; }

void TReportsOverQuery::Reported(std::int32_t entrustNo, const std::optional<TPushedFill>& fill,
                                 std::string_view status) {
  if (answered_ >= sent_) return;
  kept_.push_back({sent_, {entrustNo, fill, std::string(status)}});
}

std::vector<TKeptReport> TReportsOverQuery::Answered() {
  std::vector<TKeptReport> over;
  if (answered_ >= sent_) return over;
  const std::uint64_t query = ++answered_;
  // Reports that arrived once this query was on its way are newer than its
  // answer; those that arrived before the next query was sent are in that
  // query's answer and are no longer needed after this one.
  for (const TKept& k : kept_)
    if (k.sentBefore >= query) over.push_back(k.report);
  while (!kept_.empty() && kept_.front().sentBefore <= query) kept_.pop_front();
  return over;
}

}  // namespace vip
