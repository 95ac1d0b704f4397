/*
 * Lets the link code run without a real window: an override records its arguments in public
 * members, returns a value the test set beforehand, or does both. No recorded call feeds back into
 * those preset values, so a test makes each such change itself. The calls list mixes many kinds of
 * view call in one sequence and so keeps their relative order, while statuses, logs, hints, posts
 * and queries have lists of their own and cannot be ordered against it. Texts are copied into
 * strings, so a record outlives the caller's buffer.
 */
#pragma once
// A VIP main window for tests: records every status line, order hint, log
// record, caption, posted message, link event, bail query and view update,
// and owns the state (session record, operator block, form state, lists) as
// plain objects that tests fill and inspect. Main thread only, except the
// operations the interface marks "any thread", which are safe here too.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tradelink/seam/FakeMainWindowServices.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/IMainWindowServices.h"

namespace vip::testing {

using fxdesk::testing::FakeEntryDialog;
using fxdesk::testing::FakeMiniEntrust;

// The entry panel as the trading answers write into it.
class FakeEntryPanel : public fxdesk::testing::FakeEntryPanelOf<IEntryPanel> {
 public:
  std::vector<std::string> tradingCodeFills;  // exchange types, in order
  bool hedgeEnabled = true;
  // The dash means no format was set yet; an empty format is a real value here.
  std::string priceFormat = "-";
  int infoShown = 0;
  int infoCleared = 0;
  bool quickEntrust = false;

  void FillTradingCodeCombo(std::string_view exch) override { tradingCodeFills.emplace_back(exch); }
  void SetHedgeEnabled(bool enabled) override { hedgeEnabled = enabled; }
  void SetPriceFormat(std::string_view format) override { priceFormat = format; }
  // The conditional yields the counter itself, so the increment changes the member: infoCleared
  // for null, infoShown otherwise. The answer is not read.
  void ShowContractInfo(TBizUnpacker* answer) override { ++(answer ? infoShown : infoCleared); }
  bool QuickEntrustChecked() const override { return quickEntrust; }
};

// The trade grids: every fill as "fill <grid> <function>", "insert <grid>"
// or "insertQuery <grid>".
class FakeTradeGrids : public ITradeGridFillers {
 public:
  std::vector<std::string> fills;
  bool fillResult = true;  // false: the fill stops part way

  // The call is recorded before the result is given, so a fill made to fail still appears in
  // fills. A positions answer (AdvGridQueryHold, kFillHold) reads "fill 5 1503". The unpacker is
  // left untouched.
  bool FillGridByFunction(TTradeGrid grid, TBizUnpacker&, std::int32_t gridFunction) override {
    fills.push_back("fill " + std::to_string(static_cast<int>(grid)) + " " + std::to_string(gridFunction));
    return fillResult;
  }
  void InsertEntrustRow(TTradeGrid grid, TBizUnpacker&) override {
    fills.push_back("insert " + std::to_string(static_cast<int>(grid)));
  }
  void InsertQueryEntrustRow(TTradeGrid grid, TBizUnpacker&) override {
    fills.push_back("insertQuery " + std::to_string(static_cast<int>(grid)));
  }
  // Every orders answer handled: the grid it was shown in, -1 for none.
  std::vector<int> entrustsAnswered;
  // A page of the orders is still on its way after each answer.
  bool entrustPagesToCome = false;
  // The result is the flag reversed: with entrustPagesToCome set it returns false, which tells the
  // handler not to report success yet. The enum is unsigned, so -1 cannot be mistaken for a grid.
  bool EntrustsAnswered(std::optional<TTradeGrid> shown) override {
    entrustsAnswered.push_back(shown ? static_cast<int>(*shown) : -1);
    return !entrustPagesToCome;
  }
};

// State, lists, grids and panels are lent by reference or pointer to members, so this object must
// outlive the code that uses it. TradeLinkLost keeps the interface's empty default, and a call to
// it leaves no record.
class FakeMainWindowServices : public IMainWindowServices {
 public:
  struct Status {
    std::uint8_t kind;
    std::string text;
  };
  struct Log {
    int kind;
    std::string text;
  };
  struct Posted {
    platform::WindowHandle window;  // 0 for the main window
    std::uint32_t msg;
    platform::WParam wParam;
    platform::LParam lParam;
  };
  // One call on a view, as text: "remove 0 1001", "update 0 1001 - 6",
  // "update 1 1001 4 8", "add 1 1001/F-7", "price 2 IF2412", "depth IF2412",
  // "follow IF2412", "sound 6", "refresh", "afterWithdraw 1001",
  // "reverseOpen 1001", "link trade 1", "reconnect 2", "reconnectTimer".
  std::vector<std::string> calls;
  // The codes of the quotes the positions' profits were moved by.
  std::vector<std::string> holdQuotes;

  std::vector<Status> statuses;
  std::vector<Log> logs;
  std::vector<std::pair<int, std::string>> hints;
  std::vector<std::string> captions;
  std::vector<Posted> posted;
  std::vector<std::string> bailQueries;

