// The trading answers: which window a contract check reaches, what the
// checks, the order and the cancels change, and which grid each query fills.

#include <gtest/gtest.h>

#include "sim/SimPack.h"
#include "tradelink/answers/AnswerFixture.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/seam/FakeMainWindowServices.h"

namespace viptest {
namespace {

using answers_test::ErrorRow;
using answers_test::Table;
using fxsim::SimTable;
using namespace vip;
using Fake = vip::testing::FakeMainWindowServices;

// The stamp that Dispatch uses unless told otherwise. Order and cancel hints are expected to begin
// with it.
constexpr char kStamp[] = "09:30:00 001 ->";

// The row must follow the column list: step, limits, the two opposite prices, then exchange and
// code. The parameters have another order, exchange and code first, so that the prices can be left
// at 0 where a test does not care about them.
SimTable ContractCheck(const char* exch, const char* code, double step = 1, double up = 0, double down = 0,
                       double saleLow = 0, double buyHigh = 0) {
  return Table({{"futu_price_step", 'F', 20, 4},
                {"uplimited_price", 'F', 20, 4},
                {"downlimited_price", 'F', 20, 4},
                {"sale_low_price", 'F', 20, 4},
                {"buy_high_price", 'F', 20, 4},
                {"futu_exch_type", 'S'},
                {"contract_code", 'S'}},
               {{step, up, down, saleLow, buyHigh, std::string(exch), std::string(code)}});
}

// Runs packed answers through the real dispatcher against a fake main window. The fake records
// what each window was given, and the tests read those records. State stays between dispatches
// within one test, which several tests rely on.
class TradingAnswers : public ::testing::Test {
 protected:
  // Must stay above the dispatcher, which is built from it: members are initialised in the order
  // they are declared.
  Fake main;
  TProcessRecvData proc{main};
  TBizPacketReader reader;
  // A member so that the packed text lives on after Dispatch returns, as long as the reader that
  // was opened on it.
  std::string body;

