// The tour of the main window's information strip and entry area: the order
// hint above the trade pages, and the flow page that takes the room of the
// entry and depth panels.

#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/tables/uTradeTables.h"
#include "tradelink/seam/IMainWindowServices.h"

namespace fxdesk {

TEST_F(GuiTour, InfoStrip) {
  LogInToMainWindow();
  form_->resize(1100, 720);
  form_->ShowEntrustHint(kHintOk, "10:31:05 117 ->委托指令已发出！委托号：1001");
  Save(*form_, "misc-01-info-strip.png");
  form_->Tables().SwitchTradePage("F9");
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->Panels().pnlEntrust->width() == 0; }, 2000));
  Save(*form_, "misc-02-flow-page.png");
}

}  // namespace fxdesk
