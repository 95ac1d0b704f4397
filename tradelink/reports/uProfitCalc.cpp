#include "tradelink/reports/uProfitCalc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fxdesk {

namespace {

std::string upperCode(const char* field, std::size_t width) {
  const void* nul = std::memchr(field, 0, width);
  std::string s(field, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// printf's "%.15g" (std::to_chars writes the same text several times
// faster: the fund figures are formatted again with every quote).
std::string general(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v, std::chars_format::general, 15);
  if (r.ec == std::errc()) return std::string(buf, r.ptr);
  std::snprintf(buf, sizeof buf, "%.15g", v == 0 ? 0.0 : v);
  return buf;
}

}  // namespace

TProfitUpdate CalculateHoldProfits(TSharedLists& lists, TQuoteRecord& quote) {
  static_assert(sizeof(THoldsinfo::contract_code) == sizeof(TQuoteRecord::ContractCode));
  TProfitUpdate out;
  const TContractInfo* contract = nullptr;
  bool looked = false;
  for (std::size_t i = 0; i < lists.FHoldList.size(); ++i) {
    THoldsinfo& h = *lists.FHoldList[i].second;
    if (std::memcmp(h.contract_code, quote.ContractCode, sizeof quote.ContractCode) != 0) continue;
    if (!looked) {
      looked = true;
      auto it = lists.FContractList.find(upperCode(quote.ContractCode, sizeof quote.ContractCode));
      if (it != lists.FContractList.end()) contract = it->second.get();
      if (!(quote.CurrentPrice > 0)) quote.CurrentPrice = quote.PreSquarePrice;
    }
    if (!contract) continue;
    const double m = contract->amount_per_hand;
    const double l = quote.CurrentPrice;
    const double p = quote.PreSquarePrice;
    const double value = m * l * h.current_amount;
    const double hisUnits =
        static_cast<double>(static_cast<std::int64_t>(h.his_current_amount) * contract->amount_per_hand);
    const double f = finiteOrZero(value - h.today_busin_balance - h.his_busin_balance);
    const double d = finiteOrZero(value - h.today_busin_balance - hisUnits * p);
    const bool isLong = std::strncmp(h.entrust_bs, "1", sizeof h.entrust_bs) == 0;
    // A short position's profits are the negated figures; 0 - x, unlike -x,
    // leaves a zero a plain zero (a price at its reference shows "0.00",
    // not "-0.00").
    h.hold_profit_float = isLong ? f : 0.0 - f;
    h.hold_profit = isLong ? d : 0.0 - d;
    out.changedRows.push_back(std::to_string(i));
  }
  if (out.changedRows.empty()) return out;
  for (const auto& [code, h] : lists.FHoldList) {
    out.totalFloat += h->hold_profit_float;
    out.totalHold += h->hold_profit;
  }
  return out;
}

std::vector<std::string> FundTexts(const TFundValues& f, double totalFloat, double totalHold) {
  // The equity holds the marked position profit: it moves by as much as
  // that profit moved since the fund answer, and the money available with
  // it (available = equity - margin - frozen). A profit is no money to draw
  // before it is closed, a loss is: what may be drawn moves with the loss
  // only, never below nothing.
  const double moved = totalHold - f.hold_profit;
  const double lossMoved = std::min(totalHold, 0.0) - std::min(f.hold_profit, 0.0);
  const double fetch = lossMoved == 0 ? f.fetch_balance : std::max(f.fetch_balance + lossMoved, 0.0);
  return {general(f.rights_balance + moved),
          general(f.enable_balance + moved),
          general(fetch),
          general(totalFloat),
          general(totalHold),
          general(f.pre_rights_balance),
          general(f.futu_impawn_balance),
          general(f.real_drop),
          general(f.real_drop_float),
          general(f.real_hold_balanceA),
          general(f.frozen_fare),
          general(f.bail_balance),
          general(f.exch_bail_balance)};
}

TPositionProfitBasis PositionProfitBasis(bool isLong, double hands, double multiplier, double averagePrice,
                                         double holdProfit, double holdProfitFloat) {
  return {isLong, hands * multiplier, averagePrice, finiteOrZero(holdProfit - holdProfitFloat)};
}

TPositionProfits PositionProfitsAt(const TPositionProfitBasis& b, const TQuoteRecord& quote) {
  const double last = quote.CurrentPrice > 0 ? quote.CurrentPrice : quote.PreSquarePrice;
  const double distance = finiteOrZero(b.units * (last - b.averagePrice));
  // 0 - x, unlike -x, leaves a zero a plain zero.
  const double floating = b.isLong ? distance : 0.0 - distance;
  return {floating + b.markedLessFloating, floating};
}

}  // namespace fxdesk
