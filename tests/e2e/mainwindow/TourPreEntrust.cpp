// The tour's pre-orders: two orders kept with the entry panel's "预埋" button
// and listed on the trade page "预埋挂单" with its buttons, one of them ticked;
// then the entry panel in one-click mode.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/entry/uPreEntrustWiring.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/tables/uTradeTables.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, PreEntrust) {
  LogInToMainWindow(true);
  // Taller for more price rows, as wide as it first opened.
  form_->resize(form_->width(), 720);
  TEntryPanel& p = *form_->Entry();
  TMainPreEntrust& pre = *form_->TradingWiring()->PreEntrust();
  // Two sugar orders stored with 预埋: a buy and a sell above the market.
  const auto store = [&](const char* side, const char* price, const char* hands) {
    PickContract("SR701");
    fxtest::Choose(p.cbbEntrustBS, side);
    fxtest::ActivateWindow(*form_);
    TypeInto(p.edtEntrustPrice, price);
    TypeInto(p.edtEntrustAmount, hands);
    QTest::mouseClick(pre.btnPreEntrust, Qt::LeftButton);
  };
  store("1", "5612", "2");
  store("2", "5690", "1");
  platform::ui::StringGrid& grid = *form_->Tables().Grid("AdvGridPreEntrust");
  ASSERT_EQ(grid.cell(grid.columnByName("ContractCode"), 2), "SR701");
  ASSERT_EQ(form_->Tables().ActiveTradePage(), tpPreEntrust);
  ClickCell(grid, 2, grid.columnByName("Selected"));
  ASSERT_TRUE(grid.isChecked(grid.columnByName("Selected"), 2));
  Save(*form_, "23-16-pre-orders.png");

  // One-click mode: the multiplier row shows and the pre-order button moves
  // below the cancel-first row.
  QTest::mouseClick(form_->TradingWiring()->QuickEntrust().chkQuickEntrust, Qt::LeftButton);
  Save(*form_, "23-17-one-click-entry.png");
}

}  // namespace
}  // namespace fxdesk
