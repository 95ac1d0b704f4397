#pragma once
// Twin of tradelink/seam/IMainWindowServices.h: the window texts are shared; its views and records differ.
// What the VIP edition's trading link reaches of its main window: the status
// line, the order hint, the logs, the session record, the operator block, the
// plain state and lists, the window's messages, the link icons and reconnect
// queue, the worker queues, and the views that pushed quotes and reports
// update. The VIP TfrmMain implements it; tests use the recording fake of
// vip/link/seam/FakeMainWindowServices.h.
//
// Every operation belongs to the main thread, except those marked "any
// thread", which the SDK's threads call. The defaults stand for a window
// without that part: nothing shown, nothing to do.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/WindowMessages.h"
#include "tradelink/links/uLinkSide.h"
#include "tradelink/seam/IWindowTexts.h"
#include "vip/link/records/uPushRecords.h"
#include "vip/link/seam/IAnswerViews.h"
#include "vip/link/seam/uMainFormState.h"

class TBaseProessThread;  // tradelink/threads/uCommThread.h
class TBizUnpacker;       // tradelink/packets/BizPacket.h

namespace fxdesk {
class TTradeAnswerThreadProc;  // tradelink/threads/uTradeAnswerThread.h
}

namespace vip {

using fxdesk::TLinkSide;

struct TSessionRecord;
struct TROperator;
class TFuturesR4Comm;

// Status line and order hint kinds.
using fxdesk::kHintError;
using fxdesk::kHintOk;
using fxdesk::kStatusError;
using fxdesk::kStatusInfo;
using fxdesk::kStatusRefusal;

// Log kinds of WriteLog.
inline constexpr int kLogApp = 0;
inline constexpr int kLogEntrust = 1;
inline constexpr int kLogMessage = 2;

// The trade pages (pgcTrade) and price pages (pgcPrice) by index.
inline constexpr int kTradePageEntrust = 0;
inline constexpr int kTradePageQueryEntrust = 1;
inline constexpr int kTradePageQueryBusin = 2;
inline constexpr int kTradePageFund = 3;
inline constexpr int kTradePageHold = 4;
inline constexpr int kPricePageCount = 5;  // self-selected and the four exchanges

// The grids the answers and the pushed reports fill.
enum class TTradeGrid : std::uint8_t {
  AdvGridEntrust,          // pending orders (trade page 0)
  AdvGridEntrustBusin,     // fills beside the pending orders (trade page 0)
  AdvGridQueryEntrust,     // orders (trade page 1)
  AdvGridQueryBusin,       // fills (trade page 2)
  AdvGridQueryFund,        // funds (trade page 3)
  AdvGridQueryHold,        // positions (trade page 4)
  AdvGridPreEntrust,       // pre-orders (trade page 5)
  AdvGridQueryCurrent,     // fund journal (trade page 6)
  AdvGridBankReq,          // transfer requests (trade page 7)
  AdvGrid_LockHold,        // the lock-position dialog's positions
  AdvGridQueryHisEntrust,  // the history window's orders
  AdvGridQueryHisBusin,    // the history window's fills
  AdvGridPreService,       // the booked-transfer window's bookings
};

// The grid functions of TRCCommnGrid.FillGridByFunction: which fill routine
// reads an answer.
inline constexpr std::int32_t kFillPendingEntrusts = 1504;  // AdvGridEntrust
inline constexpr std::int32_t kFillEntrusts = 0;            // AdvGridQueryEntrust
inline constexpr std::int32_t kFillBusiness = 622202;       // both fills grids
inline constexpr std::int32_t kFillFund = 1508;
inline constexpr std::int32_t kFillHold = 1503;
inline constexpr std::int32_t kFillLockHold = 150300;
inline constexpr std::int32_t kFillCurrents = 404;
inline constexpr std::int32_t kFillTransfers = 1012;
inline constexpr std::int32_t kFillHisEntrusts = 1505;
inline constexpr std::int32_t kFillHisBusiness = 1507;
inline constexpr std::int32_t kFillAppointments = 1525;

// A pushed fill as the order rows count it: its quantity in its shortest
// decimal form and the order's filled total the report carries (0 when the
// report carries none).
struct TPushedFill {
  std::string amount;
  std::int32_t total = 0;
};

// The grids the answer handlers fill (the VIP TRCCommnGrid behind the main
// window). Without a window the defaults do nothing.
class ITradeGridFillers {
 public:
  virtual ~ITradeGridFillers() = default;

