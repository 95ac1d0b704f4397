/*
 * Stands in for the main window so that code written against IMainWindowServices can run and be
 * checked without one. Calls that would act on a window append their arguments to public vectors
 * or raise counters, while queries return public fields that a test sets beforehand. Texts
 * arriving as views are copied into strings, so a record stays valid after the caller's buffer is
 * gone. A posted message is not dispatched and a sent entrust produces no answer. Contract lookups
 * differ: they run the real functions on the lists.
 */
#pragma once
// A main window for tests: records every status line, order hint, log record,
// waiting request, caption, posted message and query, heart-beat answer,
// hand-over and closing notice, and owns the shared state (session record,
// operator block, user subsystem) as plain objects that tests fill and
// inspect, and the shared lists; the grid fillers are an empty recorder.

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "tradelink/IMainWindowServices.h"
#include "tradelink/uEntrustRecord.h"
#include "tradelink/uLogWriter.h"
#include "tradelink/uPluginGate.h"
#include "tradelink/uQuoteRecords.h"
#include "tradelink/uReportRecords.h"
#include "tradelink/uSessionRecord.h"
#include "tradelink/uSharedLists.h"
#include "tradelink/uTradeAnswerThread.h"

namespace fxdesk::testing {

// The vectors only grow and the counters are never reset here, so a test that checks a second step
// compares with the earlier size or clears them itself.
class FakeMainWindowServices : public IMainWindowServices {
 public:
  // Shared by statusLines, entrustHints and logs. The meaning of kind depends on the list, so the
  // same number in two of them need not mean the same thing.
  struct Line {
    int kind;
    std::string text;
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
  // Reports, follow-ups and quotes.
  int pluginRechecks = 0;
  std::vector<char> tradeSounds;
  int holdSubscriptions = 0;
  std::vector<TEntrustRecord> sentEntrusts;       // SendEntrust
  std::vector<TEntrustRecord> confirmedEntrusts;  // ConfirmAndSendEntrust
  int entrustQueries = 0;
  std::vector<std::string> bailQueries;
  // Trade grids fed by reports and the calculation thread.
  struct EntrustPush {
    // Keeps the arguments of UpdateEntrustByPush except its untyped pointer, whose target cannot
    // be copied without knowing its type.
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
  std::vector<std::string> quoteEvents;  // "follow:CODE", "row:PAGE:CODE", "legs:CODE", "level:CODE",
                                         // "arbit:CODE", "arbitlevel:CODE"
  // Links: link icons as "trade:0" / "push:1", the reconnect queue and how
  // often the reconnect timer was enabled.
  std::vector<std::string> linkIcons;
  std::vector<std::string> reconnectQueue;  // FReconnectQueue
  int reconnectTimerEnables = 0;
  std::vector<std::string> pendingMessages;  // FMessageList
  // Links: what tests set up. The queues are not owned.
  std::atomic<int> tradeLinkState{0};  // FTradeLinkState
  // Handed out by address, so the fake must outlive any thread that still uses the gate.
  TPluginDispatchGate pluginGate;
  // Null until a test sets it, then returned as it is. The queue must stay alive for as long as
  // the code under test may use it.
  TTradeAnswerThreadProc* tradeAnswerQueue = nullptr;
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

  // --- what tests set up
  TSessionRecord session{};
  // Operator() returns a reference to this object, so changes made by the code under test can be
  // read here directly; session, lists and grids work alike.
  TROperator op;
  TSharedLists lists;
  ITradeGridFillers grids;
  platform::WindowHandle handle = 0;
  // Both input and output: SetUserSubsystem overwrites what a test put here, and UserSubsystem
  // returns the latest value.
  std::string userSubsystem;  // FUserSubsystem
  int tradePage = kTradePageOrders;
  bool onlyCancellable = false;
  bool showBusiness = false;
  bool businessDetails = false;
  bool groupPluginActive = false;
  // What SendEntrust returns. The entrust is recorded with false as well, so a refused one still
  // appears in sentEntrusts.
  bool sendEntrustResult = true;
  bool bailByDialog = false;
  int pricePage = 0;
  bool arbitPageActive = false;
  bool depthVisible = false;
  std::string headerFundAccount = "123456";  // written by FillEntrustHeader
  std::string contractExchType = "F3";       // GetContractExchType of any code
  std::string futuresAccountPrefix = "TC";   // GetFuturesAccount gives prefix + exchange + hedge

  // Also hands the records to a real log writer.
  void SetLogWriter(TLogWriter* writer) { writer_ = writer; }

