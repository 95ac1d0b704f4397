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
  modi.edtEntrustCode->setText("rb2705");
  modi.edtEntrustBS->setText("买入");
  modi.edtEntrustKP->setText("开仓");
  modi.edtEntrustPrice->setText("3210");
  modi.edtEntrustAmount->setText("6");
  modi.show();
  Save(modi, "24-01-amend.png");

  TfrmHoldDone done;
  done.edtEntrustCode->setText("rb2705");
  done.SetSide(2);
  done.edtEntrustKP->setText("反向开仓");
  done.edtEntrustPrice->setText("3205");
  done.edtEntrustAmount->setText("5");
  done.show();
  Save(done, "24-02-reverse-open.png");

  TfrmLockHold lock({});
  auto* g = lock.AdvGrid_LockHold;
  const char* row[] = {"rb2705", "5", "2", "投机", "1", "0"};
  for (int c = 0; c < 6; ++c) g->setCell(c, 1, row[c]);
  lock.AdvGrid_LockHoldDblClickCell(1, g->columnByName("BHoldAmount"));
  lock.edtEntrustPrice->setText("3201");
  lock.show();
  Save(lock, "24-03-lock.png");

  TFrmDropHoldQuick::Host host;
  // The demo market's prices: bid, ask, last, settlement, limits, step.
  host.FetchPrices = [](std::string_view code, std::string_view, TQuickPrices& p) {
    if (code == "rb2705")
      p = {true, 3207, 3209, 3208, 3208, 3433, 2983, 1};
    else if (code == "ag2702")
      p = {true, 10985, 10987, 10986, 10986, 12414, 9558, 1};
    else
      p = {true, 86100, 86120, 86110, 86110, 93000, 79220, 10};
    return true;
  };
  host.GetQuickDropOption = [](std::string_view code) { return TQuickDropOption{std::string(code), 1, 2}; };
  TFrmDropHoldQuick quick(host);
  quick.FillHoldRows({{"rb2705", "1", "0", "TCF3001234", "5", "F3", "2"},
                      {"ag2702", "2", "0", "TCF3001234", "3", "F3", "0"},
                      {"cu2702", "1", "1", "TCF3001234", "1", "F3", "1"}},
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
