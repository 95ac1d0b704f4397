/*
 * Turns queued order and fill records into hint texts, grid rows, sounds and a reloaded position
 * list. Each thread's Execute passes its nodes to Handle. The report thread copies the record out
 * of the node and branches on its kind, while the update thread ignores the node's content and
 * reloads the whole list. A fill handled on the report thread also calls refreshHolds_, which does
 * not go through the update thread's queue.
 */
#include "tradelink/reports/uReportThreads.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uRCThreadManager.h"
#include "tradelink/threads/uSharedLists.h"

namespace fxdesk {

namespace {

template <std::size_t N>
std::string field(const char (&f)[N]) {
  return platform::trimBlanks(platform::readFixed(f));
}

// The length must equal the record's size exactly, so a node queued under the wrong kind normally
// throws before a byte is read. The bytes are copied instead of cast, so the alignment of the
// node's buffer does not matter; Record must stay trivially copyable for this.
template <typename Record>
Record recordOf(const TQueueNode& node) {
  if (node.length != static_cast<std::int32_t>(sizeof(Record)))
    throw std::runtime_error("回报长度错误: " + std::to_string(node.length));
  Record r;
  std::memcpy(&r, node.data.get(), sizeof r);
  return r;
}

// The order row of a pushed report, on the orders grid of the visible trade
// page: the orders page keeps its cancellable-only filter, the order query
// shows every order; other pages have no order grid.
template <typename Report>
void updateOrderGrid(IMainWindowServices& main, int page, int kind, const Report& r) {
  const std::string total = std::to_string(r.business_total_amount);
  // This is a one-character string even for a zero status, so it is never empty.
  const std::string status(1, r.entrust_status);
  if (page == kTradePageOrders)
    main.UpdateEntrustByPush(page, r.entrust_no, main.OnlyCancellableShown(), kind, &r, total, status);
  else if (page == kTradePageOrderQuery)
    main.UpdateEntrustByPush(page, r.entrust_no, false, kind, &r, total, status);
}

// Drops trailing zeros: 2.0 gives "2" and 2.5 gives "2.5".
std::string general(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

// ------------------------------------------------------- TUpdateProessThread

TUpdateProessThread::TUpdateProessThread(IMainWindowServices& main, HoldsLoader loader,
                                         platform::LocalClock clock)
    : TBaseProessThread(kUpdateKindText, std::move(clock)), main_(main), loader_(std::move(loader)) {}

// The loop has to end here, while main_ and loader_ still exist; the base destructor runs only
// after they are gone, and Handle uses both.
TUpdateProessThread::~TUpdateProessThread() { Stop(); }

void TUpdateProessThread::Execute() {
  RunWorkerLoop([this](const TQueueNode& node) { Handle(node); });
}

bool TUpdateProessThread::Rebuild(bool reportSuccess) {
  // Emptied before the loader runs, so old rows never mix with new ones; without a loader the list
  // stays empty.
  main_.Lists().FHoldList.clear();
  std::string error;
  bool ok = false;
  if (loader_) {
    ok = loader_(error);
  } else {
    error = "交易连接不可用";
  }
  // Runs after a failed load too, as does FillHoldGrids below, so the window follows whatever rows
  // the list now holds.
  main_.SubscribeHoldQuotes();
  if (ok) {
    if (reportSuccess) main_.ShowStatusMessage(kStatusInfo, kHoldsRefreshedText);
  } else {
    const std::string text = std::string(kHoldsFailedText) + error;
    main_.WriteLog(lkApp, text);
    main_.ShowStatusMessage(kStatusError, text);
  }
  main_.FillHoldGrids();
  return ok;
}

// With three fills waiting and no more arriving, the first two see counts of 3 and 2 and return,
// and the third sees 1 and rebuilds once.
void TUpdateProessThread::Handle(const TQueueNode&) {
  // The node in hand counts itself; a later fill rebuilds for both.
  if (QueuedCount() > 1) return;
  Rebuild(false);
}

// ---------------------------------------------------- TRealBackProcessThread

TRealBackProcessThread::TRealBackProcessThread(IMainWindowServices& main, TFollowUpEngine& followUps,
                                               std::function<void()> refreshHolds, platform::LocalClock clock)
    : TBaseProessThread(kReportKindText, std::move(clock)),
      main_(main),
      followUps_(followUps),
      refreshHolds_(std::move(refreshHolds)) {}

// Stops the loop before followUps_ and refreshHolds_, which the handlers use, go away.
TRealBackProcessThread::~TRealBackProcessThread() { Stop(); }

void TRealBackProcessThread::Execute() {
  RunWorkerLoop([this](const TQueueNode& node) { Handle(node); });
}

// Status '6' with a cancelled amount of 3 takes the cancel text, '2' the placed text. A status
// outside both groups gives an empty string, which HandleEntrustReport still passes to
// ShowEntrustHint.
std::string TRealBackProcessThread::OrderReportText(const TEntrustReportRecord& r, std::string_view stamp) {
  const std::string head = std::string(stamp) + "委托号：[" + std::to_string(r.entrust_no) + "] ";
  const std::string local = field(r.futu_report_no);
  if (r.entrust_status != '\0' && kCancelReportStatuses.find(r.entrust_status) != std::string_view::npos)
    return head + "撤单成功：[撤单数量：" + std::to_string(r.cacel_amount) + "][本地单号:" + local + "]";
  switch (r.entrust_status) {
    case '2':
      return head + "下单成功：[本地单号：" + local + "]";
    case 'D':
      return head + "撤单废单：[本地单号：" + local + "]";
    case '9':
      return head + "下单废单：[本地单号：" + local + "]";
    default:
      return {};
  }
}

// The price keeps three decimals, so 3500.5 reads "3500.500", while the amount goes through
// general and 2.0 reads "2".
std::string TRealBackProcessThread::FillReportText(const TBusinessReportRecord& r, std::string_view stamp) {
  char price[64];
  std::snprintf(price, sizeof price, "%.3f", r.business_price);
  return std::string(stamp) + "委托号：[" + std::to_string(r.entrust_no) + "] 回报[ 资金帐号：" +
         std::to_string(r.fund_account) + "," + field(r.contract_code) + "," + field(r.bs_name) + "," +
         field(r.direction_name) + "," + " 成交价格：" + price + "," + " 数量：" +
         general(r.business_amount) + "," + " 本地单号：" + field(r.futu_report_no) + "," +
         field(r.hedge_name) + "," + " 成交编号：" + field(r.futu_business_no) + "]";
}

// A node of neither kind is ignored. A wrong length throws from recordOf before anything is shown
// or sent.
void TRealBackProcessThread::Handle(const TQueueNode& node) {
  const std::string stamp = node.StampText();
  if (node.kind == qkEntrustReport)
    HandleEntrustReport(recordOf<TEntrustReportRecord>(node), stamp);
  else if (node.kind == qkBusinessReport)
    HandleBusinessReport(recordOf<TBusinessReportRecord>(node), stamp);
}

void TRealBackProcessThread::HandleEntrustReport(const TEntrustReportRecord& r, std::string_view stamp) {
  main_.RecheckPluginContract();
  main_.ShowEntrustHint(kHintOk, OrderReportText(r, stamp));
  // Called for every order report whatever its status; nothing is filtered here.
  followUps_.SendAfterWithdraw(r);
  const int page = main_.ActiveTradePage();
  updateOrderGrid(main_, page, qkEntrustReport, r);
  main_.RequestDelayedRefresh();
  main_.PlayTradeSound(r.entrust_status);
}

void TRealBackProcessThread::HandleBusinessReport(const TBusinessReportRecord& r, std::string_view stamp) {
  main_.RecheckPluginContract();
  main_.ShowEntrustHint(kHintOk, FillReportText(r, stamp));
  followUps_.SendReverseOpenOrder(r);
  // Read once, so the order row and the fill row below are decided by the same page.
  const int page = main_.ActiveTradePage();
  updateOrderGrid(main_, page, qkBusinessReport, r);
  if (page == kTradePageOrders && main_.ShowBusinessChecked())
    main_.AddBusinessByPush(page, r);
  else if (page == kTradePageBusiness && main_.BusinessDetailsChecked())
    main_.AddBusinessByPush(page, r);
  // The callback may be empty, and calling an empty std::function would throw and skip the refresh
  // request and the sound.
  if (refreshHolds_) refreshHolds_();
  main_.RequestDelayedRefresh();
  main_.PlayTradeSound(r.entrust_status);
}

}  // namespace fxdesk
