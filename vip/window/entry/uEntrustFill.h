#pragma once
// The record fillers of the VIP main window: the account head of an order
// record, the trading code of an order by its exchange
// and the trading-code list an entry offers for an exchange. Free functions
// over the session record, the operator block and the shared lists, so that
// every path that builds a record (entry panel, mini window, pre-orders,
// follow-ups) fills it the same way.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/records/uContractRecords.h"
#include "vip/link/records/uEntrustRecord.h"

namespace vip {

struct TSessionRecord;
struct TROperator;
struct TSharedLists;

using fxdesk::TTradingCodeRecord;
// TfrmMain.FTradingCodeList.
using TTradingCodeList = std::vector<std::unique_ptr<TTradingCodeRecord>>;

// The first trading code of the list with that exchange type and trading
// code, both compared trimmed; nullptr when none.
const TTradingCodeRecord* FindTradingCode(const TTradingCodeList& list, std::string_view exchType,
                                          std::string_view tradingCode);

// TfrmMain.FillEntrustHeader: zeroes the record, then the fund account and
// the password (16 characters each, from the session record), the station
// text and the branch number.
void FillEntrustHeader(TEntrustRecord& record, const TSessionRecord& session, const TROperator& op);

// What the trading-code lookup copies besides the trading code's record.
struct TTradingCodeExtras {
  std::string upLimitText;    // lbledtUpLimit
  std::string downLimitText;  // lbledtDownLimit
  bool quickEntrust = false;  // chkQuickEntrust: source and kind 4
};
// TfrmMain.FillTradingCode: the first trading code of the exchange whose
// code equals the record's futures_account gives the exchange type, seat,
// rights and restrictions; the branch number and the two limit texts follow.
// False (record untouched) when there is none.
bool FillTradingCode(TEntrustRecord& record, std::string_view exchType, const TSharedLists& lists,
                     const TROperator& op, const TTradingCodeExtras& extras);
// True when the exchange has the trading code (the lookup above would
// succeed).
bool HasTradingCode(const TSharedLists& lists, std::string_view exchType, std::string_view tradingCode);

// The trading codes cbbFuturesAccount offers for an exchange and the entry
// selected (-1: none). Other exchanges than "F4": the last trading code of
// the exchange alone; "F4": every code with its hedge kind ("T001|投机"),
// the first selected, or in one-click mode the one named by the default
// trading code.
struct TTradingCodeItems {
  std::vector<std::string> items;
  int selected = -1;
};
TTradingCodeItems TradingCodeItems(const TSharedLists& lists, std::string_view exchType, bool quickEntrust,
                                   std::string_view defaultFutuAccount);
// The trading code of a combo text: the text up to the first "|".
std::string TradingCodeOf(std::string_view comboText);

}  // namespace vip
