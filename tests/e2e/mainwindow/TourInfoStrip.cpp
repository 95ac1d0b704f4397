// The tour of the main window's information strip and entry area: the order
// hint above the trade pages, and the flow page that takes the room of the
// entry and depth panels.

#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/tables/uTradeTables.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

TEST_F(GuiTour, InfoStrip) {
  LogInToMainWindow(true);
  // An order's answer shows in the strip.
  TypeOrder("SR701", "1", "1 开仓", "5612", 1);
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->EntrustHintText().contains("委托指令已发出"); }, 5000));
  Save(*form_, "misc-01-info-strip.png");
  PressKey(Qt::Key_F9);
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->Panels().pnlEntrust->width() == 0; }, 2000));
  Save(*form_, "misc-02-flow-page.png");
}

}  // namespace fxdesk
