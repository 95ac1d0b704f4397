#pragma once
// What the trading link reaches of the main window: the status line, the
// order hint, the log writer, the session record, the operator block, the
// shared lists, the grid fillers and the window's messages. The main form
// implements it; tests use the recording fake of
// tradelink/seam/FakeMainWindowServices.h.
//
// Every operation belongs to the main thread. Worker threads reach it only
// through the platform dispatcher's synchronised call; the log writer hands
// the records to the log threads, so no caller ever waits for a disk.
//
// The shared state (session record, operator block, lists) consists of plain
// objects owned by the main window apart from its widgets, so that handlers
// and tests can read and write it without a window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WindowMessages.h"
#include "tradelink/links/uLinkSide.h"
#include "tradelink/seam/IAnswerViews.h"
#include "tradelink/seam/IWindowTexts.h"
#include "tradelink/seam/uMainFormState.h"

class TBaseProessThread;  // tradelink/threads/uCommThread.h

namespace fxdesk {

struct TSessionRecord;
struct TROperator;
struct TSharedLists;           // tradelink/threads/uSharedLists.h
class TPluginDispatchGate;     // tradelink/links/uPluginGate.h
class TTradeAnswerThreadProc;  // tradelink/threads/uTradeAnswerThread.h
class TFuturesR4Comm;          // tradelink/links/uFuturesR4Comm.h

struct TEntrustRecord;
struct TEntrustReportRecord;
struct TBusinessReportRecord;
struct TQuoteRecord;
struct TArbitQuoteRecord;

// The trade pages of the main window by index.
inline constexpr int kTradePageOrders = 0;
inline constexpr int kTradePageOrderQuery = 1;
inline constexpr int kTradePageBusiness = 2;
inline constexpr int kTradePageFund = 3;
inline constexpr int kTradePageHold = 4;

// The grids the answer handlers fill. Their operations are added with the
// handlers that call them.
class ITradeGridFillers {
 public:
  virtual ~ITradeGridFillers() = default;

  // TRCCommnGrid.FillGridByFunction: the grid shows the answer's rows from
  // the current one, in the layout the function number selects.
  virtual void FillGridByFunction(TTradeGrid /*grid*/, TBizUnpacker& /*unpacker*/,
                                  std::int32_t /*functionNo*/) {}
  // The new order of an order answer as the first row of the pending-orders
  // grid (InsertEntrustRow) or of the orders-query grid (InsertQueryEntrustRow).
  virtual void InsertEntrustRow(TTradeGrid /*grid*/, TBizUnpacker& /*unpacker*/) {}
  virtual void InsertQueryEntrustRow(TTradeGrid /*grid*/, TBizUnpacker& /*unpacker*/) {}
  // An answer to the orders query (634103) has been handled: shown in the
  // grid, or in none (a refusal, or neither orders page shows). False while
  // a page of the list is on its way (a walk of the pages goes on): the
  // answer's success is said once the list is in, and until then the status
  // line keeps saying that the orders are awaited.
  virtual bool EntrustsAnswered(std::optional<TTradeGrid> /*shown*/) { return true; }
};

// The status line, the order hint, the logs (TLogKind of
// tradelink/uLogWriter.h) and the caption are IWindowTexts'.
class IMainWindowServices : public IWindowTexts {
 public:
  // Marks a request as waiting for its answer and says so on the status line.
  virtual void ShowWaitingAnswer(std::int32_t functionNo) = 0;

  // Contract lookup: for a code longer than 4 characters found in the
  // contract list, the exchange text and the code as the exchange writes it;
  // otherwise the code unchanged and an empty exchange.
  virtual void FindContract(std::string_view code, std::string& exchange, std::string& storedCode) = 0;
  // Decimals of the contract's price step; -1 when the contract is unknown.
  virtual int GetPriceDecimals(std::string_view code) = 0;

  virtual TSessionRecord& Session() = 0;
  virtual TROperator& Operator() = 0;
  virtual TSharedLists& Lists() = 0;
  virtual ITradeGridFillers& Grids() = 0;

  // The main window's handle and a message posted to it (delivered later on
  // the main thread). False when the window does not exist.
  virtual platform::WindowHandle Handle() const = 0;
  virtual bool PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) = 0;

