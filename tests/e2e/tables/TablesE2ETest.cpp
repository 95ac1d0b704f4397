// The trade pages against fxsim: after log-in the pages fill, an order that
// fills in parts moves its row, the fill rows, the position and the fund
// bar; the page keys switch pages; the fills export reads back cell by cell.
// The fund bar shows no figure before the account's first fund answer, its
// equity follows the position profit between answers, and it follows the
// trader's own order and cancel at once.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"
#include "support/HeldAnswers.h"
#include "support/ModalWatch.h"
#include "support/ReadCsv.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/records/uSessionRecord.h"

namespace fxdesk {
namespace {

using platform::ui::StringGrid;

std::string CellOf(const StringGrid& g, const char* name, int row) {
  return g.cell(g.columnByName(name), row);
}

class TablesE2E : public MainWindowE2E {
 protected:
  void LogIn() { LogInToMainWindow(true); }
  TTradeTables& Tables() { return form_->Tables(); }
  StringGrid& Grid(const char* name) { return *Tables().Grid(name); }
  void Key(Qt::Key key) {
    // The page keys refuse a second query within 100 ms.
    QTest::qWait(120);
    QTest::keyClick(Grid("AdvGridEntrust").view(), key);
  }
  // A copper buy above the market: it fills.
  void SendOrder(int hands) { TypeOrder("cu2601", "1", "1 开仓", "95000", hands); }

