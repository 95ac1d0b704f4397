// The orders page's rules without a window: cancel states, batch refusals,
// closing from a position, report records, their texts and levels, the row
// update of a pushed report and the paging rate limit.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/TextCodec.h"
#include "platform/ui/StringGrid.h"
#include "plugins/group/orders/uGroupReports.h"
#include "plugins/group/orders/uOrderRules.h"
#include "plugins/group/uRCAdvGrid.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/plugins/grouporders/ReportAnswers.h"
#include "tests/support/QtTestApp.h"

using namespace basketplug;
using platform::ui::StringGrid;

// A rejected cancel ("撤废") leaves the order cancellable, while a cancel still under way ("已报待撤",
// "部成待撤") takes no second one. The padded " 已报 " passes because blanks round the state are
// ignored; an empty state is refused.
TEST(GroupOrderRules, CancellableStatesAndBatchRefusals) {
  for (const char* s : {"未报", "待报", "已报", "部成", "撤废", " 已报 "})
    EXPECT_TRUE(IsCancellableStatus(s)) << s;
  for (const char* s : {"已成", "已撤", "部撤", "废单", "已报待撤", "部成待撤", ""})
    EXPECT_FALSE(IsCancellableStatus(s)) << s;

  // The three amounts go in as cell texts, as a grid row holds them; an empty refusal means the
  // batch may go on to its details.
  struct Case {
    const char *ordered, *filled, *cancelled, *refusal;
  };
  // Filled is compared with ordered before cancelled is: with all three cells empty both
  // comparisons hold as 0 = 0, and the expected text is the one for "已成". Filled 2 and cancelled 4
  // make up 6 together, but neither reaches 6 alone, so there is no refusal.
  for (const Case& c : {Case{"6", "6", "0", "该笔委托状态为[已成],不可撤单！"},
                        Case{"6", "0", "6", "该笔委托状态为[已撤],不可撤单！"},
                        Case{"6", "2", "4", ""},  // part filled, the rest cancelled: the details decide
                        Case{"6", "2", "0", ""},
                        Case{"", "", "", "该笔委托状态为[已成],不可撤单！"}})  // empty cells read as 0
    EXPECT_EQ(BatchCancelRefusal(c.ordered, c.filled, c.cancelled), c.refusal)
        << c.ordered << c.filled << c.cancelled;
  // A single order is refused by its state text, which is put between the brackets of the same
  // sentence the batch uses.
  EXPECT_EQ(OrderCancelRefusal("已成"), "该笔委托状态为[已成],不可撤单！");
}

namespace {
// Holds two positions below the header row 0: a bought one on F3 with lots of today and of earlier
// days, and a sold one on F1 with lots of today only. The pair lets a test tell the effect of the
// exchange from that of the column.
class ClosePosition : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.setColumns(TRCCommnGrid::DesignColumns("AdvGridQueryHold"));
    grid.setRowCount(3);
    // The blanks after "cu2405" and before "卖出" are deliberate: the close has to come out with the
    // trimmed contract and still recognise the side.
    Row(1, "cu2405 ", "买入", "3", "2", "5", "F3");
    Row(2, "SR405", " 卖出", "1", "0", "1", "F1");
  }
  void Row(int row, const char* code, const char* bs, const char* today, const char* his, const char* total,
           const char* exch) {
    const std::pair<const char*, const char*> cells[] = {{"ContractCode", code}, {"EntrustBS", bs},
                                                         {"TodayOpen", today},   {"HisOpen", his},
                                                         {"TotalEnable", total}, {"ExchType", exch}};
    // Cells are found by column name, so the fixture does not depend on the order of the design
    // columns.
    for (auto [name, text] : cells) grid.setCell(grid.columnByName(name), row, text);
  }
  int Col(const char* name) const { return grid.columnByName(name); }
  StringGrid grid;
};
}  // namespace

