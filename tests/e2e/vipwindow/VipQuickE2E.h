#pragma once
// What the quick-entry tests and the tour share: a quoted row of the
// Zhengzhou page clicked, the controls of the entry and the one-click box as
// the trader uses them, and the order-entry settings "委托参数" set through
// the dialog of the main menu, with its one-click rows and rules added
// through their own dialogs.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>

#include "VipWindowFixture.h"
#include "dialogs/orders/uEntryWidgets.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/ufrmQuickEntrustOption.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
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

// One row of the one-click defaults of mode two.
struct TModeTwoRow {
  const char* code;
  const char* buyAmount;
  const char* sellAmount;
  const char* overBuy;  // price offsets
  const char* overSell;
};
// One rule of mode one: its price type (the leading digit of the list),
// N ticks, a fixed amount and its key.
struct TModeOneRule {
  const char* priceType;
  const char* ticks;
  const char* amount;
  Qt::Key key;
};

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
  // The choice of a list box by its leading digit, as typed.
  static void Choose(QComboBox* box, const char* digit) {
    box->setFocus();
    QTest::keyClicks(box, digit);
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

  // A page of a dialog chosen by a click on its tab.
  static void ClickPage(QTabWidget* pages, const char* caption) {
    QTabBar* tabs = pages->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == QString::fromUtf8(caption)) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        EXPECT_EQ(pages->currentIndex(), i) << caption;
        return;
      }
    }
    ADD_FAILURE() << "no page " << caption;
  }
  static void ClickBox(QAbstractButton* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  // "委托参数" chosen from the main menu; edit works on its pages as the
  // trader does, then "确定" closes it and the window takes the settings.
  void SetEntrySettings(const std::function<void(vip::TfrmEntrustConfig&)>& edit) {
    QAction* item = form_->Shell().MainMenu().Item("NEntrustConfig");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible() && item->isEnabled());
    const std::size_t before = modals_.count();
    modals_.answerWith([&](QDialog& d) {
      auto* dialog = dynamic_cast<vip::TfrmEntrustConfig*>(&d);
      if (!dialog) {
        ADD_FAILURE() << "not the settings dialog";
        return int(QDialog::Rejected);
      }
      d.show();
      Activate(d);
      edit(*dialog);
      QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
      EXPECT_EQ(d.result(), int(QDialog::Accepted)) << dialog->SaveError();
      d.hide();
      return d.result();
    });
    item->trigger();
    const auto shown = modals_.shown();
    ASSERT_GT(shown.size(), before);
    EXPECT_EQ(shown[before].title, "委托参数");
    EXPECT_EQ(shown[before].result, int(QDialog::Accepted));
    EXPECT_EQ(modals_.unusedAnswers(), 0u);
    Activate(*form_);
  }

  // A sub-dialog of the settings opened by a click on its button: fill
  // types into it, then "确定" hands its row to the settings dialog.
  template <class Dialog>
  void AddThroughDialog(QPushButton* add, const std::function<void(Dialog&)>& fill) {
    ASSERT_TRUE(add->isVisible() && add->isEnabled()) << add->text().toStdString();
    bool ran = false;
    modals_.answerWith([&](QDialog& d) {
      auto* dialog = dynamic_cast<Dialog*>(&d);
      if (!dialog) {
        ADD_FAILURE() << "not the expected dialog: " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      ran = true;
      d.show();
      Activate(d);
      fill(*dialog);
      QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
      EXPECT_EQ(d.result(), int(QDialog::Accepted));
      d.hide();
      return d.result();
    });
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(ran);
  }

  // True when a row of the grid's first column shows text.
  static bool Listed(const StringGrid& grid, const std::string& text) {
    for (int row = 1; row < grid.rowCount(); ++row)
      if (platform::trimBlanks(grid.cell(0, row)) == text) return true;
    return false;
  }
  // The row added through "增加" of mode two's table; the table lists it.
  void AddModeTwoRow(vip::TfrmEntrustConfig& config, const TModeTwoRow& r) {
    AddThroughDialog<fxdesk::TfrmQuickEntrustSet>(config.btnAdd, [&](fxdesk::TfrmQuickEntrustSet& set) {
      Type(set.edtCodeName, r.code);
      Type(set.edtBuyAmount, r.buyAmount);
      Type(set.edtSellAmount, r.sellAmount);
      Type(set.edtBuyPrice, r.overBuy);
      Type(set.edtSellPrice, r.overSell);
    });
    EXPECT_TRUE(Listed(*config.AdvGrid_DefaultAmount, r.code)) << r.code;
  }
  // The rule added through "增加" of mode one's table, with a fixed amount;
  // the table lists it by its key.
  void AddModeOneRule(vip::TfrmEntrustConfig& config, const TModeOneRule& r) {
    auto fill = [&](fxdesk::TfrmQuickEntrustOption& rule) {
      Choose(rule.cbbBSPriceType, r.priceType);
      Type(rule.edtPriceStep, r.ticks);
      Choose(rule.cbbQuickAmount, "2");
      Type(rule.edtQuickAmount, r.amount);
      rule.edtHotKey->setFocus();
      QTest::keyClick(rule.edtHotKey, r.key);
    };
    AddThroughDialog<fxdesk::TfrmQuickEntrustOption>(config.btnQuickAdd, fill);
    const std::string key = QKeySequence(r.key).toString().toStdString();
    EXPECT_TRUE(Listed(*config.AdvGridQuickEntrustOption, key)) << key;
  }
};

}  // namespace viptest
