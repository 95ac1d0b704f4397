// The account windows of the main menu as a trader opens them against fxsim:
// the identity text set through its window is the one the session keeps
// (the window opened again shows it), and the margin, booking and history
// windows switch one-click mode off before they open.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/info/ufrmQueryBail.h"
#include "dialogs/lock/ufrmSetIdentityInfo.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/uWireTrading.h"

namespace fxdesk {
namespace {

class AccountMenusE2E : public MainWindowE2E {
 protected:
  QCheckBox* OneClickBox() { return form_->TradingWiring()->QuickEntrust().chkQuickEntrust; }
  std::string Status() const { return form_->StatusText().toStdString(); }
};

TEST_F(AccountMenusE2E, TheIdentityTextSetThroughItsWindowIsKeptForTheSession) {
  LogInToMainWindow(true);
  ChooseMenuItem("mniNSetIdentityInfo");
  auto* identity = form_->findChild<TfrmSetIdentityInfo*>();
  ASSERT_NE(identity, nullptr);
  ASSERT_TRUE(identity->isVisible());
  QTest::keyClicks(identity->edtNewIdentityInfo, "ID-2026");
  QTest::mouseClick(identity->btnOK, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Status() == "『设置预留验证信息』成功"; })) << Status();
  EXPECT_EQ(form_->Operator().IdentityInfo, "ID-2026");

  // Opened again, the window shows the text just set as the current one.
  if (identity->isVisible()) QTest::mouseClick(identity->btnCancel, Qt::LeftButton);
  ChooseMenuItem("mniNSetIdentityInfo");
  EXPECT_TRUE(identity->isVisible());
  EXPECT_EQ(identity->edtOldIdentityInfo->text(), QStringLiteral("ID-2026"));
}

TEST_F(AccountMenusE2E, MarginBookingAndHistoryWindowsSwitchOneClickModeOff) {
  LogInToMainWindow(true);
  struct Case {
    const char* item;
    const char* window;  // a modal window's class; null: the modeless margin window
  } cases[] = {{"mniNQueryHisData", "TfrmQueryHisdata"},
               {"mniNPreService", "TfrmPreService"},
               {"NShowCodeBailInfo", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    fxtest::ClickBox(OneClickBox());
    ASSERT_TRUE(OneClickBox()->isChecked());
    bool onWhileOpen = true;
    if (c.window != nullptr)
      modals_.answerWith([&](QDialog&) {
        onWhileOpen = OneClickBox()->isChecked();
        return static_cast<int>(QDialog::Rejected);
      });
    ChooseMenuItem(c.item);
    if (c.window != nullptr) {
      EXPECT_TRUE(modals_.wasShown(c.window));
    } else {
      auto* margins = form_->findChild<TfrmQueryBail*>();
      ASSERT_NE(margins, nullptr);
      onWhileOpen = OneClickBox()->isChecked();
      EXPECT_TRUE(margins->isVisible());
      margins->close();
    }
    EXPECT_FALSE(onWhileOpen);
    EXPECT_FALSE(OneClickBox()->isChecked());
  }
}

}  // namespace
}  // namespace fxdesk
