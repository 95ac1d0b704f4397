/*
 * Stands in for the main window behind IMainWindowServices, so that answer handlers and report
 * code can run without a user interface. A test sets plain fields first, then runs the code under
 * test; getters return those fields, while most operations append to a list or raise a counter
 * that the test inspects afterwards. Session, operator and list accessors return references, so
 * changes made by the code under test show up directly in the fake's own members. A few operations
 * do real work: contract lookups search the shared lists, log records can be passed on to a log
 * writer, and waiting requests are entered in the form state's answer waits.
 */
#pragma once
// A main window for tests: records every status line, order hint, log record,
// waiting request, caption, posted message and query, heart-beat answer,
// hand-over and closing notice, and owns the shared state (session record,
// operator block, user subsystem) as plain objects that tests fill and
// inspect, and the shared lists. The grid fillers, the entry panel and the
// dialogs the answer handlers reach are recorders with settable state.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "platform/core/TickClock.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/packets/BizPacket.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uQuoteRecords.h"
#include "tradelink/records/uReportRecords.h"
#include "tradelink/records/uSessionRecord.h"
#include "tradelink/seam/IMainWindowServices.h"
#include "tradelink/threads/uLogWriter.h"
#include "tradelink/threads/uSharedLists.h"
#include "tradelink/threads/uTradeAnswerThread.h"

namespace fxdesk::testing {

// Grid fills: which grid, with which function number, and the rows the
// answer held (from the current row on) as "field=value" texts of the named
// fields the test asks for.
class FakeTradeGrids : public ITradeGridFillers {
 public:
  struct Fill {
    std::string op;  // "fill", "insert" or "insertQuery"
    TTradeGrid grid;
    // The two insert operations receive no function number and store 0 here.
    std::int32_t functionNo;
    std::int32_t rows;  // rows from the current one to the end
  };
  std::vector<Fill> fills;

  // The row count is taken during the call because the entry keeps no reference to the unpacker.
  // RowsLeft asks for the row count and the current row number but does not step through the rows
  // itself.
  void FillGridByFunction(TTradeGrid grid, TBizUnpacker& unpacker, std::int32_t functionNo) override {
    fills.push_back({"fill", grid, functionNo, RowsLeft(unpacker)});
  }
  void InsertEntrustRow(TTradeGrid grid, TBizUnpacker& unpacker) override {
    fills.push_back({"insert", grid, 0, RowsLeft(unpacker)});
  }
  void InsertQueryEntrustRow(TTradeGrid grid, TBizUnpacker& unpacker) override {
    fills.push_back({"insertQuery", grid, 0, RowsLeft(unpacker)});
  }
  // Every orders answer handled: the grid it was shown in, -1 for none.
  std::vector<int> entrustsAnswered;
  // A page of the orders is still on its way after each answer.
  bool entrustPagesToCome = false;
  // The grid is stored as an int so that -1 can stand for an empty optional. The result is the
  // reverse of entrustPagesToCome: with its default of false this returns true, meaning that no
  // further page is expected. Set the flag to true to play an answer that has more pages
  // following.
  bool EntrustsAnswered(std::optional<TTradeGrid> shown) override {
    entrustsAnswered.push_back(shown ? static_cast<int>(*shown) : -1);
    return !entrustPagesToCome;
  }

 private:
  // The current row number counts from 1, so the rows already passed are that number minus one.
  // With 5 rows and current row 3 the result is 5 - 2 = 3, which includes the current row. A row
  // number of 0 subtracts nothing and gives the full count.
  static std::int32_t RowsLeft(TBizUnpacker& u) {
    return u.GetRowCount() - (u.GetRecNo() > 0 ? u.GetRecNo() - 1 : 0);
  }
};

// The fake over any interface that extends IEntryPanel (the VIP edition's
// adds its own operations).
template <class Panel = IEntryPanel>
class FakeEntryPanelOf : public Panel {
 public:
  // These fields are both settings and records: the test fills them before the run, and the
  // setters below overwrite them. Only the latest value is kept, so a test can't see how often a
  // setter was called.
  std::string codeText, codeHint, priceText, enableAmount, enableMoney;
  int codeTag = -1, priceMode = 0, buySellIndex = 0, priceStepTag = -1, openCloseIndex = 0;
  bool priceSelected = false;
  std::vector<std::string> openCloseItems{"0 开仓", "1 平仓"};