  // TRCCommnGrid.FillGridByFunction: the answer's rows into the grid by the
  // routine of the grid function (kFill...). False when the routine stopped
  // part way; it has then said so on the status line and in the
  // application log, and a handler must not report the answer as shown.
  virtual bool FillGridByFunction(TTradeGrid /*grid*/, TBizUnpacker& /*unpacker*/,
                                  std::int32_t /*gridFunction*/) {
    return true;
  }
  // The order of a 622104 answer as the first row of the pending-orders grid
  // (InsertEntrustRow, page 0) or of the orders grid (InsertQueryEntrustRow,
  // page 1).
  virtual void InsertEntrustRow(TTradeGrid /*grid*/, TBizUnpacker& /*unpacker*/) {}
  virtual void InsertQueryEntrustRow(TTradeGrid /*grid*/, TBizUnpacker& /*unpacker*/) {}
  // An answer to the orders query (622201) has been handled: shown in the
  // grid, or in none (a refusal, or neither orders page shows). False while
  // a page of the list is on its way (a walk of the pages goes on): the
  // answer's success is said once the list is in, and until then the status
  // line keeps saying that the orders are awaited.
  virtual bool EntrustsAnswered(std::optional<TTradeGrid> /*shown*/) { return true; }
};

// The status line, the order hint, the logs and the caption are fxdesk's
// IWindowTexts.
class IMainWindowServices : public fxdesk::IWindowTexts {
 public:
  // ---- state
  virtual TSessionRecord& Session() = 0;
  virtual TROperator& Operator() = 0;
  virtual TMainFormState& FormState() = 0;
  virtual TSharedLists& Lists() = 0;
  // The trade grids the answers fill.
  virtual ITradeGridFillers& Grids() {
    static ITradeGridFillers none;
    return none;
  }

  // ---- messages
  virtual platform::WindowHandle Handle() const = 0;
  virtual bool PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) = 0;
  // The post-login wait window (TfrmWaitting2); 0 when it does not exist.
  virtual platform::WindowHandle WaitWindow() const { return 0; }
  // A message to any window; false when it does not exist.
  virtual bool PostToWindow(platform::WindowHandle window, std::uint32_t msg, platform::WParam wParam,
                            platform::LParam lParam) {
    return platform::postMessage(window, msg, wParam, lParam);
  }

  // ---- the links
  // FTradeLinkState: 1 once the trade link has been usable and while the
  // window is not closing. Any thread.
  virtual int TradeLinkState() const { return 0; }
  // imgNet (trade) or imgInfoNet (push): 0 the link-up icon, 1 the link-down
  // icon; the icon's Tag takes the state.
  virtual void SetLinkIconState(TLinkSide /*side*/, int /*state*/) {}
  // FReconnectQueue: adds "1" (trade) or "2" (push) unless it is there.
  virtual void AddToReconnectQueue(std::string_view /*link*/) {}
  // Starts tmrReconn.
  virtual void EnableReconnectTimer() {}
  // The trade link went down: no answer of the requests sent on it will
  // come (main thread).
  virtual void TradeLinkLost() {}
  // The queues of the trade-answer, market-price and real-back threads;
  // null while the thread does not exist. Any thread: the pointers stay
  // valid while the links that use them live.
  virtual fxdesk::TTradeAnswerThreadProc* TradeAnswerQueue() { return nullptr; }
  virtual ::TBaseProessThread* MarketPriceQueue() { return nullptr; }
  virtual ::TBaseProessThread* RealBackQueue() { return nullptr; }
  // FPushComm, whose push connection answers the push link's heart-beat;
  // null before it is created. Any thread.
  virtual TFuturesR4Comm* PushComm() { return nullptr; }

  // ---- the log-in steps
  // The next page of the contract margins; "e" ends the paging (the window
  // saves BailInfo.csv, refreshes the price grids and moves the steps on).
  virtual void QueryBailInfo(std::string_view /*positionStr*/) {}

