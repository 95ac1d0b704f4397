// Bank and appointment answers.

#include "AnswerFixture.h"
#include "platform/core/FixedConstants.h"

namespace answers_test {
namespace {

using Bank = fxdesk::testing::FakePreServiceWindow::Bank;
using Posted = fxdesk::testing::FakeMainWindowServices::PostedTo;
using fxdesk::testing::FakePreServiceWindow;

// The first row is padded so the tests can show what gets trimmed: number and account lose their
// blanks everywhere, while the name keeps its two trailing spaces in the window calls and loses
// them in the booking window's own list.
SimTable Banks() {
  SimTable t({{"bank_no", 'S'}, {"bank_account", 'S'}, {"bank_name", 'S'}});
  t.AddRow({" 01 ", " 6222000011112222 ", " 工商银行  "}).AddRow({"02", "6228", "农行"});
  return t;
}

TEST_F(AnswerTest, TransferAccountsWithTheBookingWindowHidden) {
  main.preService = std::make_unique<FakePreServiceWindow>();
  main.preService->showing = false;
  Dispatch(452, 0, Banks());
  // The whole list is compared in order, so both accounts have to be added before the one
  // BankQueryFund.
  EXPECT_EQ(main.calls, (std::vector<std::string>{"AddTransferAccount:01|6222000011112222|工商银行  |",
                                                  "AddTransferAccount:02|6228|农行|", "BankQueryFund"}));
  // One answer is expected to write the success text twice.
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>(2, "『查询转帐账户』返回成功！")));
  EXPECT_TRUE(main.preService->banks.empty());
}

TEST_F(AnswerTest, TransferAccountsWithTheBookingWindowShowing) {
  main.preService = std::make_unique<FakePreServiceWindow>();
  // Visibility is left at the fake's default here, and the expectations below rely on that default
  // being "showing".
  Dispatch(452, 0, Banks());
  // The leading 0 marks entries that came from 452; the same rows sent as 1527 carry a 1 instead.
  EXPECT_EQ(main.preService->banks,
            (std::vector<Bank>{{0, "01", "6222000011112222", "工商银行"}, {0, "02", "6228", "农行"}}));
  // A showing window takes over the list, so no fund query follows, yet both accounts are still
  // added to the main window.
  EXPECT_EQ(main.CallCount("BankQueryFund"), 0u);
  EXPECT_EQ(main.CallCount("AddTransferAccount"), 2u);
}

TEST_F(AnswerTest, FuturesBankAccountsOnlyForAShowingWindow) {
  // No booking window exists yet, so this answer has to vanish without a call or a status line;
  // the repeat below shows that the window alone makes the difference.
  Dispatch(1527, 0, Banks());
  EXPECT_TRUE(main.calls.empty());
  EXPECT_TRUE(main.statusLines.empty());
  main.preService = std::make_unique<FakePreServiceWindow>();
  Dispatch(1527, 0, Banks());
  EXPECT_EQ(main.calls, (std::vector<std::string>{"AddFuturesBankAccount:01|6222000011112222|工商银行  |",
                                                  "AddFuturesBankAccount:02|6228|农行|"}));
  EXPECT_EQ(main.preService->banks.front(), (Bank{1, "01", "6222000011112222", "工商银行"}));
}

// An empty success text still demands that no status line is written, whereas an empty call leaves
// the recorded calls unchecked.
struct BankCase {
  std::int32_t functionNo;
  const char* success;  // last status text after success ("" for none)
  const char* call;     // the window operation a success calls ("" for none)
  const char* failure;
};

