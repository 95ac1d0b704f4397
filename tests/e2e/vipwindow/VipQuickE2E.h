#pragma once
// What the quick-entry tests and the tour share: a quoted row of the
// Zhengzhou page clicked, the controls of the entry and the one-click box as
// the trader uses them, and the order-entry settings "委托参数" set through
// the dialog of the main menu, with its one-click rows and rules added
// through their own dialogs.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>

#include "VipWindowFixture.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "e2e/EntrySettingsHands.h"
#include "mainwindow/settings/uMainMenu.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/StringGrid.h"
#include "support/NoBoxByDefault.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"
#include "vip/window/entry/uEntryPanel.h"
#include "vip/window/entry/uOrderEntry.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"

namespace viptest {

using fxtest::TModeOneRule;
using fxtest::TModeTwoRow;

class VipQuickE2E : public VipWindowE2E {
 protected:
  using StringGrid = platform::ui::StringGrid;

  void SetUp() override {
    VipWindowE2E::SetUp();
    fxtest::failOnUnscriptedDialogs(modals_);
  }
  std::filesystem::path AccountDir() const { return dir_ / kVipAccount; }

  struct TQuotedRow {
    int row = 0;
    double bid = 0, ask = 0, up = 0, down = 0;
  };
  static double Number(const std::string& cell) {
    return std::strtod(platform::trimBlanks(cell).c_str(), nullptr);
  }
  StringGrid& ZzGrid() { return form_->Prices().Grid(vip::ppZZ); }
  // The exchange's page shown, the code's row quoted and clicked.
  TQuotedRow ClickQuotedRow(const std::string& code, int page = vip::ppZZ) {
    vip::TPricePages& prices = form_->Prices();
    QTabBar* tabs = prices.pgcPrice->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    StringGrid& grid = prices.Grid(page);
    const int codeCol = grid.columnByTag(vip::ptCode);
    TQuotedRow r;
    EXPECT_TRUE(fxtest::waitUntil([&] {
      for (int row = 1; row < grid.rowCount(); ++row)
        if (platform::trimBlanks(grid.cell(codeCol, row)) == code) r.row = row;
      return r.row > 0;
    })) << code;
    auto cell = [&](int tag) { return grid.cell(grid.columnByTag(tag), r.row); };
    EXPECT_TRUE(fxtest::waitUntil([&] {
      sim_->PushQuoteStep();
      return cell(vip::ptExchType) != "-" && Number(cell(vip::ptBuyPrice1)) > 0 &&
             Number(cell(vip::ptSellPrice1)) > 0;
    })) << cell(vip::ptExchType);
    r.bid = Number(cell(vip::ptBuyPrice1));
    r.ask = Number(cell(vip::ptSellPrice1));
    r.up = Number(cell(vip::ptUpLimitPrice));
    r.down = Number(cell(vip::ptDownLimitPrice));
    QTableView* view = grid.view();
    const QModelIndex index = view->model()->index(grid.displayPosition(r.row) - grid.fixedRows(), codeCol);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return r;
  }
  void ClickOneClickBox() {
    QCheckBox* box = form_->Entry().chkQuickEntrust;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  // A code typed into an entry and left: its check answer gives its
  // exchange and trading codes.
  static void TypeCode(vip::TOrderEntry& entry, const char* code) {
    QLineEdit* edit = entry.cbbEntrustCode->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, code);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(fxtest::waitUntil([&] {
      return !entry.CodeHint().empty() && entry.cbbFuturesAccount->count() > 0;
    })) << code;
  }
  static void Choose(QComboBox* box, const char* digit) { fxtest::Choose(box, digit); }
  // A buying, opening order typed into an entry as the trader types it.
  static void TypeOrder(vip::TOrderEntry& entry, const char* code, const char* price, const char* amount) {
    TypeCode(entry, code);
    Choose(entry.cbbEntrustBS, "1");
    Choose(entry.cbbEntrustKP, "1");
    Type(entry.edtEntrustPrice, price);
    Type(entry.edtEntrustAmount, amount);
  }
  static void Type(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // The orders that reached the back end, once there are n.
  std::vector<fxsim::SimRequest> Orders(std::size_t n) {
    std::vector<fxsim::SimRequest> out;
    fxtest::waitUntil([&] {
      out = sim_->Requests(vip::FN_SEND_ENTRUST);
      return out.size() >= n;
    });
    return out;
  }

  static void ClickPage(QTabWidget* pages, const char* caption) { fxtest::ClickPage(pages, caption); }
  static void ClickBox(QAbstractButton* box) { fxtest::ClickBox(box); }
  void AddModeTwoRow(vip::TfrmEntrustConfig& config, const TModeTwoRow& r) {
    fxtest::AddModeTwoRow(modals_, config, r);
  }
  void AddModeOneRule(vip::TfrmEntrustConfig& config, const TModeOneRule& r) {
    fxtest::AddModeOneRule(modals_, config, r);
  }
};

}  // namespace viptest
