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
#include "tradelink/IMainWindowServices.h"
#include "tradelink/uLogWriter.h"
#include "tradelink/uPluginGate.h"
#include "tradelink/uSessionRecord.h"
#include "tradelink/uSharedLists.h"
#include "tradelink/uTradeAnswerThread.h"

namespace fxdesk::testing {

class FakeMainWindowServices : public IMainWindowServices {
 public:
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
  // Links: link icons as "trade:0" / "push:1", the reconnect queue and how
  // often the reconnect timer was enabled.
  std::vector<std::string> linkIcons;
  std::vector<std::string> reconnectQueue;  // FReconnectQueue
  int reconnectTimerEnables = 0;
  std::vector<std::string> pendingMessages;  // FMessageList
  // Links: what tests set up. The queues are not owned.
  std::atomic<int> tradeLinkState{0};  // FTradeLinkState
  TPluginDispatchGate pluginGate;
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
  TROperator op;
  TSharedLists lists;
  ITradeGridFillers grids;
  platform::WindowHandle handle = 0;
  std::string userSubsystem;  // FUserSubsystem
  int tradePage = kTradePageOrders;

  // Also hands the records to a real log writer.
  void SetLogWriter(TLogWriter* writer) { writer_ = writer; }

  // The status line as it shows now: the last text and its colour (0 red,
  // 1 black; -1 before the first line of kind 0 or 1).
  std::string StatusText() const { return statusLines.empty() ? std::string() : statusLines.back().text; }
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
  void ShowEntrustHint(int kind, std::string_view text) override {
    entrustHints.push_back({kind, std::string(text)});
    if (!platform::trimBlanks(text).empty()) WriteLog(lkEntrust, text);
  }
  void WriteLog(int kind, std::string_view text) override {
    logs.push_back({kind, std::string(text)});
    if (writer_) writer_->WriteLog(kind, text);
  }
  void ShowWaitingAnswer(std::int32_t functionNo) override { waitingAnswers.push_back(functionNo); }
  void SetMainCaption(std::string_view clientName) override { captions.emplace_back(clientName); }
  void FindContract(std::string_view code, std::string& exchange, std::string& storedCode) override {
    fxdesk::FindContract(lists, code, exchange, storedCode);
  }
  int GetPriceDecimals(std::string_view code) override { return fxdesk::GetPriceDecimals(lists, code); }
  TSessionRecord& Session() override { return session; }
  TROperator& Operator() override { return op; }
  TSharedLists& Lists() override { return lists; }
  ITradeGridFillers& Grids() override { return grids; }
  platform::WindowHandle Handle() const override { return handle; }
  bool PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override {
    posted.push_back({msg, wParam, lParam});
    return true;
  }
  int ActiveTradePage() const override { return tradePage; }
  void QueryFund() override { ++fundQueries; }
  void QueryHold(std::string_view positionKey) override { holdQueries.emplace_back(positionKey); }
  int TradeLinkState() const override { return tradeLinkState.load(); }
  void SetLinkIconState(TLinkSide side, int state) override {
    linkIcons.push_back((side == TLinkSide::Trade ? "trade:" : "push:") + std::to_string(state));
  }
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
  void TokenHeartbeatAnswered() override { ++heartbeatAnswers; }
  std::string UserSubsystem() const override { return userSubsystem; }
  void SetUserSubsystem(std::string_view systemNo) override { userSubsystem = systemNo; }
  void HandOverToVip() override { ++handOvers; }
  void ShowNoticeAndClose(std::string_view text, std::string_view caption) override {
    closingNotices.push_back({std::string(text), std::string(caption)});
  }

 private:
  TLogWriter* writer_ = nullptr;
};

}  // namespace fxdesk::testing