TEST_F(AnswerTest, BankAnswersSuccessAndFailureTable) {
  main.preService = std::make_unique<FakePreServiceWindow>();
  for (auto c :
       {BankCase{1013, "『查银行余额』返回成功！", "QueryBankTransfers", "『查银行余额』失败："},
        BankCase{1011, "『转帐操作』返回成功！", "QueryBankTransfers", "『转帐操作』失败："},
        BankCase{1012, "『查转帐请求』返回成功！", "", "『查转帐请求』失败："},
        BankCase{1534, "", "", "『查保底资金』失败："}, BankCase{1525, "", "", "『查预约流水』失败："},
        BankCase{452, "", "", "『查转帐账户』失败："}, BankCase{1527, "", "", "『查期货银行账户』失败："}}) {
    SCOPED_TRACE(c.functionNo);
    // The fake accumulates its records, so without these resets a row would be judged on the
    // output of the row before it.
    main.statusLines.clear();
    main.calls.clear();
    main.grids.fills.clear();
    // The error text is padded on purpose: it has to arrive trimmed and joined directly to the
    // failure prefix.
    Dispatch(c.functionNo, -1, ErrorRow(" 银行未响应 "));
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{c.failure + std::string("银行未响应")}));
    EXPECT_TRUE(main.calls.empty());
    EXPECT_TRUE(main.grids.fills.empty());
    // Successful bank lists have their own tests above, so these two rows only cover the failure.
    if (c.functionNo == 452 || c.functionNo == 1527) continue;
    main.statusLines.clear();
    Dispatch(c.functionNo, 0, Table({{"bk_lower_limit_out", 'S'}}, {{" 2000.5 "}}));
    EXPECT_EQ(main.StatusText(), c.success);
    // An empty string starts with its terminator, so 1534 expects 0 lines and 1013 expects 1.
    EXPECT_EQ(main.statusLines.size(), *c.success ? 1u : 0u);
    if (*c.call) {
      EXPECT_EQ(main.calls, (std::vector<std::string>{c.call}));
    }
  }
  // These totals cover the whole loop: five successful answers carried the padded limit, but only
  // one fund query may have been counted.
  EXPECT_EQ(main.op.BkLowerLimitOut, "2000.5");
  EXPECT_EQ(main.fundQueries, 1);
}

TEST_F(AnswerTest, TransferListAndAppointmentsFillTheirGrids) {
  Dispatch(1012, 0, Banks());
  Dispatch(1525, 0, Banks());  // no booking window: nothing
  main.preService = std::make_unique<FakePreServiceWindow>();
  Dispatch(1525, 0, Banks());
  // This has to be an ASSERT because the lines below index both entries; a count of 3 would mean
  // the answer without a window had filled a grid.
  ASSERT_EQ(main.grids.fills.size(), 2u);
  EXPECT_EQ(main.grids.fills[0].grid, fxdesk::TTradeGrid::AdvGridBankReq);
  EXPECT_EQ(main.grids.fills[0].functionNo, 1012);
  EXPECT_EQ(main.grids.fills[1].grid, fxdesk::TTradeGrid::AdvGridPreService);
  EXPECT_EQ(main.grids.fills[1].functionNo, 1525);
}

// The posted codes come in pairs, odd for success and even for failure: 1051 gives 1 or 2, 1052
// gives 3 or 4, 1053 gives 5 or 6.
struct BookingCase {
  std::int32_t functionNo;
  std::int32_t errorNo;
  bool windowExists;
  int result;          // lParam posted (0: nothing)
  const char* status;  // last status text ("-" for none)
};

TEST_F(AnswerTest, BookingResultsReachTheWindowWhileItExists) {
  // A failed 1052 or 1053 writes its status text with or without the window, while a failed 1051
  // is told to the window only.
  for (auto c :
       {BookingCase{1051, 0, true, 1, "-"}, BookingCase{1051, 5, true, 2, "-"},
        BookingCase{1052, 0, true, 3, ""}, BookingCase{1052, 5, true, 4, "『预约取款』失败：额度不足"},
        BookingCase{1053, 0, true, 5, "-"}, BookingCase{1053, 5, true, 6, "『预约作废』失败：额度不足"},
        BookingCase{1051, 0, false, 0, "-"}, BookingCase{1052, 5, false, 0, "『预约取款』失败：额度不足"},
        BookingCase{1053, 5, false, 0, "『预约作废』失败：额度不足"}}) {
    SCOPED_TRACE(std::to_string(c.functionNo) + "/" + std::to_string(c.errorNo));
    main.postedTo.clear();
    main.statusLines.clear();
    if (c.windowExists) {
      main.preService = std::make_unique<FakePreServiceWindow>();
      main.preService->showing = false;  // hidden still counts as existing
    } else {
      main.preService.reset();
    }
    // The error row is sent with error number 0 as well, so a success that wrongly reported its
    // text would be caught.
    Dispatch(c.functionNo, c.errorNo, ErrorRow("额度不足"));
    if (c.result) {
      EXPECT_EQ(main.postedTo,
                (std::vector<Posted>{{0x5E5, fxdesk::WM_PRESERVICE_RESULT, kFixedTagValue, c.result}}));
    } else {
      EXPECT_TRUE(main.postedTo.empty());
    }
    // The conversion to std::string makes this compare characters; two const char pointers would
    // compare addresses.
    if (std::string(c.status) == "-") {
      EXPECT_TRUE(main.statusLines.empty());
    } else {
      EXPECT_EQ(main.StatusText(), c.status);
    }
  }
}

}  // namespace
}  // namespace answers_test
