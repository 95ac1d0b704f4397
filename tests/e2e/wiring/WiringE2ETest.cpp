// The main window's components connected as a trader uses them, against
// fxsim: a double click on a quoted price row fills the entry panel.

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "dialogs/orders/uEntryWidgets.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/core/FileIo.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {
namespace {

class WiringE2E : public MainWindowE2E {
 protected:
  void SetUp() override {
    MainWindowE2E::SetUp();
    std::filesystem::create_directories(dir_ / kAccount);
    ASSERT_TRUE(platform::writeGbkLines(dir_ / kAccount / "SelectPriceCode.ini", {"m2601|豆粕2601|F2"}));
  }
  void LogIn() {
    StartAll();
    ScriptLogIn();
    form_->FormShow();
    ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
  }
  // A user's double click on a data cell of a price grid.
  static void DoubleClickCell(platform::ui::StringGrid& grid, int row, int col) {
    QTableView* view = grid.view();
    const QModelIndex index = view->model()->index(row - grid.fixedRows(), col);
    const QPoint at = view->visualRect(index).center();
    ASSERT_TRUE(view->viewport()->rect().contains(at)) << at.x() << "," << at.y();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  }
};

TEST_F(WiringE2E, PriceRowDoubleClickFillsEntry) {
  LogIn();
  TPricePages& pages = form_->PricePages();
  platform::ui::StringGrid& self = pages.Grid(ppSelect);
  ASSERT_EQ(self.cell(self.columnByTag(ptCode), 1), "m2601");
  const int bid = self.columnByName("BuyPrice1");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] {
        const std::string p = self.cell(bid, 1);
        return !p.empty() && p != "-";
      },
      8000));
  form_->show();
  pages.SetActivePage(ppSelect);
  const std::string before = self.cell(bid, 1);
  DoubleClickCell(self, 1, bid);
  const std::string after = self.cell(bid, 1);

  TEntryPanel& entry = *form_->Entry();
  EXPECT_TRUE(fxtest::waitUntil([&] { return entry.cbbEntrustCode->currentText() == "m2601"; }, 3000))
      << entry.cbbEntrustCode->currentText().toStdString();
  // A click on the bid sells at the bid price.
  EXPECT_EQ(entry.cbbEntrustBS->currentIndex(), 1);
  const double shown = std::stod(entry.edtEntrustPrice->text().toStdString());
  EXPECT_TRUE(shown == std::stod(before) || shown == std::stod(after)) << shown;
}

}  // namespace
}  // namespace fxdesk
