// The tour's stop at the group window's entry panel: a checked contract with
// its limit prices, then the order detail window of a group order by base.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "e2e/mainwindow/TourFixture.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, GroupEntry) {
  OpenGroupWindow();
  ASSERT_TRUE(ChecksDone());
  // SR701 of the demo market for group 1 at 5,612: leaving the code checks
  // the contract, which brings its limits and what the money opens.
  TypeGroupOrder("SR701", "5612", "3");
  ASSERT_TRUE(fxtest::waitUntil([&] { return !Child<QLineEdit>("lbledtUpLimit")->text().isEmpty(); }, 5000));
  fxtest::SetBox(Child<QCheckBox>("chkShowDetail"), true);
  SaveWindow("28-01-group-entry-panel.png");

  // 委托 with the detail box ticked: the window of the lots of group 1's two
  // clients, saved once each client's most is known, then cancelled.
  bool shown = false;
  onDialog = [&](QWidget& w) {
    if (w.objectName() != "frmEntrustDetail") return false;
    auto& rows = *static_cast<platform::ui::StringGrid*>(w.findChild<QWidget*>("AdvGridDetail"));
    if (!fxtest::waitUntil([&] { return rows.rowCount() > 2 && !rows.cell(2, rows.rowCount() - 1).empty(); }))
      ADD_FAILURE() << "the detail window lists no clients";
    Save(w, "28-02-order-detail.png");
    shown = true;
    QTest::mouseClick(w.findChild<QPushButton*>("btn2"), Qt::LeftButton);
    return true;
  };
  QTest::mouseClick(Child<QPushButton>("btnEntrust"), Qt::LeftButton);
  EXPECT_TRUE(fxtest::waitUntil([&] { return shown; }, 5000));
  EXPECT_TRUE(Book().empty()) << "cancelled in the detail window";
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
