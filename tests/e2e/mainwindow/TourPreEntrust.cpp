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
  LogInToMainWindow();
  // Taller for more price rows, as wide as it first opened.
  form_->resize(form_->width(), 720);
  TEntryPanel& p = *form_->Entry();
  TMainPreEntrust& pre = *form_->TradingWiring()->PreEntrust();
  p.Box().SetCodeText("SR701");
  p.cbbEntrustBS->setCurrentIndex(0);
  p.edtEntrustAmount->setText("2");
  p.edtEntrustPrice->setText("5612");
  pre.btnPreEntrust->click();
  p.cbbEntrustBS->setCurrentIndex(1);
  p.edtEntrustAmount->setText("1");
  p.edtEntrustPrice->setText("5690");
  pre.btnPreEntrust->click();
  platform::ui::StringGrid& grid = *form_->Tables().Grid("AdvGridPreEntrust");
  ASSERT_EQ(grid.cell(grid.columnByName("ContractCode"), 2), "SR701");
  grid.setChecked(grid.columnByName("Selected"), 2, true);
  ASSERT_EQ(form_->Tables().ActiveTradePage(), tpPreEntrust);
  QTest::qWait(50);
  Save(*form_, "23-16-pre-orders.png");

  // One-click mode: the multiplier row shows and the pre-order button moves
  // below the cancel-first row.
  form_->TradingWiring()->QuickEntrust().chkQuickEntrust->click();
  QTest::qWait(50);
  Save(*form_, "23-17-one-click-entry.png");
}

}  // namespace
}  // namespace fxdesk