  std::string CodeText() const override { return codeText; }
  void SetCodeText(std::string_view t) override { codeText = t; }
  void SetCodeHint(std::string_view t) override { codeHint = t; }
  void SetCodeTag(int tag) override { codeTag = tag; }
  std::string PriceText() const override { return priceText; }
  // New text drops the selection, so the order of calls matters: SelectAllPrice has to come after
  // SetPriceText for priceSelected to end up true. In the reverse order it ends up false.
  void SetPriceText(std::string_view t) override {
    priceText = t;
    priceSelected = false;
  }
  void SelectAllPrice() override { priceSelected = true; }
  int PriceMode() const override { return priceMode; }
  std::vector<std::string> OpenCloseItems() const override { return openCloseItems; }
  // An index outside the list, such as -1 for no selection or 2 with two items, gives an empty
  // text instead of reading past the vector. SetOpenCloseIndex stores its argument unchecked and
  // relies on this test.
  std::string OpenCloseText() const override {
    return openCloseIndex >= 0 && openCloseIndex < static_cast<int>(openCloseItems.size())
               ? openCloseItems[static_cast<std::size_t>(openCloseIndex)]
               : std::string();
  }
  void SetOpenCloseIndex(int i) override { openCloseIndex = i; }
  void AddOpenCloseItem(std::string_view t) override { openCloseItems.emplace_back(t); }
  // Removes the first item whose whole text matches; an unknown text changes nothing.
  void RemoveOpenCloseItem(std::string_view t) override {
    for (std::size_t i = 0; i < openCloseItems.size(); ++i)
      if (openCloseItems[i] == t) {
        // The erase shifts the later items down by one, so the loop must not go on with the old
        // index; the return below ends it.
        openCloseItems.erase(openCloseItems.begin() + static_cast<std::ptrdiff_t>(i));
        // Keeps the same item selected when an earlier one goes: with index 2 and item 0 removed,
        // the index becomes 1 and still names the same text. If the selected item itself is
        // removed the index stays, so OpenCloseText then gives the item that followed it, or an
        // empty text if it was the last.
        if (openCloseIndex > static_cast<int>(i)) --openCloseIndex;
        return;
      }
  }
  int BuySellIndex() const override { return buySellIndex; }
  void SetPriceStepTag(int tag) override { priceStepTag = tag; }
  void SetEnableAmount(std::string_view t) override { enableAmount = t; }
  void SetEnableMoney(std::string_view t) override { enableMoney = t; }
};
using FakeEntryPanel = FakeEntryPanelOf<>;

// One type serves for three windows of the main fake: modiPrice, holdDone and lockHold. Existing
// and showing are separate states: a null pointer there means no window, while showing set to
// false means a window that exists but is hidden.
class FakeEntryDialog : public IEntryDialog {
 public:
  bool showing = true;
  int buySellTag = 1;
  std::string priceText, exchangeHint;
  double upper = 0, lower = 0;
  int priceStepTag = -1;
  int checkFailures = 0;        // ContractCheckFailed
  std::string checkedContract;  // CheckedContract
  bool IsShowing() const override { return showing; }
  int BuySellTag() const override { return buySellTag; }
  void ContractCheckFailed() override { ++checkFailures; }
  std::string CheckedContract() const override { return checkedContract; }
  void SetPriceText(std::string_view t) override { priceText = t; }
  // The upper limit comes first. Both parameters are doubles, so the compiler won't notice swapped
  // arguments.
  void SetLimits(double u, double l) override {
    upper = u;
    lower = l;
  }
  void SetPriceStepTag(int tag) override { priceStepTag = tag; }
  void SetExchangeHint(std::string_view t) override { exchangeHint = t; }
};

class FakeMiniEntrust : public IMiniEntrust {
 public:
  bool showing = true;
  std::vector<bool> contractChecks;
  std::vector<std::pair<int, std::string>> statusLines, results;
  std::string enableAmount;
  bool IsShowing() const override { return showing; }
  // Keeps the outcome of each check in call order and leaves the unpacker untouched, so the
  // contract's fields have to be checked elsewhere.
  void ApplyContractCheck(bool ok, TBizUnpacker&) override { contractChecks.push_back(ok); }
  void ShowStatusMessage(std::uint8_t kind, std::string_view t) override {
    // The text is copied because the view may point into a buffer that is gone by the time the
    // test looks at the list. The other recorders that take views copy them for the same reason.
    statusLines.emplace_back(kind, std::string(t));
  }
  void SetEnableAmount(std::string_view t) override { enableAmount = t; }
  void ShowEntrustResult(int kind, std::string_view t) override {
    results.emplace_back(kind, std::string(t));
  }
};

class FakePreServiceWindow : public IPreServiceWindow {
 public:
  struct Bank {
    int kind;
    std::string no, account, name;
    bool operator==(const Bank&) const = default;
  };
  bool showing = true;
  // Being nonzero, this handle makes PostToWindow report success when a handler posts to this
  // window.
  platform::WindowHandle handle = 0x5E5;
  std::vector<Bank> banks;
  bool IsShowing() const override { return showing; }
  void AddBank(int kind, std::string_view no, std::string_view account, std::string_view name) override {
    banks.push_back({kind, std::string(no), std::string(account), std::string(name)});
  }
  platform::WindowHandle Handle() const override { return handle; }
};

// The atomic and the unique_ptr members make this type non-copyable, so pass it by reference. Code
// under test may hold references and pointers to its members, so the fake must outlive that code.
// The recording lists have no lock: finish or join any thread that calls the fake before reading
// them.
class FakeMainWindowServices : public IMainWindowServices {
 public:
  struct Line {
    int kind;
    std::string text;
    // Lets a test compare a single entry, or a whole vector of them, with the expected values in
    // one check.
    bool operator==(const Line&) const = default;
  };
  struct Posted {
    std::uint32_t msg;
    platform::WParam wParam;
    platform::LParam lParam;
    bool operator==(const Posted&) const = default;
  };