  // The error number goes both into the packed answer and to the dispatcher, so the two cannot
  // disagree. An empty stamp can be passed for a synchronous answer.
  void Dispatch(std::int32_t functionNo, std::int32_t errorNo, const SimTable& table,
                const std::string& stamp = kStamp) {
    body = table.Pack(TBizFormat::Biz2, errorNo);
    proc.DispatchAnswer(functionNo, errorNo, reader.Open(body), stamp);
  }
  // Copies the texts, so the result does not follow later status lines. Tests that take the last
  // one need at least one line to have been shown.
  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> out;
    for (const auto& s : main.statuses) out.push_back(s.text);
    return out;
  }
};

// Which window took a contract check: "entry", "mini", "modi", "reverse",
// "lock", "status" (a failure on the status line) or "".
std::string Consumer(const Fake& m) {
  // The marks are looked at in a fixed order and the first one found decides. If two windows took
  // the same answer, the later one would not be seen here, so start from a fake on which no mark
  // is set.
  if (!m.mini.contractChecks.empty()) return "mini";
  // The upper limit is the mark, so an answer meant for this dialog needs a limit other than 0.
  if (m.modi.upper != 0) return "modi";
  if (!m.holdDone.priceText.empty()) return "reverse";
  // The step tag is -1 until a check fills it.
  if (m.lockHold.priceStepTag != -1) return "lock";
  if (!m.entryPanel.codeHint.empty()) return "entry";
  // Reached when no window shows a mark. The text of the failed check is searched for, because
  // other status lines may be there as well.
  for (const auto& st : m.statuses)
    if (st.text.find("『检查合约代码』失败") != std::string::npos) return "status";
  return "";
}

// ---------------------------------------------------------------------------
// 622102: who takes the answer

TEST_F(TradingAnswers, ContractCheckWithoutAskerFollowsTheWindowsInOrder) {
  // Nobody is noted as the asker here, so the windows' own state decides. In several rows windows
  // further down are ready too, which proves the order and not just the choice: the amend row has
  // reverse open and lock running as well. The second row shows that a failure passes by the open
  // amend dialog and goes to the status line.
  struct Case {
    const char* what;
    bool miniShows, modiShows, reverse, lock, error;
    const char* consumer;
  } cases[] = {
      {"mini window first, even on failure", true, true, true, true, true, "mini"},
      {"failure to the status line", false, true, false, false, true, "status"},
      {"amend dialog", false, true, true, true, false, "modi"},
      {"reverse open", false, false, true, true, false, "reverse"},
      {"lock", false, false, false, true, false, "lock"},
      {"entry", false, false, false, false, false, "entry"},
  };
  for (const Case& c : cases) {
    // A new fake and dispatcher for each row, since the marks that tell the consumer would
    // otherwise stay from the row before.
    Fake m;
    TProcessRecvData p{m};
    // All four windows exist in each row. What differs is whether they show or whether their
    // operation is running.
    m.miniExists = m.modiExists = m.holdDoneExists = m.lockHoldExists = true;
    m.mini.showing = c.miniShows;
    m.modi.showing = c.modiShows;
    m.state.FReverseOpenRunning = c.reverse;
    m.state.FLockRunning = c.lock;
    m.entryPanel.codeText = "SR601";
    // Opposite sides on purpose: 1 here must pick 5500 and 2 in the lock must pick 5490, so a
    // window that takes the wrong side's price is caught.
    m.holdDone.buySellTag = 1;
    m.lockHold.buySellTag = 2;
    const SimTable answer =
        c.error ? ErrorRow("无此合约") : ContractCheck("F1", "SR601", 1, 6000, 5000, 5500, 5490);
    const std::string packed = answer.Pack(TBizFormat::Biz2, c.error ? -1 : 0);
    // A synchronous answer carries no stamp and waits in no queue.
    p.DispatchAnswer(FN_CHECK_CONTRACT, c.error ? -1 : 0, reader.Open(packed), "");
    // Expects the name of the window that took the answer, with the row's description to tell
    // which case failed.
    EXPECT_EQ(Consumer(m), c.consumer) << c.what;
    if (std::string(c.consumer) == "lock") {
      EXPECT_EQ(m.lockHold.priceText, "5490") << "a sell takes the highest bid";
      EXPECT_EQ(m.lockHold.priceStepTag, 100) << "a step of 1 in hundredths";
      EXPECT_EQ(m.lockHold.exchangeHint, "F1");
    }
    if (std::string(c.consumer) == "reverse") {
      EXPECT_EQ(m.holdDone.priceText, "5500");
    }
    if (std::string(c.consumer) == "modi") {
      // The lower limit is checked here because the upper one has already served as the mark.
      EXPECT_EQ(m.modi.lower, 5000);
    }
  }
}

// Walks through one queue of noted checks. Asked notes a window and its contract, an answer is
// paired by the contract it names, and Open counts the checks still waited for. The stages build
// on each other: marks left from an earlier stage are reset by hand where the next one needs them
// empty, so moving a stage means looking at what it inherits.
TEST_F(TradingAnswers, EachContractCheckAnswerReachesTheWindowThatAskedIt) {
  // The entry asked, then the mini window opened and asked: the first
  // answer is the entry's although the mini window shows.
  main.miniExists = true;
  main.entryPanel.codeText = "cu2601";
  // The order of these two calls is the order of asking, and the mini window, which would win if
  // no asker were known, comes second.
  main.state.FContractChecks.Asked(TCheckAsker::MainEntry, "cu2601");
  main.state.FContractChecks.Asked(TCheckAsker::MiniEntrust, "SR601");
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F3", "cu2601"));
  EXPECT_EQ(main.entryPanel.codeHint, "F3");
  EXPECT_TRUE(main.mini.contractChecks.empty());
  // The second answer names SR601 and so goes to the mini window. True in its list stands for a
  // successful check.
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F1", "SR601"));
  EXPECT_EQ(main.mini.contractChecks, std::vector<bool>{true});
  EXPECT_EQ(main.entryPanel.codeHint, "F3") << "the mini window's answer leaves the entry alone";
  EXPECT_EQ(Consumer(main), "mini");
  EXPECT_TRUE(main.statuses.back().text.empty()) << "only the entry's answer cleared the status line";

  // The amend dialog asked and was closed before the answer: nobody takes it.
  main.modiExists = true;
  // The dialog still exists but is no longer shown, which is enough for it to be passed over.
  main.modi.showing = false;
  main.state.FContractChecks.Asked(TCheckAsker::ModiPrice, "m2601");
  // Emptied because the first stage left F3 here; a wrong delivery to the entry could otherwise
  // not be told from the old value.
  main.entryPanel.codeHint = "";
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F2", "m2601", 1, 3000, 2800));
  EXPECT_EQ(main.entryPanel.codeHint, "");
  EXPECT_EQ(main.modi.upper, 0);
  // The check counts as done although no window took its answer. Were it left in the queue, it
  // could take a later failure that names no contract.
  EXPECT_EQ(main.state.FContractChecks.Open(), 0u);

  // A failed check of the mini window goes to it, not to the status line.
  main.state.FContractChecks.Asked(TCheckAsker::MiniEntrust, "SR601");
  // Remembered so that a new line can be noticed, as earlier stages have already shown some.
  const std::size_t statuses = main.statuses.size();
  Dispatch(FN_CHECK_CONTRACT, -1, ErrorRow("无此合约"));
  // False is added behind the true of the earlier answer: the window is told of the failure
  // itself.
  EXPECT_EQ(main.mini.contractChecks, (std::vector<bool>{true, false}));
  EXPECT_EQ(main.statuses.size(), statuses);

  // An answer that never came shifts no other pairing: the mini window's
  // check of SR601 is never answered, the entry's answer still reaches it.
  main.mini.contractChecks.clear();
  main.entryPanel.codeHint = "";
  main.state.FContractChecks.Asked(TCheckAsker::MiniEntrust, "SR601");
  main.state.FContractChecks.Asked(TCheckAsker::MainEntry, "cu2601");
  // The answer spells the contract in capitals while it was asked in small letters, so the pairing
  // must ignore case. Finding the second check drops the older one for SR601, which brings the
  // count to 0.
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F3", "CU2601"));
  EXPECT_EQ(main.entryPanel.codeHint, "F3");
  EXPECT_TRUE(main.mini.contractChecks.empty());
  EXPECT_EQ(main.state.FContractChecks.Open(), 0u) << "the lost check is not waited for any more";

  // The amend dialog asks: its answer fills its limits, not the entry.
  main.modi.showing = true;
  main.entryPanel.codeHint = "";
  // The dialog now shows, so the same contract whose answer was dropped before is delivered to it.
  main.state.FContractChecks.Asked(TCheckAsker::ModiPrice, "m2601");
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F2", "m2601", 1, 3000, 2800));
  EXPECT_EQ(main.modi.upper, 3000);
  EXPECT_EQ(main.entryPanel.codeHint, "");

  // A failure names no contract: the oldest check whose window still waits
  // takes it; the amend dialog then goes on without limits.
  main.modi.upper = 0;
  // Hidden so that its check, although the older one, has no window waiting and is passed over in
  // favour of the dialog's.
  main.mini.showing = false;
  main.state.FContractChecks.Asked(TCheckAsker::MiniEntrust, "SR601");
  main.state.FContractChecks.Asked(TCheckAsker::ModiPrice, "m2601");
  // A positive code is a failure just as -1 is. The check of the hidden window is dropped on the
  // way, so no check is left open.
  Dispatch(FN_CHECK_CONTRACT, 31001, ErrorRow("合约代码不存在"));
  EXPECT_TRUE(main.mini.contractChecks.empty());
  // The dialog is told once that its check failed, so it does not wait for limits that will not
  // come.
  EXPECT_EQ(main.modi.checkFailures, 1);
  EXPECT_EQ(main.state.FContractChecks.Open(), 0u);
}

// ---------------------------------------------------------------------------
// 622102 into the entry

TEST_F(TradingAnswers, ContractCheckFillsTheEntry) {
  // Each row types the contract in the wrong case and expects the answer's spelling back in the
  // entry: sr601 becomes SR601, CU2601 becomes cu2601. The hedge choice is enabled for F1 to F3
  // and disabled for F4.
  struct Case {
    const char* exch;
    const char* typed;
    const char* shown;
    bool hedge;
  } cases[] = {{"F1", "sr601", "SR601", true},
               {"F2", "M2601", "m2601", true},
               {"F3", "CU2601", "cu2601", true},
               {"F4", "if2601", "IF2601", false}};
  for (const Case& c : cases) {
    main.entryPanel.codeText = c.typed;
    // A step of 0.2 gives a tag of 200, so the entry counts thousandths, whereas the lock counts
    // hundredths. The same step gives one decimal in the price format.
    Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck(c.exch, c.shown, 0.2));
    EXPECT_EQ(main.entryPanel.codeText, c.shown) << c.exch;
    EXPECT_EQ(main.entryPanel.codeHint, c.exch);
    EXPECT_EQ(main.entryPanel.hedgeEnabled, c.hedge) << c.exch;
    // The trading codes are filled again for the exchange of each answer; the last fill must be
    // the current one.
    EXPECT_EQ(main.entryPanel.tradingCodeFills.back(), c.exch);
    EXPECT_EQ(main.entryPanel.priceStepTag, 200);
    EXPECT_EQ(main.entryPanel.priceFormat, "%.1f");
    // Zero marks a contract that passed the check; after a failed one the tag is -1.
    EXPECT_EQ(main.entryPanel.codeTag, 0);
  }
  // Once for each of the four answers.
  EXPECT_EQ(main.entryPanel.infoShown, 4);
}

