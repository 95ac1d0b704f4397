/*
 * Sends the second half of two-step order commands once the first order reaches the right state.
 * Rows of an orders answer and single order reports are brought into one TFollowUpOrderState and
 * given to Apply, while fill reports go to SendReverseOpenOrder, which handles reverse-open
 * actions alone. A reverse-open action must first get its order number through
 * MatchReverseOpenEntrust, as both paths skip it while the number is -1. The paths work on the
 * same pending list in the main window's shared lists, and orders leave through SendFollowUpOrder.
 */
#include "tradelink/reports/uFollowUpEngine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/reports/uFollowUpWalk.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxdesk {

namespace {

enum class TSource { OrdersAnswer, OrderReport, FillReport };

// The whole trimmed text must be a number: "12.5" gives 12.5, but "12.5x" and an empty text give
// 0. from_chars ignores the locale, so the decimal sign is always a point.
double toDouble(std::string_view t) {
  const std::string s = platform::trimBlanks(t);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0.0;
}

std::string formatted(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return platform::trimBlanks(buf);
}

// Narrower than isFinal: states 8 and 9 also end an order, but do not make an amend or a quick
// close send again.
bool isCancelled(std::string_view s) { return IsOneOfStates(s, {"5", "6"}); }
// States after which an order changes no more.
bool isFinal(std::string_view s) { return IsOneOfStates(s, {"5", "6", "8", "9"}); }

// The default branch serves fkCancelThenSend and any unknown kind.
std::string_view prefixOf(std::int16_t kind) {
  switch (kind) {
    case fkAmend:
      return kAmendSendText;
    case fkReverseOpen:
      return kReverseOpenSendText;
    case fkQuickClose:
      return kQuickCloseSendText;
    default:
      return kCancelThenSendText;
  }
}

}  // namespace

// Compares whole items as numbers, so 12 is not found in "112|120|". The bar after the last number
// leaves an empty rest, which ends the loop; a list without that last bar works too.
bool EntrustListContains(std::string_view list, std::int32_t entrustNo) {
  while (!list.empty()) {
    const auto bar = list.find('|');
    const std::string_view item = list.substr(0, bar);
    if (platform::parseInt32(platform::trimView(item)) == entrustNo) return true;
    if (bar == std::string_view::npos) break;
    list.remove_prefix(bar + 1);
  }
  return false;
}

// The clock only stamps hints and log lines; timeouts are measured with platform::tickCount.
TFollowUpEngine::TFollowUpEngine(IMainWindowServices& main, platform::LocalClock clock)
    : main_(main), clock_(std::move(clock)) {}

TFollowUpList& TFollowUpEngine::List() { return main_.Lists().FFollowUpList; }

std::string TFollowUpEngine::Stamp() const { return platform::formatTimeMs(clock_()) + " ->"; }

// Gives a waiting reverse-open action the entrust number of its closing order. The walk stops at
// the first row that MatchReverseOpenAction accepts.
void TFollowUpEngine::MatchReverseOpenEntrust(TBizUnpacker& reader) {
  TFollowUpList& list = List();
  if (list.empty()) return;
  for (reader.First(); !reader.IsEOF(); reader.Next()) {
    const TReverseOpenKey key = ReverseOpenKeyOf(reader);
    if (MatchReverseOpenAction(list, key, main_.GetPriceDecimals(key.contract_code),
                               reader.FieldByName("entrust_no")->AsInteger()))
      return;
  }
}

// Stops early when Apply returns true, which means that a row met its amend or reverse-open
// action, or when the last action has been removed.
void TFollowUpEngine::RunFollowUpActions(TBizUnpacker& reader) {
  if (List().empty()) return;
  for (reader.First(); !reader.IsEOF(); reader.Next()) {
    TFollowUpOrderState s;
    s.entrust_no = reader.FieldByName("entrust_no")->AsInteger();
    s.status = platform::trimBlanks(reader.FieldByName("entrust_status")->AsText());
    s.entrust_amount = reader.FieldByName("entrust_amount")->AsInteger();
    // The filled amount comes as a floating-point value; "%10.0f" rounds it to a whole number of
    // hands before it is parsed, so 2.9999 becomes 3.
    s.business_amount = FollowUpInt(formatted("%10.0f", reader.FieldByName("business_amount")->AsFloat()));
    if (Apply(s, true)) return;
    if (List().empty()) return;
  }
}

