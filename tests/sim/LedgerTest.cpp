// The books of the simulated broker: a trading day of deposits, orders,
// fills, closes and a withdrawal, each step's figures worked out by hand; the
// refusals of the order checks; the settlement statement of such a day.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sim/Scenario.h"
#include "sim/ledger/Ledger.h"
#include "sim/ledger/Statement.h"

namespace {

using fxsim::Ledger;
using fxsim::LedgerTicket;

// cu2702 on F3 (today's and earlier lots kept apart): step 10, 5 a lot, margin
// 10 %, fee 0.005 % of the value. SR705 on F1: step 1, 10 a lot, margin 8 %,
// 3 a lot. The account starts the day with 500,000 and 2 lots of cu2702 long,
// opened at 69,000 on an earlier day; cu2702 settled at 70,000 yesterday.
fxsim::Scenario Day() {
  fxsim::Scenario s;
  s.tradingDate = "20261214";
  s.contracts = {{"cu2702", "F3", "沪铜2702", 10, 5, 70000, 75000, 65000, 0.10, 0.10, 0, 0.00005},
                 {"SR705", "F1", "白糖705", 1, 10, 6000, 6240, 5760, 0.08, 0.08, 3, 0}};
  fxsim::SimAccount a;
  a.fundAccount = "9001";
  a.clientName = "测试户";
  a.balance = 500000;
  a.holdings = {{"cu2702", "1", "0", 2, 69000, "20261210"}};
  s.accounts.push_back(a);
  return s;
}

struct Figures {
  double balance, equity, holdProfit, holdProfitFloat, closeProfit, closeProfitFloat, fees, margin, frozen,
      available, fetchable;
};

void ExpectFigures(const fxsim::LedgerFund& f, const Figures& e, const std::string& step) {
  const std::pair<const char*, std::pair<double, double>> all[] = {
      {"balance", {f.balance, e.balance}},
      {"equity", {f.equity, e.equity}},
      {"hold profit", {f.holdProfit, e.holdProfit}},
      {"floating hold profit", {f.holdProfitFloat, e.holdProfitFloat}},
      {"close profit", {f.closeProfit, e.closeProfit}},
      {"floating close profit", {f.closeProfitFloat, e.closeProfitFloat}},
      {"fees", {f.fees, e.fees}},
      {"margin", {f.margin, e.margin}},
      {"frozen", {f.Frozen(), e.frozen}},
      {"available", {f.available, e.available}},
      {"withdrawable", {f.fetchable, e.fetchable}}};
  for (const auto& [name, v] : all) EXPECT_NEAR(v.first, v.second, 0.001) << step << ": " << name;
}

TEST(Ledger, ADayWorkedOutByHand) {
  const fxsim::Scenario world = Day();
  Ledger books(world);
  std::map<std::string, double> last = {{"cu2702", 70200}, {"SR705", 6010}};
  const fxsim::LedgerPrices prices = [&](const fxsim::SimContract& c) { return last[c.code]; };
  auto place = [&](const char* contract, const char* bs, const char* direction, double price, int lots,
                   int time) {
    fxsim::SimRefusal why;
    const std::int32_t no =
        books.Place({"9001", contract, bs, direction, "0", "", price, lots, time}, prices, &why);
    EXPECT_NE(no, 0) << why.text;
    return no;
  };
  // An order filled whole at one price; `settled`: the direction the order
  // must have been given (an automatic one is opened or closed by the books).
  auto fillWhole = [&](const char* contract, const char* bs, const char* direction, double price,
                       double fillPrice, int lots, int time, const char* settled) {
    const std::int32_t no = place(contract, bs, direction, price, lots, time);
    EXPECT_EQ(books.Order(no)->direction, settled);
    ASSERT_NE(books.Fill(no, fillPrice, lots, time), nullptr);
  };
  std::int32_t sugar = 0;

  struct Step {
    const char* what;
    std::function<void()> act;
    Figures after;
  };
  const Step day[] = {
      // Earlier lots: margin at the settlement 70,000 x 5 x 2 x 10 %; marked profit
      // (70,200 - 70,000) x 10, floating (70,200 - 69,000) x 10.
      {"start", [] {}, {500000, 502000, 2000, 12000, 0, 0, 0, 70000, 0, 432000, 430000}},
      {"deposit 100,000",
       [&] { EXPECT_FALSE(books.Transfer("9001", 100000, 90100, "银行转期货", prices)); },
       {600000, 602000, 2000, 12000, 0, 0, 0, 70000, 0, 532000, 530000}},
      // Frozen: 6,005 x 10 x 8 % x 10 lots and a fee of 3 x 10.
      {"buy 10 SR705 at 6,005",
       [&] { sugar = place("SR705", "1", "1", 6005, 10, 90500); },
       {600000, 602000, 2000, 12000, 0, 0, 0, 70000, 48070, 483930, 481930}},
      // 4 lots in: margin 19,216, profit (6,010 - 6,005) x 40, fee 12; 6 lots still frozen.
      {"4 lots filled",
       [&] { ASSERT_NE(books.Fill(sugar, 6005, 4, 90600), nullptr); },
       {599988, 602188, 2200, 12200, 0, 0, 12, 89216, 28842, 484130, 481930}},
      {"the rest cancelled",
       [&] { EXPECT_TRUE(books.CancelRest(sugar)); },
       {599988, 602188, 2200, 12200, 0, 0, 12, 89216, 0, 512972, 510772}},
      // "2" on F3 closes an earlier lot: (70,600 - 70,000) x 5 marked, (70,600 - 69,000) x 5
      // floating; fee 70,600 x 5 x 0.005 % = 17.65.
      {"sell 1 cu2702 to close at 70,600",
       [&] { fillWhole("cu2702", "2", "2", 70600, 70600, 1, 100000, "2"); },
       {602970.35, 604170.35, 1200, 6200, 3000, 8000, 29.65, 54216, 0, 549954.35, 548754.35}},
      // Automatic with no short position: it opens. Margin 35,200; profit (70,200 - 70,400) x 5.
      {"buy 1 cu2702 automatic at 70,400",
       [&] { fillWhole("cu2702", "1", "7", 70400, 70400, 1, 100500, "1"); },
       {602952.75, 603152.75, 200, 5200, 3000, 8000, 47.25, 89416, 0, 513736.75, 513536.75}},
      // Automatic against today's long lot on F3: it closes today's lot ("4").
      {"sell 1 cu2702 automatic at market, filled at 70,800",
       [&] { fillWhole("cu2702", "2", "7", 0, 70800, 1, 101000, "4"); },
       {604935.05, 606135.05, 1200, 6200, 5000, 10000, 64.95, 54216, 0, 551919.05, 550719.05}},
      // Automatic against the long SR705 lots on F1: it closes them ("2").
      {"sell 4 SR705 automatic at 6,020",
       [&] { fillWhole("SR705", "2", "7", 6020, 6020, 4, 103000, "2"); },
       {605523.05, 606523.05, 1000, 6000, 5600, 10600, 76.95, 35000, 0, 571523.05, 570523.05}},
      {"withdraw more than may be withdrawn",
       [&] {
         const fxsim::SimRefusal why = books.Transfer("9001", -600000, 140000, "期货转银行", prices);
         EXPECT_EQ(why.errorNo, fxsim::kRefuseFetchable.errorNo);
         EXPECT_EQ(why.text, "可取资金不足");
       },
       {605523.05, 606523.05, 1000, 6000, 5600, 10600, 76.95, 35000, 0, 571523.05, 570523.05}},
      {"withdraw 70,523.05",
       [&] { EXPECT_FALSE(books.Transfer("9001", -70523.05, 140100, "期货转银行", prices)); },
       {535000, 536000, 1000, 6000, 5600, 10600, 76.95, 35000, 0, 501000, 500000}},
  };
  for (const Step& s : day) {
    s.act();
    ExpectFigures(books.Fund("9001", prices), s.after, s.what);
  }

  // The one lot left, as the positions query shows it.
  const auto rows = books.Positions("9001", prices);
  ASSERT_EQ(rows.size(), 1u);
  const fxsim::LedgerPositionRow& cu = rows[0];
  EXPECT_EQ(cu.key.contract, "cu2702");
  EXPECT_EQ(cu.hands, 1);
  EXPECT_EQ(cu.earlierHands, 1);
  EXPECT_EQ(cu.todayHands, 0);
  EXPECT_EQ(cu.closable, 1);
  EXPECT_DOUBLE_EQ(cu.averagePrice, 69000);
  EXPECT_DOUBLE_EQ(cu.earlierValue, 345000);
  EXPECT_DOUBLE_EQ(cu.margin, 35000);
  EXPECT_DOUBLE_EQ(cu.holdProfit, 1000);
  EXPECT_DOUBLE_EQ(cu.holdProfitFloat, 6000);

  // Fills keep their own times and fees; the journal ends at the balance.
  std::vector<std::int32_t> times;
  double fees = 0;
  for (const auto& f : books.Fills()) {
    times.push_back(f.time);
    fees += f.fee;
  }
  EXPECT_EQ(times, (std::vector<std::int32_t>{90600, 100000, 100500, 101000, 103000}));
  EXPECT_NEAR(fees, 76.95, 0.001);
  const auto& journal = books.Account("9001").journal;
  ASSERT_FALSE(journal.empty());
  EXPECT_NEAR(journal.back().postBalance, 535000, 0.001);
  EXPECT_EQ(books.Closes().size(), 3u);
}

TEST(Ledger, OrderChecksRefuseWithTheirNumberAndText) {
  const fxsim::Scenario world = Day();
  struct Case {
    LedgerTicket ticket;
    fxsim::SimRefusalKind refusal;
  };
  const Case cases[] = {
      {{"9001", "xx2702", "1", "1", "0", "", 0, 1, 0}, fxsim::kRefuseNoSuchContract},
      {{"9001", "SR705", "3", "1", "0", "", 0, 1, 0}, fxsim::kRefuseSide},
      {{"9001", "SR705", "1", "5", "0", "", 0, 1, 0}, fxsim::kRefuseDirection},
      {{"9001", "SR705", "2", "4", "0", "", 0, 1, 0}, fxsim::kRefuseCloseToday},
      {{"9001", "SR705", "1", "1", "3", "", 0, 1, 0}, fxsim::kRefuseHedge},
      {{"9001", "SR705", "1", "1", "0", "", 0, 0, 0}, fxsim::kRefuseAmount},
      {{"9001", "SR705", "1", "1", "0", "", 0, 1001, 0}, fxsim::kRefuseAmountAboveLimit},
      {{"9001", "SR705", "1", "1", "0", "", 6005.5, 1, 0}, fxsim::kRefusePriceStep},
      {{"9001", "SR705", "1", "1", "0", "", 6250, 1, 0}, fxsim::kRefusePriceLimits},
      {{"9001", "cu2702", "1", "1", "0", "", 70000, 200, 0}, fxsim::kRefuseMoney},
      {{"9001", "SR705", "2", "2", "0", "", 0, 1, 0}, fxsim::kRefuseClosable},
      {{"9001", "cu2702", "2", "2", "0", "", 0, 3, 0}, fxsim::kRefuseClosable},
      {{"9001", "cu2702", "2", "4", "0", "", 0, 1, 0}, fxsim::kRefuseTodayClosable},
  };
  for (const Case& c : cases) {
    Ledger books(world);
    fxsim::SimRefusal why;
    EXPECT_EQ(books.Place(c.ticket, {}, &why), 0) << c.refusal.text;
    EXPECT_EQ(why.errorNo, c.refusal.errorNo) << c.refusal.text << " -> " << why.text;
    EXPECT_EQ(why.text, c.refusal.text);
    EXPECT_TRUE(books.Orders().empty());
    EXPECT_NE(why.errorNo, -1);
    EXPECT_NE(why.errorNo, 1);
  }
  // A working closing order claims its lots: a second one finds none left.
  Ledger books(world);
  EXPECT_NE(books.Place({"9001", "cu2702", "2", "2", "0", "", 0, 2, 0}, {}), 0);
  fxsim::SimRefusal why;
  EXPECT_EQ(books.Place({"9001", "cu2702", "2", "7", "0", "", 0, 1, 0}, {}, &why), 1002)
      << "an automatic order with nothing left to close opens";
  EXPECT_EQ(books.Order(1002)->direction, "1");
  EXPECT_EQ(books.Place({"9001", "cu2702", "2", "2", "0", "", 0, 1, 0}, {}, &why), 0);
  EXPECT_EQ(why.errorNo, fxsim::kRefuseClosable.errorNo);
}

TEST(Ledger, TheStatementOfADay) {
  const fxsim::Scenario world = Day();
  Ledger books(world);
  const fxsim::LedgerPrices prices = [](const fxsim::SimContract& c) {
    return c.code == "SR705" ? 6010.0 : 70200.0;
  };
  books.Transfer("9001", 100000, 90100, "银行转期货", prices);
  const std::int32_t sugar = books.Place({"9001", "SR705", "1", "1", "0", "", 6005, 4, 90500}, prices);
  books.Fill(sugar, 6005, 4, 90600);
  const std::int32_t copper = books.Place({"9001", "cu2702", "2", "2", "0", "", 70600, 1, 100000}, prices);
  books.Fill(copper, 70600, 1, 100000);

  auto lines = fxsim::SettlementStatement(books, {"9001", "20261214", "20261214", false}, prices);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  // The summary's figures are the fund's; every section is there with its rows.
  for (const char* expected : {"交易结算单(盯市)",
                               "客户号：9001",
                               "测试户",
                               "日期：20261214",
                               "期初结存：",
                               "500,000.00",
                               "出入金：",
                               "100,000.00",
                               "平仓盈亏：",
                               "3,000.00",
                               "手续费：",
                               "29.65",
                               "期末结存：",
                               "602,970.35",
                               "客户权益：",
                               "604,170.35",
                               "保证金占用：",
                               "54,216.00",
                               "出入金明细",
                               "银行转期货",
                               "成交记录",
                               "09:06:00",
                               "平仓明细",
                               "20261210",
                               "69000",
                               "8,000.00",
                               "持仓明细",
                               "手续费汇总",
                               "合计"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

  // A month holding the trading date has a statement; another day has none.
  EXPECT_FALSE(fxsim::SettlementStatement(books, {"9001", "20261201", "20261231", true}, prices).empty());
  fxsim::SimRefusal why;
  EXPECT_TRUE(
      fxsim::SettlementStatement(books, {"9001", "20261211", "20261211", false}, prices, &why).empty());
  EXPECT_EQ(why.errorNo, fxsim::kRefuseNoStatement.errorNo);
}

}  // namespace
