// The depth frame's reference for rising and falling, changed in 委托参数
// during a session: the frame takes it when the dialog closes with OK, not
// only at the next log-in.

#include <QComboBox>

#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "e2e/EntrySettingsHands.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/prices/uLevelPriceFrame.h"
#include "mainwindow/prices/uPricePages.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"

namespace fxdesk {
namespace {

class DepthReferE2E : public MainWindowE2E {};

TEST_F(DepthReferE2E, TheReferenceChosenInTheSettingsReachesTheDepthFrameAtOnce) {
  LogInToMainWindow(true);
  TFrameLevelPrice& frame = *form_->PricePages().FLevelPrice;
  struct Case {
    const char* item;
    bool preSettlement;
  } cases[] = {{"昨结算", true}, {"上一笔", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    fxtest::SetEntrySettings<TfrmEntrustConfig>(
        modals_, form_->Shell().MainMenu().Item("NEntrustConfig"), [&](TfrmEntrustConfig& d) {
          fxtest::ClickPage(d.pgc1, "常规");
          fxtest::Choose(d.cbbUDRefer, c.item);
          EXPECT_EQ(d.cbbUDRefer->currentText().toStdString(), c.item);
        });
    EXPECT_EQ(frame.UDRefer(), c.preSettlement);
  }
}

}  // namespace
}  // namespace fxdesk
