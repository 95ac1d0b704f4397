#pragma once
// The lists the answer handlers keep for the main window, as plain objects
// apart from any widget: the main window owns one TSharedLists, the handlers
// fill it on the main thread, grids and plug-ins read it. Records are held by
// pointer so that their addresses stay put while a list grows or is sorted;
// a record lent to a plug-in stays valid until the list is cleared.
// Further lists join this holder with the handlers that fill them.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tradelink/records/uContractRecords.h"
#include "tradelink/reports/uFollowUpAction.h"

namespace fxdesk {

// The fund values kept by the fund answer; the profit calculation shows them
// beside its own two totals.
struct TFundValues {
  double rights_balance = 0;
  double enable_balance = 0;
  double fetch_balance = 0;
  double pre_rights_balance = 0;
  double futu_impawn_balance = 0;
  double real_drop = 0;
  double real_drop_float = 0;
  double real_hold_balanceA = 0;
  double frozen_fare = 0;
  double bail_balance = 0;
  double exch_bail_balance = 0;
  // The position profits of the last fund answer (the quotes recompute them
  // between answers).
  double hold_profit = 0;
  double hold_profit_float = 0;
  // A fund answer has been kept: until then the figures are not known, and
  // nothing shows them as zeros.
  bool answered = false;
};

struct TSharedLists {
  // Contracts of the margin answer: sorted by the upper-case contract code;
  // duplicate codes are kept, in the order they were added.
  std::multimap<std::string, std::unique_ptr<TContractInfo>> FContractList;
  // Trading codes of the client, one per exchange, in answer order.
  std::vector<std::unique_ptr<TTradingCodeRecord>> FTradingCodeList;
  // Position rows keyed by contract code, in answer-row order (not sorted).
  std::vector<std::pair<std::string, std::unique_ptr<THoldsinfo>>> FHoldList;
  // Pending second steps of two-step order commands, newest last.
  TFollowUpList FFollowUpList;
  TFundValues FFundValues;
};

// The contract lookup of the main window: for a code longer than 4
// characters found (by its upper-case form) in the contract list, the
// record's exchange type and its code as the exchange writes it; otherwise the
// code unchanged and an empty exchange.
void FindContract(const TSharedLists& lists, std::string_view code, std::string& exchange,
                  std::string& storedCode);
// Decimals of the contract's price step (0.2 gives 1, 1 gives 0, 0.005 gives
// 3); -1 when the contract is not in the list.
int GetPriceDecimals(const TSharedLists& lists, std::string_view code);

}  // namespace fxdesk