  // A figure of the fund bar as the trader reads it ("1,000,000.00"); nullopt
  // while the field is empty.
  std::optional<double> BarFigure(int field) {
    QString text = Tables().FundBar().FundBarEdit(field)->text().trimmed();
    if (text.isEmpty()) return std::nullopt;
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : std::nan("");
  }
  std::string BarText(int field) {
    return Tables().FundBar().FundBarEdit(field)->text().trimmed().toStdString();
  }
};

// The rows of a grid whose column reads the text.
int RowsReading(const StringGrid& g, const char* name, const std::string& text) {
  int n = 0;
  for (int row = 1; row < g.rowCount(); ++row) n += CellOf(g, name, row) == text ? 1 : 0;
  return n;
}

// The fields of the fund bar read below.
constexpr int kBarRights = 1, kBarEnable = 2, kBarFetch = 3, kBarHoldProfit = 7, kBarFrozen = 11,
              kBarBail = 13;

TEST_F(TablesE2E, AnOrderFilledInPartsMovesEveryTableAndTheExportReadsBack) {
  LogIn();
  fxsim::SetSimFillChunk(*sim_, 1);
  QTest::mouseClick(Tables().chkShowBusiness(), Qt::LeftButton);  // fills beside the orders
  SendOrder(3);
  StringGrid& orders = Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return !CellOf(orders, "EntrustNo", 1).empty(); }, 5000));
  const std::string no = CellOf(orders, "EntrustNo", 1);
  EXPECT_EQ(CellOf(orders, "ContractCode", 1), "cu2601");
  // The order's answer alone shows its status.
  EXPECT_EQ(CellOf(orders, "Status", 1), "已报");
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);

  // The order row follows the reports; the fills arrive beside it.
  EXPECT_TRUE(fxtest::waitUntil([&] { return CellOf(orders, "Status", 1) == "已成"; }, 5000))
      << CellOf(orders, "Status", 1);
  EXPECT_EQ(CellOf(orders, "RealAmount", 1), "3");
  StringGrid& fillsBeside = Grid("AdvGridQueryBusinF");
  EXPECT_TRUE(fxtest::waitUntil([&] { return fillsBeside.rowCount() == 4; }, 5000)) << fillsBeside.rowCount();
  for (int row = 1; row < fillsBeside.rowCount(); ++row) EXPECT_EQ(CellOf(fillsBeside, "EntrustNo", row), no);

  // The position thread rebuilt the positions from the fills.
  StringGrid& holds = Grid("AdvGridQueryHold");
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return CellOf(holds, "ContractCode", 1) == "cu2601" && CellOf(holds, "TotalHold", 1) == "3"; },
      5000))
      << CellOf(holds, "TotalHold", 1);

  // F7: the fund page and the fund bar.
  Key(Qt::Key_F7);
  EXPECT_EQ(Tables().ActiveTradePage(), tpQueryFund);
  StringGrid& fund = Grid("AdvGridQueryFund");
  EXPECT_TRUE(fxtest::waitUntil([&] { return !fund.cell(1, 2).empty(); }, 5000));
  EXPECT_EQ(fund.cell(0, 2), "当前权益");
  QLineEdit* rights = Tables().FundBar().FundBarEdit(1);
  EXPECT_TRUE(fxtest::waitUntil([&] { return !rights->text().trimmed().isEmpty(); }, 5000));
  EXPECT_FALSE(rights->isHidden());

  // F4 and F6: the order query and the single fills fill their pages.
  Key(Qt::Key_F4);
  EXPECT_EQ(Tables().ActiveTradePage(), tpQueryEntrust);
  StringGrid& query = Grid("AdvGridQueryEntrust");
  EXPECT_TRUE(fxtest::waitUntil([&] { return CellOf(query, "EntrustNo", 1) == no; }, 5000));
  EXPECT_EQ(CellOf(query, "Status", 1), "已成");
  Key(Qt::Key_F6);
  EXPECT_EQ(Tables().ActiveTradePage(), tpQueryBusiness);
  StringGrid& fills = Grid("AdvGridQueryBusin");
  EXPECT_TRUE(
      fxtest::waitUntil([&] { return fills.rowCount() == 4 && !CellOf(fills, "RealNo", 3).empty(); }, 5000));
  EXPECT_EQ(CellOf(fills, "RealAmount", 1), "1");
  EXPECT_FALSE(sim_->Requests(634109).empty());
  Key(Qt::Key_F9);
  EXPECT_EQ(Tables().ActiveTradePage(), tpQueryCurrent);
  Key(Qt::Key_F3);
  EXPECT_EQ(Tables().ActiveTradePage(), tpEntrust);

  // Export of the fills: every shown cell comes back.
  const auto file = dir_ / "fills.csv";
  std::string proposed;
  fxtest::WhenModalOpens save(fxtest::SaveAs(file.string(), &proposed));
  boxes_.expect("数据导出成功！", platform::ui::MsgResult::Ok);
  QMenu* menu = Tables().TradeMenu();
  ASSERT_TRUE(ChooseCellMenuItem(fills, 1, 0, *menu, menu->findChild<QAction*>("mniNExportData")));
  ASSERT_TRUE(save.Ran());
  EXPECT_EQ(proposed, "成交查询.csv");
  EXPECT_EQ(boxes_.last().text, "数据导出成功！");
  const auto rows = fxtest::ReadCsv(platform::gbkToUtf8(testing::readBytes(file)));
  ASSERT_EQ(static_cast<int>(rows.size()), fills.rowCount());
  for (int r = 0; r < fills.rowCount(); ++r) {
    std::vector<std::string> shown;
    for (int c = 0; c < fills.colCount(); ++c)
      if (fills.isColumnShown(c) && !fills.columnCaption(c).empty()) shown.push_back(fills.cell(c, r));
    EXPECT_EQ(rows[static_cast<std::size_t>(r)], shown) << "row " << r;
  }
}

TEST_F(TablesE2E, TheFundBarShowsNoFigureBeforeItsAnswerAndItsEquityFollowsThePositionProfit) {
  // Two lots of copper from an earlier day: every quote of cu2601 moves
  // their profit.
  sim_->GetScenario().accounts.front().holdings = {{"cu2601", "1", "0", 2, 86000, "20261210"}};
  LogIn();
  // No field ever shows the equity as nothing: empty until the first fund
  // answer, then the account's figure.
  bool zeroShown = false;
  auto watch = [&] {
    zeroShown = zeroShown || BarText(kBarRights) == "0.00" || BarText(kBarEnable) == "0.00";
  };
  for (int i = 0; i < 3; ++i) {
    const std::string before = BarText(kBarHoldProfit);
    sim_->PushQuoteStep();
    fxtest::waitUntil(
        [&] {
          watch();
          return BarText(kBarHoldProfit) != before;
        },
        2000);
  }
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        watch();
        return BarFigure(kBarRights).has_value();
      },
      8000));
  EXPECT_FALSE(zeroShown);

  // Between fund answers the quotes move the position profit, and the
  // equity with it: equity less position profit stays the day's balance.
  // The money available moves as much (equity less margin less frozen), and
  // what may be drawn is that less the profit not yet closed.
  for (int i = 0; i < 4; ++i) {
    const std::string before = BarText(kBarHoldProfit);
    sim_->PushQuoteStep();
    fxtest::waitUntil([&] { return BarText(kBarHoldProfit) != before; }, 2000);
    const auto rights = BarFigure(kBarRights), hold = BarFigure(kBarHoldProfit),
               enable = BarFigure(kBarEnable), fetch = BarFigure(kBarFetch), frozen = BarFigure(kBarFrozen),
               bail = BarFigure(kBarBail);
    ASSERT_TRUE(rights && hold && enable && fetch && frozen && bail);
    EXPECT_NEAR(*rights - *hold, fxsim::kDefaultBalance, 0.005)
        << BarText(kBarRights) << " with " << BarText(kBarHoldProfit);
    EXPECT_NEAR(*enable, *rights - *bail - *frozen, 0.005)
        << BarText(kBarEnable) << " beside " << BarText(kBarRights) << " - " << BarText(kBarBail) << " - "
        << BarText(kBarFrozen);
    EXPECT_NEAR(*fetch, std::max(0.0, *enable - std::max(0.0, *hold)), 0.005)
        << BarText(kBarFetch) << " beside " << BarText(kBarEnable) << " with " << BarText(kBarHoldProfit);
  }
}

