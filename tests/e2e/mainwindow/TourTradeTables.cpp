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
    QTest::qWait(50);
    Save(*form_, s.picture);
  }
  // The pop-up menu of the pending orders, opened by a right click on the
  // order: the items of that grid are offered.
  tables.SetActivePage(tpEntrust);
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

  TfrmGridStyleConfig dialog(form_.get());
  platform::ui::StringGrid& query = *tables.Grid("AdvGridQueryEntrust");
  dialog.BindGrid(query);
  dialog.SetDemoStyle(query.columnHeaderFont(0), query.columnHeaderFontColor(0), query.columnFont(0),
                      query.columnFontColor(0), QColor(Qt::white));
  dialog.FFolder = form_->Steps().UserDir();
  dialog.show();
  AnswerFontDialog("深蓝色", "21-10b-grid-font-dialog.png");
  QTest::mouseClick(dialog.findChild<QPushButton*>("btnHeaderFont"), Qt::LeftButton);
  Save(dialog, "21-10-grid-appearance.png");
  dialog.hide();

  // 自定义资金栏, answered with Cancel after its picture.
  modals_.answerWith([this](QDialog& d) {
    d.show();
    Save(d, "21-11-fund-bar-settings.png");
    d.hide();
    return mrCancel;
  });
  tables.FundBar().mniFrontFundConfClick();

  // The order log of this session.
  TfrmLogView log(form_.get());
  const auto file = EntrustLogFileName(kAccount, platform::localNow());
  ASSERT_TRUE(file.has_value());
  fxtest::waitUntil([&] { return std::filesystem::exists(*file); }, 5000);
  log.OpenLogFile(*file);
  log.show();
  Save(log, "21-12-order-log.png");
  log.hide();
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
