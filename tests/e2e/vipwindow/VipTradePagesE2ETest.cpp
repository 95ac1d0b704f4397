// The VIP window's trade pages against fxsim: orders the account placed
// elsewhere reach the back end, which fills them in parts; the pages follow
// its pushes (orders, fills, positions, fund); a long order list comes page
// by page as the trader moves down; a page exports and reads back.
// The pages fill from the answers of the trade link's queries and follow
// the pushes of the push link the VIP log-in opens. The entry's 可用金
// follows every report on any page; the fills show their time and trading
// code, a flat account no position row, and the fund page the exchange risk
// the log-in server's flags ask for.

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>

#include "OrderElsewhere.h"
#include "VipWindowFixture.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "e2e/HeldOrdersAnswer.h"
#include "mainwindow/startup/uShellTimers.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"
#include "sim/ledger/Ledger.h"
#include "support/ModalWatch.h"
#include "support/ReadCsv.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/tables/uTradeTables.h"

namespace viptest {
namespace {

using platform::ui::StringGrid;

std::string CellOf(const StringGrid& g, const char* name, int row) {
  return g.cell(g.columnByName(name), row);
}

// Whether a cell's text shows whole in its column, in the column's font.
::testing::AssertionResult ShowsWhole(const StringGrid& g, const char* name, int row) {
  const int col = g.columnByName(name);
  const QString text = QString::fromStdString(g.cell(col, row)).trimmed();
  const int needed = QFontMetrics(g.columnFont(col)).horizontalAdvance(text);
  if (!text.isEmpty() && needed <= g.colWidth(col) - 4) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " \"" << text.toStdString() << "\" needs " << needed
                                       << " px, the column is " << g.colWidth(col);
}

class VipTradePagesE2E : public VipWindowE2E {
 protected:
  std::int32_t PlaceElsewhere(double price, int hands, const char* tradingCode = "") {
    const std::int32_t no = PlaceOrderElsewhere(*sim_, price, hands, tradingCode);
    EXPECT_NE(no, 0);
    return no;
  }
  // The account's figures in the back end's books.
  fxsim::LedgerFund Books() {
    std::lock_guard lock(sim_->StateMutex());
    return sim_->Books().Fund(kVipAccount, sim_->Prices());
  }
  // The entry's 可用金 as a number; -1 while it is empty.
  double EntryMoney() {
    const std::string text = platform::trimBlanks(form_->OrderEntry().lbledtEnableMoney->Text());
    return text.empty() ? -1 : std::stod(text);
  }
  bool EntryShows(double money) { return std::fabs(EntryMoney() - money) < 0.005; }
};

TEST_F(VipTradePagesE2E, PagesFollowThePushesOfAnOrderFilledInParts) {
  LogInActive();
  fxsim::SetSimFillChunk(*sim_, 1);
  const std::string no = std::to_string(PlaceElsewhere(0, 3));

  // F4: the order waits; then the back end takes it and fills it lot by
  // lot, and its row follows the pushes.
  Key(Qt::Key_F4);
  EXPECT_EQ(Tables().ActiveTradePage(), vip::tpQueryEntrust);
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return CellOf(orders, "EntrustNo", 1) == no; }, 5000))
      << CellOf(orders, "EntrustNo", 1);
  EXPECT_EQ(CellOf(orders, "ContractCode", 1), "SR701");
  EXPECT_EQ(CellOf(orders, "EntrustAmount", 1), "3");
  EXPECT_EQ(CellOf(orders, "RealAmount", 1), "0");
  const std::size_t asked = sim_->Requests(vip::FN_QUERY_ENTRUSTS).size();
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return CellOf(orders, "RealAmount", 1) == "3" && CellOf(orders, "Status", 1) == "已成"; }, 5000))
      << CellOf(orders, "RealAmount", 1) << " " << CellOf(orders, "Status", 1);
  EXPECT_EQ(sim_->Requests(vip::FN_QUERY_ENTRUSTS).size(), asked);  // the pushes alone

  // F6: one fill row a lot; the fills of a further order arrive by push.
  Key(Qt::Key_F6);
  EXPECT_EQ(Tables().ActiveTradePage(), vip::tpQueryBusiness);
  StringGrid& fills = Grid("AdvGridQueryBusin");
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return fills.rowCount() == 4 && !CellOf(fills, "RealNo", 3).empty(); }, 5000))
      << fills.rowCount();
  for (int row = 1; row < fills.rowCount(); ++row) {
    EXPECT_EQ(CellOf(fills, "EntrustNo", row), no);
    EXPECT_EQ(CellOf(fills, "RealAmount", row), "1");
  }
  const std::string second = std::to_string(PlaceElsewhere(0, 1));
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        for (int row = 1; row < fills.rowCount(); ++row)
          if (CellOf(fills, "EntrustNo", row) == second) return true;
        return false;
      },
      5000));

  // F8: the position; a further fill asks the positions again.
  Key(Qt::Key_F8);
  EXPECT_EQ(Tables().ActiveTradePage(), vip::tpQueryHold);
  StringGrid& holds = Grid("AdvGridQueryHold");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return CellOf(holds, "ContractCode", 1) == "SR701" && CellOf(holds, "TotalHold", 1) == "4"; },
      5000))
      << CellOf(holds, "ContractCode", 1) << " " << CellOf(holds, "TotalHold", 1);
  EXPECT_EQ(CellOf(holds, "TodayOpen", 1), "4");
  PlaceElsewhere(0, 2);
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  EXPECT_TRUE(fxtest::waitUntil([&] { return CellOf(holds, "TotalHold", 1) == "6"; }, 5000))
      << CellOf(holds, "TotalHold", 1);

  // F7: the fund table.
  Key(Qt::Key_F7);
  EXPECT_EQ(Tables().ActiveTradePage(), vip::tpQueryFund);
  StringGrid& fund = Grid("AdvGridQueryFund");
  EXPECT_TRUE(fxtest::waitUntil([&] { return !fund.cell(1, 1).empty(); }, 5000));
}