// The third item exists for F3 and goes away for F2. The steps run on one entry, so each answer
// starts from the list and the choice that the one before left.
TEST_F(TradingAnswers, CloseTodayItemFollowsTheExchange) {
  main.entryPanel.openCloseItems = {"1 开仓", "2 平仓"};
  main.entryPanel.codeText = "cu2601";
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F3", "cu2601"));
  ASSERT_EQ(main.entryPanel.openCloseItems.back(), "4 平今仓");
  // Chooses the third item. The second answer for the same exchange must neither add it again nor
  // move the choice.
  main.entryPanel.openCloseIndex = 2;
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F3", "cu2601"));
  EXPECT_EQ(main.entryPanel.OpenCloseText(), "4 平今仓") << "kept for F3";
  main.entryPanel.codeText = "m2601";
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F2", "m2601"));
  EXPECT_EQ(main.entryPanel.openCloseItems, (std::vector<std::string>{"1 开仓", "2 平仓"}));
  // Index 2 would point past the end of the two items left, so the choice falls back to the first.
  EXPECT_EQ(main.entryPanel.openCloseIndex, 0);
}

// One answer sets off three things: a subscription for the quotes, a request for the depth and the
// price of the opposite side. The second half repeats the check with none of them needed and
// expects no further call.
TEST_F(TradingAnswers, ContractCheckSubscribesDepthAndOppositePrice) {
  main.entryPanel.codeText = "cu2601";
  main.entryPanel.priceMode = 1;
  // The list holds cu26011, which begins with the contract asked for. A plain text search would
  // take cu2601 as subscribed, so whole codes have to be compared.
  main.subscribedCodes = "cu26011,m2601,";
  main.pricePanelShown = true;
  // The price panel shows and stands on another contract, so the depth must be asked for again.
  main.depthContract = "m2601";
  main.state.FPriceFromHold = true;
  // With this side chosen, the price must be the last argument of the answer, 61000, and not
  // 61010.
  main.entryPanel.buySellIndex = 1;
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F3", "cu2601", 10, 0, 0, 61010, 61000));
  // The new code is put behind the list with a comma of its own, and since the list already ended
  // in one, two commas stand together.
  EXPECT_EQ(main.subscriptions, std::vector<std::string>{"cu26011,m2601,,cu2601"});
  EXPECT_EQ(main.levelCodes, std::vector<std::string>{"cu2601"});
  EXPECT_EQ(main.entryPanel.priceText, "61000");
  EXPECT_TRUE(main.entryPanel.priceSelected);
  // The flag is used up by one answer, so the next check does not overwrite a price the user has
  // typed since.
  EXPECT_FALSE(main.state.FPriceFromHold);
  // A step of 10 needs no decimals.
  EXPECT_EQ(main.entryPanel.priceFormat, "%.0f");

  // Subscribed already, frame on the contract, nothing asked of the price.
  main.subscribedCodes = "m2601,cu2601,";
  // The panel already stands on this contract, and its code is in the list as a whole entry.
  main.depthContract = "cu2601";
  main.entryPanel.priceText = "1";
  Dispatch(FN_CHECK_CONTRACT, 0, ContractCheck("F3", "cu2601", 10));
  // The count is still the one from the first half, so nothing was subscribed twice.
  EXPECT_EQ(main.subscriptions.size(), 1u);
  EXPECT_EQ(main.levelCodes.size(), 1u);
  EXPECT_EQ(main.entryPanel.priceText, "1");
}

