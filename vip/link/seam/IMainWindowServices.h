#pragma once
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
#include "vip/link/records/uPushRecords.h"
#include "vip/link/seam/uMainFormState.h"

class TBaseProessThread;  // tradelink/threads/uCommThread.h

namespace fxdesk {
class TTradeAnswerThreadProc;  // tradelink/threads/uTradeAnswerThread.h
}

namespace vip {

using fxdesk::TLinkSide;

struct TSessionRecord;
struct TROperator;
class TFuturesR4Comm;

// Status line kinds.
inline constexpr std::uint8_t kStatusError = 0;  // red
inline constexpr std::uint8_t kStatusInfo = 1;   // black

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

// The order and fill grids the pushed reports update.
enum class TTradeGrid : std::uint8_t {
  AdvGridEntrust,       // pending orders (trade page 0)
  AdvGridEntrustBusin,  // fills beside the pending orders (trade page 0)
  AdvGridQueryEntrust,  // orders (trade page 1)
  AdvGridQueryBusin,    // fills (trade page 2)
};

class IMainWindowServices {
 public:
  virtual ~IMainWindowServices() = default;

  // ---- status line, order hint, logs, caption
  // Kind 0 red, 1 black; the text replaces the line.
  virtual void ShowStatusMessage(std::uint8_t kind, std::string_view text) = 0;
  // The order hint (kind 0 green, -1 red); an empty text does nothing.
  virtual void ShowEntrustHint(int kind, std::string_view text) = 0;
  // Kind 0 application log, 1 order log, 2 message log.
  virtual void WriteLog(int kind, std::string_view text) = 0;
  // The window title with the account and the client's name.
  virtual void SetMainCaption(std::string_view clientName) = 0;

  // ---- state
  virtual TSessionRecord& Session() = 0;
  virtual TROperator& Operator() = 0;
  virtual TMainFormState& FormState() = 0;
  virtual TSharedLists& Lists() = 0;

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

  // ---- pushed reports
  virtual int ActiveTradePage() const { return -1; }
  // The follow-ups that wait for a cancel; a reverse open that waits for a
  // fill.
  virtual void SendAfterWithdraw(const TEntrustReportRecord& /*report*/) {}
  virtual void SendReverseOpenOrder(const TBusinessReportRecord& /*report*/) {}
  // TRCCommnGrid's row operations.
  virtual void RemoveEntrustRow(TTradeGrid /*grid*/, std::int32_t /*entrustNo*/) {}
  // fillAmount: the fill's quantity in its shortest decimal form, none for an
  // order report.
  virtual void UpdateEntrustByPush(TTradeGrid /*grid*/, std::int32_t /*entrustNo*/,
                                   const std::optional<std::string>& /*fillAmount*/,
                                   std::string_view /*status*/) {}
  virtual void AddBusinessByPush(TTradeGrid /*grid*/, const TBusinessReportRecord& /*report*/) {}
  // TfrmMain.RequestDelayedRefresh: the funds or positions page again, at
  // most once a second.
  virtual void RequestDelayedRefresh() {}
  virtual void PlayTradeSound(char /*status*/) {}
};

}  // namespace vip