// The double-clicked column picks both the quantity and the kind of close. On row 1, bought with 3
// lots of today and 2 earlier, "TodayOpen" gives sell, close today, 3; "HisOpen" gives sell, plain
// close, 2; "TotalEnable" gives a plain close of all 5, although 3 of them are of today.
TEST_F(ClosePosition, QuantityColumnsGiveTheOppositeSideAndCloseTodayOnlyForTodayLotsOnF3) {
  struct Case {
    int row;
    const char* column;
    const char *direction, *openClose, *quantity;
  };
  for (const Case& c :
       {Case{1, "TodayOpen", "2 卖出", "4 平今仓", "3"}, Case{1, "HisOpen", "2 卖出", "2 平仓", "2"},
        Case{1, "TotalEnable", "2 卖出", "2 平仓", "5"},
        Case{2, "TodayOpen", "1 买入", "2 平仓", "1"}}) {  // today's lots off F3 close plainly
    const auto close = CloseFromPosition(grid, Col(c.column), c.row, "80005678");
    ASSERT_TRUE(close.switchPage);
    // Has to stop the test here, since the lines below dereference the optional order.
    ASSERT_TRUE(close.order) << c.column;
    EXPECT_EQ(close.order->account, "80005678");
    EXPECT_EQ(close.order->contract, c.row == 1 ? "cu2405" : "SR405");
    EXPECT_EQ(close.order->exchType, c.row == 1 ? "F3" : "F1");
    EXPECT_EQ(close.order->direction, c.direction) << c.row << c.column;
    EXPECT_EQ(close.order->openClose, c.openClose) << c.row << c.column;
    // The flag and the text both express close today, so they must agree in each case.
    EXPECT_EQ(close.order->closeToday, std::string(c.openClose) == "4 平今仓");
    EXPECT_EQ(close.order->quantity, c.quantity);
  }
}

// The result has two steps: switchPage alone leads to the entry page, and an order is added only
// when the cell holds lots to close.
TEST_F(ClosePosition, OtherCellsOnlySwitchThePageAndAnEmptyGridDoesNothing) {
  for (auto [row, column] : {std::pair{1, "ContractCode"}, std::pair{2, "HisOpen"} /* 0 lots */}) {
    const auto close = CloseFromPosition(grid, Col(column), row, "80005678");
    EXPECT_TRUE(close.switchPage) << column;
    EXPECT_FALSE(close.order) << column;
  }
  EXPECT_FALSE(CloseFromPosition(grid, Col("TodayOpen"), 0, "80005678").switchPage);  // the header
  // Row 2 keeps its contract code, yet nothing happens: whether the grid counts as empty is judged
  // by the first data row, not by the row clicked.
  grid.setCell(Col("ContractCode"), 1, "");
  EXPECT_FALSE(CloseFromPosition(grid, Col("TodayOpen"), 2, "80005678").switchPage);  // first row has no code
}

// Reads reports back from a packed body, so the field names, the reader and the record are tested
// together.
TEST(GroupReports, RecordsKeepTheLongTextsTakeDefaultsForOptionalFieldsAndDropUnreadableReports) {
  // The two indexes below are positions in OrderReportFields(); a field inserted before them there
  // would shift what this test overwrites.
  auto sellCloseToday = grouptest::OrderReportValues("1001", "80005678", "2");
  sellCloseToday[4] = "2";  // entrust_bs
  sellCloseToday[5] = "4";  // futures_direction
  const std::string body =
      grouptest::Answer(TBizFormat::Biz2, grouptest::OrderReportFields(), {sellCloseToday});
  auto reader = NewBizUnpacker(BizFormatOf(body));
  reader->OpenPacket(body);
  const auto r = ReadEntrustReport(*reader);
  ASSERT_TRUE(r);
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+r->entrust_no, 1001);
  // The report carries only codes: "上海" comes from exchange code F3, and the side and direction
  // names below from the "2" and "4" set above. Their leading blank is part of the text.
  EXPECT_EQ(platform::readFixed(r->exchange_name), "上海");
  EXPECT_EQ(platform::readFixed(r->bs_name), " 卖出");
  EXPECT_EQ(platform::readFixed(r->direction_name), " 平今仓");  // 7 GBK bytes fit the 9 of the field
  EXPECT_EQ(+r->batch_no, 7);
  // This field and the next two are not among OrderReportFields(), so the values expected here are
  // the defaults the reader puts in for absent fields.
  EXPECT_EQ(r->forceclose_reason, '0');
  EXPECT_EQ(r->time_condition, '3');
  EXPECT_EQ(r->weave_type, '0');

  auto names = grouptest::OrderReportFields();
  auto values = grouptest::OrderReportValues("1001", "80005678", "2");
  // Name and value are removed together, which keeps the other columns aligned; the report then
  // fails for its missing order number alone.
  names.erase(names.begin());  // no entrust_no
  values.erase(values.begin());
  const std::string broken = grouptest::Answer(TBizFormat::Biz2, names, {values});
  auto reader2 = NewBizUnpacker(BizFormatOf(broken));
  reader2->OpenPacket(broken);
  EXPECT_FALSE(ReadEntrustReport(*reader2));
}