// A failure must leave what the entry had: the step tag stays 500 and no trading codes are filled.
// The blank at the end of the error text is cut before it is shown.
TEST_F(TradingAnswers, FailedContractCheckLeavesTheEntry) {
  main.entryPanel.codeText = "xx";
  main.entryPanel.priceStepTag = 500;
  Dispatch(FN_CHECK_CONTRACT, -1, ErrorRow("无此合约 "));
  EXPECT_EQ(StatusTexts().back(), "『检查合约代码』失败：无此合约");
  EXPECT_EQ(main.entryPanel.priceStepTag, 500);
  EXPECT_TRUE(main.entryPanel.tradingCodeFills.empty());
  EXPECT_EQ(main.entryPanel.codeTag, -1);
}

// ---------------------------------------------------------------------------
// 622103, 622104

TEST_F(TradingAnswers, PriceCheckShowsTheMaximumQuantity) {
  // One answer serves both the entry and the mini window. 12.0 is shown as 12, without decimals.
  main.miniExists = true;
  const SimTable ok = Table({{"enable_amount", 'F', 20, 2}}, {{12.0}});
  Dispatch(FN_CHECK_ENTRUST_PRICE, 0, ok);
  EXPECT_EQ(main.entryPanel.enableAmount, "12");
  EXPECT_EQ(main.mini.enableAmount, "12");
  EXPECT_EQ(StatusTexts().back(), "『检查委托价格』返回成功");
  Dispatch(FN_CHECK_ENTRUST_PRICE, -1, ErrorRow("价格超限 "));
  // While the mini window shows, it takes the failure on a status line of its own; hidden, it
  // leaves it to the main window's line, as the last step expects.
  EXPECT_EQ(main.mini.statusLines.back(), (std::pair<int, std::string>{0, "价格超限"}));
  main.mini.showing = false;
  Dispatch(FN_CHECK_ENTRUST_PRICE, -1, ErrorRow("价格超限"));
  EXPECT_EQ(StatusTexts().back(), "『检查委托价格』失败：价格超限");
}

