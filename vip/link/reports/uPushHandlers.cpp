/*
 * Turns queued push items into calls on the main window. A node is first sorted by its kind and
 * viewed as a quote, an order report or a fill report. A quote refreshes prices and holding
 * profits. A report first shows its hint and triggers the follow-up orders, then changes the grid
 * of the trade page in view, and at the end asks for a delayed refresh and plays a sound. The
 * handlers keep no state of their own beyond the reference to the window.
 */
#include "vip/link/reports/uPushHandlers.h"

#include <cstdio>

#include "platform/core/TextUtil.h"
#include "tradelink/answers/uProcessRecvDataText.h"
#include "tradelink/reports/uReportAnswers.h"
#include "tradelink/reports/uReportThreads.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"

namespace vip {

namespace {

using fxdesk::answers::FloatText;

// Both parts are joined without a separator, so the stamp must bring its own: order 57 adds
// "委托号：[57] " straight after it.
std::string Head(std::string_view stamp, std::int32_t entrustNo) {
  std::string text(stamp);
  text += "委托号：[";
  text += std::to_string(entrustNo);
  text += "] ";
  return text;
}

}  // namespace

// The same status can give different answers: "3" ends the row for an order report but not for a
// fill, while "7" keeps it for both. A NUL status in an order report counts as ended.
bool PendingRowEnds(char status, bool fill) noexcept {
  if (fill) return status == '5' || status == '8';
  return status == '\0' || kStillCancellable.find(status) == std::string_view::npos;
}

std::string OrderReportText(const TEntrustReportRecord& report, std::string_view stamp) {
  return fxdesk::TRealBackProcessThread::OrderReportText(report.Shared, stamp);
}

std::string FillReportText(const TBusinessReportRecord& r, std::string_view stamp) {
  // A fill with status "5" therefore has no hint text, although PendingRowEnds lets it take the
  // row out.
  if (r.entrust_status != '7' && r.entrust_status != '8') return {};
  char price[64];
  // Two decimals whatever the tick size: 3512.5 is shown as 3512.50.
  std::snprintf(price, sizeof price, "%.2f", r.business_price);
  return Head(stamp, r.entrust_no) + "回报[ 资金帐号：" + std::to_string(r.fund_account) + "," +
         ReportText(r.contract_code) + "," + ReportText(r.bs_name) + "," + ReportText(r.direction_name) +
         "," + " 成交价格：" + price + "," + " 数量：" + FloatText(r.business_amount) + "," + " 本地单号：" +
         ReportText(r.futu_report_no) + "," + ReportText(r.hedge_name, kFillHedgeWidth) + ":" +
         ReportText(r.futures_account) + "," + " 成交编号：" + ReportText(r.futu_business_no) + "]";
}

void TPushHandlers::HandleQuote(const TQueueNode& node) {
  if (node.kind == qkQuote) ShowQuote(QuoteOf(node.Bytes()));
}

// A node of another kind is dropped without a trace. The stamp is made from the node, so the hint
// shows the item's time and not the time of drawing.
void TPushHandlers::HandleReport(const TQueueNode& node) {
  const std::string stamp = node.StampText();
  if (node.kind == qkEntrustReport)
    HandleEntrustReport(EntrustReportOf(node.Bytes()), stamp);
  else if (node.kind == qkBusinessReport)
    HandleBusinessReport(BusinessReportOf(node.Bytes()), stamp);
}

void TPushHandlers::ShowQuote(const TQuoteRecord& quote) {
  main_.FollowEntrustPrice(quote);
  const int page = main_.ActivePricePage();
  // A page outside 0 to kPricePageCount - 1 means there is no price row to update; the other steps
  // still run.
  if (page >= 0 && page < kPricePageCount) main_.UpdatePriceRow(page, quote);
  if (main_.DepthFrameVisible()) main_.ShowLevelQuote(quote);
  main_.CalculateHoldProfits(quote);
}

void TPushHandlers::HandleEntrustReport(const TEntrustReportRecord& report, std::string_view stamp) {
  const fxdesk::TEntrustReportRecord& r = report.Shared;
  // The text may be empty, for a status without one, and is passed on all the same.
  main_.ShowEntrustHint(0, OrderReportText(report, stamp));
  main_.SendAfterWithdraw(report);
  const std::string status(1, r.entrust_status);
  const int page = main_.ActiveTradePage();
  if (page == kTradePageEntrust) {
    if (PendingRowEnds(r.entrust_status, false))
      main_.RemoveEntrustRow(TTradeGrid::AdvGridEntrust, r.entrust_no);
    else
      main_.FollowReportedOrder(TTradeGrid::AdvGridEntrust, r.entrust_no);
    // Runs after either branch, with nullopt because an order report brings no filled amount.
    main_.UpdateEntrustByPush(TTradeGrid::AdvGridEntrust, r.entrust_no, std::nullopt, status);
  } else if (page == kTradePageQueryEntrust) {
    main_.FollowReportedOrder(TTradeGrid::AdvGridQueryEntrust, r.entrust_no);
    main_.UpdateEntrustByPush(TTradeGrid::AdvGridQueryEntrust, r.entrust_no, std::nullopt, status);
  }
  main_.RequestDelayedRefresh();
  main_.PlayTradeSound(r.entrust_status);
}

void TPushHandlers::HandleBusinessReport(const TBusinessReportRecord& r, std::string_view stamp) {
  // A fill names its fund account; one of another account is not the
  // session's to show.
  if (!fxdesk::IsOwnFundAccount(SessionFundAccount(main_.Session()), r.fund_account, std::nullopt)) {
    main_.WriteLog(kLogApp, "丢弃其他资金帐号的回报：资金帐号[" + std::to_string(r.fund_account) +
                                "] 委托号[" + std::to_string(r.entrust_no) + "]");
    return;
  }
  main_.ShowEntrustHint(0, FillReportText(r, stamp));
  main_.SendReverseOpenOrder(r);
  const std::string status(1, r.entrust_status);
  // The pair holds this fill's own amount as text and the order's total so far as the report gives
  // it.
  const std::optional<TPushedFill> amount =
      TPushedFill{FloatText(r.business_amount), r.business_total_amount};
  const int page = main_.ActiveTradePage();
  if (page == kTradePageEntrust) {
    main_.AddBusinessByPush(TTradeGrid::AdvGridEntrustBusin, r);
    if (PendingRowEnds(r.entrust_status, true))
      main_.RemoveEntrustRow(TTradeGrid::AdvGridEntrust, r.entrust_no);
    main_.UpdateEntrustByPush(TTradeGrid::AdvGridEntrust, r.entrust_no, amount, status);
  } else if (page == kTradePageQueryEntrust) {
    main_.UpdateEntrustByPush(TTradeGrid::AdvGridQueryEntrust, r.entrust_no, amount, status);
  } else if (page == kTradePageQueryBusin) {
    main_.AddBusinessByPush(TTradeGrid::AdvGridQueryBusin, r);
  }
  main_.RequestDelayedRefresh();
  // A fill of the entry's contract changes its holdings and the available
  // money: the contract is checked again, whose answer shows both.
  if (IEntryPanel* entry = main_.EntryPanel()) {
    // An empty entry is skipped explicitly, since it would otherwise equal a report whose contract
    // code is empty and start a check without a contract.
    const std::string code = platform::trimBlanks(entry->CodeText());
    if (!code.empty() && code == ReportText(r.contract_code))
      main_.CheckContract(code, TCheckAsker::MainEntry);
  }
  main_.PlayTradeSound(r.entrust_status);
}

}  // namespace vip