// The texts are compared byte for byte, including the colon after "本地单号", which is full width for
// '2', 'D' and '9' but ASCII in the two cancel texts. State '7' has no order text because fills
// are worded by FillReportText, yet it still has level 1.
TEST(GroupReports, OrderTextsAndLevelsByState) {
  struct Case {
    char status;
    const char* text;
    int level;
  };
  for (const Case& c : {
           Case{'2', "委托号：[1001] 下单成功：[本地单号：L1001]", 1},
           Case{'5', "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L1001]", 1},
           Case{'6', "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L1001]", 1},
           Case{'D', "委托号：[1001] 撤单废单：[本地单号：L1001]", -1},
           Case{'9', "委托号：[1001] 下单废单：[本地单号：L1001]", -1},
           Case{'7', "", 1},
       }) {
    TEntrustReportRecord r{};
    r.entrust_no = 1001;
    // The blanks round the local number must not show up in the text, which expects a bare L1001.
    platform::writeFixed(r.futu_report_no, " L1001 ");
    r.cacel_amount = 3;
    r.entrust_status = c.status;
    EXPECT_EQ(OrderReportText(r), c.text) << c.status;
    EXPECT_EQ(ReportLogLevel(c.status), c.level) << c.status;
  }
}

// The price is written with three decimals, 2850 as 2850.000, while the quantity stays a plain 2.
// Any state other than the two fill states tried here, such as '6', is expected to give an empty
// text.
TEST(GroupReports, FillTextsOnlyForFillStates) {
  TBusinessReportRecord r{};
  r.entrust_no = 1001;
  r.fund_account = 80005678;
  platform::writeFixed(r.contract_code, "cu2405");
  platform::writeFixed(r.bs_name, "买入");
  platform::writeFixed(r.direction_name, "开仓");
  r.business_price = 2850;
  r.business_amount = 2;
  platform::writeFixed(r.futu_report_no, "L1001");
  platform::writeFixed(r.hedge_name, "投机");
  platform::writeFixed(r.futu_business_no, "B7");
  for (char status : {'7', '8'}) {
    r.entrust_status = status;
    EXPECT_EQ(FillReportText(r),
              "委托号：[1001] 回报[ 资金帐号：80005678,cu2405,买入,开仓, 成交价格：2850.000, 数量：2, "
              "本地单号：L1001,投机, 成交编号：B7]");
  }
  r.entrust_status = '6';
  EXPECT_EQ(FillReportText(r), "");
  EXPECT_EQ(PlainNumber(2.5), "2.5");
}