// Just the direction varies. The account has blanks on both sides and the balance three decimals,
// so that trimming and rounding show in what the windows get.
SimTable OrderAnswer(const char* direction) {
  return Table({{"entrust_no", 'I'},
                {"contract_code", 'S'},
                {"entrust_bs", 'S'},
                {"hedge_type", 'S'},
                {"futures_account", 'S'},
                {"futures_direction", 'S'},
                {"futu_entrust_price", 'F', 20, 4},
                {"entrust_amount", 'F', 20, 2},
                {"enable_balance", 'F', 20, 2}},
               {{std::int32_t{1001}, std::string("SR601"), std::string("2"), std::string("0"),
                 std::string(" T001 "), std::string(direction), 5600.0, 2.0, 123456.789}});
}

// One answer writes a hint, a grid row, the available money and the mini window's result. Which
// grid gets the row depends on the page shown.
TEST_F(TradingAnswers, OrderAnswerWritesTheHintTheRowAndTheMoney) {
  main.lists.FContractList = {"F1,SR601,白糖,10,1.000,1,1000,10%"};
  main.miniExists = true;
  Dispatch(FN_SEND_ENTRUST, 0, OrderAnswer("1"));
  ASSERT_EQ(main.hints.size(), 1u);
  // Traced from the answer: side 2 becomes 卖出, hedge type 0 becomes 投机, the account loses its
  // blanks, direction 1 becomes 开仓, and 5600.0 and 2.0 lose their decimals. The first number of
  // the pair is the error number.
  EXPECT_EQ(main.hints[0],
            (std::pair<int, std::string>{
                0, std::string(kStamp) + "委托指令已发出！委托号：1001|SR601|卖出(投机,T001)|开仓|5600|2|"}));
  EXPECT_EQ(main.grids.fills, std::vector<std::string>{"insert 0"});
  // 123456.789 is rounded to two decimals.
  EXPECT_EQ(main.entryPanel.enableMoney, "123456.79");
  // The mini window gets 1 for success and a shorter text without the stamp; a refusal gives it 0.
  EXPECT_EQ(main.mini.results.back(), (std::pair<int, std::string>{1, "委托指令已发出！委托号：1001"}));
  EXPECT_EQ(main.reverseMatches, 1);

  main.tradePage = kTradePageQueryEntrust;
  Dispatch(FN_SEND_ENTRUST, 0, OrderAnswer("1"));
  main.tradePage = kTradePageFund;
  // The fund page has no grid for orders, so the third answer adds no row.
  Dispatch(FN_SEND_ENTRUST, 0, OrderAnswer("1"));
  EXPECT_EQ(main.grids.fills, (std::vector<std::string>{"insert 0", "insertQuery 2"}));

  Dispatch(FN_SEND_ENTRUST, -1, ErrorRow("资金不足 "));
  // A refusal carries -1, and the reason is trimmed before it is put behind the text.
  EXPECT_EQ(main.hints.back(),
            (std::pair<int, std::string>{-1, std::string(kStamp) + "委托指令发送失败：资金不足"}));
  EXPECT_EQ(main.mini.results.back(), (std::pair<int, std::string>{0, "委托指令发送失败！资金不足"}));
}

