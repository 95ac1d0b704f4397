// Contract check, price check, order and cancel answers.

#include <algorithm>

#include "AnswerFixture.h"
#include "platform/core/TextCodec.h"
#include "tradelink/records/uBusinessToolKit.h"

namespace answers_test {
namespace {

using fxdesk::testing::FakeEntryDialog;
using fxdesk::testing::FakeMiniEntrust;

// Feeds hand-built answer tables through Dispatch and reads the outcome off the fake main window:
// entry panel, dialogs, mini order window, hints, status lines, grids and recorded calls. Error
// number 0 stands for a success; -1 and 31001 serve as failures. The two table builders give a
// single row, and a test steers the handler by that row and by the pages, flags and dialogs it
// sets on the window first. Recorded lists grow from one Dispatch to the next, so later
// expectations in a test include the earlier answers unless the list was cleared.
SimTable ContractCheck(std::string exch, std::string code, double step, double last, double saleLow = 0,
                       double buyHigh = 0, double up = 0, double down = 0) {
  return Table({{"futu_price_step", 'F', 20, 4},
                {"uplimited_price", 'F', 20, 4},
                {"downlimited_price", 'F', 20, 4},
                {"sale_low_price", 'F', 20, 4},
                {"buy_high_price", 'F', 20, 4},
                {"futu_last_price", 'F', 20, 4},
                {"futu_exch_type", 'S'},
                {"contract_code", 'S'}},
               {{step, up, down, saleLow, buyHigh, last, exch, code}});
}

class CheckContractTest : public AnswerTest {};

// The panel starts with the typed spelling, the answer carries the shown one, and the panel must
// end with the latter: upper case for F1 and F4, lower case for F2 and F3.
struct CaseCase {
  const char* exch;
  const char* typed;
  const char* shown;
};

TEST_F(CheckContractTest, CodeCaseFollowsTheExchange) {
  for (auto c : {CaseCase{"F1", "sr901", "SR901"}, CaseCase{"F2", "A0901", "a0901"},
                 CaseCase{"F3", "CU0901", "cu0901"}, CaseCase{"F4", "if0901", "IF0901"}}) {
    main.entryPanel.codeText = c.typed;
    Dispatch(634010, 0, ContractCheck(c.exch, c.shown, 1, 0));
    EXPECT_EQ(main.entryPanel.codeText, c.shown) << c.exch;
    EXPECT_EQ(main.entryPanel.codeHint, c.exch);
  }
}

struct PriceCase {
  double step;
  double last;
  const char* price;
  int stepTag;
};

TEST_F(CheckContractTest, DefaultPriceUsesTheStepMask) {
  for (auto c :
       {PriceCase{0.5, 12345.5, "12345.5", 500}, PriceCase{0.2, 3000, "3000.0", 200},
        PriceCase{1, 0, "0", 1000}, PriceCase{10, 2500, "2500", 10000}, PriceCase{0.05, 12.3, "12.30", 50}}) {
    main.entryPanel.codeText = "cu0901";
    // The box must be emptied for every case, since a price already in it is kept and the first
    // case's text would stay.
    main.entryPanel.priceText = "";
    Dispatch(634010, 0, ContractCheck("F3", "cu0901", c.step, c.last));
    EXPECT_EQ(main.entryPanel.priceText, c.price) << c.step;
    EXPECT_EQ(main.entryPanel.priceStepTag, c.stepTag);
    EXPECT_EQ(main.entryPanel.codeTag, 0);
  }
  // A typed price and the follow mode keep the price box as it is.
  main.entryPanel.priceText = "123";
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 1, 999));
  EXPECT_EQ(main.entryPanel.priceText, "123");
  main.entryPanel.priceText = "";
  main.entryPanel.priceMode = 1;
  // The last price 999 would be the default here, but in follow mode even an empty box is left
  // empty.
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 1, 999));
  EXPECT_EQ(main.entryPanel.priceText, "");
}

TEST_F(CheckContractTest, CloseTodayItemOnlyForF3) {
  main.entryPanel.codeText = "cu0901";
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 1, 0));
  EXPECT_EQ(main.entryPanel.openCloseItems.back(), "4 平今仓");
  // A second F3 answer must not append the item again, hence the count of exactly one below.
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 1, 0));
  EXPECT_EQ(
      std::count(main.entryPanel.openCloseItems.begin(), main.entryPanel.openCloseItems.end(), "4 平今仓"),
      1);

  // Index 2 points past the end once the F2 answer has cut the list to two items, so the selection
  // has to fall back to 0 together with the removal.
  main.entryPanel.openCloseIndex = 2;  // the close-today item selected
  main.entryPanel.codeText = "a0901";
  Dispatch(634010, 0, ContractCheck("F2", "a0901", 1, 0));
  EXPECT_EQ(main.entryPanel.openCloseItems, (std::vector<std::string>{"0 开仓", "1 平仓"}));
  EXPECT_EQ(main.entryPanel.openCloseIndex, 0);
}

