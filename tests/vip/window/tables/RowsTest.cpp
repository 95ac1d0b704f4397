// The VIP order and fill rows of order answers and pushed reports: new rows
// on top, a fill listed once, the filled quantity capped and never counted
// twice, only the order's row removed, and the cancel-all list.

#include <gtest/gtest.h>

#include <cstring>

#include "VipTablesFixture.h"
#include "platform/core/TextCodec.h"

namespace vip_tables_test {
namespace {

// The 622104 answer of one order.
Answer OrderAnswer(const char* no, double price = 70000) {
  return Answer({{"entrust_no"},
                 {"entrust_status"},
                 {"entrust_time"},
                 {"contract_code"},
                 {"entrust_bs"},
                 {"futures_direction"},
                 {"futu_entrust_price", 'F'},
                 {"entrust_amount", 'F'},
                 {"hedge_type"},
                 {"hold_balance", 'F'},
                 {"futures_account"}},
                {{no, "0", "93000", "cu2501", " 2", "1", price, 5.0, "1", 1234.5, " T01 "}});
}

vip::TBusinessReportRecord Fill(std::int32_t entrustNo, const char* fillNo, double amount,
                                std::int32_t total = 0) {
  vip::TBusinessReportRecord r;
  std::memset(&r, 0, sizeof r);
  r.entrust_no = entrustNo;
  platform::writeFixed(r.futu_business_no, fillNo);
  platform::writeFixed(r.contract_code, "cu2501");
  platform::writeFixed(r.bs_name, "买入");
  platform::writeFixed(r.direction_name, "开仓");
  platform::writeFixed(r.futures_account, " T01");
  r.business_price = 70010;
  r.business_amount = amount;
  r.business_total_amount = total;
  r.business_time = 93005;
  r.frozen_fare = 1.5;
  return r;
}

TEST(VipRows, NewOrdersGoOnTop) {
  CommnGrid c;
  auto pending = MakeGrid("AdvGridEntrust");
  auto all = MakeGrid("AdvGridQueryEntrust");
  Answer first = OrderAnswer("1001"), second = OrderAnswer("1002", 0);
  ASSERT_TRUE(c.grid.InsertEntrustRow(*pending, first.Open()));
  EXPECT_EQ(pending->rowCount(), 2) << "the first answer fills the empty row";
  ASSERT_TRUE(c.grid.InsertEntrustRow(*pending, second.Open()));
  EXPECT_EQ(Column(*pending, "EntrustNo"), (std::vector<std::string>{"1002", "1001"}));
  EXPECT_EQ(pending->row(), 1);
  EXPECT_EQ(Cell(*pending, "Status", 1), "未报");
  EXPECT_EQ(Cell(*pending, "EntrustBS", 1), "卖出") << "trimmed again in the pending grid";
  EXPECT_EQ(Cell(*pending, "RealAmount", 1), "0");
  EXPECT_EQ(Cell(*pending, "Hedge", 1), "套保");
  EXPECT_EQ(Cell(*pending, "EntrustProperty", 1), "市价单");
  EXPECT_EQ(Cell(*pending, "EntrustProperty", 2), "限价单");
  EXPECT_EQ(Cell(*pending, "WeaveType", 1), "基本订单");
  EXPECT_EQ(Cell(*pending, "FutuAccount", 1), "T01");

  ASSERT_TRUE(c.grid.InsertQueryEntrustRow(*all, first.Open()));
  EXPECT_EQ(Cell(*all, "EntrustTime", 1), "93000");
  EXPECT_EQ(Cell(*all, "EntrustBS", 1), " 卖出");
  EXPECT_EQ(Cell(*all, "AvgPrice", 1), "0.00");
  EXPECT_EQ(Cell(*all, "FrozenFare", 1), "1234.50");
  EXPECT_EQ(Cell(*all, "EntrustPrice", 1), "70000.00");

  // An answer that cannot be read adds no half row and says so.
  Answer broken({{"entrust_no"}, {"futu_entrust_price"}}, {{"1003", "?"}});
  EXPECT_FALSE(c.grid.InsertEntrustRow(*pending, broken.Open()));
  EXPECT_EQ(pending->rowCount(), 3);
  EXPECT_EQ(c.problems.size(), 1u);
}

// The answer of an order the grid lists already (a query or a report was
// quicker) keeps its one row and the row's later status; it only fills the
// cells left empty.
TEST(VipRows, AnAnswerOfAListedOrderKeepsItsRow) {
  CommnGrid c;
  auto pending = MakeGrid("AdvGridEntrust");
  Answer first = OrderAnswer("1001"), second = OrderAnswer("1002");
  ASSERT_TRUE(c.grid.InsertEntrustRow(*pending, first.Open()));
  ASSERT_TRUE(c.grid.InsertEntrustRow(*pending, second.Open()));
  c.grid.UpdateEntrustByPush(*pending, 1001, vip::TPushedFill{"2", 2}, "7");
  pending->setCell(pending->columnByName("Hedge"), 2, "");
  ASSERT_TRUE(c.grid.InsertEntrustRow(*pending, first.Open()));
  EXPECT_EQ(Column(*pending, "EntrustNo"), (std::vector<std::string>{"1002", "1001"}));
  EXPECT_EQ(Cell(*pending, "Status", 2), "部成");
  EXPECT_EQ(Cell(*pending, "RealAmount", 2), "2");
  EXPECT_EQ(Cell(*pending, "Hedge", 2), "套保");
  EXPECT_EQ(pending->row(), 2) << "the answered order is selected";
}

TEST(VipRows, APushedFillIsListedOnce) {
  CommnGrid c;
  auto fills = MakeGrid("AdvGridQueryBusin");
  c.grid.AddBusinessByPush(*fills, Fill(1001, " F1 ", 2));
  c.grid.AddBusinessByPush(*fills, Fill(1001, "F2", 1));
  c.grid.AddBusinessByPush(*fills, Fill(1001, "F1", 2));
  EXPECT_EQ(Column(*fills, "RealNo"), (std::vector<std::string>{"F2", "F1"}));
  EXPECT_EQ(Cell(*fills, "EntrustBS", 1), "买入");
  EXPECT_EQ(Cell(*fills, "RealTime", 1), "09:30:05");
  EXPECT_EQ(Cell(*fills, "RealPrice", 1), "70010.00");
  EXPECT_EQ(Cell(*fills, "FareFee", 1), "1.50");
  EXPECT_EQ(Cell(*fills, "FutuAccount", 1), "T01");
}

// Order 1001: 5 ordered, 3 filled as the row shows.
TEST(VipRows, FilledQuantityIsCappedAndNeverCountedTwice) {
  struct Case {
    const char* name;
    std::optional<vip::TPushedFill> fill;
    const char* status;
    const char* realAmount;
    const char* statusText;
  } cases[] = {
      {"order report", std::nullopt, "2", "3", "已报"},
      {"fill of 1", vip::TPushedFill{"1", 0}, "7", "4", "部成"},
      {"fill of 4 is capped", vip::TPushedFill{"4", 0}, "8", "5", "已成"},
      {"the report's total is the quantity", vip::TPushedFill{"1", 5}, "8", "5", "已成"},
      // The last query counted this fill already: its total says 3.
      {"a fill the query counted", vip::TPushedFill{"1", 3}, "7", "3", "部成"},
      {"an older report does not go back", vip::TPushedFill{"1", 2}, "7", "3", "部成"},
      {"a quantity that is no integer adds 0", vip::TPushedFill{"1.5", 0}, "7", "3", "部成"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CommnGrid c;
    auto grid = MakeGrid("AdvGridQueryEntrust");
    grid->setRowCount(3);
    grid->setCell(grid->columnByName("EntrustNo"), 2, "1001");
    grid->setCell(grid->columnByName("EntrustAmount"), 2, "5");
    grid->setCell(grid->columnByName("RealAmount"), 2, " 3");
    grid->setRow(1);
    c.grid.UpdateEntrustByPush(*grid, 1001, k.fill, k.status);
    EXPECT_EQ(Cell(*grid, "RealAmount", 2), k.fill ? k.realAmount : " 3");
    EXPECT_EQ(Cell(*grid, "Status", 2), k.statusText);
    EXPECT_EQ(grid->row(), 1) << "the selection stays";
    // A report of an order the grid does not list changes nothing.
    c.grid.UpdateEntrustByPush(*grid, 9999, k.fill, k.status);
    EXPECT_EQ(Cell(*grid, "Status", 1), "");
  }
}

// The back end sends a fill report again (a push link that came back, a
// report laid over a query that counted it): the order's filled total it
// carries keeps the quantity where it was, where adding the fill's own
// quantity to the row would count it twice.
TEST(VipRows, AFillReportedTwiceIsCountedOnce) {
  CommnGrid c;
  auto grid = MakeGrid("AdvGridEntrust");
  grid->setCell(grid->columnByName("EntrustNo"), 1, "1001");
  grid->setCell(grid->columnByName("EntrustAmount"), 1, "5");
  grid->setCell(grid->columnByName("RealAmount"), 1, "1");
  const vip::TPushedFill fill{"2", 3};
  c.grid.UpdateEntrustByPush(*grid, 1001, fill, "7");
  EXPECT_EQ(Cell(*grid, "RealAmount", 1), "3");
  c.grid.UpdateEntrustByPush(*grid, 1001, fill, "7");
  EXPECT_EQ(Cell(*grid, "RealAmount", 1), "3");
}

TEST(VipRows, OnlyTheOrdersRowIsRemoved) {
  CommnGrid c;
  auto grid = MakeGrid("AdvGridEntrust");
  const int no = grid->columnByName("EntrustNo");
  grid->setRowCount(4);
  for (int row = 1; row <= 3; ++row) grid->setCell(no, row, std::to_string(1000 + row));
  grid->setRow(3);
  c.grid.RemoveEntrustRow(*grid, 1002);
  EXPECT_EQ(Column(*grid, "EntrustNo"), (std::vector<std::string>{"1001", "1003"}));
  EXPECT_EQ(grid->row(), 2) << "the selected row that is gone moves to the last";
  c.grid.RemoveEntrustRow(*grid, 4242);
  EXPECT_EQ(grid->rowCount(), 3);
  c.grid.RemoveEntrustRow(*grid, 1001);
  c.grid.RemoveEntrustRow(*grid, 1003);
  EXPECT_EQ(grid->rowCount(), 2) << "the only row stays, empty";
  EXPECT_EQ(Cell(*grid, "EntrustNo", 1), "");
}

}  // namespace
}  // namespace vip_tables_test