  TSessionRecord session{};
  TROperator op;
  TMainFormState state;
  TSharedLists lists;
  platform::WindowHandle waitWindow = 0;
  // Atomic because TradeLinkState may be called from any thread while a test changes the value.
  std::atomic<int> tradeLinkState{0};
  int pricePage = 0;
  int tradePage = 0;
  bool depthVisible = false;
  // The queue and push pointers are borrowed, not owned. They are plain pointers read from any
  // thread, so set them before other threads start and keep their targets alive until those
  // threads end.
  fxdesk::TTradeAnswerThreadProc* answerQueue = nullptr;
  ::TBaseProessThread* marketQueue = nullptr;
  ::TBaseProessThread* realBackQueue = nullptr;
  TFuturesR4Comm* pushComm = nullptr;

  // Messages of one id posted to one window (0: the main window), in order.
  std::vector<Posted> PostedOf(std::uint32_t msg, platform::WindowHandle window = 0) const {
    std::vector<Posted> out;
    for (const Posted& p : posted)
      if (p.msg == msg && p.window == window) out.push_back(p);
    return out;
  }
  // An empty result means either no status line or a last one with empty text; look at statuses to
  // tell them apart.
  std::string LastStatus() const { return statuses.empty() ? std::string() : statuses.back().text; }

  void ShowStatusMessage(std::uint8_t kind, std::string_view text) override {
    statuses.push_back({kind, std::string(text)});
  }
  void ShowEntrustHint(int kind, std::string_view text) override {
    // Empty hints are dropped here, whereas ShowStatusMessage records empty texts too.
    if (!text.empty()) hints.emplace_back(kind, std::string(text));
  }
  void WriteLog(int kind, std::string_view text) override { logs.push_back({kind, std::string(text)}); }
  void SetMainCaption(std::string_view clientName) override { captions.emplace_back(clientName); }

  TSessionRecord& Session() override { return session; }
  TROperator& Operator() override { return op; }
  TMainFormState& FormState() override { return state; }
  TSharedLists& Lists() override { return lists; }

  // Matches the 0 that PostMainMessage stores and that PostedOf looks for by default.
  platform::WindowHandle Handle() const override { return 0; }
  bool PostMainMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override {
    posted.push_back({0, msg, wParam, lParam});
    return true;
  }
  platform::WindowHandle WaitWindow() const override { return waitWindow; }
  bool PostToWindow(platform::WindowHandle window, std::uint32_t msg, platform::WParam wParam,
                    platform::LParam lParam) override {
    // Zero stands for a window that does not exist. Recording such a post would file it among the
    // main window's messages, which also carry 0.
    if (window == 0) return false;
    posted.push_back({window, msg, wParam, lParam});
    return true;
  }

  int TradeLinkState() const override { return tradeLinkState.load(); }
  // Only the call is noted; tradeLinkState stays as the test set it.
  void SetLinkIconState(TLinkSide side, int state) override {
    calls.push_back(std::string("link ") + (side == TLinkSide::Trade ? "trade " : "push ") +
                    std::to_string(state));
  }
  // Repeats are recorded too, although the interface adds a link to the queue just once, so a test
  // can count the requests.
  void AddToReconnectQueue(std::string_view link) override {
    calls.push_back("reconnect " + std::string(link));
  }
  void EnableReconnectTimer() override { calls.emplace_back("reconnectTimer"); }
  fxdesk::TTradeAnswerThreadProc* TradeAnswerQueue() override { return answerQueue; }
  ::TBaseProessThread* MarketPriceQueue() override { return marketQueue; }
  ::TBaseProessThread* RealBackQueue() override { return realBackQueue; }
  TFuturesR4Comm* PushComm() override { return pushComm; }

  void QueryBailInfo(std::string_view positionStr) override { bailQueries.emplace_back(positionStr); }

  void FollowEntrustPrice(const TQuoteRecord& q) override { calls.push_back("follow " + Code(q)); }
  int ActivePricePage() const override { return pricePage; }
  void UpdatePriceRow(int page, const TQuoteRecord& q) override {
    calls.push_back("price " + std::to_string(page) + " " + Code(q));
  }
  bool DepthFrameVisible() const override { return depthVisible; }
  void ShowLevelQuote(const TQuoteRecord& q) override { calls.push_back("depth " + Code(q)); }
  // Kept out of calls, so a test comparing that list does not see profit updates.
  void CalculateHoldProfits(const TQuoteRecord& q) override { holdQuotes.push_back(Code(q)); }