TEST_F(CheckContractTest, FollowModeSubscribesAMissingCode) {
  main.entryPanel.codeText = "cu0901";
  main.entryPanel.priceMode = 1;
  // The code stands in the middle of the comma-separated list, so nothing needs to be subscribed.
  main.subscribedCodes = "a0901,cu0901,m0901";
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 1, 0));
  EXPECT_TRUE(main.subscriptions.empty());
  // "cu09011" begins with "cu0901" but is another code. The list has to be compared entry by
  // entry; a plain substring search would find the code and skip the subscription.
  main.subscribedCodes = "a0901,cu09011";
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 1, 0));
  // The request holds the old list with the new code appended, so the codes subscribed before are
  // kept.
  EXPECT_EQ(main.subscriptions, (std::vector<std::string>{"a0901,cu09011,cu0901"}));
}

TEST_F(CheckContractTest, DepthFrameOnAnotherContractWithNonPricePageStopsAfterTheHint) {
  main.entryPanel.codeText = "cu0901";
  main.depthVisible = true;
  // The depth frame shows another contract than the one answered. Whether it is moved to the new
  // contract depends on the price page set next.
  main.depthContract = "al0901";
  main.pricePage = fxdesk::kPricePageArbitLegs;
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 0.5, 100));
  EXPECT_EQ(main.entryPanel.codeHint, "F3");
  EXPECT_EQ(main.entryPanel.priceText, "");
  // -1 is the tag of a panel the handler has not reached; the hint above is written before the
  // handler stops, the price and the step after that point.
  EXPECT_EQ(main.entryPanel.priceStepTag, -1);
  EXPECT_EQ(main.CallCount("RetargetDepthFrame"), 0u);

  main.pricePage = 3;
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 0.5, 100));
  EXPECT_EQ(main.CallCount("RetargetDepthFrame"), 1u);
  EXPECT_EQ(main.entryPanel.priceStepTag, 500);
  // One call over both answers: the first one stopped before the contract info, the second went
  // through.
  EXPECT_EQ(main.CallCount("ShowContractInfo"), 1u);
}

TEST_F(CheckContractTest, OppositePriceTakesTheOtherSidesBest) {
  main.entryPanel.codeText = "cu0901";
  // A typed price normally stays. The opposite-price flag overrides that, so the "1" must be
  // replaced.
  main.entryPanel.priceText = "1";
  main.FormState().FOppositePrice = true;
  main.entryPanel.buySellIndex = 1;
  // The lowest sale price is 50010 and the highest buy price 49990. With buy/sell index 1 the
  // handler has to take 49990.
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 10, 0, 50010, 49990));
  EXPECT_EQ(main.entryPanel.priceText, "49990");
  EXPECT_TRUE(main.entryPanel.priceSelected);
  // The flag serves one answer. If it stayed set, the next check would overwrite a price the user
  // typed.
  EXPECT_FALSE(main.FormState().FOppositePrice);
}

TEST_F(CheckContractTest, DialogsTakeTheirValues) {
  main.modiPrice = std::make_unique<FakeEntryDialog>();
  // The limits arrive in the dialog at four decimals, the scale of the answer's columns:
  // 55000.123456 becomes 55000.1235 and 45000.00004 becomes 45000.
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 10, 0, 0, 0, 55000.123456, 45000.00004));
  EXPECT_DOUBLE_EQ(main.modiPrice->upper, 55000.1235);
  EXPECT_DOUBLE_EQ(main.modiPrice->lower, 45000.0);
  EXPECT_EQ(main.entryPanel.codeTag, -1) << "the entry panel is left alone";

  main.modiPrice.reset();
  // The reverse dialog takes the answer while its request flag is set, so flag and dialog are set
  // up together; the lock dialog below works the same way.
  main.FormState().FReverseOpenRequest = true;
  main.holdDone = std::make_unique<FakeEntryDialog>();
  // Tag 2 selects the highest buy price, 49990. The lock dialog further down keeps its default tag
  // and gets the lowest sale price, 50010.
  main.holdDone->buySellTag = 2;
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 10, 0, 50010, 49990, 55000, 45000));
  EXPECT_EQ(main.holdDone->priceText, "49990");
  EXPECT_DOUBLE_EQ(main.holdDone->upper, 55000);

  main.FormState().FReverseOpenRequest = false;
  main.FormState().FLockHoldRequest = true;
  main.lockHold = std::make_unique<FakeEntryDialog>();
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 0.2, 0, 50010, 49990, 55000, 45000));
  // The dialog's price has no decimals although the step is 0.2; the entry panel's default price
  // would show one, as in "3000.0".
  EXPECT_EQ(main.lockHold->priceText, "50010");
  EXPECT_EQ(main.lockHold->priceStepTag, 200);
  EXPECT_EQ(main.lockHold->exchangeHint, "F3");
  EXPECT_EQ(main.entryPanel.codeTag, -1);
}