// The rows depend on their order, as the items stay from one answer to the next. Direction 4 adds
// the third item once and then finds it, and the unknown 9 changes neither the choice nor the
// list.
TEST_F(TradingAnswers, OneClickOrderKeepsItsOpenClose) {
  struct Case {
    const char* direction;
    int index;
    std::size_t items;
  } cases[] = {{"2", 1, 2}, {"1", 0, 2}, {"4", 2, 3}, {"4", 2, 3}, {"9", 2, 3}};
  main.entryPanel.openCloseItems = {"1 开仓", "2 平仓"};
  main.entryPanel.quickEntrust = true;
  for (const Case& c : cases) {
    Dispatch(FN_SEND_ENTRUST, 0, OrderAnswer(c.direction));
    EXPECT_EQ(main.entryPanel.openCloseIndex, c.index) << c.direction;
    EXPECT_EQ(main.entryPanel.openCloseItems.size(), c.items) << c.direction;
  }
  // With the one-click mode off, direction 1 would have moved the choice to 0 if it were still
  // followed; it stays at 2, so the user's own choice is kept.
  main.entryPanel.quickEntrust = false;
  Dispatch(FN_SEND_ENTRUST, 0, OrderAnswer("1"));
  EXPECT_EQ(main.entryPanel.openCloseIndex, 2);
}

// ---------------------------------------------------------------------------
// 622105, 1059

TEST_F(TradingAnswers, CancelAnswersQueryTheOrdersUnlessTheCancelAllDoes) {
  // A successful cancel asks for the orders again and, as the entry holds a contract, checks that
  // contract anew.
  main.entryPanel.codeText = "SR601";
  Dispatch(FN_WITHDRAW_ENTRUST, 0, ErrorRow(""));
  EXPECT_EQ(main.hints.back().second, std::string(kStamp) + "委托撤单指令已发出！");
  EXPECT_EQ(main.entrustQueries, std::vector<std::string>{"99999999"});
  EXPECT_EQ(main.contractChecks, std::vector<std::string>{"SR601/0"});

  // Marks the cancel as part of a cancel of all orders. The answer then resets the tag and sends
  // no query of its own, as one for each order would be too many.
  main.state.FWithDrawAllTag = 1;
  // With no contract in the entry there is nothing to check, so that count stays at one.
  main.entryPanel.codeText = "";
  Dispatch(FN_WITHDRAW_ENTRUST, 0, ErrorRow(""));
  EXPECT_EQ(main.state.FWithDrawAllTag, 0);
  EXPECT_EQ(main.entrustQueries.size(), 1u);
  EXPECT_EQ(main.contractChecks.size(), 1u);

  Dispatch(FN_WITHDRAW_ENTRUST, -1, ErrorRow("已成交"));
  EXPECT_EQ(main.hints.back(),
            (std::pair<int, std::string>{-1, std::string(kStamp) + "委托撤单指令发送失败:已成交"}));
  // The tag is 0 again by now, so it is the failure that holds the query back: a refused cancel
  // changed no order.
  EXPECT_EQ(main.entrustQueries.size(), 1u);

  Dispatch(FN_WITHDRAW_ALL, -1, ErrorRow("无可撤"));
  EXPECT_EQ(StatusTexts().back(), "『撤所有可撤委托』失败：无可撤");
  Dispatch(FN_WITHDRAW_ALL, 0, ErrorRow(""));
  EXPECT_EQ(StatusTexts().back(), "『撤所有可撤委托』返回成功!");
  // Two more than before: the two answers to the cancel of all orders, one refused and one
  // successful, add them.
  EXPECT_EQ(main.entrustQueries.size(), 3u);
}