// An order placed at another terminal after the page was asked shows on
// the pending orders and on the orders query once its report arrives, with
// no refresh by the trader: the report names only its number and status, so
// the page asks for its orders again.
TEST_F(VipTradePagesE2E, AnOrderFromAnotherTerminalAppearsWithItsReport) {
  LogInActive();
  for (const auto& [key, name] :
       {std::pair{Qt::Key_F3, "AdvGridEntrust"}, std::pair{Qt::Key_F4, "AdvGridQueryEntrust"}}) {
    SCOPED_TRACE(name);
    // An order the page's own answer lists shows that the answer arrived.
    const std::string listed = std::to_string(PlaceElsewhere(5400, 1));
    QTest::qWait(120);  // the page keys refuse a query within 100 ms of the last
    Key(key);
    StringGrid& orders = Grid(name);
    auto rowOf = [&](const std::string& no) {
      for (int row = 1; row < orders.rowCount(); ++row)
        if (CellOf(orders, "EntrustNo", row) == no) return row;
      return -1;
    };
    ASSERT_TRUE(fxtest::waitUntil([&] { return rowOf(listed) > 0; }, 5000));

    const std::string no = std::to_string(PlaceElsewhere(5400, 2, kVipF1TradingCode));
    EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);  // the reports go out; nothing fills
    ASSERT_TRUE(fxtest::waitUntil(
        [&] { return rowOf(no) > 0 && CellOf(orders, "ContractCode", rowOf(no)) == "SR701"; }, 5000));
    const int row = rowOf(no);
    EXPECT_EQ(CellOf(orders, "Status", row), "已报");
    EXPECT_EQ(CellOf(orders, "EntrustAmount", row), "2");
    EXPECT_EQ(CellOf(orders, "FutuAccount", row), kVipF1TradingCode);
    EXPECT_TRUE(ShowsWhole(orders, "FutuAccount", row));
  }
}