  // --- what the fake recorded
  std::vector<Line> statusLines;
  std::vector<Line> entrustHints;  // every call, also the ones that change no panel
  std::vector<Line> logs;
  std::vector<std::int32_t> waitingAnswers;
  std::vector<std::string> captions;
  std::vector<Posted> posted;
  int fundQueries = 0;
  std::vector<std::string> holdQueries;
  // Links: link icons as "trade:0" / "push:1", the reconnect queue and how
  // often the reconnect timer was enabled.
  std::vector<std::string> linkIcons;
  std::vector<std::string> reconnectQueue;  // FReconnectQueue
  int reconnectTimerEnables = 0;
  std::vector<std::string> pendingMessages;  // FMessageList
  // Links: what tests set up. The queues are not owned.
  std::atomic<int> tradeLinkState{0};  // FTradeLinkState
  TPluginDispatchGate pluginGate;
  // Null until a test sets it, as are the three pointers below. The accessors hand the pointers
  // out as they are, so the test must keep the objects alive while the code under test can reach
  // them.
  TTradeAnswerThreadProc* tradeAnswerQueue = nullptr;
  TFuturesR4Comm* pushComm = nullptr;
  ::TBaseProessThread* marketPriceQueue = nullptr;
  ::TBaseProessThread* calculateQueue = nullptr;
  int heartbeatAnswers = 0;
  int handOvers = 0;
  struct Notice {
    std::string text;
    std::string caption;
    bool operator==(const Notice&) const = default;
  };
  std::vector<Notice> closingNotices;  // ShowNoticeAndClose
  // Reports, follow-ups and quotes.
  int pluginRechecks = 0;
  int delayedRefreshes = 0;
  std::vector<char> tradeSounds;
  int holdSubscriptions = 0;
  // Holds only the orders passed to SendEntrust. ConfirmAndSendEntrust does not add to this list,
  // so a test that expects no order at all has to check both lists.
  std::vector<TEntrustRecord> sentEntrusts;       // SendEntrust
  std::vector<TEntrustRecord> confirmedEntrusts;  // ConfirmAndSendEntrust
  bool confirmedEntrustResult = true;             // what ConfirmAndSendEntrust returns
  int entrustQueries = 0;
  std::vector<std::string> bailQueries;
  // Trade grids fed by reports and the calculation thread.
  struct EntrustPush {
    int page;
    std::int32_t entrustNo;
    bool onlyCancellable;
    int kind;
    std::string businessTotal;
    std::string status;
  };
  struct StatusCell {
    int page;
    std::string entrustNo;
    std::string statusText;
  };
  std::vector<EntrustPush> entrustPushes;
  std::vector<std::pair<int, TBusinessReportRecord>> businessPushes;
  int holdGridFills = 0;
  std::vector<std::vector<std::string>> holdRowUpdates;
  std::vector<std::vector<std::string>> fundFills;
  std::vector<StatusCell> statusCells;
  // All quote operations share this one list, so a test can also check the order between them, for
  // instance that a price row was updated before the level quote was shown.
  std::vector<std::string> quoteEvents;  // "follow:CODE", "row:PAGE:CODE", "legs:CODE", "level:CODE",
                                         // "arbit:CODE", "arbitlevel:CODE"