  // The trade pages: which one shows, and the two queries the periodic
  // refresh runs.
  virtual int ActiveTradePage() const = 0;
  virtual void QueryFund() = 0;
  virtual void QueryHold(std::string_view positionKey) = 0;

  // ---- The two links and their SDK callback (tradelink/uFuturesR4Comm.h).
  // TradeLinkState, PluginGate and the queues are read on the SDK's threads;
  // the other operations run on the main thread, where the callback posts
  // them. The defaults do nothing, so a window without links still builds.

  // FTradeLinkState: 1 once the trade link has been opened after the log-in.
  // Any thread.
  virtual int TradeLinkState() const { return 0; }
  // The link icon (imgNet for the trade link, imgInfoNet for the push link):
  // state 0 shows FNetOkBitmap, 1 FNetDownBitmap; the icon's Tag takes it.
  virtual void SetLinkIconState(TLinkSide /*side*/, int /*state*/) {}
  // FReconnectQueue: adds "1" (trade) or "2" (push) unless it is there.
  virtual void AddToReconnectQueue(std::string_view /*link*/) {}
  // Enables tmrReconn.
  virtual void EnableReconnectTimer() {}
  // The trade link went down: no answer of the requests sent on it will
  // come (main thread).
  virtual void TradeLinkLost() {}
  // FMessageList: appends one pending system message (a level digit, then the
  // text); the main window shows the list later.
  virtual void AddPendingMessage(std::string_view /*line*/) {}
  // The loaded plug-in's dispatch entry behind its lock; null without a
  // plug-in host. Any thread.
  virtual TPluginDispatchGate* PluginGate() { return nullptr; }
  // The queues of the trade-answer, market-price and calculation threads;
  // null when the thread does not exist. Any thread; the pointers stay valid
  // while the links that use them live.
  virtual TTradeAnswerThreadProc* TradeAnswerQueue() { return nullptr; }
  virtual ::TBaseProessThread* MarketPriceQueue() { return nullptr; }
  virtual ::TBaseProessThread* CalculateQueue() { return nullptr; }
  // FPushComm, the link object that owns the push connection; null before it
  // is created. Any thread: the main window sets it before the push link
  // connects and clears it only after the links' callbacks are detached.
  virtual TFuturesR4Comm* PushComm() { return nullptr; }

  // ---- Back-end log-in, token session and subsystem checks. The defaults
  // do nothing, so a window that lacks one of these parts still builds.

  // A token heart-beat was answered: the heart-beat timer's count of
  // unanswered beats goes down by one.
  virtual void TokenHeartbeatAnswered() {}
  // FUserSubsystem: the back-end subsystem number of the account (text).
  virtual std::string UserSubsystem() const { return {}; }
  virtual void SetUserSubsystem(std::string_view /*systemNo*/) {}
  // TfrmMain.HandOverToVip: the account belongs to the VIP edition; hand the
  // user over to it and end.
  virtual void HandOverToVip() {}
  // A message box without owner and one OK button; when it is closed the
  // main window closes and the program ends.
  virtual void ShowNoticeAndClose(std::string_view /*text*/, std::string_view /*caption*/) {}

  // ---- Reports, follow-ups and quotes. The defaults do nothing (or report
  // "not available"), so a window that lacks one of these parts still builds.

  // Menu and check-box state the report handling reads.
  virtual bool OnlyCancellableShown() const { return false; }    // orders page shows only cancellable
  virtual bool ShowBusinessChecked() const { return false; }     // fills beside the orders
  virtual bool BusinessDetailsChecked() const { return false; }  // fill page shows details
  virtual bool GroupPluginActive() const { return false; }       // the group plug-in acts for clients
  // Tells the loaded plug-in to re-check its contract (no plug-in: nothing).
  virtual void RecheckPluginContract() {}
  virtual void PlayTradeSound(char /*entrustStatus*/) {}
  virtual void SubscribeHoldQuotes() {}
  // The account's money may have moved (its own order answer, a pushed
  // order or fill report, a transfer): the fund is asked again, at most once
  // a second, so that the figures the trader reads follow.
  virtual void RequestDelayedRefresh() {}