// An answer naming another contract than the showing dialog checked is the
// entry's (an earlier check of the entry); a failed check lets the amend
// dialog go on without limits.
TEST_F(CheckContractTest, DialogsTakeOnlyTheAnswersOfTheirContract) {
  // The contract is compared without regard to case, so "CU0901" answers a check of "cu0901". An
  // answer with an empty contract code still goes to the amend dialog.
  struct Case {
    const char* dialog;
    const char* answered;
    bool dialogTakes;
  } cases[] = {{"modi", "CU0901", true},    {"modi", "SR901", false},    {"modi", "", true},
               {"reverse", "cu0901", true}, {"reverse", "SR901", false}, {"lock", "cu0901", true},
               {"lock", "SR901", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + c.answered);
    // The panel is cleared so that an "F3" hint found after the answer can only come from this
    // case.
    main.entryPanel.codeText = "";
    main.entryPanel.codeHint = "";
    main.FormState().FReverseOpenRequest = std::string(c.dialog) == "reverse";
    main.FormState().FLockHoldRequest = std::string(c.dialog) == "lock";
    auto dialog = std::make_unique<FakeEntryDialog>();
    dialog->checkedContract = "cu0901";
    // The reference is taken before the pointer is moved into the window. The object itself stays
    // where it is, so d remains valid until the resets at the end of the loop body.
    FakeEntryDialog& d = *dialog;
    (std::string(c.dialog) == "modi"      ? main.modiPrice
     : std::string(c.dialog) == "reverse" ? main.holdDone
                                          : main.lockHold) = std::move(dialog);
    Dispatch(634010, 0, ContractCheck("F3", c.answered, 10, 0, 50010, 49990, 55000, 45000));
    // Exactly one side takes the answer: either the dialog has the upper limit 55000 or the entry
    // panel has the exchange hint.
    EXPECT_EQ(d.upper == 55000, c.dialogTakes);
    EXPECT_EQ(main.entryPanel.codeHint == "F3", !c.dialogTakes);
    main.modiPrice.reset();
    main.holdDone.reset();
    main.lockHold.reset();
  }

  // The last case leaves the lock flag set, which has to go before the amend dialog is tested
  // alone.
  main.FormState().FReverseOpenRequest = main.FormState().FLockHoldRequest = false;
  main.modiPrice = std::make_unique<FakeEntryDialog>();
  Dispatch(634010, 31001, ErrorRow("合约代码不存在"));
  EXPECT_EQ(main.modiPrice->checkFailures, 1);
}

TEST_F(CheckContractTest, FailureNeverShowsTheSuccessText) {
  main.entryPanel.codeText = "cu0901";
  // The blanks around the server's text are trimmed before it is joined to the prefix.
  Dispatch(634010, -1, ErrorRow(" 合约不存在 "));
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"『检查合约代码』失败：合约不存在"}));
  EXPECT_EQ(main.StatusColour(), 0);
  EXPECT_EQ(main.entryPanel.codeHint, "");

  // The mini order window reports its own failure; the main line claims nothing.
  main.statusLines.clear();
  main.miniEntrust = std::make_unique<FakeMiniEntrust>();
  Dispatch(634010, -1, ErrorRow("合约不存在"));
  EXPECT_EQ(main.miniEntrust->contractChecks, (std::vector<bool>{false}));
  EXPECT_TRUE(main.statusLines.empty());
  Dispatch(634010, 0, ContractCheck("F3", "cu0901", 1, 0));
  // The mini window is told of the success as well, but here the main line also reports it, unlike
  // after the failure.
  EXPECT_EQ(main.miniEntrust->contractChecks, (std::vector<bool>{false, true}));
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"『检查合约代码』返回成功"}));
}

class PriceCheckTest : public AnswerTest {};

