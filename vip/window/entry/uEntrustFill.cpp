/*
 * Fills the parts of an order record that do not come from the entry fields, and lists the trading
 * codes an entry can offer. FillEntrustHeader clears its record, so it goes before the order's own
 * values; FillTradingCode searches by the record's futures_account, so it goes after that field is
 * set. FindTradingCode is the lookup behind HasTradingCode and FillTradingCode, while
 * TradingCodeItems walks the shared lists itself. No state is kept between calls.
 */
#include "vip/window/entry/uEntrustFill.h"

#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/uMainFormState.h"

namespace vip {

namespace {

// One-click orders carry source and kind 4.
constexpr std::int32_t kOneClickSourceAndKind = 4;

template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  platform::writeFixed(field, N, text);
}

// Takes the field itself, as an array: given a pointer, sizeof would yield the pointer's size.
std::string Read(const auto& field) { return platform::readFixed(field, sizeof field); }

}  // namespace

const TTradingCodeRecord* FindTradingCode(const TTradingCodeList& list, std::string_view exchType,
                                          std::string_view tradingCode) {
  const std::string_view exch = platform::trimView(exchType);
  const std::string_view code = platform::trimView(tradingCode);
  // Null entries are passed over. The list keeps ownership of the hit, so the returned pointer is
  // good until that entry goes.
  for (const auto& rec : list)
    if (rec && platform::trimBlanks(Read(rec->futu_exch_type)) == exch &&
        platform::trimBlanks(Read(rec->futures_account)) == code)
      return rec.get();
  return nullptr;
}

void FillEntrustHeader(TEntrustRecord& record, const TSessionRecord& session, const TROperator& op) {
  ClearEntrust(record);
  // memcpy takes its length from the target, so a shorter source would be read past its end;
  // unequal sizes stop the build.
  static_assert(sizeof record.fund_account == sizeof session.FundAccount);
  static_assert(sizeof record.password == sizeof session.Password);
  std::memcpy(record.fund_account, session.FundAccount, sizeof record.fund_account);
  std::memcpy(record.password, session.Password, sizeof record.password);
  Put(record.op_station, SessionOpStation(session));
  Put(record.branch_no, op.BranchNo);
}

bool HasTradingCode(const TSharedLists& lists, std::string_view exchType, std::string_view tradingCode) {
  return FindTradingCode(lists.FTradingCodeList, exchType, platform::cutToGbkBytes(tradingCode, 13)) !=
         nullptr;
}

bool FillTradingCode(TEntrustRecord& record, std::string_view exchType, const TSharedLists& lists,
                     const TROperator& op, const TTradingCodeExtras& extras) {
  const TTradingCodeRecord* rec =
      FindTradingCode(lists.FTradingCodeList, exchType, Read(record.futures_account));
  if (!rec) return false;
  // Read measures the source field and Put the target, so the two records' fields may differ in
  // width.
  Put(record.futu_exch_type, Read(rec->futu_exch_type));
  Put(record.seat_no, Read(rec->seat_no));
  Put(record.futures_rights, Read(rec->futures_rights));
  Put(record.futures_restricts, Read(rec->futures_restricts));
  Put(record.branch_no, op.BranchNo);
  Put(record.uplimited_price, extras.upLimitText);
  Put(record.downlimited_price, extras.downLimitText);
  if (extras.quickEntrust) {
    record.entrust_source = kOneClickSourceAndKind;
    record.entrust_kind = kOneClickSourceAndKind;
  }
  return true;
}

std::string TradingCodeOf(std::string_view comboText) {
  // Without a bar find gives npos and substr keeps the whole text: "T001|投机" and "T001" both give
  // "T001".
  const std::size_t bar = comboText.find('|');
  return std::string(comboText.substr(0, bar));
}

TTradingCodeItems TradingCodeItems(const TSharedLists& lists, std::string_view exchType, bool quickEntrust,
                                   std::string_view defaultFutuAccount) {
  TTradingCodeItems out;
  if (exchType != "F4") {
    // Walked from the back: with codes A and then B for the exchange, B alone is offered, as entry
    // 0. Without a hit the list is empty and selected stays -1.
    for (auto it = lists.FTradingCodeList.rbegin(); it != lists.FTradingCodeList.rend(); ++it)
      if (Read((*it)->futu_exch_type) == exchType) {
        out.items.push_back(Read((*it)->futures_account));
        out.selected = 0;
        break;
      }
    return out;
  }
  // The "F4" list: name "=" value, the value shown.
  const std::string wanted = TradingCodeOf(defaultFutuAccount);
  for (const std::string& line : lists.FF4AccountList) {
    const std::size_t eq = line.find('=');
    out.items.push_back(eq == std::string::npos ? line : line.substr(eq + 1));
    // The name left of "=" is compared, not the value shown; the first match wins, and its index
    // is that of the item just added.
    if (quickEntrust && out.selected < 0 && !wanted.empty() && line.substr(0, eq) == wanted)
      out.selected = static_cast<int>(out.items.size()) - 1;
  }
  if (out.selected < 0 && !out.items.empty()) out.selected = 0;
  return out;
}

}  // namespace vip