TEST_F(TablesE2E, TheFundBarFollowsTheTradersOrderAndItsCancelAtOnce) {
  LogIn();
  ASSERT_TRUE(fxtest::waitUntil([&] { return BarFigure(kBarEnable) == fxsim::kDefaultBalance; }, 8000))
      << BarText(kBarEnable);
  // Sugar bought below the market rests and freezes its margin: 2 lots of
  // 10 at 5100 with 7 %.
  TypeOrder("SR601", "1", "1 开仓", "5100", 2);
  const double frozen = 5100 * 2 * 10 * 0.07;
  EXPECT_TRUE(
      fxtest::waitUntil([&] { return BarFigure(kBarEnable) == fxsim::kDefaultBalance - frozen; }, 5000))
      << BarText(kBarEnable);
  StringGrid& orders = Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::MatchSimOrders(*sim_);
        return CellOf(orders, "Status", 1) == "已报";
      },
      5000));
  const std::string no = CellOf(orders, "EntrustNo", 1);

  // Cancelled with Delete and 是; the exchange confirms: the money is free.
  ClickCell(orders, 1, 0);
  boxes_.expect("真的要撤消委托号为[" + no + "]的委托单吗？", platform::ui::MsgResult::Yes);
  QTest::keyClick(orders.view(), Qt::Key_Delete);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !sim_->Requests(FN_WITHDRAW_ENTRUST).empty(); }, 5000));
  EXPECT_TRUE(fxtest::waitUntil(
      [&] {
        fxsim::ConfirmSimCancels(*sim_);
        return BarFigure(kBarEnable) == fxsim::kDefaultBalance;
      },
      5000))
      << BarText(kBarEnable);
}

// The order's reports travel apart from its answer: when they come first,
// the answer that follows finds the order listed and adds no second row, nor
// takes the reports' later status back.
TEST_F(TablesE2E, AnOrderReportedBeforeItsAnswerIsListedOnce) {
  LogIn();
  StringGrid& orders = Grid("AdvGridEntrust");
  fxtest::HeldAnswers held(*sim_, fxsim::Edition::Desk, FN_SEND_ENTRUST);
  SendOrder(2);
  ASSERT_TRUE(fxtest::waitUntil([&] { return held.Held() == 1; }, 5000));
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return CellOf(orders, "ContractCode", 1) == "cu2601" && CellOf(orders, "Status", 1) == "已成"; },
      5000))
      << CellOf(orders, "Status", 1);
  const std::string no = CellOf(orders, "EntrustNo", 1);
  ASSERT_FALSE(no.empty());

  held.Release();
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QString::fromStdString("委托号：" + no)); }, 5000))
      << form_->EntrustHintText().toStdString();
  EXPECT_EQ(RowsReading(orders, "EntrustNo", no), 1);
  EXPECT_EQ(CellOf(orders, "Status", 1), "已成");
  EXPECT_EQ(CellOf(orders, "RealAmount", 1), "2");
}

