// The tour's stop at the group window's settings and query pages: the group
// dialog and the client dialog as the agent fills them in, the settings page
// with a group's clients, and the query page with a client's bill.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "e2e/mainwindow/TourFixture.h"

namespace fxdesk {
namespace {

TEST_F(GuiTour, GroupManage) {
  OpenGroupWindow();
  ASSERT_TRUE(ChecksDone());

  // Settings page: the group dialog filled in and cancelled, then a client
  // joining group 1 with its dialog.
  ShowPage("tsConfig");
  onDialog = [this](QWidget& w) {
    if (w.objectName() != "frmCombineGroupEdit") return false;
    fxtest::CommitThroughInputMethod(w.findChild<QLineEdit*>("edtGroupName"), QString::fromUtf8("套利二组"));
    fxtest::PickItem(w.findChild<QComboBox*>("cbbType"), 1);
    Save(w, "28-04-group-edit.png");
    QTest::mouseClick(w.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    return true;
  };
  QTest::mouseClick(Child<QPushButton>("btnAddGroup"), Qt::LeftButton);
  platform::ui::StringGrid& groups = Grid("AdvGridGroup");
  ASSERT_EQ(groups.rowCount(), 3) << "the cancelled group was not added";
  ClickCell(groups, 1, 1);

  onDialog = [this](QWidget& w) {
    if (w.objectName() != "frmCombineClientEdit") return false;
    fxtest::PickItem(w.findChild<QComboBox*>("cbbClient"), 1);
    fxtest::TypeInto(w.findChild<QLineEdit*>("edtBaseRatio"), "3");
    Save(w, "28-05-client-edit.png");
    QTest::mouseClick(w.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    return true;
  };
  platform::ui::StringGrid& members = Grid("AdvGridGroupClient");
  const int before = members.rowCount();
  QTest::mouseClick(Child<QPushButton>("btnAddClient"), Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return members.rowCount() > before; }, 5000));
  onDialog = nullptr;
  SaveWindow("28-06-group-settings.png");

  // Query page: 80002001's bill of the back end's last trading day, asked
  // with 查询.
  ShowPage("tsQuery");
  auto* queries = Child<QTabWidget>("pgcQuery");
  ClickTab(queries, 3);
  platform::ui::StringGrid& clients = Grid("AdvGridClientForQry");
  int row = -1;
  for (int r = 1; r < clients.rowCount() && row < 0; ++r)
    if (clients.cell(0, r) == "80002001") row = r;
  ASSERT_GT(row, 0);
  ClickCell(clients, row, 0);
  QTest::mouseClick(Child<QPushButton>("btnQueriBillReport"), Qt::LeftButton);
  auto* bill = Child<QPlainTextEdit>("mmoBillReport");
  ASSERT_TRUE(fxtest::waitUntil([&] { return bill->toPlainText().contains("80002001"); }, 5000));
  SaveWindow("28-07-query-bill.png");
  for (const QString& p : saved_) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
}

}  // namespace
}  // namespace fxdesk