  int ActiveTradePage() const override { return tradePage; }
  void SendAfterWithdraw(const TEntrustReportRecord& r) override {
    calls.push_back("afterWithdraw " + std::to_string(r.Shared.entrust_no));
  }
  void SendReverseOpenOrder(const TBusinessReportRecord& r) override {
    calls.push_back("reverseOpen " + std::to_string(r.entrust_no));
  }
  void RemoveEntrustRow(TTradeGrid grid, std::int32_t entrustNo) override {
    calls.push_back("remove " + GridNo(grid) + " " + std::to_string(entrustNo));
  }
  // A fill is written as amount/total and its absence as a dash. On grid 1, order 1001 with amount
  // "4", total 10 and status "8" gives "update 1 1001 4/10 8"; an order report with status "6" on
  // grid 0 gives "update 0 1001 - 6".
  void UpdateEntrustByPush(TTradeGrid grid, std::int32_t entrustNo, const std::optional<TPushedFill>& fill,
                           std::string_view status) override {
    calls.push_back("update " + GridNo(grid) + " " + std::to_string(entrustNo) + " " +
                    (fill ? fill->amount + "/" + std::to_string(fill->total) : std::string("-")) + " " +
                    std::string(status));
  }
  // Recorded as "listOrder", since "follow" already marks FollowEntrustPrice.
  void FollowReportedOrder(TTradeGrid grid, std::int32_t entrustNo) override {
    calls.push_back("listOrder " + GridNo(grid) + " " + std::to_string(entrustNo));
  }
  void AddBusinessByPush(TTradeGrid grid, const TBusinessReportRecord& r) override {
    calls.push_back("add " + GridNo(grid) + " " + std::to_string(r.entrust_no) + "/" +
                    ReportText(r.futu_business_no));
  }
  void RequestDelayedRefresh() override { calls.emplace_back("refresh"); }
  void PlayTradeSound(char status) override { calls.push_back(std::string("sound ") + status); }

  // ---- order entry
  FakeEntryPanel entryPanel;
  // The exists flags decide whether a window is lent or null. The object itself stays, so its
  // records can still be read after the flag is cleared. Only the entry panel exists by default.
  bool entryPanelExists = true;
  FakeMiniEntrust mini;
  bool miniExists = false;
  FakeEntryDialog modi, holdDone, lockHold;
  bool modiExists = false, holdDoneExists = false, lockHoldExists = false;
  FakeTradeGrids grids;
  bool pricePanelShown = false;
  std::string depthContract;
  std::vector<std::string> levelCodes;
  std::string subscribedCodes;
  std::vector<std::string> subscriptions;
  std::vector<std::string> contractChecks;  // "code/asker"
  std::vector<std::string> entrustQueries;
  int reverseMatches = 0;
  int followUpRuns = 0;
  bool showBusinessDetail = false;
  bool bankTabVisible = false;
  std::string canDrawMoney = "-";

  ITradeGridFillers& Grids() override { return grids; }
  IEntryPanel* EntryPanel() override { return entryPanelExists ? &entryPanel : nullptr; }
  IMiniEntrust* MiniEntrust() override { return miniExists ? &mini : nullptr; }
  IEntryDialog* ModiPriceWindow() override { return modiExists ? &modi : nullptr; }
  IEntryDialog* HoldDoneWindow() override { return holdDoneExists ? &holdDone : nullptr; }
  IEntryDialog* LockHoldWindow() override { return lockHoldExists ? &lockHold : nullptr; }
  bool PricePanelShown() const override { return pricePanelShown; }
  std::string DepthFrameContract() const override { return depthContract; }
  void SetLevelCode(std::string_view code) override { levelCodes.emplace_back(code); }
  std::string SubscribedCodes() const override { return subscribedCodes; }
  // Does not extend subscribedCodes; a test that needs the new codes reported back must set that
  // member.
  void SubscribeVisibleQuotes(std::string_view codes) override { subscriptions.emplace_back(codes); }
  void CheckContract(std::string_view code, TCheckAsker asker) override {
    // The asker is written as its enum number: a check of IF2412 for ModiPrice gives "IF2412/2".
    contractChecks.push_back(std::string(code) + "/" + std::to_string(static_cast<int>(asker)));
  }
  void QueryEntrusts(std::string_view positionStr) override { entrustQueries.emplace_back(positionStr); }
  // Counted without reading the answer, so the unpacker's state is the same for whatever the
  // handler does next.
  void MatchReverseOpenEntrust(TBizUnpacker&) override { ++reverseMatches; }
  void RunFollowUpActions(TBizUnpacker&) override { ++followUpRuns; }
  bool ShowBusinessDetail() const override { return showBusinessDetail; }
  bool BankTabVisible() const override { return bankTabVisible; }
  void SetCanDrawMoney(std::string_view text) override { canDrawMoney = text; }

 private:
  static std::string Code(const TQuoteRecord& q) { return ReportText(q.ContractCode); }
  // A scoped enum does not convert to a number by itself, hence the cast. The number is the
  // position in TTradeGrid, so inserting a grid before others changes the texts that tests
  // compare.
  static std::string GridNo(TTradeGrid grid) { return std::to_string(static_cast<int>(grid)); }
};

}  // namespace vip::testing
