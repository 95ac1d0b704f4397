// Account and information answers.

#include <array>
#include <cstring>

#include "AnswerFixture.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace answers_test {
namespace {

using Posted = fxdesk::testing::FakeMainWindowServices::PostedTo;

// Builds the one-row body of a log-in answer. Only the rights string varies; the account carries a
// trailing blank on purpose, because the tests check that it is stored untrimmed.
SimTable Login(std::string rights) {
  return Table({{"client_name", 'S'},
                {"fund_account", 'S'},
                {"tabconfirm_flag", 'S'},
                {"branch_no", 'S'},
                {"init_date", 'S'},
                {"client_rights", 'S'}},
               {{"张三", "880001 ", "1", "8", "20240105", std::move(rights)}});
}

TEST_F(AnswerTest, LoginSuccessFillsOperatorAndAnswersTheDialog) {
  // The result message goes to the window held in the session, so the handle must be set before
  // the answer is dispatched.
  main.session.Window = 0x44;
  Dispatch(200, 0, Login(" M7 "));
  EXPECT_EQ(main.captions, (std::vector<std::string>{"张三"}));
  EXPECT_TRUE(main.FormState().FLoggedIn);
  EXPECT_EQ(main.op.FundAccount, "880001 ") << "kept as received";
  EXPECT_EQ(main.op.TabConfirmFlag, "1");
  EXPECT_EQ(main.op.BranchNo, "8");
  EXPECT_EQ(main.op.InitDate, "20240105");
  // The five flags come from the rights string. " M7 " with its blanks gives the first two only;
  // "1587" further down gives the last four.
  EXPECT_EQ((std::vector<int>{main.op.CertRequired, main.op.BankTransferAllowed, main.op.PriceViewAllowed,
                              main.op.BasketPlugAllowed, main.op.CommPlugAllowed}),
            (std::vector<int>{1, 1, 0, 0, 0}));
  // The check field hides the trading date: character i at 2 + (g+1)i + g.
  const std::string& check = main.FormState().FCheckField;
  // The gap digit is read from check[1] next, so a shorter field has to end the test here.
  ASSERT_GE(check.size(), 2u);
  // The digit says how many other characters stand before each character of the date. With a gap
  // of 2 the date sits at 4, 7, 10 and so on up to 25.
  const int g = check[1] - '0';
  std::string hidden;
  for (int i = 0; i < 8; ++i) hidden += check[static_cast<std::size_t>(2 + (g + 1) * i + g)];
  EXPECT_EQ(hidden, "20240105");
  // The last value is the error number of the answer, 0 here. Comparing the whole list also shows
  // that a log-in posts no progress step.
  EXPECT_EQ(main.postedTo, (std::vector<Posted>{{0x44, fxdesk::WM_LOGIN_RESULT, kFixedTagValue, 0}}));

  // A second log-in on the same window must also take rights away: the certificate flag goes from
  // 1 back to 0.
  Dispatch(200, 0, Login("1587"));
  EXPECT_EQ((std::vector<int>{main.op.CertRequired, main.op.BankTransferAllowed, main.op.PriceViewAllowed,
                              main.op.BasketPlugAllowed, main.op.CommPlugAllowed}),
            (std::vector<int>{0, 1, 1, 1, 1}));
}

// The error text keeps its blanks here, unlike the password and bill answers, which are trimmed or
// compared without blanks. The dialog learns of the refusal from the -1 in the posted message.
TEST_F(AnswerTest, LoginFailureKeepsTheUntrimmedTextForTheDialog) {
  main.session.Window = 0x44;
  Dispatch(200, -1, ErrorRow(" 密码错误 "));
  EXPECT_EQ(main.FormState().FLastError, " 密码错误 ");
  EXPECT_FALSE(main.FormState().FLoggedIn);
  EXPECT_TRUE(main.captions.empty());
  EXPECT_EQ(main.postedTo, (std::vector<Posted>{{0x44, fxdesk::WM_LOGIN_RESULT, kFixedTagValue, -1}}));
}

TEST_F(AnswerTest, TradingCodesKeepF4AndMainFlaggedRows) {
  SimTable t({{"futu_exch_type", 'S'},
              {"main_flag", 'S'},
              {"seat_no", 'S'},
              {"futures_account", 'S'},
              {"futures_rights", 'S'},
              {"futures_restricts", 'S'}});
  // The first row is dropped, being neither F4 nor flagged as main. The third has no main flag
  // either but stays because it is F4, which also shows that the blank after "F4 " does not count.
  t.AddRow({"F1", "0", "1", "a", "", ""})
      .AddRow({"F1", "1", "2", "b", "", ""})
      .AddRow({"F4 ", "0", "3", "c", "", ""})
      .AddRow({"F4", "1", " 4 ", "0123456789ABCDEF", "r", "x"});
  Dispatch(634100, 0, t);
  // A reference, so the size check after the failed answer looks at the live list and not at a
  // copy.
  const auto& list = main.lists.FTradingCodeList;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(platform::readFixed(list[0]->futures_account), "b");
  EXPECT_EQ(platform::readFixed(list[1]->futu_exch_type), "F4");
  EXPECT_EQ(platform::readFixed(list[2]->seat_no), "4");
  EXPECT_EQ(platform::readFixed(list[2]->futures_account), "0123456789ABC") << "cut to 13";
  EXPECT_EQ(ProgressPosts(), (std::vector<Posted>{{main.waitWindow, fxdesk::WM_STEP_PROGRESS, 1, 634100}}));

  // A failed answer reports its step with -1 and leaves the three codes in place.
  Dispatch(634100, -1, ErrorRow("x"));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(ProgressPosts().back(), (Posted{main.waitWindow, fxdesk::WM_STEP_PROGRESS, -1, 634100}));
}

TEST_F(AnswerTest, ExchangeClockOffsets) {
  // The local clock is fixed at 09:29:59, otherwise the offsets could not be compared with exact
  // numbers.
  proc.SetClock([] {
    platform::LocalTime t;
    t.hour = 9;
    t.minute = 29;
    t.second = 59;
    return t;
  });
  SimTable t({{"futu_exch_type", 'S'}, {"futu_diff_time", 'I'}, {"curr_time", 'I'}});
  // Times read as HHMMSS and milliseconds. F1 shows 09:30:00.500, which is 1500 ms ahead of the
  // local clock. F3 shows the local time and adds its own difference of -200. F7 would be 1801000
  // ms ahead but has no place in the four offsets, so none of them changes for it.
  t.AddRow({"F1", 0, 93000500}).AddRow({"F3", -200, 92959000}).AddRow({"F7", 0, 100000000});
  Dispatch(1528, 0, t);
  EXPECT_EQ(main.FormState().FExchTimeDiff, (std::array<std::int32_t, 4>{1500, 0, -200, 0}));
  EXPECT_EQ(ProgressPosts().back().wParam, 1);
  Dispatch(1528, -1, ErrorRow(""));
  EXPECT_EQ(ProgressPosts().back(), (Posted{main.waitWindow, fxdesk::WM_STEP_PROGRESS, -1, 1528}));
  // The failed answer must not reset the offsets already worked out.
  EXPECT_EQ(main.FormState().FExchTimeDiff[0], 1500);
}

struct SysCase {
  const char* lastDate;
  const char* remark;
  const char* message;  // system message afterwards
  const char* picker;   // bill date picker afterwards
};

// The rows run in order on one window, so what a row expects may come from an earlier one.
TEST_F(AnswerTest, SystemMessagesAndLastBillDate) {
  main.op.SysMessage = "旧消息";
  // The text "期货25" leaves the earlier message standing, while an empty remark clears it. "0",
  // "abc" and month 13 of "20241340" are no dates, so the picker keeps its day; the last row shows
  // that it may also move back.
  for (auto c : {SysCase{"20240105", " 今日公告 ", "今日公告", "2024-01-05"},
                 SysCase{"0", "期货25", "今日公告", "2024-01-05"}, SysCase{"20241340", "", "", "2024-01-05"},
                 SysCase{"abc", "x", "x", "2024-01-05"}, SysCase{"20230228", "y", "y", "2023-02-28"}}) {
    Dispatch(1016, 0, Table({{"last_date", 'S'}, {"remark", 'S'}}, {{c.lastDate, c.remark}}));
    EXPECT_EQ(main.op.LastDate, c.lastDate);
    EXPECT_EQ(main.op.SysMessage, c.message) << c.lastDate;
    EXPECT_EQ(main.billDayDate, c.picker) << c.lastDate;
  }
  // Each of the five answers moves the step on, whether or not its date could be read.
  EXPECT_EQ(ProgressPosts().size(), 5u);
  Dispatch(1016, -1, ErrorRow(""));
  EXPECT_EQ(ProgressPosts().back().wParam, -1);
}

TEST_F(AnswerTest, IdentityTexts) {
  Dispatch(1535, 0, Table({{"remark", 'S'}}, {{" 我的验证 "}}));
  EXPECT_EQ(main.op.IdentityInfo, "我的验证");
  EXPECT_EQ(ProgressPosts().back(), (Posted{main.waitWindow, fxdesk::WM_STEP_PROGRESS, 1, 1535}));

  // The answer to setting the text does not carry it. The new text waits in the form state, and
  // only a successful answer copies it to the operator.
  main.FormState().FNewIdentityInfo = "新验证";
  Dispatch(1057, -1, ErrorRow("不允许"));
  EXPECT_EQ(main.op.IdentityInfo, "我的验证");
  EXPECT_EQ(main.StatusText(), "『设置预留验证信息』失败：不允许");
  Dispatch(1057, 0, ErrorRow(""));
  EXPECT_EQ(main.op.IdentityInfo, "新验证");
  EXPECT_EQ(main.statusLines.back(),
            (fxdesk::testing::FakeMainWindowServices::Line{1, "『设置预留验证信息』成功"}));
}

TEST_F(AnswerTest, PasswordAnswers) {
  Dispatch(201, -1, ErrorRow(" 原密码错误 "));
  Dispatch(201, 0, ErrorRow(""));
  Dispatch(1056, -1, ErrorRow("资金密码错误"));
  EXPECT_EQ(main.StatusText(), "『资金密码校验』失败：资金密码错误");
  Dispatch(1056, 0, ErrorRow(""));
  // The calls are compared as one ordered list, so an extra or a missing window call fails the
  // test. The error text of the password change arrives without its blanks.
  EXPECT_EQ(main.calls,
            (std::vector<std::string>{"ShowChangePassResult:0|原密码错误", "ShowChangePassResult:1|",
                                      "ShowFundPassCheck:0", "btnRefreshClick"}));
}

struct BillCase {
  std::int32_t functionNo;
  std::int32_t errorNo;
  const char* error;
  const char* flagBefore;
  const char* flagAfter;
  int colour;
  const char* text;
};

// A refusal that says the bill is confirmed already counts as a confirmation: the flag goes to "0"
// and the line has the success colour. Any other refusal here leaves the flag as it was, which is
// why the last two rows differ only in the flag.
TEST_F(AnswerTest, BillConfirmations) {
  for (auto c : {
           BillCase{1008, 0, "", "1", "0", 1, "『帐单确认』成功！"},
           BillCase{1008, -1, "帐单已确认[251033]", "1", "0", 1, "『帐单确认』帐单已确认[251033]"},
           BillCase{1008, -1, "系统忙", "1", "1", 0, "『帐单确认』失败：系统忙"},
           BillCase{634003, 0, "", "1", "0", 1, "『QRT帐单确认』成功！"},
           BillCase{634003, -1, "系统忙", "0", "0", 0, "『QRT帐单确认』失败：系统忙"},
           BillCase{634003, -1, "系统忙", "1", "1", 0, "『QRT帐单确认』失败：系统忙"},
       }) {
    // The window is shared by all rows, so the flag and the status lines are set afresh for each.
    main.op.TabConfirmFlag = c.flagBefore;
    main.statusLines.clear();
    Dispatch(c.functionNo, c.errorNo, ErrorRow(c.error));
    EXPECT_EQ(main.op.TabConfirmFlag, c.flagAfter) << c.functionNo << " " << c.error;
    EXPECT_EQ(main.StatusText(), c.text);
    EXPECT_EQ(main.StatusColour(), c.colour);
    if (c.errorNo != 0) {
      // Looks at every line and not just the latest, since a success text said earlier in the same
      // answer would mislead as well.
      for (const auto& l : main.statusLines) EXPECT_EQ(l.text.find("成功"), std::string::npos) << l.text;
    }
  }
}

// An answer with a frame key adds its text just as received and asks for the frame after that key.
// One without the key column is taken as plain rows: each gets a line end, and the key "e" marks
// the end of the bill.
TEST_F(AnswerTest, SettlementBillFramesAndRows) {
  Dispatch(
      1521, 0,
      Table({{"l_customer_id", 'I'}, {"check_tab_data", 'S'}, {"vc_frame", 'S'}}, {{1, "第一帧 ", "K2"}}));
  EXPECT_EQ(main.billText, "第一帧 ");
  EXPECT_EQ(main.calls, (std::vector<std::string>{"QueryBill:K2"}));

  SimTable rows({{"check_tab_data", 'S'}});
  rows.AddRow({"行一"}).AddRow({"行二"});
  // The rows are added to the frame collected above, not put in its place.
  Dispatch(1521, 0, rows);
  EXPECT_EQ(main.billText, "第一帧 行一\r\n行二\r\n");
  EXPECT_EQ(main.calls.back(), "QueryBill:e");
  EXPECT_EQ(main.StatusText(), "『查帐单』返回成功！");
}

// A failed bill answer is said and handed to the window, which drops what
// was collected and moves the post-login steps on only when they wait for
// that bill: the answer itself moves no step.
TEST_F(AnswerTest, SettlementBillFailureIsSaidAndHandedToTheWindow) {
  Dispatch(1521, -1, ErrorRow("无帐单"));
  EXPECT_EQ(main.StatusText(), "『查询帐单』失败：无帐单");
  EXPECT_EQ(main.calls, (std::vector<std::string>{"BillQueryFailed:无帐单"}));
  // Neither a plain post nor a progress step may come from the answer; the call to the window is
  // the only way on.
  EXPECT_TRUE(main.posted.empty());
  EXPECT_TRUE(ProgressPosts().empty());
  EXPECT_TRUE(main.billText.empty());
}

}  // namespace
}  // namespace answers_test