// F4 asks the orders page after page, from the position each page ended
// at, and shows them as one list, newest first.
TEST_F(VipTradePagesE2E, ALongOrderListComesWholeNewestFirstAndExports) {
  LogInActive();
  // 60 orders far below the market stay pending.
  std::vector<std::int32_t> placed;
  for (int i = 0; i < 60; ++i) placed.push_back(PlaceElsewhere(5400, 1));
  const std::size_t asked = sim_->Requests(vip::FN_QUERY_ENTRUSTS).size();
  Key(Qt::Key_F4);
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return orders.rowCount() == 61; }, 5000)) << orders.rowCount();
  std::vector<std::string> newestFirst;
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) newestFirst.push_back(std::to_string(*it));
  std::vector<std::string> listed;
  for (int row = 1; row < orders.rowCount(); ++row) listed.push_back(CellOf(orders, "EntrustNo", row));
  EXPECT_EQ(listed, newestFirst);
  const auto requests = sim_->Requests(vip::FN_QUERY_ENTRUSTS);
  ASSERT_GE(requests.size(), asked + 2);
  EXPECT_FALSE(requests.back().ValueOr("position_str").empty()) << "the second page";

  // The page exports: every shown cell comes back.
  const auto file = dir_ / "orders.csv";
  std::string proposed;
  fxtest::WhenModalOpens save(fxtest::SaveAs(file.string(), &proposed));
  boxes_.expect("数据导出成功！", platform::ui::MsgResult::Ok);
  QMenu& menu = *Tables().TradeMenu();
  ASSERT_TRUE(fxtest::ChooseCellMenuItem(orders, 1, 0, menu, menu.findChild<QAction*>("mniNExportData")));
  ASSERT_TRUE(save.Ran());
  EXPECT_EQ(proposed, "委托查询.csv");
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "数据导出成功！");
  boxes_.clear();
  const auto rows = fxtest::ReadCsv(platform::gbkToUtf8(fxdesk::testing::readBytes(file)));
  ASSERT_EQ(static_cast<int>(rows.size()), orders.rowCount());
  for (int r = 0; r < orders.rowCount(); ++r) {
    std::vector<std::string> shown;
    for (int c = 0; c < orders.colCount(); ++c)
      if (orders.isColumnShown(c) && !orders.columnCaption(c).empty()) shown.push_back(orders.cell(c, r));
    EXPECT_EQ(rows[static_cast<std::size_t>(r)], shown) << "row " << r;
  }
}

// A report of an order the list does not hold asks the whole list again,
// page after page, and keeps the row the trader had selected; that order's
// later reports ask nothing more.
TEST_F(VipTradePagesE2E, AReportOfAnUnlistedOrderAsksTheWholeListOnceAndKeepsTheSelection) {
  for (int i = 0; i < 110; ++i) PlaceElsewhere(5400, 1);
  fxsim::MatchSimOrders(*sim_);  // taken before this session began
  LogInActive();
  Key(Qt::Key_F4);
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return orders.rowCount() == 111; }, 5000)) << orders.rowCount();
  orders.view()->setFocus();
  fxtest::ClickCell(orders, 77, 0);
  const std::string selected = CellOf(orders, "EntrustNo", 77);
  const std::size_t asked = sim_->Requests(vip::FN_QUERY_ENTRUSTS).size();

  // A new order at another terminal, which the list does not hold.
  const std::int32_t no = PlaceElsewhere(5400, 1);
  EXPECT_EQ(fxsim::MatchSimOrders(*sim_), 1);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        return sim_->Requests(vip::FN_QUERY_ENTRUSTS).size() == asked + 3 && orders.rowCount() == 112 &&
               CellOf(orders, "EntrustNo", 1) == std::to_string(no) &&
               CellOf(orders, "EntrustNo", orders.row()) == selected;
      },
      5000))
      << orders.rowCount() << " rows, " << sim_->Requests(vip::FN_QUERY_ENTRUSTS).size() - asked << " asked";
  EXPECT_EQ(orders.row(), 78);

  // Its cancel is reported: nothing is asked. The positions page asked
  // after it shows that every request before it has arrived.
  ASSERT_FALSE(fxsim::CancelSimOrder(*sim_, kVipAccount, no));
  EXPECT_EQ(fxsim::ConfirmSimCancels(*sim_), 1);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        return form_->EntrustHintText().toStdString().find("委托号：[" + std::to_string(no) + "] 撤单成功") !=
               std::string::npos;
      },
      5000))
      << form_->EntrustHintText().toStdString();
  const std::size_t holdsAsked = sim_->Requests(vip::FN_QUERY_HOLD).size();
  Key(Qt::Key_F8);
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return sim_->Requests(vip::FN_QUERY_HOLD).size() > holdsAsked; }, 5000));
  EXPECT_EQ(sim_->Requests(vip::FN_QUERY_ENTRUSTS).size(), asked + 3);
}