  // --- what tests set up
  TSessionRecord session{};
  TROperator op;
  // FindContract and GetPriceDecimals look things up here, so a test that depends on either has to
  // fill these lists first.
  TSharedLists lists;
  FakeTradeGrids grids;
  platform::WindowHandle handle = 0;
  std::string userSubsystem;  // FUserSubsystem
  int tradePage = kTradePageOrders;
  bool onlyCancellable = false;
  bool showBusiness = false;
  bool businessDetails = false;
  bool groupPluginActive = false;
  bool sendEntrustResult = true;
  bool bailByDialog = false;
  int pricePage = 0;
  bool arbitPageActive = false;
  bool depthVisible = false;
  std::string headerFundAccount = "123456";  // written by FillEntrustHeader
  std::string contractExchType = "F3";       // GetContractExchType of any code
  std::string futuresAccountPrefix = "TC";   // GetFuturesAccount gives prefix + exchange + hedge

  // --- answer handlers: windows (null: does not exist), what the window
  // shows, and what the handlers asked of it.
  FakeEntryPanel entryPanel;
  // Null until the test creates the window, e.g. with std::make_unique; the entry panel above, by
  // contrast, is a plain member, so EntryPanel gives a non-null pointer. The raw pointers the
  // accessors return stay valid until the test resets or replaces the window.
  std::unique_ptr<FakeMiniEntrust> miniEntrust;
  std::unique_ptr<FakeEntryDialog> modiPrice, holdDone, lockHold;
  std::unique_ptr<FakePreServiceWindow> preService;
  bool historyShowing = false;
  std::string depthContract;
  // Set by the test alone: SubscribeVisibleQuotes adds to subscriptions and does not change this
  // text.
  std::string subscribedCodes;
  bool bankTabVisible = false;
  bool frontFundVisible = false;
  // Nonzero by default, so posts to the wait window succeed. Set it to 0 to play a missing window,
  // for which PostToWindow returns false.
  platform::WindowHandle waitWindow = 0x7A17;
  struct PostedTo {
    platform::WindowHandle window;
    std::uint32_t msg;
    platform::WParam wParam;
    platform::LParam lParam;
    bool operator==(const PostedTo&) const = default;
  };
  std::vector<PostedTo> postedTo;
  // Calls of the window's operations in order, e.g. "RefreshHolds",
  // "QueryBill:e", "AddTransferAccount:1|2|3|".
  std::vector<std::string> calls;
  std::vector<std::string> subscriptions;
  std::string canDrawMoney, billDayDate, billText;

