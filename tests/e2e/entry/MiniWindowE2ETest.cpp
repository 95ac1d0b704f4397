// The mini order window opened from the main menu of the logged-in main
// window against fxsim: minimised and restored while a trader types into it,
// it keeps the typed contract, its code list and the top-most choice.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMainShell.h"

namespace fxdesk {
namespace {

using MiniWindowE2E = MainWindowE2E;

TEST_F(MiniWindowE2E, RestoringTheMinimisedWindowKeepsWhatWasTyped) {
  LogInToMainWindow(true);
  const std::size_t boxesBefore = boxes_.count();
  struct Seen {
    int items = -1;
    std::string code;
    bool mainOnTop = false;
  } before, after;
  modals_.answerWith([&](QDialog& d) {
    auto& mini = dynamic_cast<TfrmMiniEntrust&>(d);
    mini.show();
    TEntryBox& e = mini.Entry();
    QTest::mouseClick(mini.chkTopShow, Qt::LeftButton);  // 窗体置顶
    QTest::keyClicks(e.cbbEntrustCode->lineEdit(), "SR601");
    const auto look = [&] {
      return Seen{e.cbbEntrustCode->count(), e.cbbEntrustCode->currentText().toStdString(),
                  form_->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
    };
    before = look();
    mini.showMinimized();
    mini.showNormal();
    after = look();
    mini.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  ChooseMenuItem("mniMiniEntrust");
  ASSERT_TRUE(modals_.wasShown("TfrmMiniEntrust"));
  EXPECT_EQ(before.code, "SR601");
  EXPECT_TRUE(before.mainOnTop);
  EXPECT_EQ(after.items, before.items);
  EXPECT_EQ(after.code, "SR601");
  EXPECT_TRUE(after.mainOnTop);
  EXPECT_EQ(boxes_.count(), boxesBefore);  // no box on the way
}

}  // namespace
}  // namespace fxdesk