// ---------------------------------------------------------------------------
// Queries

TEST_F(TradingAnswers, QueriesFillTheGridOfThePage) {
  // Each row sets the page and the two switches, then expects one grid fill, or none, and the
  // closing status line. The fill text is the fake's record of the grid and the number handed to
  // it, so the same query can lead to different grids.
  struct Case {
    std::int32_t functionNo;
    int page;
    bool detail, lockShows;
    // Empty where the page shown has no grid for the query. The answer is still reported as a
    // success then, as the third row does for the orders.
    const char* fill;  // "" none
    const char* done;
  } cases[] = {
      {FN_QUERY_ENTRUSTS, kTradePageEntrust, false, false, "fill 0 1504", "『查委托』返回成功！"},
      {FN_QUERY_ENTRUSTS, kTradePageQueryEntrust, false, false, "fill 2 0", "『查委托』返回成功！"},
      {FN_QUERY_ENTRUSTS, kTradePageHold, false, false, "", "『查委托』返回成功！"},
      {FN_QUERY_BUSINESS_BY_MODE, kTradePageEntrust, true, false, "fill 1 622202", "『查成交』返回成功！"},
      {FN_QUERY_BUSINESS_BY_MODE, kTradePageEntrust, false, false, "fill 3 622202", "『查成交』返回成功！"},
      {FN_QUERY_BUSINESS_BY_MODE, kTradePageQueryBusin, true, false, "fill 3 622202", "『查成交』返回成功！"},
      {FN_QUERY_HOLD, kTradePageHold, false, true, "fill 9 150300", "『查持仓』返回成功！"},
      {FN_QUERY_HOLD, kTradePageHold, false, false, "fill 5 1503", "『查持仓』返回成功！"},
      {FN_QUERY_FUND, kTradePageFund, false, false, "fill 4 1508", "『查资金』返回成功！"},
      {FN_QUERY_FUND, kTradePageEntrust, false, false, "", "『查资金』返回成功！"},
      {FN_QUERY_CURRENTS, 6, false, false, "fill 7 404", "『查流水』成功！"},
  };
  // The lock window exists throughout; whether it shows decides if the positions go to grid 9 or
  // to grid 5.
  main.lockHoldExists = true;
  for (const Case& c : cases) {
    // Emptied for each row, so the comparison below sees the fills of one answer.
    main.grids.fills.clear();
    main.tradePage = c.page;
    main.showBusinessDetail = c.detail;
    main.lockHold.showing = c.lockShows;
    Dispatch(c.functionNo, 0, Table({{"x", 'S'}}, {{std::string("1")}}));
    EXPECT_EQ(main.grids.fills,
              std::string(c.fill).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fill})
        << c.functionNo << " page " << c.page;
    EXPECT_EQ(StatusTexts().back(), c.done) << c.functionNo;
  }
  // Three rows are orders answers, and the one on the positions page, which fills no grid, counts
  // as well.
  EXPECT_EQ(main.followUpRuns, 3) << "every orders answer completes the follow-ups";
}

TEST_F(TradingAnswers, EveryOrdersAnswerIsHandedToTheGridsWithTheGridItShowedIn) {
  // Reports that overtook an answer are laid over it again: the grids must
  // hear of every answer, a refusal or one no page shows included, or they
  // would pair the later answers with the wrong queries.
  const auto rows = [] { return Table({{"x", 'S'}}, {{std::string("1")}}); };
  // Four answers follow: on the page of grid 0, on that of grid 2, on a page without an orders
  // grid, and a refusal.
  main.tradePage = kTradePageEntrust;
  Dispatch(FN_QUERY_ENTRUSTS, 0, rows());
  main.tradePage = kTradePageQueryEntrust;
  Dispatch(FN_QUERY_ENTRUSTS, 0, rows());
  main.tradePage = kTradePageHold;
  Dispatch(FN_QUERY_ENTRUSTS, 0, rows());
  main.tradePage = kTradePageEntrust;
  Dispatch(FN_QUERY_ENTRUSTS, -1, ErrorRow("超时"));
  // The refusal is recorded as -1 although the page shown has grid 0, because nothing of it was
  // laid into that grid.
  EXPECT_EQ(main.grids.entrustsAnswered, (std::vector<int>{0, 2, -1, -1}));
}