// The trade link goes down and comes back while the pending orders show: the
// fills and positions pages, not opened since, show the fill the back end
// made meanwhile at once.
TEST_F(VipTradePagesE2E, ATradeLinkThatComesBackRefreshesEveryPage) {
  LogInActive();
  StringGrid& holds = Grid("AdvGridQueryHold");
  StringGrid& fills = Grid("AdvGridQueryBusin");
  Key(Qt::Key_F8);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->StatusText() == QString::fromUtf8("『查持仓』返回成功！"); }, 5000));
  Key(Qt::Key_F6);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->StatusText() == QString::fromUtf8("『查成交』返回成功！"); }, 5000));
  Key(Qt::Key_F3);
  ASSERT_EQ(Tables().ActiveTradePage(), vip::tpEntrust);

  // A fill at another terminal: its report comes while the pending orders
  // show.
  const std::string no = std::to_string(PlaceElsewhere(0, 1, kVipF1TradingCode));
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().toStdString().find("成交编号") != std::string::npos; }, 5000));
  EXPECT_EQ(CellOf(fills, "EntrustNo", 1), "");
  EXPECT_EQ(CellOf(holds, "ContractCode", 1), "");

  std::uint64_t first = 0;
  for (const auto& session : sim_->Sessions(fxsim::Link::Trade)) first = std::max(first, session.id);
  ASSERT_NE(first, 0u);
  sim_->CloseSession(first);
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return CellOf(fills, "EntrustNo", 1) == no && CellOf(holds, "ContractCode", 1) == "SR701"; },
      8 * fxdesk::TShellTimers::kReconnIntervalMs));
  EXPECT_EQ(Tables().ActiveTradePage(), vip::tpEntrust);
}