  // Orders sent on the user's behalf. FillEntrustHeader fills the account
  // and session head of a cleared record. SendEntrust sends 634012
  // asynchronously on the trade link; false when nothing was sent.
  virtual void FillEntrustHeader(TEntrustRecord& /*record*/) {}
  virtual std::string GetContractExchType(std::string_view /*code*/) { return {}; }
  virtual std::string GetFuturesAccount(std::string_view /*exchType*/, std::string_view /*hedge*/) {
    return {};
  }
  virtual bool SendEntrust(const TEntrustRecord& /*record*/) { return false; }
  // The order confirmation (when switched on) and the send of an order; true
  // when it went out (false: declined, or not taken by the trade link).
  virtual bool ConfirmAndSendEntrust(const TEntrustRecord& /*record*/) { return false; }
  // The orders query from its first page.
  virtual void QueryEntrusts() {}
  // The next page of the contract margins (positionStr "e" ends the paging)
  // and whether the margin dialog asked for the current query.
  virtual void QueryBailInfo(std::string_view /*positionStr*/) {}
  virtual bool BailQueryByDialog() const { return false; }

  // Quotes: the order entries follow the quote, the active price page, the
  // depth-of-market frame.
  virtual void FollowEntrustPrice(const TQuoteRecord& /*quote*/) {}
  virtual int ActivePricePage() const { return -1; }
  virtual bool ArbitPageActive() const { return false; }
  virtual void UpdatePriceRow(int /*page*/, const TQuoteRecord& /*quote*/) {}
  virtual void UpdateArbitLegs(const TQuoteRecord& /*quote*/) {}
  virtual void UpdateArbitQuote(const TArbitQuoteRecord& /*quote*/) {}
  virtual bool DepthFrameVisible() const { return false; }
  virtual void ShowLevelQuote(const TQuoteRecord& /*quote*/) {}
  virtual void ShowArbitLevelQuote(const TArbitQuoteRecord& /*quote*/) {}

  // Trade grids fed by pushed reports and the calculation thread.
  // An order row from a pushed order (kind 2) or fill (kind 3) report, on the
  // orders grid of trade page `page` (0 or 1); record is the report.
  virtual void UpdateEntrustByPush(int /*page*/, std::int32_t /*entrustNo*/, bool /*onlyCancellable*/,
                                   int /*kind*/, const void* /*record*/, std::string_view /*businessTotal*/,
                                   std::string_view /*status*/) {}
  // A fill row added to the fills grid of trade page `page` (0 the fills
  // beside the orders, 2 the fill details).
  virtual void AddBusinessByPush(int /*page*/, const TBusinessReportRecord& /*record*/) {}
  // Both position grids refilled from the position list.
  virtual void FillHoldGrids() {}
  // The given rows (indexes into the position list) rewritten in both
  // position grids.
  virtual void UpdateHoldRows(const std::vector<std::string>& /*rows*/) {}
  // The fund table from its thirteen texts.
  virtual void FillFundGrid(const std::vector<std::string>& /*values*/) {}
  // The status cell of an order row on the orders grid of trade page `page`
  // (0 or 1): the first row whose order number is entrustNo.
  virtual void SetEntrustStatusCell(int /*page*/, std::string_view /*entrustNo*/,
                                    std::string_view /*statusText*/) {}

  // ---- Answer handlers (tradelink/uProcessRecvData.h). The defaults stand
  // for a window without that part: no such window, nothing shown, nothing
  // to do.