// A success writes the amount to both panels and the main status line. A failure goes to the mini
// window if it is showing, otherwise to the main line.
TEST_F(PriceCheckTest, AmountToPanelsOrFailureText) {
  main.miniEntrust = std::make_unique<FakeMiniEntrust>();
  Dispatch(634011, 0, Table({{"enable_amount", 'I'}}, {{37}}));
  EXPECT_EQ(main.entryPanel.enableAmount, "37");
  EXPECT_EQ(main.miniEntrust->enableAmount, "37");
  EXPECT_EQ(main.StatusText(), "『检查委托价格』返回成功");

  Dispatch(634011, -1, ErrorRow("价格超出涨跌停"));
  EXPECT_EQ(main.miniEntrust->statusLines.back(), (std::pair<int, std::string>{0, "价格超出涨跌停"}));
  EXPECT_EQ(main.StatusText(), "『检查委托价格』返回成功") << "the mini window reports it";
  // The window object still exists but is hidden. Its mere existence must not swallow the failure
  // text, so the main line reports it now.
  main.miniEntrust->showing = false;
  Dispatch(634011, -1, ErrorRow("价格超出涨跌停"));
  EXPECT_EQ(main.StatusText(), "『检查委托价格』失败：价格超出涨跌停");
}

// The default balance has three decimals, so a test can see it rounded to two for display:
// 12345.678 is shown as "12345.68".
SimTable OrderAnswer(std::int32_t entrustNo, double enableBalance = 12345.678) {
  return Table({{"enable_balance", 'F', 20, 3},
                {"entrust_no", 'I'},
                {"futu_entrust_price", 'F', 20, 2},
                {"entrust_amount", 'I'},
                {"contract_code", 'S'},
                {"entrust_bs", 'S'},
                {"hedge_type", 'S'},
                {"futures_direction", 'S'}},
               {{enableBalance, entrustNo, 50010.0, 3, "cu0901", "1", "0", "1"}});
}

class SendEntrustTest : public AnswerTest {};

TEST_F(SendEntrustTest, SuccessWritesHintRowPositionsAndMoney) {
  // The list owns the contract and is keyed by the upper-case code, while the answer names it in
  // lower case. The reference stays valid because the map holds a pointer to the object.
  auto& info = *main.lists.FContractList.emplace("CU0901", std::make_unique<fxdesk::TContractInfo>())->second;
  info = {};
  platform::writeFixed(info.contract_code, "cu0901");
  info.futu_price_step = 10;
  main.miniEntrust = std::make_unique<FakeMiniEntrust>();
  Dispatch(634012, 0, OrderAnswer(881), "10:00:01 002 ->");

  ASSERT_EQ(main.entrustHints.size(), 1u);
  EXPECT_EQ(main.entrustHints[0].kind, 0);
  // The labels come from the toolkit, so a change of their wording does not break this test. Fixed
  // here are the order of the parts, the separators, the closing bar and the price 50010 without
  // decimals.
  const std::string expected = "10:00:01 002 ->委托指令已发出！委托号：881|cu0901|" +
                               fxdesk::TBusinessToolKit::BuySellText("1") + "(" +
                               fxdesk::TBusinessToolKit::HedgeText("0") + ")|" +
                               fxdesk::TBusinessToolKit::OpenCloseText("1") + "|50010|3|";
  EXPECT_EQ(main.entrustHints[0].text, expected);
  EXPECT_EQ(main.LogTexts(lkEntrust), (std::vector<std::string>{expected}));
  ASSERT_EQ(main.grids.fills.size(), 1u);
  EXPECT_EQ(main.grids.fills[0].op, "insert");
  EXPECT_EQ(main.grids.fills[0].grid, fxdesk::TTradeGrid::AdvGridEntrust);
  // The whole list is compared, so an extra call or a changed order fails: the reverse-open match
  // comes before the positions are refreshed.
  EXPECT_EQ(main.calls, (std::vector<std::string>{"MatchReverseOpenEntrust", "RefreshHolds"}));
  EXPECT_EQ(main.entryPanel.enableMoney, "12345.68");
  EXPECT_EQ(main.entryPanel.codeTag, 1);
  EXPECT_EQ(main.miniEntrust->results.back(),
            (std::pair<int, std::string>{1, "委托指令已发出！委托号：881"}));
  // The first status line is an empty one, which clears what stood there before.
  EXPECT_EQ(main.statusLines.front(), (fxdesk::testing::FakeMainWindowServices::Line{0, ""}));
}

