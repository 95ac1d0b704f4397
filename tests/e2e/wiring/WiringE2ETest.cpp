// The main window's components connected as a trader uses them, against
// fxsim: a double click on a quoted price row fills the entry panel.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "dialogs/orders/uEntryBox.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/entry/uEntryPanel.h"
#include "mainwindow/entry/uQuickEntrust.h"
#include "mainwindow/prices/uPriceColumns.h"
#include "mainwindow/prices/uPricePages.h"
#include "platform/ui/StringGrid.h"

namespace fxdesk {
namespace {

class WiringE2E : public MainWindowE2E {
 protected:
  // Logged in, m2601 chosen for the self-select page.
  void LogIn() {
    LogInToMainWindow(true);
    if (HasFatalFailure()) return;
    ChooseSelfSelected(ppSelect, {{1, {"m2601"}}});
    fxtest::ActivateWindow(*form_);
  }
  bool FirstRowQuoted() { return MainWindowE2E::FirstRowQuoted(form_->PricePages().Grid(ppSelect)); }
  std::vector<fxsim::SimRequest> Orders() const {
    std::vector<fxsim::SimRequest> out;
    for (const auto& r : sim_->Requests())
      if (r.packetType == 0 && r.functionNo == FN_SEND_ENTRUST) out.push_back(r);
    return out;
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
  ClickTab(pages.pgcPrice, ppSelect);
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
// selected price row buys at its ask with automatic open/close, and fxsim
// receives the order. One-click orders go at fixed prices: follow price is off
// while the mode lasts. Switched off, the key sends nothing more and the
// panel is the trader's own again: the next order from the order button
// opens, as the open/close box showed before, and follow price is back.
TEST_F(WiringE2E, OneClickHotKeySendsOrderAndLeavesThePanelAsItWas) {
  LogIn();
  SetEntrySettings([](TfrmEntrustConfig& d) { fxtest::ModeTwoBuyAtAskKey(d, Qt::Key_J); });
  ASSERT_TRUE(FirstRowQuoted());
  TPricePages& pages = form_->PricePages();
  TQuickEntrust& quick = form_->TradingWiring()->QuickEntrust();
  TEntryPanel& entry = *form_->Entry();
  // Follow price on: a double click on the price label.
  QTest::mouseDClick(entry.lblEntrustPrice, Qt::LeftButton);
  ASSERT_EQ(entry.lblEntrustPrice->text(), QStringLiteral("跟随价"));

  ClickTab(pages.pgcPrice, ppSelect);
  ClickCell(pages.Grid(ppSelect), 1, 0);  // the row picked; the grid keeps the focus
  ASSERT_EQ(quick.chkQuickEntrust->parentWidget(), entry.pnlEntrustInput->parentWidget())
      << "the box sits on the entry panel";
  QTest::mouseClick(quick.chkQuickEntrust, Qt::LeftButton);
  ASSERT_TRUE(quick.QuickMode());
  EXPECT_TRUE(quick.edtRadio->isVisible()) << "the multiplier shows in one-click mode";
  EXPECT_EQ(entry.lblEntrustPrice->text(), QStringLiteral("固定价"));
  EXPECT_EQ(entry.PriceMode(), 0);

  QTest::keyClick(pages.Grid(ppSelect).view(), Qt::Key_J);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !Orders().empty(); }, 5000))
      << form_->StatusText().toStdString();
  const fxsim::SimRequest order = Orders().front();
  EXPECT_EQ(order.ValueOr("contract_code"), "m2601");
  EXPECT_EQ(order.ValueOr("entrust_bs"), "1");
  EXPECT_EQ(order.ValueOr("futures_direction"), "7");
  EXPECT_EQ(entry.cbbEntrustCode->currentText(), "m2601");
  EXPECT_TRUE(entry.cbbEntrustKP->isEnabled());
  // The price box emptied by the send stays empty while quotes come.
  platform::ui::StringGrid& self = pages.Grid(ppSelect);
  const int ask = self.columnByName("SellPrice1");
  const std::string seen = self.cell(ask, 1);
  fxtest::waitUntil([&] { return self.cell(ask, 1) != seen; }, 3000);
  QApplication::processEvents();
  EXPECT_TRUE(entry.edtEntrustPrice->text().isEmpty()) << entry.edtEntrustPrice->text().toStdString();

  // Switched off, the key sends nothing more.
  QTest::mouseClick(quick.chkQuickEntrust, Qt::LeftButton);
  ASSERT_FALSE(quick.QuickMode());
  QTest::keyClick(pages.Grid(ppSelect).view(), Qt::Key_J);
  QApplication::processEvents();
  EXPECT_EQ(Orders().size(), 1u);
  EXPECT_EQ(entry.lblEntrustPrice->text(), QStringLiteral("跟随价"));
  EXPECT_TRUE(entry.cbbEntrustKP->isEnabled());
  EXPECT_EQ(entry.cbbEntrustKP->currentText(), QStringLiteral("1 开仓"));

  // The next order typed in opens.
  TypeOrder("m2601", "1", "1 开仓", self.cell(ask, 1), 1);
  ASSERT_TRUE(fxtest::waitUntil([&] { return Orders().size() == 2; }, 5000))
      << form_->StatusText().toStdString();
  EXPECT_EQ(Orders()[1].ValueOr("futures_direction"), "1");
  EXPECT_EQ(Orders()[1].ValueOr("entrust_kind"), "0");
}

}  // namespace
}  // namespace fxdesk