  // ---- pushed quotes
  // The follow price of the main window's entry and, while it shows, of the
  // mini order window.
  virtual void FollowEntrustPrice(const TQuoteRecord& /*quote*/) {}
  // The active price page (0 to 4).
  virtual int ActivePricePage() const { return -1; }
  virtual void UpdatePriceRow(int /*page*/, const TQuoteRecord& /*quote*/) {}
  // The depth-of-market frame is wider than zero.
  virtual bool DepthFrameVisible() const { return false; }
  virtual void ShowLevelQuote(const TQuoteRecord& /*quote*/) {}
  // The profits of the positions held in the quote's contract follow its
  // last price.
  virtual void CalculateHoldProfits(const TQuoteRecord& /*quote*/) {}

  // ---- pushed reports
  virtual int ActiveTradePage() const { return -1; }
  // The follow-ups that wait for a cancel; a reverse open that waits for a
  // fill.
  virtual void SendAfterWithdraw(const TEntrustReportRecord& /*report*/) {}
  virtual void SendReverseOpenOrder(const TBusinessReportRecord& /*report*/) {}
  // TRCCommnGrid's row operations.
  virtual void RemoveEntrustRow(TTradeGrid /*grid*/, std::int32_t /*entrustNo*/) {}
  // fill: the pushed fill, none for an order report.
  virtual void UpdateEntrustByPush(TTradeGrid /*grid*/, std::int32_t /*entrustNo*/,
                                   const std::optional<TPushedFill>& /*fill*/, std::string_view /*status*/) {}
  virtual void AddBusinessByPush(TTradeGrid /*grid*/, const TBusinessReportRecord& /*report*/) {}
  // An order report of an order the grid does not list yet (one placed at
  // another terminal): the report names no more than its number and status,
  // so the grid's orders are asked again.
  virtual void FollowReportedOrder(TTradeGrid /*grid*/, std::int32_t /*entrustNo*/) {}
  // TfrmMain.RequestDelayedRefresh, after every pushed report: the fund (and
  // on the positions page the positions) asked again, at most once a second.
  virtual void RequestDelayedRefresh() {}
  virtual void PlayTradeSound(char /*status*/) {}

  // ---- order entry: what the trading answers reach
  // The windows the answers write into; null while a window does not exist.
  virtual IEntryPanel* EntryPanel() { return nullptr; }
  virtual IMiniEntrust* MiniEntrust() { return nullptr; }
  virtual IEntryDialog* ModiPriceWindow() { return nullptr; }
  virtual IEntryDialog* HoldDoneWindow() { return nullptr; }
  virtual IEntryDialog* LockHoldWindow() { return nullptr; }
  // The price panel is wider than zero; the depth frame's contract
  // (lblLevelCode); the depth frame takes a contract typed into the entry,
  // from its row of the price pages where one lists it.
  virtual bool PricePanelShown() const { return false; }
  virtual std::string DepthFrameContract() const { return {}; }
  virtual void SetLevelCode(std::string_view /*code*/) {}
  // TfrmMain.FSubscribedCodes (each code followed by ",") and
  // TfrmMain.SubscribeVisibleQuotes with a comma list of codes.
  virtual std::string SubscribedCodes() const { return {}; }
  virtual void SubscribeVisibleQuotes(std::string_view /*codes*/) {}
  // TfrmMain.CheckContract (622102, asynchronous) for the asking window.
  virtual void CheckContract(std::string_view /*code*/, TCheckAsker /*asker*/) {}
  // TfrmMain.QueryEntrusts from a position text ("99999999": the first page).
  virtual void QueryEntrusts(std::string_view /*positionStr*/) {}
  // The follow-up engine: a reverse open learns its order's number; the
  // orders answer completes the follow-ups.
  virtual void MatchReverseOpenEntrust(TBizUnpacker& /*unpacker*/) {}
  virtual void RunFollowUpActions(TBizUnpacker& /*unpacker*/) {}
  // chkShowBusinDetail: the fills beside the pending orders are shown.
  virtual bool ShowBusinessDetail() const { return false; }
  // tsBankReq is visible; edtCanDrawMoney.
  virtual bool BankTabVisible() const { return false; }
  virtual void SetCanDrawMoney(std::string_view /*text*/) {}
};

}  // namespace vip
