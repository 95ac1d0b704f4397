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

// An order report as the back end lays it out: order number, local number,
// cancelled amount and status; every other byte zero.
TEntrustReportRecord Order(char status) {
  TEntrustReportRecord r;
  std::memset(&r, 0, sizeof r);
  r.Shared.entrust_no = 1001;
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

// An order report keeps the pending row while the order may still be
// cancelled from it (未报, 已报, 部成, 撤废); a fill takes it out once the
// order is done ("5", "8").
TEST(VipReportRules, WhichReportTakesThePendingRowOut) {
  const std::string stays = "027D";
  for (char status : std::string("0123456789CDZ")) {
    SCOPED_TRACE(status);
    EXPECT_EQ(PendingRowEnds(status, false), stays.find(status) == std::string::npos);
    EXPECT_EQ(PendingRowEnds(status, true), status == '5' || status == '8');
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
      {'3', stamp + "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L-9]"},
      {'4', stamp + "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L-9]"},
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

// A report is read by the edition's fields alone: whatever the bytes it does
// not read hold (zero as the back end sends them, an account where fxdesk's
// order record keeps one, noise), the window does and shows the same.
TEST(VipReportRules, AReportIsReadByTheEditionsFieldsAlone) {
  const auto bytesOf = [](const auto& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
  };
  const std::string order = bytesOf(Order('6'));
  TBusinessReportRecord fill = Fill('8');
  platform::writeFixed(fill.contract_code, "IF2412");
  platform::writeFixed(fill.futures_account, "T001");
  const std::string fillBytes = bytesOf(fill);
  // The bytes of each record the edition reads: offset and width.
  const std::vector<std::pair<std::size_t, std::size_t>> orderFields = {{0, 4}, {80, 21}, {132, 4}, {144, 1}};
  const std::vector<std::pair<std::size_t, std::size_t>> fillFields = {
      {0, 4},   {4, 21},  {36, 21},  {57, 13}, {70, 9},  {79, 9},  {88, 8}, {96, 8},
      {104, 9}, {116, 4}, {120, 21}, {168, 4}, {184, 1}, {212, 4}, {240, 8}};
  const auto noise = [](std::string bytes, const std::vector<std::pair<std::size_t, std::size_t>>& read) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bool isRead = false;
      for (const auto& [at, width] : read) isRead = isRead || (i >= at && i < at + width);
      if (!isRead) bytes[i] = static_cast<char>(0x5a + i % 7);
    }
    return bytes;
  };
  const auto withAccountAt76 = [&order](std::int32_t account) {
    std::string bytes = order;
    std::memcpy(bytes.data() + 76, &account, sizeof account);
    return bytes;
  };
  struct Seen {
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::string>> hints;
  };
  const auto handle = [](const std::string& bytes, bool isFill) {
    vip::testing::FakeMainWindowServices main;
    main.session = Session();
    main.tradePage = kTradePageEntrust;
    TPushHandlers handlers(main);
    if (isFill)
      handlers.HandleBusinessReport(BusinessReportOf(bytes), "09:30:01 002 ->");
    else
      handlers.HandleEntrustReport(EntrustReportOf(bytes), "09:30:01 002 ->");
    return Seen{main.calls, main.hints};
  };

  const Seen order0 = handle(order, false);
  EXPECT_EQ(order0.calls, (std::vector<std::string>{"afterWithdraw 1001", "remove 0 1001",
                                                    "update 0 1001 - 6", "refresh", "sound 6"}));
  ASSERT_EQ(order0.hints.size(), 1u);
  EXPECT_EQ(order0.hints[0].second, "09:30:01 002 ->委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L-9]");
  const Seen fill0 = handle(fillBytes, true);
  EXPECT_EQ(fill0.calls, (std::vector<std::string>{"reverseOpen 1001", "add 1 1001/F-1", "remove 0 1001",
                                                   "update 0 1001 2/5 8", "refresh", "sound 8"}));
  ASSERT_EQ(fill0.hints.size(), 1u);

  struct Case {
    const char* name;
    std::string bytes;
    bool isFill;
  };
  const Case cases[] = {
      {"order, the session's account at 76", withAccountAt76(80001234), false},
      {"order, another account at 76", withAccountAt76(80009999), false},
      {"order, noise in every unread byte", noise(order, orderFields), false},
      {"fill, noise in every unread byte", noise(fillBytes, fillFields), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen seen = handle(c.bytes, c.isFill);
    const Seen& want = c.isFill ? fill0 : order0;
    EXPECT_EQ(seen.calls, want.calls);
    EXPECT_EQ(seen.hints, want.hints);
  }
}

// A fill names its fund account: one of another account, or any fill while
// the session's account is no number, is dropped and logged; the session's
// own is taken.
TEST(VipReportRules, AFillOfAnotherFundAccountIsDroppedAndLogged) {
  struct Case {
    const char* name;
    std::string sessionAccount;
    std::int32_t fillAccount;
    bool taken;
  };
  const Case cases[] = {
      {"own account", "80001234 ", 80001234, true},
      {"another account", "80001234", 80009999, false},
      {"no account in the record", "80001234", 0, false},
      {"session account no number", "ABC", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vip::testing::FakeMainWindowServices main;
    main.session = Session();
    SetSessionFundAccount(main.session, c.sessionAccount);
    main.tradePage = kTradePageEntrust;
    TBusinessReportRecord fill = Fill('8');
    fill.fund_account = c.fillAccount;
    TPushHandlers(main).HandleBusinessReport(fill, "09:30:01 002 ->");
    if (c.taken) {
      EXPECT_FALSE(main.calls.empty());
      EXPECT_EQ(main.hints.size(), 1u);
      EXPECT_TRUE(main.logs.empty());
    } else {
      EXPECT_TRUE(main.calls.empty());
      EXPECT_TRUE(main.hints.empty());
      ASSERT_EQ(main.logs.size(), 1u);
      EXPECT_EQ(main.logs[0].text,
                "丢弃其他资金帐号的回报：资金帐号[" + std::to_string(c.fillAccount) + "] 委托号[1001]");
    }
  }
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
       {"afterWithdraw 1001", "listOrder 0 1001", "update 0 1001 - 2", "refresh", "sound 2"}},
      {"cancel asked, the row leaves",
       0,
       false,
       '3',
       {"afterWithdraw 1001", "remove 0 1001", "update 0 1001 - 3", "refresh", "sound 3"}},
      {"part-filled order waiting for its cancel, the row leaves",
       0,
       false,
       '4',
       {"afterWithdraw 1001", "remove 0 1001", "update 0 1001 - 4", "refresh", "sound 4"}},
      {"part fill reported as an order keeps the row, the rest may be cancelled",
       0,
       false,
       '7',
       {"afterWithdraw 1001", "listOrder 0 1001", "update 0 1001 - 7", "refresh", "sound 7"}},
      {"cancel refused keeps the row, the order still works",
       0,
       false,
       'D',
       {"afterWithdraw 1001", "listOrder 0 1001", "update 0 1001 - D", "refresh", "sound D"}},
      {"refused order leaves",
       0,
       false,
       '9',
       {"afterWithdraw 1001", "remove 0 1001", "update 0 1001 - 9", "refresh", "sound 9"}},
      {"cancelled order leaves",
       0,
       false,
       '6',
       {"afterWithdraw 1001", "remove 0 1001", "update 0 1001 - 6", "refresh", "sound 6"}},
      {"orders page",
       1,
       false,
       '6',
       {"afterWithdraw 1001", "listOrder 2 1001", "update 2 1001 - 6", "refresh", "sound 6"}},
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
      {"fill of an order cancelled in part",
       0,
       true,
       '5',
       {"reverseOpen 1001", "add 1 1001/F-1", "remove 0 1001", "update 0 1001 2/5 5", "refresh", "sound 5"}},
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
