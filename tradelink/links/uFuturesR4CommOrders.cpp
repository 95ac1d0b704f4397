// Request methods of TFuturesR4Comm that read their answers themselves: the
// cancel by contract (alone and before an order), the position list and the
// quick-close positions page by page, and the contract check as texts.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/LocalTime.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/reports/uFollowUpAction.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxdesk {

namespace {

// Hints call this again rather than reuse the log line's value, so each shows the moment it
// appeared, after any wait for an answer.
std::string stamp() { return platform::formatTimeMs(platform::localNow()) + " ->"; }

template <std::size_t N>
std::string field(const char (&f)[N]) {
  // The array comes in by reference so that its size N reaches readFixed; a plain char pointer
  // would lose the bound.
  return platform::readFixed(f);
}

// A code outside 0 to 2 gives an empty text, so the log shows a bare label instead of a wrong
// word.
std::string directionText(std::int32_t v) {
  switch (v) {
    case 0:
      return "全部";
    case 1:
      return "开仓";
    case 2:
      return "平仓";
    default:
      return {};
  }
}

std::string sideText(std::int32_t v) {
  switch (v) {
    case 0:
      return "全部";
    case 1:
      return "买入";
    case 2:
      return "卖出";
    default:
      return {};
  }
}

// Tests a trimmed copy but returns the text untouched. Only the log lines use the result; the
// record that the request is packed from keeps its blank.
std::string orAll(std::string text) {
  return platform::trimBlanks(text).empty() ? std::string("全部") : text;
}

// error_info of the answer body, else the message's own error text.
std::string errorInfo(TFuturesR4Comm::TAnswer& a) {
  // The body may be absent or lack the field, hence both tests before FieldByName. A field that is
  // present but blank still wins over ErrorInfo.
  if (a.Unpacker && a.Unpacker->FieldExists("error_info"))
    return platform::trimBlanks(a.Unpacker->FieldByName("error_info")->AsText());
  return platform::trimBlanks(a.ErrorInfo);
}

std::string formatted(const char* format, double v) {
  char buf[64];
  // The size argument cuts a long result instead of overrunning buf. 3520 under "%.3f" gives
  // "3520.000".
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Rows whose key field holds something: the packet format cannot carry a
// dataset without rows, so an empty answer arrives as one row of empty values.
std::int32_t usableRows(TBizUnpacker& rows, std::string_view keyField) {
  // The walk moves the cursor, so it is put back on the first row for the caller. Three rows of
  // which one has a blank key count 2; the single blank row of an empty answer counts 0.
  std::int32_t n = 0;
  for (rows.First(); !rows.IsEOF(); rows.Next())
    if (!platform::trimBlanks(rows.FieldByName(keyField)->AsText()).empty()) ++n;
  rows.First();
  return n;
}

constexpr std::string_view kCancelBeforeOrderFailed = "委托发送失败:[委托发送前撤销挂单失败]";
// The position pages of one rebuild or quick-close query end here at the latest.
constexpr int kMaxHoldPages = 200;

}  // namespace

std::string TFuturesR4Comm::SdkErrorText(std::int32_t code) const {
  const r4sdk::ConnectionPtr c = GetTradeConnection();
  return c ? platform::trimBlanks(c->GetErrorMsg(code)) : std::string("未连接");
}

// ---------------------------------------------------------------------------
// Cancel by contract

bool TFuturesR4Comm::WithdrawThenEntrust(TEntrustRecord record, int mode) {
  IMainWindowServices* main = services_;
  const auto build = [&record](TBizPacker& p) { TPreParePack::PackWithdrawByContract(p, record); };
  const std::string exchange = orAll(field(record.futu_exch_type));
  const std::string contract = orAll(field(record.contract_code));
  std::string direction = directionText(record.withdraw_direction);
  const std::string side = sideText(record.withdraw_bs);
  const std::string now = stamp();

  // Mode 0 only sends: no wait and no order afterwards, so its false is not a sign of failure. The
  // main window is needed for the log line alone, and the cancel goes out without one.
  if (mode == 0) {
    if (main)
      main->WriteLog(lkEntrust, now + "委托撤单，交易市场:" + exchange + "  合约代码:" + contract +
                                    "  开平:" + direction + " 买卖:" + side);
    SendRequest(TRequestLink::Trade, FN_WITHDRAW_BY_CONTRACT, TBizFormat::Biz2, build, false, 0);
    return false;
  }
  // From here on every outcome is shown or carried on through the main window, so without one
  // nothing is sent.
  if (!main) return false;
  main->WriteLog(lkEntrust, now + "委托撤单，交易市场:" + exchange + "  合约代码：" + contract +
                                "  开平:" + direction + " 买卖:" + side);
  // Blocks the calling thread for up to 1000 ms, because the new order may follow only once it is
  // known which orders the cancel touched.
  TAnswer a = SendRequest(TRequestLink::Trade, FN_WITHDRAW_BY_CONTRACT, TBizFormat::Biz2, build, true, 1000);
  // Each way of getting no answer ends without the new order, which could otherwise stand beside
  // orders that were not cancelled. After NoAnswer the cancel may still have reached the back end.
  switch (a.Result) {
    case TSendResult::Refused:
      main->ShowStatusMessage(kStatusError, kCancelBeforeOrderFailed);
      return false;
    case TSendResult::SendFailed:
      main->ShowEntrustHint(kHintError, stamp() + "委托撤单指令发送失败:" + SdkErrorText(a.SdkCode));
      main->ShowStatusMessage(kStatusError, kCancelBeforeOrderFailed);
      return false;
    case TSendResult::NoAnswer:
      main->ShowEntrustHint(kHintError, stamp() + "接收委托撤单应答失败:" + SdkErrorText(a.SdkCode));
      main->ShowStatusMessage(kStatusError, kCancelBeforeOrderFailed);
      return false;
    default:
      break;
  }
  if (a.ReturnCode != 0 || !a.Unpacker) {
    main->ShowEntrustHint(kHintError, stamp() + "委托撤单指令发送失败:" + errorInfo(a));
    main->ShowStatusMessage(kStatusError, kCancelBeforeOrderFailed);
    return false;
  }
  TBizUnpacker& rows = *a.Unpacker;
  // The log wants the word 全部 for 0, but the hints below read properly only without it: 没有可撤委托,
  // not 没有可撤全部委托.
  if (record.withdraw_direction == 0) direction.clear();
  const std::string code = field(record.contract_code);
  // Having nothing to cancel counts as success: no report will come that could release the order
  // later, so it is handed over now.
  if (usableRows(rows, "entrust_no") == 0) {
    main->ShowEntrustHint(
        kHintOk, stamp() + "委托撤单指令已发出![" + "合约代码" + code + "没有可撤" + direction + "委托!");
    main->ConfirmAndSendEntrust(record);
    return true;
  }
  std::string all, waiting;
  std::int32_t waitingCount = 0;
  const int page = main->ActiveTradePage();
  // Collects all order numbers for the hint and, apart, those whose report must be awaited (status
  // 3, 4 or Y). Rows 101 with status 3 and 102 with status 6 give all = "101 102 ", waiting =
  // "101|" and waitingCount = 1. Only 102 gets its status cell rewritten, and only while one of
  // the two order pages is active.
  for (rows.First(); !rows.IsEOF(); rows.Next()) {
    if (platform::trimBlanks(rows.FieldByName("entrust_no")->AsText()).empty()) continue;
    const std::string no = std::to_string(rows.FieldByName("entrust_no")->AsInteger());
    const std::string status = platform::trimBlanks(rows.FieldByName("entrust_status")->AsText());
    all += no + " ";
    if (status == "3" || status == "4" || status == "Y") {
      waiting += no + "|";
      ++waitingCount;
    } else if (page == kTradePageOrders || page == kTradePageOrderQuery) {
      main->SetEntrustStatusCell(page, no, TBusinessToolKit::OrderStatusText(status));
    }
  }
  main->ShowEntrustHint(
      kHintOk, stamp() + "委托撤单指令已发出![" + "撤销" + code + "的" + direction + "委托:" + all + "]");
  if (waiting.empty()) {
    main->ConfirmAndSendEntrust(record);
    return true;
  }
  main->ShowEntrustHint(kHintOk, stamp() + "等待原平仓单撤单回报发送委托!");
  // The order is sent later from this copy, since record ends with the call. A new order field
  // that matters for sending has to be copied here as well.
  auto f = std::make_unique<TFollowUpAction>();
  f->kind = fkCancelThenSend;
  f->start_tick = platform::tickCount();
  // Counts every waiting order and is taken before the list may be cut below, so it can exceed the
  // numbers that the list holds.
  f->awaited_no = waitingCount;
  platform::writeFixed(f->contract_code, platform::trimBlanks(code));
  platform::writeFixed(f->entrust_bs, platform::trimBlanks(field(record.entrust_bs)));
  platform::writeFixed(f->futures_direction, platform::trimBlanks(field(record.futures_direction)));
  platform::writeFixed(f->price, platform::trimBlanks(field(record.futu_entrust_price)));
  platform::writeFixed(f->amount, platform::trimBlanks(field(record.entrust_amount)));
  platform::writeFixed(f->hedge_type, platform::trimBlanks(field(record.hedge_type)));
  platform::writeFixed(f->futures_account, platform::trimBlanks(field(record.futures_account)));
  platform::writeFixed(f->futu_exch_type, platform::trimBlanks(field(record.futu_exch_type)));
  // A list too long for the field keeps whole numbers only; the orders left
  // out are never counted, so the action ages out instead of sending early.
  if (waiting.size() > sizeof f->entrust_list)
    waiting.resize(waiting.rfind('|', sizeof f->entrust_list - 1) + 1);
  // The cut above ends just after a bar. With a field of 10 bytes, "101|102|103|" has its last
  // fitting bar at index 7 and keeps "101|102|"; a plain cut at 10 would leave "10", which is
  // another order's number.
  platform::writeFixed(f->entrust_list, waiting);
  f->entrust_kind = record.entrust_kind;
  main->Lists().FFollowUpList.push_back(std::move(f));
  // False here means the order is still pending in the follow-up list, which now owns the action.
  return false;
}

std::int32_t TFuturesR4Comm::WithdrawByContract(TEntrustRecord record,
                                                std::unique_ptr<TBizUnpacker>& unpacker) {
  TAnswer a = SendRequest(
      TRequestLink::Trade, FN_WITHDRAW_BY_CONTRACT, TBizFormat::Biz2,
      [&record](TBizPacker& p) { TPreParePack::PackWithdrawByContract(p, record); }, true, 1000);
  // Refused, failed and unanswered requests all give the same code, and unpacker stays as the
  // caller passed it.
  if (!a.Answered()) return kNoAnswerResult;
  // An answer can come without a body, so the caller must test unpacker for null even when the
  // return code is 0.
  unpacker = std::move(a.Unpacker);
  return a.ReturnCode;
}

// ---------------------------------------------------------------------------
// Positions

bool TFuturesR4Comm::LoadHoldsList(std::string* error) {
  auto fail = [error](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  if (!services_) return fail("无主窗口");
  auto& holds = services_->Lists().FHoldList;
  // Cleared before the first request, so a failure on page 1 leaves the list empty rather than
  // showing old positions.
  holds.clear();
  const TSessionRecord session = services_->Session();
  std::string key = "0";
  std::string previousLast;
  // The loop ends only through a return. At most 200 requests go out, and the empty page that ends
  // the list must be among them.
  for (int page = 1;; ++page) {
    if (page > kMaxHoldPages) return fail(std::string(kPagingLimitText));
    TAnswer a = SendRequest(
        TRequestLink::Trade, FN_QUERY_HOLD, TBizFormat::Biz2,
        [&](TBizPacker& p) { TPreParePack::PackHoldsListPage(p, session, key); }, true, 1000);
    const std::string where = "第" + std::to_string(page) + "页";
    if (a.Result == TSendResult::Refused) return fail(where + "请求无法生成");
    if (a.Result == TSendResult::SendFailed) return fail(where + "发送失败:" + SdkErrorText(a.SdkCode));
    if (a.Result == TSendResult::NoAnswer) return fail(where + "无应答:" + SdkErrorText(a.SdkCode));
    if (a.ReturnCode != 0 || !a.Unpacker) return fail(where + errorInfo(a));
    TBizUnpacker& rows = *a.Unpacker;
    // An account without positions succeeds on page 1 with an empty list.
    if (usableRows(rows, "contract_code") == 0) return true;
    // The last row's position_str is the key of the next page: if it reads "37", the next request
    // asks with "37".
    rows.Last();
    const std::string last = platform::trimBlanks(rows.FieldByName("position_str")->AsText());
    // A page that ends where the previous one ended repeats it: the peer
    // does not page.
    if (page > 1 && last == previousLast) return fail(where + std::string(kPagingStuckText));
    for (rows.First(); !rows.IsEOF(); rows.Next()) {
      if (platform::trimBlanks(rows.FieldByName("contract_code")->AsText()).empty()) continue;
      auto h = HoldsInfoFromRow(rows);
      // The code is copied out first because the next call gives h away.
      std::string code = platform::readFixed(h->contract_code);
      holds.emplace_back(std::move(code), std::move(h));
    }
    previousLast = last;
    key = last;
  }
}

std::int32_t TFuturesR4Comm::QueryHoldsForQuickClose(TRequestHeader header, int fill,
                                                     const THoldRowsSink& sink) {
  // Stays -1 when the caller's position_str is already "EOF" or the first request is refused.
  std::int32_t result = -1;
  bool seen = false;
  std::string position = field(header.position_str);
  for (int pageIndex = 0; position != "EOF"; ++pageIndex) {
    if (pageIndex >= kMaxHoldPages) {
      ShowStatus(kStatusError, "『查持仓』失败：" + std::string(kPagingLimitText));
      break;
    }
    // header is this method's own copy, so the caller's position_str does not move with the
    // paging.
    platform::writeFixed(header.position_str, position);
    TAnswer a = SendRequest(
        TRequestLink::Trade, FN_QUERY_HOLD, TBizFormat::Biz2,
        [&header](TBizPacker& p) { TPreParePack::PackQueryHoldPage(p, header); }, true, 1000);
    if (a.Result == TSendResult::Refused) break;
    if (a.Result == TSendResult::SendFailed || a.Result == TSendResult::NoAnswer) {
      // A failure whose SDK code is 0 becomes -1, or the caller would read it as return code 0.
      result = a.SdkCode != 0 ? a.SdkCode : -1;
      break;
    }
    result = a.ReturnCode;
    if (!a.Unpacker) break;
    TBizUnpacker& rows = *a.Unpacker;
    const std::int32_t count = usableRows(rows, "contract_code");
    // A short page is the last one. With request_num 50, a page of 30 rows ends the paging and a
    // page of 50 asks once more. The second test stops an empty page when request_num is 0 or
    // less.
    if (count < header.request_num || count <= 0) {
      position = "EOF";
    } else {
      rows.Last();
      const std::string next = platform::trimBlanks(rows.FieldByName("position_str")->AsText());
      // Leaves before the sink call, so the rows of a page that does not advance are not handed
      // on.
      if (next == position) {
        ShowStatus(kStatusError, "『查持仓』失败：" + std::string(kPagingStuckText));
        break;
      }
      position = next;
    }
    // Without fill the pages are still walked to the end, but only the return code counts.
    if (fill != 1) continue;
    if (count > 0) {
      seen = true;
      if (sink) {
        // Reading the next key above may have left the cursor on the last row.
        rows.First();
        sink(rows, pageIndex > 0);
      }
    } else if (position == "EOF" && !seen) {
      // Reached only if no page had rows. A full page followed by an empty one keeps the back
      // end's return code.
      result = kNoAnswerResult;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Contract check as texts

bool TFuturesR4Comm::FetchContractInfo(std::string_view code, std::string_view exchange,
                                       TContractPriceText& out) {
  if (!services_) return false;
  IMainWindowServices& main = *services_;
  TEntrustRecord r;
  // Must come before FillEntrustHeader, whose values it would otherwise wipe.
  ClearEntrust(r);
  main.FillEntrustHeader(r);
  std::string exch(exchange.substr(0, 3));
  // The exchange has to be settled before the futures account is asked for, since that lookup
  // takes it.
  if (exch.empty()) {
    std::string stored;
    main.FindContract(code, exch, stored);
  }
  platform::writeFixed(r.futu_exch_type, exch);
  platform::writeFixed(r.fund_account, SessionFundAccount(main.Session()));
  platform::writeFixed(r.futures_account, main.GetFuturesAccount(exch, kHedgeSpeculation));
  if (platform::gbkWidth(code) > sizeof r.contract_code) {
    // A cut code would check another contract.
    main.ShowStatusMessage(kStatusError, "合约代码[" + std::string(code) + "]过长");
    return false;
  }
  platform::writeFixed(r.contract_code, code);
  TAnswer a = SendRequest(
      TRequestLink::Trade, FN_CHECK_CONTRACT, TBizFormat::Biz2,
      [&r](TBizPacker& p) { TPreParePack::PackCheckContract(p, r); }, true, 5000);
  if (!a.Answered()) return false;
  // Only -1 and 1 put a text on the status line; other failures just return false.
  if (a.ReturnCode == -1) {
    main.ShowStatusMessage(kStatusError, a.ErrorInfo);
    return false;
  }
  if (a.ReturnCode == 1) {
    main.ShowStatusMessage(kStatusError, kNotForwardedText);
    return false;
  }
  if (a.ReturnCode != 0 || !a.Unpacker) return false;
  TBizUnpacker& u = *a.Unpacker;
  u.First();
  auto num = [&u](std::string_view name) {
    TBizField* f = u.FieldByName(name);
    return f->AsFloat();
  };
  auto put = [](auto& dest, const std::string& text) { platform::writeFixed(dest, text); };
  // Cleared after the last failure exit, so a false result leaves the caller's old texts in place.
  // The memset needs TContractPriceText to remain a plain record of char arrays.
  std::memset(&out, 0, sizeof out);
  put(out.enable_balance, formatted("%.2f", num("enable_balance")));
  put(out.buy_high_price, formatted("%.3f", num("buy_high_price")));
  put(out.sale_low_price, formatted("%.3f", num("sale_low_price")));
  put(out.uplimited_price, formatted("%.3f", num("uplimited_price")));
  put(out.downlimited_price, formatted("%.3f", num("downlimited_price")));
  put(out.futu_last_price, formatted("%.3f", num("futu_last_price")));
  put(out.pre_square_price, formatted("%.3f", num("pre_square_price")));
  put(out.futu_exch_type, std::string(u.FieldByName("futu_exch_type")->AsText()));
  put(out.buy_amount, std::to_string(u.FieldByName("buy_amount")->AsInteger()));
  put(out.sale_amount, std::to_string(u.FieldByName("sale_amount")->AsInteger()));
  put(out.real_buy_amount, std::to_string(u.FieldByName("real_buy_amount")->AsInteger()));
  put(out.real_sale_amount, std::to_string(u.FieldByName("real_sale_amount")->AsInteger()));
  put(out.futu_price_step, formatted("%.3f", num("futu_price_step")));
  return true;
}

}  // namespace fxdesk
