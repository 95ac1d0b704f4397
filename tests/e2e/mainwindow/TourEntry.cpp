// The tour's order entry: the entry panel as a vertical panel and as a
// horizontal strip with a checked contract, and the mini order window.

#include <QComboBox>
#include <QLineEdit>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/orders/ufrmMiniEntrust.h"
#include "e2e/mainwindow/TourFixture.h"
#include "mainwindow/entry/uEntryPanel.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, Entry) {
  LogInToMainWindow();
  TEntryPanel& p = *form_->Entry();
  p.cbbEntrustCode->setFocus();
  QTest::keyClicks(p.cbbEntrustCode, "SR701");
  QTest::keyClick(p.cbbEntrustCode, Qt::Key_Tab);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !p.lbledtEnableAmount->text().isEmpty(); }, 5000));
  p.edtEntrustAmount->setText("2");
  Save(*form_, "20-01-entry-panel.png");

  p.SetEntryPanelLayout(true);
  p.ApplyEntryOrder();
  Save(*form_, "20-02-entry-horizontal.png");
  p.SetEntryPanelLayout(false);
  p.ApplyEntryOrder();

  modals_.answerWith([&](QDialog& d) {
    auto& mini = dynamic_cast<TfrmMiniEntrust&>(d);
    mini.show();
    TEntryBox& e = mini.Entry();
    e.cbbEntrustCode->setFocus();
    QTest::keyClicks(e.cbbEntrustCode, "SR701");
    QTest::keyClick(e.cbbEntrustCode, Qt::Key_Tab);
    fxtest::waitUntil([&] { return !mini.lbledtEnableAmount->text().isEmpty(); }, 5000);
    e.edtEntrustAmount->setText("1");
    Save(mini, "20-03-mini-window.png");
    mini.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  p.ShowMiniEntrust();
}

}  // namespace
}  // namespace fxdesk