// A double click cancels one pending order after its question; "全部撤单"
// of the grid's menu cancels the rest after its own.
TEST_F(VipTradePagesE2E, OrdersAreCancelledOneByDoubleClickAndTheRestByTheMenu) {
  LogInActive();
  const std::string first = std::to_string(PlaceElsewhere(5400, 1));
  const std::string second = std::to_string(PlaceElsewhere(5400, 1));
  const std::string third = std::to_string(PlaceElsewhere(5400, 1));
  Key(Qt::Key_F4);
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return orders.rowCount() == 4; }, 5000)) << orders.rowCount();
  auto rowOf = [&](const std::string& no) {
    for (int row = 1; row < orders.rowCount(); ++row)
      if (CellOf(orders, "EntrustNo", row) == no) return row;
    return -1;
  };
  auto cancelled = [&](const std::string& no) {
    std::set<std::string> asked;
    for (const auto& r : sim_->Requests(vip::FN_WITHDRAW_ENTRUST)) asked.insert(r.ValueOr("entrust_no"));
    return asked.contains(no);
  };

  const int row = rowOf(first);
  ASSERT_GT(row, 0);
  const std::size_t ordersAsked = sim_->Requests(vip::FN_QUERY_ENTRUSTS).size();
  boxes_.expect("真的要撤消委托号为[" + first + "]的委托单吗？", platform::ui::MsgResult::Yes);
  fxtest::DoubleClickCell(orders, row, 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return cancelled(first); }, 5000)) << boxes_.shown().size();
  ASSERT_EQ(boxes_.count(), 1u);
  boxes_.clear();
  EXPECT_FALSE(cancelled(second));
  // The back end confirms the cancel; its report reaches the row. The
  // cancel's answer asks the orders again: the page is settled once that
  // query went out and the row shows the cancel.
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::ConfirmSimCancels(*sim_);
        return sim_->Requests(vip::FN_QUERY_ENTRUSTS).size() > ordersAsked &&
               CellOf(orders, "Status", rowOf(first)) == "已撤";
      },
      5000))
      << CellOf(orders, "Status", rowOf(first));

  QMenu& menu = *Tables().TradeMenu();
  boxes_.expect("确认要使用全部撤单吗？", platform::ui::MsgResult::Yes);
  ASSERT_TRUE(fxtest::ChooseCellMenuItem(orders, rowOf(second), 0, menu,
                                         menu.findChild<QAction*>("mniNWithDrawAll")));
  EXPECT_TRUE(fxtest::waitUntil([&] { return cancelled(second) && cancelled(third); }, 5000));
  ASSERT_EQ(boxes_.count(), 1u);
  boxes_.clear();
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::ConfirmSimCancels(*sim_);
        return CellOf(orders, "Status", rowOf(second)) == "已撤" &&
               CellOf(orders, "Status", rowOf(third)) == "已撤";
      },
      5000))
      << CellOf(orders, "Status", rowOf(second)) << " " << CellOf(orders, "Status", rowOf(third));
}

TEST_F(VipTradePagesE2E, ACancelConfirmedWhileTheOrdersAnswerIsOnItsWayStaysCancelled) {
  // A slow back end: it takes its picture of the orders, then holds the
  // answer on the trade link while it confirms the cancel on the push link.
  // The answer is older than the confirmation and must not take it back.
  LogInActive();
  const std::string no = std::to_string(PlaceElsewhere(5400, 1));
  Key(Qt::Key_F4);
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return CellOf(orders, "EntrustNo", 1) == no; }, 5000))
      << CellOf(orders, "EntrustNo", 1);

  fxtest::HeldAnswers held(*sim_, fxsim::Edition::Vip, vip::FN_QUERY_ENTRUSTS);
  // The fund asked after the reports would take the status line from the
  // orders answer: it waits until the end.
  fxtest::HeldAnswers fund(*sim_, fxsim::Edition::Vip, vip::FN_QUERY_FUND);

  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  fxtest::DoubleClickCell(orders, 1, 0);
  fxtest::ConfirmCancelBeforeHeldAnswer(*sim_, held, *form_, orders, no);
  ASSERT_EQ(boxes_.count(), 1u);
  boxes_.clear();
}

// The entry's 可用金 follows the back end's reports on every page: an order
// placed at another terminal holds money when the back end takes it, and
// gives it back when its cancel is confirmed.
TEST_F(VipTradePagesE2E, TheEntrysMoneyFollowsAnOrderAndItsCancelOnEveryPage) {
  LogInActive();
  const double free = Books().available;
  ASSERT_TRUE(fxtest::waitUntil([&] { return EntryShows(free); }, 5000)) << EntryMoney() << " " << free;

  const std::string no = std::to_string(PlaceElsewhere(5400, 1));
  fxsim::MatchSimOrders(*sim_);
  const double held = Books().available;
  ASSERT_LT(held, free);
  EXPECT_TRUE(fxtest::waitUntil([&] { return EntryShows(held); }, 5000)) << EntryMoney() << " " << held;

  Key(Qt::Key_F4);
  StringGrid& orders = Grid("AdvGridQueryEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return CellOf(orders, "EntrustNo", 1) == no; }, 5000));
  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  fxtest::DoubleClickCell(orders, 1, 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !sim_->Requests(vip::FN_WITHDRAW_ENTRUST).empty(); }, 5000));
  boxes_.clear();
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::ConfirmSimCancels(*sim_);
        return EntryShows(free);
      },
      5000))
      << EntryMoney() << " " << free;
}

