#pragma once
// Floating and mark-to-market profits of the positions in a quoted contract,
// as the calculation thread recomputes them on every quote, and the fund
// table's texts with the two totals.
//
// For a position with multiplier M (the contract's amount_per_hand), last
// price L (the pre-settlement price when the quote has no last price) and
// pre-settlement price P:
//   floating F = M*L*current_amount - today_busin_balance - his_busin_balance
//   marked   D = M*L*current_amount - today_busin_balance - (his_current_amount*M)*P
// stored as they are for a long position ("1") and negated for a short one.
// A position whose contract is not in the contract list keeps the profits it
// has: without the multiplier any figure would be a false one.

#include <string>
#include <vector>

#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxdesk {

struct TProfitUpdate {
  std::vector<std::string> changedRows;  // indexes into FHoldList, decimal
  double totalFloat = 0;                 // sum of hold_profit_float over all positions
  double totalHold = 0;                  // sum of hold_profit over all positions
};

// Recomputes the positions in the quote's contract (13-byte code compared
// byte for byte). The quote is the caller's own copy: a last price of 0 or
// less is replaced by the pre-settlement price. Totals are only computed
// when a row changed.
TProfitUpdate CalculateHoldProfits(TSharedLists& lists, TQuoteRecord& quote);

// The thirteen texts of the fund table: rights, enable, fetch, the floating
// total, the marked total, pre-rights, impawn, real drop, real drop float,
// real hold, frozen fare, bail, exchange bail; shortest general form. The
// rights and the enable balance follow the marked total: the answer's
// figures moved by the change of the marked position profit since that
// answer, so that enable = rights - bail - frozen holds between answers as
// it does in the answer. The fetch balance moves with the loss part of that
// profit only (a profit is not drawn before it is closed), never below 0.
std::vector<std::string> FundTexts(const TFundValues& fund, double totalFloat, double totalHold);

// A position as an answer that names its average opening price and its two
// profits shows it, moved to another last price: the floating profit is the
// distance of the last price from the average opening price times the
// multiplier and the hands, negated for a short position; the marked profit
// keeps its distance from the floating one (the earlier days' part, settled
// at the settlement price, does not move with the market). This is what the
// calculation above gives for a position whose opening value is the average
// price times its units.
struct TPositionProfitBasis {
  bool isLong = true;
  double units = 0;  // multiplier times hands
  double averagePrice = 0;
  double markedLessFloating = 0;
};
TPositionProfitBasis PositionProfitBasis(bool isLong, double hands, double multiplier, double averagePrice,
                                         double holdProfit, double holdProfitFloat);
struct TPositionProfits {
  double hold = 0;  // marked
  double holdFloat = 0;
};
// The quote's last price, or its pre-settlement price when it has none.
TPositionProfits PositionProfitsAt(const TPositionProfitBasis& basis, const TQuoteRecord& quote);

}  // namespace fxdesk
