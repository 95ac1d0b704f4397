/*
 * Copies session, operator and trading-code data into the fixed-width fields of orders and
 * queries. The two header fillers wipe their record first, so they have to run before anything
 * else is written into it. FillTradingCode comes later, because it picks the trading code by the
 * hedge flag already in the record. It shares one search with GetFuturesAccount, so both choose
 * the same trading code for the same exchange and a flag of "0" or "1".
 */
#include "mainwindow/entry/uEntrustFill.h"

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/records/uContractRecords.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxdesk {

namespace {

std::string UpperAscii(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = platform::asciiUpper(c);
  return s;
}

// The winning trading-code record of an exchange and hedge flag.
const TTradingCodeRecord* FindTradingCode(const TSharedLists& lists, std::string_view exchType,
                                          std::string_view hedge) {
  for (const auto& rec : lists.FTradingCodeList) {
    if (platform::readFixed(rec->futu_exch_type) != exchType) continue;
    if (exchType != "F4") return rec.get();
    // Only F4 splits its codes by rights. With hedge "1" the records with rights "A" or blank are
    // passed over until one with "B" comes; a flag other than "0" or "1" finds nothing there.
    const std::string rights = platform::trimBlanks(platform::readFixed(rec->futures_rights));
    if (hedge == "0" && (rights == "A" || rights.empty())) return rec.get();
    if (hedge == "1" && rights == "B") return rec.get();
  }
  return nullptr;
}

}  // namespace

std::string OperatorStation(const TROperator& op) {
  return platform::cutToGbkBytes(op.StationPrefix + ";" + op.MacAddress, 40);
}

void FillEntrustHeader(TEntrustRecord& record, const TSessionRecord& session, const TROperator& op) {
  ClearEntrust(record);
  platform::writeFixed(record.fund_account, SessionFundAccount(session));
  SetEntrustPassword(record, SessionPassword(session));
  SetEntrustToken(record, SessionToken(session));
  platform::writeFixed(record.op_station, OperatorStation(op));
  platform::writeFixed(record.branch_no, op.BranchNo);
}

void FillRequestHeader(TRequestHeader& header, const TSessionRecord& session, const TROperator& op) {
  header = TRequestHeader{};
  platform::writeFixed(header.fund_account, sizeof header.fund_account, SessionFundAccount(session));
  SetScrambledPassword(header, SessionPassword(session));
  platform::writeFixed(header.op_station, sizeof header.op_station, OperatorStation(op));
  SetScrambledToken(header, SessionToken(session));
}

std::string GetContractExchType(const TSharedLists& lists, std::string_view code) {
  const std::string c = platform::trimBlanks(code);
  // The length counts after trimming, so "IF24" is refused and "if2406" goes on, looked up as
  // "IF2406"; keys of the list match only in upper case.
  if (c.size() <= 4) return {};
  const auto it = lists.FContractList.find(UpperAscii(c));
  if (it == lists.FContractList.end()) return {};
  return platform::readFixed(it->second->futu_exch_type).substr(0, 3);
}

std::string GetFuturesAccount(const TSharedLists& lists, std::string_view exchType, std::string_view hedge) {
  const TTradingCodeRecord* rec = FindTradingCode(lists, exchType, hedge);
  return rec ? platform::readFixed(rec->futures_account) : std::string();
}

bool FillTradingCode(TEntrustRecord& record, std::string_view exchType, const TSharedLists& lists,
                     const TROperator& op, std::string_view upLimitText, std::string_view downLimitText) {
  const std::string hedge = platform::readFixed(record.hedge_type);
  // An empty hedge flag counts as "0" here, so on F4 a record without a flag still gets the "A" or
  // blank-rights code. The record's own flag stays empty.
  const TTradingCodeRecord* rec = FindTradingCode(lists, exchType, hedge.empty() ? "0" : hedge);
  // Nothing is written before this point, so a false return leaves the record as it came.
  if (!rec) return false;
  platform::writeFixed(record.futu_exch_type, platform::readFixed(rec->futu_exch_type));
  platform::writeFixed(record.seat_no, platform::readFixed(rec->seat_no));
  platform::writeFixed(record.futures_account, platform::readFixed(rec->futures_account));
  platform::writeFixed(record.futures_rights, platform::readFixed(rec->futures_rights));
  platform::writeFixed(record.futures_restricts, platform::readFixed(rec->futures_restricts));
  platform::writeFixed(record.branch_no, op.BranchNo);
  platform::writeFixed(record.uplimited_price, platform::trimBlanks(upLimitText));
  platform::writeFixed(record.downlimited_price, platform::trimBlanks(downLimitText));
  return true;
}

}  // namespace fxdesk