// First a fill that breaks off, then a refusal of each query. In the first case the status line
// must not claim success over the message that is already there.
TEST_F(TradingAnswers, AFillThatStopsIsNotReportedAsShownAndFailuresSayWhy) {
  main.grids.fillResult = false;
  main.tradePage = kTradePageEntrust;
  // Takes the place of the message that a broken fill leaves. It must still be the last line after
  // the answer.
  main.ShowStatusMessage(kStatusError, "填充中断");
  Dispatch(FN_QUERY_ENTRUSTS, 0, Table({{"x", 'S'}}, {{std::string("1")}}));
  EXPECT_EQ(StatusTexts().back(), "填充中断");
  struct Case {
    std::int32_t functionNo;
    const char* text;
  } failures[] = {{FN_QUERY_ENTRUSTS, "『查委托』失败：超时"},
                  {FN_QUERY_BUSINESS_BY_MODE, "『查成交』失败：超时"},
                  {FN_QUERY_HOLD, "『查持仓』失败：超时"},
                  {FN_QUERY_FUND, "『查资金』失败：超时"},
                  {FN_QUERY_CURRENTS, "『查流水』失败：超时"}};
  for (const Case& c : failures) {
    // The reason comes with a blank on both sides and must be shown without them.
    Dispatch(c.functionNo, -1, ErrorRow(" 超时 "));
    EXPECT_EQ(main.statuses.back().kind, kStatusError);
    EXPECT_EQ(StatusTexts().back(), c.text);
  }
  // Two orders answers came, one with a broken fill and one refused, and just one of them ran the
  // follow-ups.
  EXPECT_EQ(main.followUpRuns, 1);
}

TEST_F(TradingAnswers, FundsAnswerKeepsTheFetchableBalanceAndTheDrawableMoney) {
  struct Case {
    const char* fetch;
    const char* guaranteed;
    const char* canDraw;
  } cases[] = {{"1000.5", "200", "800.5"}, {"100", "200", "0"}, {"abc", "", "0"}, {"300", "x", "300"}};
  // The drawable money is worked out while the bank tab is visible; the last part hides the tab
  // and expects the old text to stay.
  main.bankTabVisible = true;
  for (const Case& c : cases) {
    main.op.GuaranteedFunds = c.guaranteed;
    Dispatch(FN_QUERY_FUND, 0, Table({{"fetch_balance", 'S'}}, {{std::string(c.fetch)}}));
    // Kept as the text that came, even where it is no number, such as abc.
    EXPECT_EQ(main.op.FetchBalance, c.fetch);
    EXPECT_EQ(main.canDrawMoney, c.canDraw) << c.fetch << " - " << c.guaranteed;
  }
  main.bankTabVisible = false;
  // A text that no calculation would give, so any write is noticed.
  main.canDrawMoney = "-";
  Dispatch(FN_QUERY_FUND, 0, Table({{"fetch_balance", 'S'}}, {{std::string("5")}}));
  EXPECT_EQ(main.canDrawMoney, "-");
}

// The entry's 可用金 shows the figure of every fund answer that names the
// available balance, whatever its sign, as the fund page does.
TEST_F(TradingAnswers, FundsAnswerShowsTheAvailableMoneyInTheEntry) {
  // Positive, zero and negative figures are all shown with two decimals. Zero must not be taken
  // for a missing value.
  struct Case {
    double enable;
    const char* shown;
  } cases[] = {{123456.789, "123456.79"}, {0.0, "0.00"}, {-5.0, "-5.00"}};
  for (const Case& c : cases) {
    // Set back before each answer, so a figure left from the row before cannot pass for a new one.
    main.entryPanel.enableMoney = "-";
    Dispatch(FN_QUERY_FUND, 0,
             Table({{"fetch_balance", 'S'}, {"enable_balance", 'F', 20, 2}}, {{std::string("5"), c.enable}}));
    EXPECT_EQ(main.entryPanel.enableMoney, c.shown) << c.enable;
  }
  main.entryPanel.enableMoney = "-";
  // This answer has no enable_balance column. The entry must keep what it showed and not fall to
  // 0.00.
  Dispatch(FN_QUERY_FUND, 0, Table({{"fetch_balance", 'S'}}, {{std::string("5")}}));
  EXPECT_EQ(main.entryPanel.enableMoney, "-") << "an answer without the field";
}

}  // namespace
}  // namespace viptest
