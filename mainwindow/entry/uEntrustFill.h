#pragma once
// The record fillers of the main window: the account and session head of an
// order record and of a query header, the exchange type of a contract and the
// trading code of an exchange. Free functions over the session record, the
// operator block and the shared lists, so every path that builds a record
// (entry panel, mini window, follow-ups) fills it the same way.

#include <string>
#include <string_view>

#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {

struct TSessionRecord;
struct TROperator;
struct TSharedLists;

// The operator station text: the client IP part and the network-card address
// joined by ";", cut to 40 bytes.
std::string OperatorStation(const TROperator& op);

// TfrmMain.FillEntrustHeader: clears the record, then the fund account, the
// scrambled password and token, the station text and the branch number.
void FillEntrustHeader(TEntrustRecord& record, const TSessionRecord& session, const TROperator& op);
// TfrmMain.FillRequestHeader: clears the header, then the fund account, the
// scrambled password, the station text and the scrambled token.
void FillRequestHeader(TRequestHeader& header, const TSessionRecord& session, const TROperator& op);

// The exchange type of a contract: empty unless the code has more than 4
// characters and is in the contract list; the first 3 characters of its
// exchange field.
std::string GetContractExchType(const TSharedLists& lists, std::string_view code);
// The trading code of an exchange and hedge flag: the first code of the
// exchange; on "F4" the first whose rights are "A" or empty (hedge "0") or
// "B" (hedge "1").
std::string GetFuturesAccount(const TSharedLists& lists, std::string_view exchType, std::string_view hedge);
// Fills the exchange, seat, trading code, rights, restrictions, branch number
// and the two limit texts by the trading code GetFuturesAccount picks for the
// exchange and the record's hedge flag; false when the exchange has none.
bool FillTradingCode(TEntrustRecord& record, std::string_view exchType, const TSharedLists& lists,
                     const TROperator& op, std::string_view upLimitText, std::string_view downLimitText);

}  // namespace fxdesk