// The report carries the state as one character, which becomes a text so that Apply can compare it
// like an answer's state. Apply's result only serves to stop a row loop, so it is not used here.
void TFollowUpEngine::SendAfterWithdraw(const TEntrustReportRecord& report) {
  TFollowUpOrderState s;
  s.entrust_no = report.entrust_no;
  s.status = std::string(1, report.entrust_status);
  s.entrust_amount = report.entrust_amount;
  s.business_amount = report.business_total_amount;
  Apply(s, false);
}

void TFollowUpEngine::SendReverseOpenOrder(const TBusinessReportRecord& report) {
  TFollowUpOrderState s;
  s.entrust_no = report.entrust_no;
  s.status = std::string(1, report.entrust_status);
  s.entrust_amount = report.entrust_amount;
  s.business_amount = report.business_total_amount;
  s.has_entrust_amount = false;
  TFollowUpList& list = List();
  for (std::size_t i = list.size(); i-- > 0;) {
    TFollowUpAction& a = *list[i];
    if (a.kind != fkReverseOpen || a.awaited_no == -1 || a.awaited_no != s.entrust_no) continue;
    const std::int32_t hands = FollowUpInt(FollowUpField(a.amount));
    // State 8 opens all hands whatever total the report carries; otherwise only the hands closed
    // so far are opened, never more than were asked for.
    const std::int32_t target = s.status == "8" ? hands : std::min(hands, s.business_amount);
    // The report's amount is a running total, so only the growth is sent. With 5 hands, a total of
    // 2 opens 2, a repeat of that report opens 0, and a total of 5 opens 3.
    const std::int32_t delta = target - a.opened_amount;
    // A failed send leaves opened_amount alone, so a later report asks for the same hands again
    // unless this state ends the action.
    if (delta > 0 && SendFollowUpOrder(a, delta)) a.opened_amount += delta;
    if (isFinal(s.status) || a.opened_amount >= hands)
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// Runs one order state against the pending actions, newest first, so that erasing an entry does
// not shift those still to be visited. A true result tells the caller to read no more rows and is
// possible only for an orders answer.
bool TFollowUpEngine::Apply(const TFollowUpOrderState& s, bool fromOrders) {
  TFollowUpList& list = List();
  const TSource source = fromOrders ? TSource::OrdersAnswer : TSource::OrderReport;
  for (std::size_t i = list.size(); i-- > 0;) {
    TFollowUpAction& a = *list[i];
    // Destroys the action that a refers to, so a must not be used after this call.
    auto remove = [&] { list.erase(list.begin() + static_cast<std::ptrdiff_t>(i)); };
    switch (a.kind) {
      case fkAmend: {
        if (a.awaited_no != s.entrust_no) break;
        if (isCancelled(s.status)) {
          // Only the hands that were not filled before the cancel go out again.
          std::int32_t hands = FollowUpInt(FollowUpField(a.amount));
          // For example, an amend for 5 hands of an order of 5 with 2 filled sends min(5, 5 - 2) =
          // 3.
          if (s.has_entrust_amount) hands = std::min(hands, s.entrust_amount - s.business_amount);
          if (hands > 0) SendFollowUpOrder(a, hands);
        }
        // States 8 and D end the action without a new order; states not listed here leave it
        // waiting.
        if (IsOneOfStates(s.status, {"5", "6", "8", "D"})) remove();
        return fromOrders;
      }
      case fkReverseOpen: {
        // While awaited_no is -1 the closing order is still unknown, so no state can belong to it.
        if (a.awaited_no == -1 || a.awaited_no != s.entrust_no) break;
        const std::int32_t hands = FollowUpInt(FollowUpField(a.amount));
        if (source == TSource::OrdersAnswer) {
          // With 5 hands, state 7 and 2 filled opens 2 and keeps the action; state 6 with 3 filled
          // then opens 1 more and removes it. opened_amount is shared with SendReverseOpenOrder,
          // so fills seen in both an answer and a report are opened once.
          if (IsOneOfStates(s.status, {"7", "8"}) || isFinal(s.status)) {
            const std::int32_t target = s.status == "8" ? hands : std::min(hands, s.business_amount);
            const std::int32_t delta = target - a.opened_amount;
            if (delta > 0 && SendFollowUpOrder(a, delta)) a.opened_amount += delta;
            if (isFinal(s.status) || a.opened_amount >= hands) remove();
          }
          return true;
        }
        // Order reports: the fills come with fill reports; a cancelled or
        // refused closing order ends the action after its last fills.
        if (IsOneOfStates(s.status, {"5", "6", "9"})) {
          // Opens hands that were filled but not yet opened: with 3 filled and 2 opened, 1 goes
          // out. The action is then removed even if that send failed.
          const std::int32_t delta = std::min(hands, s.business_amount) - a.opened_amount;
          if (delta > 0 && SendFollowUpOrder(a, delta)) a.opened_amount += delta;
          remove();
        }
        break;
      }
      case fkQuickClose: {
        if (a.awaited_no != s.entrust_no) break;
        if (isCancelled(s.status)) {
          // The rest comes from the order itself and not from the action's amount: 10 ordered and
          // 4 filled sends 6.
          const std::int32_t rest = s.entrust_amount - s.business_amount;
          if (rest > 0) SendFollowUpOrder(a, rest);
        }
        if (IsOneOfStates(s.status, {"5", "6", "8", "D"})) remove();
        break;
      }
      case fkCancelThenSend: {
        // Here awaited_no is a count of cancels, not an order number. With "101|102|" and a count
        // of 2, the cancel of 101 makes it 1, a repeat of it changes nothing, and the cancel of
        // 102 makes it 0 and sends the action's full amount.
        if (!EntrustListContains(a.entrust_list, s.entrust_no)) break;
        const bool counted =
            std::find(a.counted_nos.begin(), a.counted_nos.end(), s.entrust_no) != a.counted_nos.end();
        if (!counted && isCancelled(s.status)) {
          a.counted_nos.push_back(s.entrust_no);
          --a.awaited_no;
        }
        if (a.awaited_no <= 0) {
          SendFollowUpOrder(a, FollowUpInt(FollowUpField(a.amount)));
          remove();
        }
        break;
      }
      default:
        break;
    }
  }
  return false;
}

// Builds and sends one order for the given hands, which may be fewer than the action's own amount.
// The result tells reverse-open callers whether to add the hands to opened_amount.
bool TFollowUpEngine::SendFollowUpOrder(const TFollowUpAction& a, std::int32_t amount) {
  const std::string_view prefix = prefixOf(a.kind);
  const std::string code = FollowUpField(a.contract_code);
  TEntrustRecord rec;
  if (platform::gbkWidth(code) > sizeof rec.contract_code) {
    // The order record carries at most 7 bytes of a code; a cut code would
    // name another contract.
    main_.ShowEntrustHint(kHintError,
                          Stamp() + std::string(prefix) + "合约代码[" + code + "]过长，委托未发送!");
    return false;
  }
  // Clearing must come before FillEntrustHeader, or it would wipe the header.
  ClearEntrust(rec);
  main_.FillEntrustHeader(rec);
  const std::string bs = FollowUpField(a.entrust_bs);
  const std::string dir = FollowUpField(a.futures_direction);
  const std::string price = FollowUpField(a.price);
  const std::string hedge = FollowUpField(a.hedge_type);
  const std::string hands = std::to_string(amount);
  platform::writeFixed(rec.contract_code, code);
  platform::writeFixed(rec.entrust_bs, bs);
  platform::writeFixed(rec.futures_direction, dir);
  platform::writeFixed(rec.futu_entrust_price, price);
  platform::writeFixed(rec.entrust_amount, hands);
  platform::writeFixed(rec.hedge_type, hedge);
  // Amend and reverse-open actions do not carry an exchange or account, so both are looked up from
  // the contract code, the account by exchange and hedge type. The other kinds bring their own.
  if (a.kind == fkAmend || a.kind == fkReverseOpen) {
    const std::string exch = main_.GetContractExchType(code).substr(0, 3);
    platform::writeFixed(rec.futu_exch_type, exch);
    platform::writeFixed(rec.futures_account, main_.GetFuturesAccount(exch, hedge));
    platform::writeFixed(rec.uplimited_price, FollowUpField(a.uplimited_price));
    platform::writeFixed(rec.downlimited_price, FollowUpField(a.downlimited_price));
  } else {
    platform::writeFixed(rec.futu_exch_type, FollowUpField(a.futu_exch_type).substr(0, 3));
    platform::writeFixed(rec.futures_account, FollowUpField(a.futures_account));
    if (a.kind == fkCancelThenSend) rec.entrust_kind = a.entrust_kind;
  }
  // A price of 0 asks for the market price.
  rec.futu_entrust_prop = toDouble(price) == 0 ? 1 : 0;
  rec.entrust_source = kEntrustSourceNormal;
  const bool sent = main_.SendEntrust(rec);
  // The order log holds the orders that went out.
  if (sent) {
    main_.ShowWaitingAnswer(FN_SEND_ENTRUST);
    main_.WriteLog(lkEntrust, Stamp() + std::string(prefix) + code + "|" + TBusinessToolKit::BuySellText(bs) +
                                  "(" + TBusinessToolKit::HedgeText(hedge) + ")" + "|" +
                                  TBusinessToolKit::OpenCloseText(dir) + "|" + price + "|" + hands + "|");
  } else {
    main_.ShowEntrustHint(kHintError,
                          Stamp() + std::string(prefix) + code + std::string(kFollowUpNotSentText));
  }
  return sent;
}

std::string TFollowUpEngine::TimeoutText(const TFollowUpAction& a) {
  switch (a.kind) {
    case fkAmend:
      return "[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！";
    case fkReverseOpen: {
      // The trader must learn that the opening order will not follow: the
      // closing order may still fill later and leave the account flat.
      std::string text = "[反向开仓]平仓委托";
      // No order number was matched, so the text cannot name the closing order.
      if (a.awaited_no <= 0) {
        text += std::to_string(kFollowUpTimeoutMs / 1000);
        text += "秒内未得到应答，反向开仓委托未发出，未开新仓，请手工查询委托进行相应的委托操作！";
        return text;
      }
      text += "[";
      text += std::to_string(a.awaited_no);
      text += "]";
      text += std::to_string(kFollowUpTimeoutMs / 1000);
      // Tells a partly opened position from none at all, since the trader has to act differently
      // on each.
      if (a.opened_amount > 0) {
        text += "秒内未全部成交，反向开仓只开了";
        text += std::to_string(a.opened_amount);
        text += "手，其余未发出";
      } else {
        text += "秒内未成交，反向开仓委托未发出，未开新仓";
      }
      text += "；该平仓委托此后成交也不会再开仓，请手工查询委托进行相应的委托操作！";
      return text;
    }
    case fkQuickClose:
      return "[一键平仓][" + FollowUpField(a.contract_code) + "]" +
             "等待撤单请求超时,发送新委托取消,请手工查询委托进行相应的委托操作!";
    default:
      return "等待原平仓委托撤单回报超时,取消发送委托,请手工查询委托进行相应的委托操作!";
  }
}

// Has to be called regularly for actions to age out. WalkFollowUpTimeouts decides what is due; the
// callbacks given here query the orders again or show a hint, and neither sends an order.
void TFollowUpEngine::CheckFollowUpTimeouts() {
  WalkFollowUpTimeouts(
      List(), tickCounter_, platform::tickCount(), [this] { main_.QueryEntrusts(); },
      [this](const TFollowUpAction& a) { main_.ShowEntrustHint(kHintError, Stamp() + TimeoutText(a)); });
}

}  // namespace fxdesk