  // The status line as it shows now: the last text and its colour (0 red,
  // 1 black; -1 before the first line of kind 0 or 1).
  std::string StatusText() const { return statusLines.empty() ? std::string() : statusLines.back().text; }
  // Walks back past kinds that are neither error nor info, so colour and text can come from
  // different entries. After kinds 0, 1 and then another kind, StatusText gives the third text
  // while the colour is 1.
  int StatusColour() const {
    for (auto it = statusLines.rbegin(); it != statusLines.rend(); ++it)
      if (it->kind == kStatusError || it->kind == kStatusInfo) return it->kind;
    return -1;
  }
  // Copies the texts of one kind in call order; a kind that was not logged gives an empty vector.
  // Entries that ShowEntrustHint wrote are found under lkEntrust.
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
  void ShowEntrustHint(int kind, std::string_view text) override {
    entrustHints.push_back({kind, std::string(text)});
    // Goes through WriteLog, so a hint with visible text also lands in logs and in an attached
    // writer. An empty or blank hint is recorded in entrustHints alone.
    if (!platform::trimBlanks(text).empty()) WriteLog(lkEntrust, text);
  }
  void WriteLog(int kind, std::string_view text) override {
    logs.push_back({kind, std::string(text)});
    if (writer_) writer_->WriteLog(kind, text);
  }
  void ShowWaitingAnswer(std::int32_t functionNo) override { waitingAnswers.push_back(functionNo); }
  void SetMainCaption(std::string_view clientName) override { captions.emplace_back(clientName); }
  void FindContract(std::string_view code, std::string& exchange, std::string& storedCode) override {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function. The result depends on what the test put into lists.
    fxdesk::FindContract(lists, code, exchange, storedCode);
  }
  int GetPriceDecimals(std::string_view code) override { return fxdesk::GetPriceDecimals(lists, code); }
  TSessionRecord& Session() override { return session; }
  TROperator& Operator() override { return op; }
  TSharedLists& Lists() override { return lists; }
  ITradeGridFillers& Grids() override { return grids; }
  platform::WindowHandle Handle() const override { return handle; }
  bool PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override {
    // The result is true each time, so callers see a post that worked. The message stays in
    // posted, and a test that needs the receiver's reaction hands it on itself.
    posted.push_back({msg, wParam, lParam});
    return true;
  }
  int ActiveTradePage() const override { return tradePage; }
  void QueryFund() override { ++fundQueries; }
  void QueryHold(std::string_view positionKey) override { holdQueries.emplace_back(positionKey); }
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
  void PlayTradeSound(char status) override { tradeSounds.push_back(status); }
  void SubscribeHoldQuotes() override { ++holdSubscriptions; }
  void FillEntrustHeader(TEntrustRecord& record) override {
    // Only the fund account is written; the record's other fields keep what the caller put there.
    platform::writeFixed(record.fund_account, headerFundAccount);
  }
  std::string GetContractExchType(std::string_view) override { return contractExchType; }
  std::string GetFuturesAccount(std::string_view exchType, std::string_view hedge) override {
    // The parts are joined without a separator: with the default prefix, exchange "F3" and hedge
    // "1" give "TCF31".
    return futuresAccountPrefix + std::string(exchType) + std::string(hedge);
  }
  bool SendEntrust(const TEntrustRecord& record) override {
    // A copy of the record as it stood at the call, so later edits by the caller do not alter the
    // entry.
    sentEntrusts.push_back(record);
    return sendEntrustResult;
  }
  // Asks nothing and does not call SendEntrust, so the entrust lands in confirmedEntrusts and
  // sentEntrusts stays unchanged.
  void ConfirmAndSendEntrust(const TEntrustRecord& record) override { confirmedEntrusts.push_back(record); }
  void QueryEntrusts() override { ++entrustQueries; }
  void QueryBailInfo(std::string_view positionStr) override { bailQueries.emplace_back(positionStr); }
  bool BailQueryByDialog() const override { return bailByDialog; }
  void FollowEntrustPrice(const TQuoteRecord& q) override {
    // The quote calls share one vector, which therefore also shows their order relative to each
    // other; the prefix tells which call it was.
    quoteEvents.push_back("follow:" + QuoteText(q.ContractCode));
  }
  int ActivePricePage() const override { return pricePage; }
  bool ArbitPageActive() const override { return arbitPageActive; }
  void UpdatePriceRow(int page, const TQuoteRecord& q) override {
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
  int TradeLinkState() const override { return tradeLinkState.load(); }
  void SetLinkIconState(TLinkSide side, int state) override {
    linkIcons.push_back((side == TLinkSide::Trade ? "trade:" : "push:") + std::to_string(state));
  }
  void AddToReconnectQueue(std::string_view link) override {
    // A name already waiting is not added again: "a", "b", "a" leaves two entries in the order of
    // first arrival.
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
  // Counts calls only. No THeartbeatCounter is lowered here, so a test of the timer rule has to
  // drive its own counter.
  void TokenHeartbeatAnswered() override { ++heartbeatAnswers; }
  std::string UserSubsystem() const override { return userSubsystem; }
  void SetUserSubsystem(std::string_view systemNo) override { userSubsystem = systemNo; }
  void HandOverToVip() override { ++handOvers; }
  void ShowNoticeAndClose(std::string_view text, std::string_view caption) override {
    closingNotices.push_back({std::string(text), std::string(caption)});
  }

 private:
  // Not owned: an attached writer must live as long as log lines may arrive. With null, lines go
  // to the vector alone.
  TLogWriter* writer_ = nullptr;
};

}  // namespace fxdesk::testing
