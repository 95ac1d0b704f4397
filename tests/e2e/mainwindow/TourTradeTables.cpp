// The tour's trade pages: each page of pgcTrade after an order that filled,
// the fund bar and the grid appearance dialog.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "dialogs/info/ufrmLogView.h"
#include "dialogs/views/ufrmFrontFundConf.h"
#include "dialogs/views/ufrmGridStyleConfig.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/tables/uFundBar.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/StringGrid.h"
#include "sim/answers/Orders.h"
#include "tradelink/threads/uLogWriter.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, TradeTables) {
  LogInToMainWindow(true);
  TTradeTables& tables = form_->Tables();
  fxsim::SetSimFillChunk(*sim_, 1);
  QTest::mouseClick(tables.chkShowBusiness(), Qt::LeftButton);
  QTest::mouseClick(tables.chkShowHold(), Qt::LeftButton);
  // A copper buy above the market: it fills in two parts.
  TypeOrder("cu2701", "1", "1 开仓", "86500", 2);
  platform::ui::StringGrid& orders = *tables.Grid("AdvGridEntrust");
  ASSERT_TRUE(fxtest::waitUntil([&] { return !orders.cell(0, 1).empty(); }, 5000));
  fxsim::MatchSimOrders(*sim_);
  ASSERT_TRUE(fxtest::waitUntil([&] { return tables.Grid("AdvGridQueryBusinF")->rowCount() == 3; }, 5000));
  fxtest::waitUntil([&] { return !tables.Grid("AdvGridQueryHoldF")->cell(0, 1).empty(); }, 5000);

  struct Stop {
    int page;
    const char* picture;
    const char* grid;  // waits until its first cell shows, when given
  } stops[] = {{tpEntrust, "21-01-orders-page.png", nullptr},
               {tpQueryEntrust, "21-02-order-query.png", "AdvGridQueryEntrust"},
               {tpQueryBusiness, "21-03-fills.png", "AdvGridQueryBusin"},
               {tpQueryFund, "21-04-fund.png", nullptr},
               {tpQueryHold, "21-05-positions.png", "AdvGridQueryHold"},
               {tpPreEntrust, "21-06-pre-orders.png", nullptr},
               {tpQueryCurrent, "21-07-account-flows.png", nullptr},
               {tpQueryBill, "21-08-bill-page.png", nullptr}};
  RefreshFundBar();
  for (const Stop& s : stops) {
    ClickTab(tables.pgcTrade(), s.page);
    if (s.grid) fxtest::waitUntil([&] { return !tables.Grid(s.grid)->cell(0, 1).empty(); }, 5000);
    if (s.page == tpQueryFund)
      fxtest::waitUntil([&] { return !tables.Grid("AdvGridQueryFund")->cell(1, 2).empty(); }, 5000);
    Save(*form_, s.picture);
  }
  // The pop-up menu of the pending orders, opened by a right click on the
  // order: the items of that grid are offered.
  ClickTab(tables.pgcTrade(), tpEntrust);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  QTableView* view = orders.view();
  const QPoint at = view->visualRect(view->model()->index(0, 1)).center();
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &click);
  ASSERT_TRUE(fxtest::waitUntil([&] { return tables.TradeMenu()->isVisible(); }, 5000));
  Save(*tables.TradeMenu(), "21-13-orders-menu.png");
  tables.TradeMenu()->hide();

  fxtest::waitUntil([&] { return !tables.FundBar().FundBarEdit(1)->text().trimmed().isEmpty(); }, 5000);
  Save(*tables.FundBar().Panel(), "21-09-fund-bar.png");

  // 外观自定义 from the order query's pop-up menu: the font dialog of its
  // headers answered, the dialog cancelled after its picture.
  ClickTab(tables.pgcTrade(), tpQueryEntrust);
  platform::ui::StringGrid& query = *tables.Grid("AdvGridQueryEntrust");
  // The trader's pause before the click on the grid's last row, which asks
  // for the next page: the pages refuse a query within 250 ms of the last.
  QTest::qWait(300);
  QAction* looks = nullptr;
  for (QAction* item : tables.TradeMenu()->actions())
    if (item->text() == QString::fromUtf8("外观自定义")) looks = item;
  modals_.answerWith([this](QDialog& d) {
    auto* dialog = dynamic_cast<TfrmGridStyleConfig*>(&d);
    if (dialog == nullptr) {
      ADD_FAILURE() << "not the look dialog: " << d.windowTitle().toStdString();
      return int(mrCancel);
    }
    dialog->show();
    AnswerFontDialog("深蓝色", "21-10b-grid-font-dialog.png");
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnHeaderFont"), Qt::LeftButton);
    Save(*dialog, "21-10-grid-appearance.png");
    dialog->hide();
    return int(mrCancel);
  });
  ASSERT_TRUE(ChooseCellMenuItem(query, 1, 0, *tables.TradeMenu(), looks));
  EXPECT_EQ(modals_.unusedAnswers(), 0u);

  // 自定义资金栏, left after its picture.
  AnswerWithPicture("21-11-fund-bar-settings.png");
  ASSERT_NO_FATAL_FAILURE(ChooseFundBarItem("mniFrontFundConf"));
  EXPECT_EQ(modals_.unusedAnswers(), 0u);

  // The order log of this session, from the main menu.
  const auto file = EntrustLogFileName(kAccount, platform::localNow());
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(fxtest::waitUntil([&] { return std::filesystem::exists(*file); }, 5000));
  ChooseMenuItem("mniNEntrustLog");
  TfrmLogView* log = form_->findChild<TfrmLogView*>();
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(fxtest::waitUntil([&] { return log->isVisible(); }, 2000));
  Save(*log, "21-12-order-log.png");
  log->close();
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
