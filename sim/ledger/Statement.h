#pragma once
// The settlement bill as a statement of the books: for a day or a month that
// holds the trading date, the account summary, deposits and withdrawals,
// fills, closes, the positions lot by lot and the fees by contract, as text
// lines (UTF-8 in memory; the answer carries them in GBK). Columns are padded
// by their GBK width, so they line up in the client's fixed-pitch bill page.
//
// The books hold the trading day only: a range without it has no statement.
// Positions and the marked-to-market figures are reckoned at the current
// prices, as the fund query reckons them.

#include <string>
#include <vector>

#include "sim/ledger/Ledger.h"

namespace fxsim {

struct StatementRequest {
  std::string account;
  std::string fromDate;  // yyyymmdd
  std::string toDate;    // yyyymmdd; a monthly statement asks for a whole month
  bool monthly = false;
};

// The statement's lines, or an empty list and the refusal.
std::vector<std::string> SettlementStatement(Ledger& books, const StatementRequest& request,
                                             const LedgerPrices& prices, SimRefusal* why = nullptr);

}  // namespace fxsim