// A new order's row goes on top, and the orders asked again are listed the
// same way: a refresh moves no row, so a click after it still lands on the
// order it was aimed at.
TEST_F(TablesE2E, TheOrdersKeepTheirRowsWhenAskedAgain) {
  LogIn();
  StringGrid& orders = Grid("AdvGridEntrust");
  // Sugar bought below the market rests.
  for (int i = 0; i < 3; ++i) {
    TypeOrder("SR601", "1", "1 开仓", std::to_string(5100 - i), 1);
    ASSERT_TRUE(
        fxtest::waitUntil([&] { return RowsReading(orders, "ContractCode", "SR601") == i + 1; }, 5000))
        << form_->StatusText().toStdString();
  }
  std::vector<std::string> listed;
  for (int row = 1; row < orders.rowCount(); ++row) listed.push_back(CellOf(orders, "EntrustNo", row));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_TRUE(std::stoi(listed[0]) > std::stoi(listed[1]) && std::stoi(listed[1]) > std::stoi(listed[2]))
      << listed[0] << " " << listed[1] << " " << listed[2];

  // The fund asked after the orders would take the status line from the
  // orders' answer: it waits until the end.
  fxtest::HeldAnswers fund(*sim_, fxsim::Edition::Desk, FN_QUERY_FUND);
  const QString answered = QStringLiteral("『查委托』返回成功！");
  Key(Qt::Key_F5);
  ASSERT_NE(form_->StatusText(), answered) << "the refresh asks";
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->StatusText() == answered; }, 5000))
      << form_->StatusText().toStdString();
  std::vector<std::string> again;
  for (int row = 1; row < orders.rowCount(); ++row) again.push_back(CellOf(orders, "EntrustNo", row));
  EXPECT_EQ(again, listed);
}

// With 显示可撤 ticked the orders page lists only orders that may still be
// cancelled. An order filled before its answer comes takes no row from its
// reports; the answer that follows must not list it as a working order.
TEST_F(TablesE2E, WithOnlyCancellableShownAnOrderFilledBeforeItsAnswerIsNotListed) {
  LogIn();
  StringGrid& orders = Grid("AdvGridEntrust");
  // A resting sugar order, picked with the right mouse button for the menu.
  TypeOrder("SR601", "1", "1 开仓", "5100", 1);
  ASSERT_TRUE(fxtest::waitUntil([&] { return CellOf(orders, "ContractCode", 1) == "SR601"; }, 5000));
  const std::string resting = CellOf(orders, "EntrustNo", 1);
  const std::size_t asked = sim_->Requests(634103).size();
  QAction* onlyCancellable = Tables().mniHideCancel();
  ASSERT_TRUE(ChooseCellMenuItem(orders, 1, 0, *Tables().TradeMenu(), onlyCancellable));
  ASSERT_TRUE(onlyCancellable->isChecked());
  // The orders are asked again with the filter; the resting one stays.
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(634103).size() > asked; }, 5000));
  ASSERT_TRUE(fxtest::waitUntil([&] { return RowsReading(orders, "EntrustNo", resting) == 1; }, 5000));

  fxtest::HeldAnswers held(*sim_, fxsim::Edition::Desk, FN_SEND_ENTRUST);
  SendOrder(2);
  ASSERT_TRUE(fxtest::waitUntil([&] { return held.Held() == 1; }, 5000));
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);
  // The reports come first: the strip tells the fill, and the page lists no
  // row of a filled order.
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return form_->EntrustHintText().contains(QStringLiteral("成交编号")); }, 5000))
      << form_->EntrustHintText().toStdString();
  EXPECT_EQ(RowsReading(orders, "ContractCode", "cu2601"), 0);

  held.Release();
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QStringLiteral("委托指令已发出！委托号：")); }, 5000))
      << form_->EntrustHintText().toStdString();
  const QString hint = form_->EntrustHintText();
  const qsizetype at = hint.indexOf(QStringLiteral("委托号：")) + 4;
  const std::string no = hint.mid(at, hint.indexOf(QLatin1Char('|'), at) - at).toStdString();
  ASSERT_FALSE(no.empty());
  EXPECT_EQ(RowsReading(orders, "EntrustNo", no), 0) << "listed as " << CellOf(orders, "Status", 1);
  EXPECT_EQ(RowsReading(orders, "EntrustNo", resting), 1);
}

}  // namespace
}  // namespace fxdesk