  // Plain fields of the window that answers write (answer arrival, pending
  // system messages, log-in results, clock offsets, fund snapshot, account
  // folder, request flags). ShowWaitingAnswer starts a wait in
  // FAnswerWaits.
  virtual TMainFormState& FormState() { return formState_; }
  // Windows and panels; null when the window does not exist.
  virtual IEntryPanel* EntryPanel() { return nullptr; }
  virtual IMiniEntrust* MiniEntrust() { return nullptr; }
  virtual IEntryDialog* ModiPriceWindow() { return nullptr; }
  virtual IEntryDialog* HoldDoneWindow() { return nullptr; }
  virtual IEntryDialog* LockHoldWindow() { return nullptr; }
  virtual IPreServiceWindow* PreServiceWindow() { return nullptr; }
  // The history window exists and shows.
  virtual bool HistoryWindowShowing() const { return false; }
  // The contract the depth frame shows.
  virtual std::string DepthFrameContract() const { return {}; }
  // Re-targets the depth frame on the active price grid's current row (the
  // grid's click on column 1 with the frame's Tag -1, then 0 again).
  virtual void RetargetDepthFrame() {}
  virtual std::string SubscribedCodes() const { return {}; }
  virtual void SubscribeVisibleQuotes(std::string_view /*codes*/) {}
  // The contract's information fields beside the entry panel.
  virtual void ShowContractInfo(TBizUnpacker& /*unpacker*/) {}
  // The follow-up list: a reverse open learns its order number; the pending
  // actions run against an orders answer.
  virtual void MatchReverseOpenEntrust(TBizUnpacker& /*unpacker*/) {}
  virtual void RunFollowUpActions(TBizUnpacker& /*unpacker*/) {}
  // Rebuilds the positions at once.
  virtual void RefreshHolds() {}
  // The session is usable again (the trade link back, a re-log-in done):
  // the orders, fills, positions and fund are asked at once, so that what
  // changed meanwhile shows (an order whose answer was lost with the link).
  virtual void RefreshTradeTables() {}
  virtual void CheckContract(std::string_view /*code*/, std::string_view /*exchange*/) {}
  virtual bool BankTabVisible() const { return false; }       // tsBankReq
  virtual void SetCanDrawMoney(std::string_view /*text*/) {}  // edtCanDrawMoney
  virtual bool FrontFundVisible() const { return false; }     // pnlFrontFund
  virtual void ShowFrontFund(TBizUnpacker& /*unpacker*/) {}
  virtual void QueryArbitCodes(std::int32_t /*kind*/) {}
  // The post-login waiting window (receives WM_STEP_PROGRESS); 0 when none.
  virtual platform::WindowHandle WaitWindow() const { return 0; }
  // A message to any window; false when it does not exist.
  virtual bool PostToWindow(platform::WindowHandle window, std::uint32_t msg, platform::WParam wParam,
                            platform::LParam lParam) {
    return platform::postMessage(window, msg, wParam, lParam);
  }
  virtual void SetBillDayDate(std::string_view /*date*/) {}  // dtpBillDayDate, "yyyy-mm-dd"
  virtual void ShowChangePassResult(int /*result*/, std::string_view /*text*/) {}
  virtual void ShowFundPassCheck(int /*result*/) {}
  virtual void btnRefreshClick() {}
  virtual void AppendBillText(std::string_view /*text*/) {}
  virtual void QueryBill(std::string_view /*key*/) {}
  virtual void AddTransferAccount(std::string_view /*bankLine*/) {}
  virtual void AddFuturesBankAccount(std::string_view /*bankLine*/) {}
  virtual void BankQueryFund() {}
  virtual void QueryBankTransfers() {}

  // ---- Information windows (dialogs/info). The default does nothing.

  // TfrmMain.ConfirmBill: sends the settlement-bill confirmation (634003)
  // with the account, the scrambled password, the station text and the token.
  virtual void ConfirmBill() {}

  // ---- Account pages. The defaults do nothing.

  // The settlement-bill answer failed: the parts collected so far are
  // dropped and the bill page says so.
  virtual void BillQueryFailed(std::string_view /*reason*/) {}

  // ---- Helper libraries. The default does nothing and reports failure.

  // TfrmMain.CallHelperLibrary: the named helper library of the program
  // folder ("Printer.dll"), called with the argument and released again; its
  // failures are shown as error boxes. 0 on success.
  virtual int CallHelperLibrary(std::string_view /*name*/, const std::string& /*argument*/) { return -1; }

 private:
  TMainFormState formState_;
};

// Price pages by index: 0 self-selected, 1 to 4 the exchanges, 5 combination
// legs.
inline constexpr int kPricePageArbitLegs = 5;

// "%.0f" to "%.4f" for 0 to 4 decimals, "%.0f" for any other value.
inline const char* PriceFormatOf(int decimals) {
  static const char* const formats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f"};
  return decimals >= 0 && decimals <= 4 ? formats[decimals] : formats[0];
}

}  // namespace fxdesk