namespace {
// Two orders of different clients: 1001 with 8 of 10 lots filled, and 1002 with none of 4.
class PushedRow : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.setColumns(TRCCommnGrid::DesignColumns("AdvGridEntrustDetail"));
    grid.setRowCount(3);
    const char* rows[][6] = {{"1001", "80005678", "10", "8", "部成", "7"},
                             {"1002", "80009999", "4", "0", "已报", "7"}};
    // Cells are filled by column index, unlike in ClosePosition, so the values of a row follow the
    // first six design columns; Cell() then reads them back by name.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 6; ++c) grid.setCell(c, r + 1, rows[r][c]);
  }
  std::string Cell(const char* column, int row) const { return grid.cell(grid.columnByName(column), row); }
  StringGrid grid;
};
}  // namespace

// A row is matched by order number and client together, so 1002 under the wrong account changes
// nothing and reports false. Without a filled amount only the state changes, as the '6' case
// shows.
TEST_F(PushedRow, SetsTheStateAndAddsFilledLotsUpToTheOrderedOnes) {
  struct Case {
    std::int32_t no, account;
    std::optional<std::string> filled;
    char status;
    bool found;
    const char *status1, *filled1, *status2, *filled2;
  };
  for (const Case& c : {
           Case{1001, 80005678, "3", '8', true, "已成", "10", "已报", "0"},  // 8 + 3 stops at 10
           Case{1002, 80009999, "1", '7', true, "部成", "8", "部成", "1"},
           Case{1002, 80009999, std::nullopt, '6', true, "部成", "8", "已撤", "0"},
           Case{1002, 80005678, "1", '8', false, "部成", "8", "已报", "0"},  // another client's order number
           Case{1003, 80005678, "1", '8', false, "部成", "8", "已报", "0"},
       }) {
    // Runs the fixture's set-up again for each case, because the update writes into the grid and
    // the amounts would otherwise add up from case to case.
    SetUp();
    EXPECT_EQ(UpdateEntrustByPush(grid, c.no, c.filled, c.status, c.account), c.found) << c.no;
    EXPECT_EQ(Cell("Status", 1), c.status1) << c.no;
    EXPECT_EQ(Cell("RealAmount", 1), c.filled1) << c.no;
    EXPECT_EQ(Cell("Status", 2), c.status2) << c.no;
    EXPECT_EQ(Cell("RealAmount", 2), c.filled2) << c.no;
  }
}

// The report's total of the order's filled lots wins over adding: a refresh
// that already counted the fill does not count it twice.
TEST_F(PushedRow, AFillReportsTotalReplacesTheRowsFilledLots) {
  // The row stands at 8 and the report brings 1 lot with a total of 8: the result is 8, not 9. For
  // order 1002 below, adding would give 2, but the total of 3 is taken.
  EXPECT_TRUE(UpdateEntrustByPush(grid, 1001, "1", '7', 80005678, 8));
  EXPECT_EQ(Cell("RealAmount", 1), "8");
  EXPECT_TRUE(UpdateEntrustByPush(grid, 1002, "2", '7', 80009999, 3));
  EXPECT_EQ(Cell("RealAmount", 2), "3");
  EXPECT_EQ(Cell("Status", 2), "部成");
}

// The filter joins one digit per ticked box, "1" before "2", and is empty when nothing is hidden.
TEST(GroupOrderRules, HideFilterAndPagingRateLimit) {
  EXPECT_EQ(HideFilter(false, false), "");
  EXPECT_EQ(HideFilter(true, false), "1");
  EXPECT_EQ(HideFilter(false, true), "2");
  EXPECT_EQ(HideFilter(true, true), "12");
  std::uint32_t now = 0xFFFFFF00u;  // across the tick count's wrap
  // The throttle reads its time through the callback, so moving `now` moves its clock without any
  // waiting.
  TQueryThrottle throttle([&] { return now; });
  EXPECT_FALSE(throttle.Refuse());
  // After 249 ticks the query is refused, one tick later it passes, so the limit is 250 from the
  // last accepted query. The refusal at 249 does not start the wait anew, or the call at 250 would
  // fail too.
  now += 249;
  EXPECT_TRUE(throttle.Refuse());
  now += 1;
  EXPECT_FALSE(throttle.Refuse());
  EXPECT_TRUE(throttle.Refuse());
}
