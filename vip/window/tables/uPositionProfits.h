#pragma once
// The positions page's two profits between the back end's answers: each
// quote of a held contract moves the marked and the floating profit of its
// rows at once, as the back end's next answer will show them (fxdesk's
// calculation does the same for its positions). The answer's figures are
// the start: its average opening price, its hands and its two profits.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/reports/uProfitCalc.h"
#include "vip/link/records/uPushRecords.h"

class TBizUnpacker;

namespace platform::ui {
class StringGrid;
}

namespace vip {

class TPositionProfits {
 public:
  // The units a lot of a contract holds; 0 when the contract is not known
  // (its rows keep the answer's figures).
  using Multiplier = std::function<int(std::string_view code)>;
  explicit TPositionProfits(Multiplier multiplier) : multiplier_(std::move(multiplier)) {}

  // A positions answer was written into the grid: after the rows there were
  // (a further page) or from the first row.
  void Answered(const platform::ui::StringGrid& grid, TBizUnpacker& u, bool appended);
  // The contracts of the rows, each once.
  std::vector<std::string> Codes() const;
  // The rows of the quote's contract show their profits at its last price;
  // whether a row changed.
  bool Quote(platform::ui::StringGrid& grid, const TQuoteRecord& quote) const;

 private:
  struct Row {
    std::string code;  // empty: a row that does not follow the quotes
    fxdesk::TPositionProfitBasis basis;
  };
  Multiplier multiplier_;
  std::vector<Row> rows_;  // by grid row - 1
};

}  // namespace vip