// F6 shows a fill's time as a clock time and its trading code, whether the
// fill came by push or by the fills query; F8 of a flat account shows no
// position row.
TEST_F(VipTradePagesE2E, FillsShowTheirTimeAndTradingCodeAndAFlatAccountNoPosition) {
  sim_->SetTimeOfDay([] { return 93005; });
  LogInActive();
  Key(Qt::Key_F8);
  StringGrid& holds = Grid("AdvGridQueryHold");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->StatusText() == QString::fromUtf8("『查持仓』返回成功！"); }, 5000))
      << form_->StatusText().toStdString();
  EXPECT_EQ(holds.rowCount(), 2);
  for (const char* column : {"ContractCode", "EntrustBS", "TotalHold", "Hedge"})
    EXPECT_EQ(CellOf(holds, column, 1), "") << column;

  // A fill made while F6 is not shown comes with the fills query; one made
  // while it shows comes by push.
  const std::string asked = std::to_string(PlaceElsewhere(0, 1, kVipF1TradingCode));
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  Key(Qt::Key_F6);
  StringGrid& fills = Grid("AdvGridQueryBusin");
  ASSERT_TRUE(fxtest::waitUntil([&] { return CellOf(fills, "EntrustNo", 1) == asked; }, 5000));
  EXPECT_EQ(CellOf(fills, "RealTime", 1), "09:30:05");
  EXPECT_EQ(CellOf(fills, "FutuAccount", 1), kVipF1TradingCode);
  EXPECT_TRUE(ShowsWhole(fills, "FutuAccount", 1));
  const std::string pushed = std::to_string(PlaceElsewhere(0, 1, kVipF1TradingCode));
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  ASSERT_TRUE(fxtest::waitUntil([&] { return CellOf(fills, "EntrustNo", 1) == pushed; }, 5000));
  EXPECT_EQ(CellOf(fills, "RealTime", 1), "09:30:05");
  EXPECT_EQ(CellOf(fills, "FutuAccount", 1), kVipF1TradingCode);
}

// The log-in server's common-field flags ask for the exchange-risk row: after
// the next start the fund page shows it beside the other figures.
TEST_F(VipTradePagesE2E, TheFundPageShowsTheExchangeRiskTheLogInServerAsksFor) {
  RestartLoginServer({{6, "0110"}});  // the fee and the exchange-risk rows
  LogIn();
  form_.reset();
  LogInActive();

  PlaceElsewhere(0, 2);
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  const fxsim::LedgerFund books = Books();
  ASSERT_GT(books.margin, 0);
  char risk[32];
  std::snprintf(risk, sizeof risk, "%.2f%%", books.margin / books.equity * 100);
  Key(Qt::Key_F7);
  StringGrid& fund = Grid("AdvGridQueryFund");
  EXPECT_EQ(fund.cell(0, 6), "交易所风险率");
  EXPECT_TRUE(fxtest::waitUntil([&] { return fund.cell(1, 6) == risk; }, 5000))
      << fund.cell(1, 6) << " " << risk << " " << form_->StatusText().toStdString();
  EXPECT_EQ(fund.cell(1, 0), risk);
  EXPECT_FALSE(platform::trimBlanks(fund.cell(1, 2)).empty());
  EXPECT_FALSE(platform::trimBlanks(fund.cell(3, 3)).empty());
}

}  // namespace
}  // namespace viptest