  // Matches from the start of the entry, so arguments can be left out or included. With
  // "QueryBill:a", "QueryBill:b" and "QueryBankTransfers" recorded, "QueryBill" gives 2,
  // "QueryBill:a" gives 1 and "QueryB" gives 3. An empty prefix counts every entry.
  std::size_t CallCount(std::string_view prefix) const {
    std::size_t n = 0;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  // Also hands the records to a real log writer.
  void SetLogWriter(TLogWriter* writer) { writer_ = writer; }

  // The status line as it shows now: the last text and its colour (0 red,
  // 1 black; -1 before the first line of kind 0 or 1).
  std::string StatusText() const { return statusLines.empty() ? std::string() : statusLines.back().text; }
  // Searches backwards and passes over lines of other kinds, so text and colour can come from
  // different lines. After an info line "a" and then a line of another kind "b", StatusText gives
  // "b" while the colour is still that of "a".
  int StatusColour() const {
    for (auto it = statusLines.rbegin(); it != statusLines.rend(); ++it)
      if (it->kind == kStatusError || it->kind == kStatusInfo) return it->kind;
    return -1;
  }
  std::vector<std::string> LogTexts(int kind) const {
    std::vector<std::string> out;
    for (const auto& l : logs)
      if (l.kind == kind) out.push_back(l.text);
    return out;
  }

  // --- IMainWindowServices
  void ShowStatusMessage(std::uint8_t kind, std::string_view text) override {
    statusLines.push_back({kind, std::string(text)});
  }
  // The hint is recorded in every case, but it reaches the log only if something is left after
  // trimming. A hint of two spaces adds to entrustHints and not to logs. The log gets the
  // untrimmed text under lkEntrust, not under the hint's own kind.
  void ShowEntrustHint(int kind, std::string_view text) override {
    entrustHints.push_back({kind, std::string(text)});
    if (!platform::trimBlanks(text).empty()) WriteLog(lkEntrust, text);
  }
  void WriteLog(int kind, std::string_view text) override {
    logs.push_back({kind, std::string(text)});
    // The record is kept in logs whether or not a writer is set, so tests can check it without
    // one.
    if (writer_) writer_->WriteLog(kind, text);
  }
  void ShowWaitingAnswer(std::int32_t functionNo) override {
    waitingAnswers.push_back(functionNo);
    // More than a record: the wait is started in the form state with the current tick count, so
    // code that reads FAnswerWaits sees a pending request. TradeLinkLost later calls Abandon on
    // the same object.
    FormState().FAnswerWaits.Started(functionNo, platform::tickCount());
  }
  void SetMainCaption(std::string_view clientName) override { captions.emplace_back(clientName); }
  void FindContract(std::string_view code, std::string& exchange, std::string& storedCode) override {
    // The qualified name is needed because the member of the same name hides the free function
    // inside this class; the same holds for GetPriceDecimals below.
    fxdesk::FindContract(lists, code, exchange, storedCode);
  }
  int GetPriceDecimals(std::string_view code) override { return fxdesk::GetPriceDecimals(lists, code); }
  TSessionRecord& Session() override { return session; }
  TROperator& Operator() override { return op; }
  TSharedLists& Lists() override { return lists; }
  ITradeGridFillers& Grids() override { return grids; }
  platform::WindowHandle Handle() const override { return handle; }
  // Nothing is delivered: the message is only stored and success reported, even while handle has
  // its default of 0. A test that wants the message handled has to run the handler itself.
  bool PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override {
    posted.push_back({msg, wParam, lParam});
    return true;
  }
  int ActiveTradePage() const override { return tradePage; }
  void QueryFund() override { ++fundQueries; }
  void QueryHold(std::string_view positionKey) override { holdQueries.emplace_back(positionKey); }
  int TradeLinkState() const override { return tradeLinkState.load(); }
  void SetLinkIconState(TLinkSide side, int state) override {
    // Any side other than Trade is recorded as "push:", so state 1 on the push side gives
    // "push:1".
    linkIcons.push_back((side == TLinkSide::Trade ? "trade:" : "push:") + std::to_string(state));
  }
  // A link that is already queued is not added again, so "trade", "push", "trade" leaves two
  // entries in the order of their first arrival. The queue empties only when the test or the code
  // under test clears the vector.
  void AddToReconnectQueue(std::string_view link) override {
    for (const auto& l : reconnectQueue)
      if (l == link) return;
    reconnectQueue.emplace_back(link);
  }
  void EnableReconnectTimer() override { ++reconnectTimerEnables; }
  void AddPendingMessage(std::string_view line) override { pendingMessages.emplace_back(line); }
  TPluginDispatchGate* PluginGate() override { return &pluginGate; }
  TTradeAnswerThreadProc* TradeAnswerQueue() override { return tradeAnswerQueue; }
  ::TBaseProessThread* MarketPriceQueue() override { return marketPriceQueue; }
  ::TBaseProessThread* CalculateQueue() override { return calculateQueue; }
  TFuturesR4Comm* PushComm() override { return pushComm; }

  IEntryPanel* EntryPanel() override { return &entryPanel; }
  IMiniEntrust* MiniEntrust() override { return miniEntrust.get(); }
  IEntryDialog* ModiPriceWindow() override { return modiPrice.get(); }
  IEntryDialog* HoldDoneWindow() override { return holdDone.get(); }
  IEntryDialog* LockHoldWindow() override { return lockHold.get(); }
  IPreServiceWindow* PreServiceWindow() override { return preService.get(); }
  bool HistoryWindowShowing() const override { return historyShowing; }
  std::string DepthFrameContract() const override { return depthContract; }
  void RetargetDepthFrame() override { calls.emplace_back("RetargetDepthFrame"); }
  std::string SubscribedCodes() const override { return subscribedCodes; }
  void SubscribeVisibleQuotes(std::string_view codes) override { subscriptions.emplace_back(codes); }
  void ShowContractInfo(TBizUnpacker&) override { calls.emplace_back("ShowContractInfo"); }
  void MatchReverseOpenEntrust(TBizUnpacker&) override { calls.emplace_back("MatchReverseOpenEntrust"); }
  void RunFollowUpActions(TBizUnpacker&) override { calls.emplace_back("RunFollowUpActions"); }
  void RefreshHolds() override { calls.emplace_back("RefreshHolds"); }
  void RefreshTradeTables() override { calls.emplace_back("RefreshTradeTables"); }
  // Recorded and also acted upon: the waits that ShowWaitingAnswer started are abandoned, so a
  // test of a lost link can check the form state as well as the call.
  void TradeLinkLost() override {
    calls.emplace_back("TradeLinkLost");
    FormState().FAnswerWaits.Abandon();
  }
  void CheckContract(std::string_view code, std::string_view exchange) override {
    // The bar separates code from exchange, and it is written even when the exchange is empty:
    // code "X" alone gives "CheckContract:X|".
    calls.push_back("CheckContract:" + std::string(code) + "|" + std::string(exchange));
  }
  bool BankTabVisible() const override { return bankTabVisible; }
  void SetCanDrawMoney(std::string_view text) override { canDrawMoney = text; }
  bool FrontFundVisible() const override { return frontFundVisible; }
  void ShowFrontFund(TBizUnpacker&) override { calls.emplace_back("ShowFrontFund"); }
  void QueryArbitCodes(std::int32_t kind) override {
    calls.push_back("QueryArbitCodes:" + std::to_string(kind));
  }
  platform::WindowHandle WaitWindow() const override { return waitWindow; }
  bool PostToWindow(platform::WindowHandle window, std::uint32_t msg, platform::WParam wParam,
                    platform::LParam lParam) override {
    // The attempt is recorded before the handle is judged, so a post to window 0 appears in
    // postedTo although the call returns false.
    postedTo.push_back({window, msg, wParam, lParam});
    return window != 0;
  }
  void SetBillDayDate(std::string_view date) override { billDayDate = date; }
  void ShowChangePassResult(int result, std::string_view text) override {
    calls.push_back("ShowChangePassResult:" + std::to_string(result) + "|" + std::string(text));
  }
  void ShowFundPassCheck(int result) override {
    calls.push_back("ShowFundPassCheck:" + std::to_string(result));
  }
  void btnRefreshClick() override { calls.emplace_back("btnRefreshClick"); }
  // Pieces are joined in order of arrival with nothing between them, so a bill sent in several
  // parts can be checked as one text. The date set by SetBillDayDate is replaced instead.
  void AppendBillText(std::string_view text) override { billText += text; }
  void QueryBill(std::string_view key) override { calls.push_back("QueryBill:" + std::string(key)); }
  void BillQueryFailed(std::string_view reason) override {
    calls.push_back("BillQueryFailed:" + std::string(reason));
  }
  void AddTransferAccount(std::string_view line) override {
    calls.push_back("AddTransferAccount:" + std::string(line));
  }
  void AddFuturesBankAccount(std::string_view line) override {
    calls.push_back("AddFuturesBankAccount:" + std::string(line));
  }
  // Goes into calls and does not raise fundQueries, which counts QueryFund alone.
  void BankQueryFund() override { calls.emplace_back("BankQueryFund"); }
  void QueryBankTransfers() override { calls.emplace_back("QueryBankTransfers"); }
  void ConfirmBill() override { calls.emplace_back("ConfirmBill"); }
  void TokenHeartbeatAnswered() override { ++heartbeatAnswers; }
  std::string UserSubsystem() const override { return userSubsystem; }
  void SetUserSubsystem(std::string_view systemNo) override { userSubsystem = systemNo; }
  void HandOverToVip() override { ++handOvers; }
  void ShowNoticeAndClose(std::string_view text, std::string_view caption) override {
    closingNotices.push_back({std::string(text), std::string(caption)});
  }

  // The untyped pointer is left out of the record, as its target may not outlive the call and its
  // type is not known here.
  void UpdateEntrustByPush(int page, std::int32_t entrustNo, bool onlyCancellableRows, int kind, const void*,
                           std::string_view businessTotal, std::string_view status) override {
    entrustPushes.push_back(
        {page, entrustNo, onlyCancellableRows, kind, std::string(businessTotal), std::string(status)});
  }
  void AddBusinessByPush(int page, const TBusinessReportRecord& record) override {
    businessPushes.emplace_back(page, record);
  }
  void FillHoldGrids() override { ++holdGridFills; }
  void UpdateHoldRows(const std::vector<std::string>& rows) override { holdRowUpdates.push_back(rows); }
  void FillFundGrid(const std::vector<std::string>& values) override { fundFills.push_back(values); }
  void SetEntrustStatusCell(int page, std::string_view entrustNo, std::string_view statusText) override {
    statusCells.push_back({page, std::string(entrustNo), std::string(statusText)});
  }
  bool OnlyCancellableShown() const override { return onlyCancellable; }
  bool ShowBusinessChecked() const override { return showBusiness; }
  bool BusinessDetailsChecked() const override { return businessDetails; }
  bool GroupPluginActive() const override { return groupPluginActive; }
  void RecheckPluginContract() override { ++pluginRechecks; }
  void RequestDelayedRefresh() override { ++delayedRefreshes; }
  void PlayTradeSound(char status) override { tradeSounds.push_back(status); }
  void SubscribeHoldQuotes() override { ++holdSubscriptions; }
  // Fills in the fund account and leaves the record's other fields as the caller set them. Code
  // that relies on further header fields has to get them from the test.
  void FillEntrustHeader(TEntrustRecord& record) override {
    platform::writeFixed(record.fund_account, headerFundAccount);
  }
  std::string GetContractExchType(std::string_view) override { return contractExchType; }
  std::string GetFuturesAccount(std::string_view exchType, std::string_view hedge) override {
    // With the default prefix, exchange "F3" and hedge "1" this gives "TCF31", so a test can tell
    // from the account which arguments were passed.
    return futuresAccountPrefix + std::string(exchType) + std::string(hedge);
  }
  bool SendEntrust(const TEntrustRecord& record) override {
    sentEntrusts.push_back(record);
    return sendEntrustResult;
  }
  // No dialog is shown: the record is stored and confirmedEntrustResult decides the outcome. Set
  // that to false to play a refused or failed order.
  bool ConfirmAndSendEntrust(const TEntrustRecord& record) override {
    confirmedEntrusts.push_back(record);
    return confirmedEntrustResult;
  }
  void QueryEntrusts() override { ++entrustQueries; }
  void QueryBailInfo(std::string_view positionStr) override { bailQueries.emplace_back(positionStr); }
  bool BailQueryByDialog() const override { return bailByDialog; }
  void FollowEntrustPrice(const TQuoteRecord& q) override {
    quoteEvents.push_back("follow:" + QuoteText(q.ContractCode));
  }
  int ActivePricePage() const override { return pricePage; }
  bool ArbitPageActive() const override { return arbitPageActive; }
  void UpdatePriceRow(int page, const TQuoteRecord& q) override {
    // Page and code are both part of the text: page 2 with code "X" gives "row:2:X".
    quoteEvents.push_back("row:" + std::to_string(page) + ":" + QuoteText(q.ContractCode));
  }
  void UpdateArbitLegs(const TQuoteRecord& q) override {
    quoteEvents.push_back("legs:" + QuoteText(q.ContractCode));
  }
  void UpdateArbitQuote(const TArbitQuoteRecord& q) override {
    quoteEvents.push_back("arbit:" + QuoteText(q.ArbitCode));
  }
  bool DepthFrameVisible() const override { return depthVisible; }
  void ShowLevelQuote(const TQuoteRecord& q) override {
    quoteEvents.push_back("level:" + QuoteText(q.ContractCode));
  }
  void ShowArbitLevelQuote(const TArbitQuoteRecord& q) override {
    quoteEvents.push_back("arbitlevel:" + QuoteText(q.ArbitCode));
  }
  // Helper-library calls: name and argument.
  std::vector<std::pair<std::string, std::string>> helperCalls;
  // No library is loaded; every call returns 0, whatever the name, so other return values can't be
  // played through this fake.
  int CallHelperLibrary(std::string_view name, const std::string& argument) override {
    helperCalls.emplace_back(std::string(name), argument);
    return 0;
  }

 private:
  // Not owned. The writer must outlive its use here, or SetLogWriter must be called with null
  // before the writer is destroyed; with null, records stay in logs only.
  TLogWriter* writer_ = nullptr;
};

}  // namespace fxdesk::testing