TEST_F(SendEntrustTest, PageDecidesTheGridAndZeroBalanceKeepsMoney) {
  main.tradePage = 1;
  Dispatch(634012, 0, OrderAnswer(5, 0));
  ASSERT_EQ(main.grids.fills.size(), 1u);
  EXPECT_EQ(main.grids.fills[0].op, "insertQuery");
  // A balance of 0 is not written, so the money field stays empty instead of showing a zero.
  EXPECT_EQ(main.entryPanel.enableMoney, "");
  main.tradePage = 2;
  Dispatch(634012, 0, OrderAnswer(6));
  // Page 2 shows no orders grid: the count stays at the one fill from page 1, while the positions
  // are refreshed for both answers.
  EXPECT_EQ(main.grids.fills.size(), 1u);
  EXPECT_EQ(main.CallCount("RefreshHolds"), 2u);
  // A synchronous answer has no stamp: the text starts with the fixed part.
  EXPECT_EQ(main.entrustHints.back().text.rfind("委托指令已发出！委托号：6|", 0), 0u);
}

TEST_F(SendEntrustTest, FailureOnlyReports) {
  main.miniEntrust = std::make_unique<FakeMiniEntrust>();
  Dispatch(634012, -1, ErrorRow("资金不足 "), "10:00:01 002 ->");
  // The hint carries the stamp and a colon, the mini window's text below has an exclamation mark
  // and no stamp. The trailing blank of the server's text is gone from both.
  EXPECT_EQ(main.entrustHints, (std::vector<fxdesk::testing::FakeMainWindowServices::Line>{
                                   {-1, "10:00:01 002 ->委托指令发送失败：资金不足"}}));
  EXPECT_EQ(main.miniEntrust->results.back(), (std::pair<int, std::string>{0, "委托指令发送失败！资金不足"}));
  EXPECT_TRUE(main.grids.fills.empty());
  EXPECT_TRUE(main.calls.empty());
  EXPECT_EQ(main.entryPanel.codeTag, -1);
}

class WithdrawTest : public AnswerTest {};

TEST_F(WithdrawTest, SuccessRequeriesUnlessWithdrawAllRuns) {
  main.entryPanel.codeText = "cu0901";
  // A withdraw-all's cancels went out marked: the first answer takes the
  // mark away and asks for no query (the withdraw-all queried itself), the
  // later ones query; a refused cancel leaves the mark alone.
  main.FormState().WithDrawAllTag = 1;
  Dispatch(634014, -1, ErrorRow("委托已成交"));
  EXPECT_EQ(main.FormState().WithDrawAllTag, 1);
  Dispatch(634014, 0, ErrorRow(""), "10:00:00 000 ->");
  EXPECT_EQ(main.entrustHints.back(),
            (fxdesk::testing::FakeMainWindowServices::Line{0, "10:00:00 000 ->委托撤单指令已发出！"}));
  EXPECT_EQ(main.FormState().WithDrawAllTag, 0);
  EXPECT_EQ(main.entrustQueries, 0);
  // The refused cancel has added nothing to this list. The accepted one checks the entry's
  // contract again and then refreshes the positions.
  EXPECT_EQ(main.calls, (std::vector<std::string>{"CheckContract:cu0901|", "RefreshHolds"}));
  Dispatch(634014, 0, ErrorRow(""));
  EXPECT_EQ(main.FormState().WithDrawAllTag, 0);
  EXPECT_EQ(main.entrustQueries, 1);
  main.entrustQueries = 0;

  // This number runs the same handler. With the mark already gone, its answer asks for the query
  // at once.
  Dispatch(634020, 0, ErrorRow(""));
  EXPECT_EQ(main.entrustQueries, 1);
}

TEST_F(WithdrawTest, PluginGetsTheDoneCommandInsteadOfTheCheck) {
  // The code is filled in on purpose: without the plug-in this same answer would ask for a
  // contract check.
  main.entryPanel.codeText = "cu0901";
  LoadPlugin();
  Dispatch(634014, 0, ErrorRow(""));
  EXPECT_EQ(main.calls, (std::vector<std::string>{"RefreshHolds"}));
  EXPECT_EQ(pluginCalls, (std::vector<PluginCall>{{"", -2019, 0}}));
}

TEST_F(WithdrawTest, FailureUsesTheAsciiColonAndChangesNothing) {
  // The colon before the server's text is the ASCII one, whereas the failed order above uses the
  // full-width one. The texts are compared exactly, so the two must not be unified by accident.
  Dispatch(634014, -1, ErrorRow("已成交"), "10:00:00 000 ->");
  EXPECT_EQ(main.entrustHints.back(), (fxdesk::testing::FakeMainWindowServices::Line{
                                          -1, "10:00:00 000 ->委托撤单指令发送失败:已成交"}));
  EXPECT_TRUE(main.calls.empty());
  EXPECT_EQ(main.entrustQueries, 0);
}

}  // namespace
}  // namespace answers_test
