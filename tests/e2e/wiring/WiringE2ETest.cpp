// The main window's components connected as a trader uses them, against
// fxsim: a double click on a quoted price row fills the entry panel.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "dialogs/orders/uEntryWidgets.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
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
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }
  // The first row of the self-select page once it is quoted.
  bool FirstRowQuoted() {
    platform::ui::StringGrid& self = form_->PricePages().Grid(ppSelect);
    const int ask = self.columnByName("SellPrice1");
    return fxtest::waitUntil(
        [&] {
          const std::string p = self.cell(ask, 1);
          return !p.empty() && p != "-";
        },
        8000);
  }
  std::vector<fxsim::SimRequest> Orders() const {
    std::vector<fxsim::SimRequest> out;
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.functionNo == FN_SEND_ENTRUST) out.push_back(r);
    return out;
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

// One-click mode with the hot keys of kind 2: the key of "卖价买进" on the
// selected price row buys at its ask, and fxsim receives the order.
TEST_F(WiringE2E, OneClickHotKeySendsOrder) {
  {
    platform::IniFile ini(dir_ / kAccount / "ZiZizuv.ini");
    ini.writeString("Param", "QuickEntrustType", "2");
    ini.writeString("HotKey", "SB", "J");
  }
  LogIn();
  ASSERT_TRUE(FirstRowQuoted());
  TPricePages& pages = form_->PricePages();
  pages.SetActivePage(ppSelect);
  // The row picked in the grid, which keeps the focus.
  pages.Grid(ppSelect).setRow(1);
  pages.Grid(ppSelect).view()->setFocus();
  TQuickEntrust& quick = form_->TradingWiring()->QuickEntrust();
  TEntryPanel& entry = *form_->Entry();
  ASSERT_EQ(quick.chkQuickEntrust->parentWidget(), entry.pnlEntrustInput->parentWidget())
      << "the box sits on the entry panel";
  quick.chkQuickEntrust->click();
  ASSERT_TRUE(quick.QuickMode());
  EXPECT_TRUE(quick.edtRadio->isVisible()) << "the multiplier shows in one-click mode";

  QTest::keyClick(pages.Grid(ppSelect).view(), Qt::Key_J);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !Orders().empty(); }, 5000))
      << form_->StatusText().toStdString();
  const fxsim::SimRequest order = Orders().front();
  EXPECT_EQ(order.ValueOr("contract_code"), "m2601");
  EXPECT_EQ(order.ValueOr("entrust_bs"), "1");
  EXPECT_EQ(entry.cbbEntrustCode->currentText(), "m2601");

  // Switched off, the key sends nothing more.
  quick.chkQuickEntrust->click();
  QTest::keyClick(pages.Grid(ppSelect).view(), Qt::Key_J);
  QApplication::processEvents();
  EXPECT_EQ(Orders().size(), 1u);
}

}  // namespace
}  // namespace fxdesk
