// The tour's order-action dialogs: amend, reverse open, lock and quick close,
// each filled as the main window fills it.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "dialogs/orders/ufrmDropHodlQuick.h"
#include "dialogs/orders/ufrmHoldDone.h"
#include "dialogs/orders/ufrmLockHold.h"
#include "dialogs/orders/ufrmModiPrice.h"
#include "e2e/mainwindow/TourFixture.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, OrderActions) {
  TfrmModiPrice modi;
  modi.edtEntrustNo->setText("1024");
  modi.edtEntrustCode->setText("rb2610");
  modi.edtEntrustBS->setText("买入");
  modi.edtEntrustKP->setText("开仓");
  modi.edtEntrustPrice->setText("3210");
  modi.edtEntrustAmount->setText("6");
  modi.show();
  Save(modi, "24-01-amend.png");

  TfrmHoldDone done;
  done.edtEntrustCode->setText("rb2610");
  done.SetSide(2);
  done.edtEntrustKP->setText("反向开仓");
  done.edtEntrustPrice->setText("3205");
  done.edtEntrustAmount->setText("5");
  done.show();
  Save(done, "24-02-reverse-open.png");

  TfrmLockHold lock({});
  auto* g = lock.AdvGrid_LockHold;
  const char* row[] = {"rb2610", "5", "2", "投机", "1", "0"};
  for (int c = 0; c < 6; ++c) g->setCell(c, 1, row[c]);
  lock.AdvGrid_LockHoldDblClickCell(1, g->columnByName("BHoldAmount"));
  lock.edtEntrustPrice->setText("3201");
  lock.show();
  Save(lock, "24-03-lock.png");

  TFrmDropHoldQuick::Host host;
  host.FetchPrices = [](std::string_view, std::string_view, TQuickPrices& p) {
    p = {true, 3200, 3202, 3201, 3190, 3500, 2900, 1};
    return true;
  };
  host.GetQuickDropOption = [](std::string_view code) { return TQuickDropOption{std::string(code), 1, 2}; };
  TFrmDropHoldQuick quick(host);
  quick.FillHoldRows({{"rb2610", "1", "0", "SH0001", "5", "F3", "2"},
                      {"ag2606", "2", "0", "ZZ01", "3", "F1", "0"},
                      {"cu2605", "1", "1", "SH0002", "1", "F3", "1"}},
                     false);
  quick.FillClosePrices();
  quick.show();
  // The second row's price typed by the trader.
  platform::ui::StringGrid& drops = *quick.AdvGridQuickDropList;
  QTableView* view = drops.view();
  const QModelIndex price =
      view->model()->index(drops.displayPosition(2) - 1, drops.columnByName("EntrustPrice"));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(price).center());
  QWidget* editor = view->indexWidget(price);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "3185");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(quick.Cell("EntrustPrice", 2), "3185");
  Save(quick, "24-04-quick-close.png");
}

}  // namespace
}  // namespace fxdesk
