// The rules of the pushed reports: which status ends a pending row, the order
// hint of each status, whose report it is; and what the handlers do per
// trade page.

#include <gtest/gtest.h>

#include <cstring>

#include "Samples.h"
#include "vip/link/reports/uPushHandlers.h"
#include "vip/link/seam/FakeMainWindowServices.h"

namespace viptest {
namespace {

TEntrustReportRecord Order(char status, std::int32_t account = 80001234) {
  TEntrustReportRecord r;
  std::memset(&r, 0, sizeof r);
  r.Shared.entrust_no = 1001;
  r.Shared.fund_account = account;
  r.Shared.cacel_amount = 3;
  platform::writeFixed(r.Shared.futu_report_no, " L-9 ");
  r.Shared.entrust_status = status;
  return r;
}

TBusinessReportRecord Fill(char status) {
  TBusinessReportRecord r;
  std::memset(&r, 0, sizeof r);
  r.entrust_no = 1001;
  r.fund_account = 80001234;
  platform::writeFixed(r.futu_business_no, "F-1");
  r.business_amount = 2;
  r.business_total_amount = 5;
  r.entrust_status = status;
  return r;
}

TEST(VipReportRules, APendingRowEndsOnlyWhenTheOrderCanNoLongerChange) {
  const std::string ends = "5689";
  for (char status : std::string("0123456789CDZ")) {
    SCOPED_TRACE(status);
    EXPECT_EQ(PendingRowEnds(status), ends.find(status) != std::string::npos);
  }
}

TEST(VipReportRules, OrderHintsByStatus) {
  const std::string stamp = "09:30:01 002 ->";
  struct Case {
    char status;
    std::string text;
  };
  const Case cases[] = {
      {'2', stamp + "委托号：[1001] 下单成功：[本地单号：L-9]"},
      {'3', ""},  // the cancel is asked for, not done
      {'4', ""},
      {'5', stamp + "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L-9]"},
      {'6', stamp + "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L-9]"},
      {'D', stamp + "委托号：[1001] 撤单废单：[本地单号：L-9]"},
      {'9', stamp + "委托号：[1001] 下单废单：[本地单号：L-9]"},
      {'7', ""},
      {'0', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(OrderReportText(Order(c.status), stamp), c.text);
  }
  EXPECT_EQ(FillReportText(Fill('5'), stamp), "");
  EXPECT_NE(FillReportText(Fill('7'), stamp), "");
  EXPECT_NE(FillReportText(Fill('8'), stamp), "");
}

TEST(VipReportRules, AReportIsOwnOnlyForTheSessionsAccount) {
  TSessionRecord s = Session();
  EXPECT_TRUE(IsOwnReport(s, 80001234));
  EXPECT_FALSE(IsOwnReport(s, 80001235));
  SetSessionFundAccount(s, "ABC");
  EXPECT_FALSE(IsOwnReport(s, 0)) << "an account that is no number owns nothing";
}

// What an order or fill report does on each trade page: the calls on the
// window, in order.
TEST(VipReportRules, ReportsOnEachTradePage) {
  struct Case {
    std::string name;
    int page;
    bool fill;
    char status;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"accepted order, pending page",
       0,
       false,
       '2',
       {"afterWithdraw 1001", "update 0 1001 - 2", "refresh", "sound 2"}},
      {"cancel pending keeps the row",
       0,
       false,
       '3',
       {"afterWithdraw 1001", "update 0 1001 - 3", "refresh", "sound 3"}},
      {"cancel refused keeps the row",
       0,
       false,
       'D',
       {"afterWithdraw 1001", "update 0 1001 - D", "refresh", "sound D"}},
      {"cancelled order leaves",
       0,
       false,
       '6',
       {"afterWithdraw 1001", "remove 0 1001", "update 0 1001 - 6", "refresh", "sound 6"}},
      {"orders page", 1, false, '6', {"afterWithdraw 1001", "update 2 1001 - 6", "refresh", "sound 6"}},
      {"funds page", 3, false, '2', {"afterWithdraw 1001", "refresh", "sound 2"}},
      {"part fill keeps the row",
       0,
       true,
       '7',
       {"reverseOpen 1001", "add 1 1001/F-1", "update 0 1001 2/5 7", "refresh", "sound 7"}},
      {"last fill",
       0,
       true,
       '8',
       {"reverseOpen 1001", "add 1 1001/F-1", "remove 0 1001", "update 0 1001 2/5 8", "refresh", "sound 8"}},
      {"fill, orders page", 1, true, '8', {"reverseOpen 1001", "update 2 1001 2/5 8", "refresh", "sound 8"}},
      {"fill, fills page", 2, true, '8', {"reverseOpen 1001", "add 3 1001/F-1", "refresh", "sound 8"}},
      {"fill, positions page", 4, true, '8', {"reverseOpen 1001", "refresh", "sound 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vip::testing::FakeMainWindowServices main;
    main.session = Session();
    main.tradePage = c.page;
    TPushHandlers handlers(main);
    if (c.fill)
      handlers.HandleBusinessReport(Fill(c.status), "");
    else
      handlers.HandleEntrustReport(Order(c.status), "");
    EXPECT_EQ(main.calls, c.calls);
  }
}

// A fill of the entry's contract has the contract checked again, so that the
// entry's holdings and available money follow it; fills of other contracts,
// an empty entry and orders leave the entry alone.
TEST(VipReportRules, AFillOfTheEntrysContractChecksItAgain) {
  struct Case {
    const char* entryCode;
    const char* filled;
    bool fill;
    std::vector<std::string> checks;
  } cases[] = {{" SR601 ", "SR601", true, {"SR601/0"}},
               {"SR605", "SR601", true, {}},
               {"", "SR601", true, {}},
               {"SR601", "SR601", false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entryCode) + " " + c.filled);
    vip::testing::FakeMainWindowServices main;
    main.session = Session();
    main.entryPanel.codeText = c.entryCode;
    TPushHandlers handlers(main);
    if (c.fill) {
      TBusinessReportRecord fill = Fill('8');
      platform::writeFixed(fill.contract_code, c.filled);
      handlers.HandleBusinessReport(fill, "");
    } else {
      TEntrustReportRecord order = Order('2');
      platform::writeFixed(order.Shared.contract_code, c.filled);
      handlers.HandleEntrustReport(order, "");
    }
    EXPECT_EQ(main.contractChecks, c.checks);
  }
}

TEST(VipReportRules, QuotesGoToTheActivePriceGridAndTheDepthFrame) {
  vip::testing::FakeMainWindowServices main;
  TPushHandlers handlers(main);
  TQuoteRecord q;
  std::memset(&q, 0, sizeof q);
  platform::writeFixed(q.ContractCode, "IF2412");
  main.pricePage = 4;
  main.depthVisible = true;
  handlers.ShowQuote(q);
  main.pricePage = -1;
  main.depthVisible = false;
  handlers.ShowQuote(q);
  EXPECT_EQ(main.calls,
            (std::vector<std::string>{"follow IF2412", "price 4 IF2412", "depth IF2412", "follow IF2412"}));
}

}  // namespace
}  // namespace viptest
