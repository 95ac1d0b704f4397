#pragma once
// The order-entry settings "委托参数" as the trader sets them in either
// edition: the dialog opened from its main-menu item, its pages chosen by a
// click on their tabs, list items picked with the mouse by their leading
// digit, one-click rows and rules added through their own dialogs, and "确定"
// pressed.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "dialogs/quickentry/ufrmQuickEntrustOption.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
#include "platform/core/TextUtil.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/TraderHands.h"

namespace fxtest {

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

// The settings dialog opened by its main-menu item; edit works on its pages
// as the trader does, then "确定" closes it and the window takes the settings.
template <class Config>
void SetEntrySettings(platform::ui::ScriptedModalRunner& modals, QAction* item,
                      const std::function<void(Config&)>& edit) {
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isVisible() && item->isEnabled());
  const std::size_t before = modals.count();
  modals.answerWith([&](QDialog& d) {
    auto* dialog = dynamic_cast<Config*>(&d);
    if (!dialog) {
      ADD_FAILURE() << "not the settings dialog";
      return int(QDialog::Rejected);
    }
    d.show();
    ActivateWindow(d);
    edit(*dialog);
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted)) << dialog->SaveError();
    d.hide();
    return d.result();
  });
  item->trigger();
  const auto shown = modals.shown();
  ASSERT_GT(shown.size(), before);
  EXPECT_EQ(shown[before].title, "委托参数");
  EXPECT_EQ(shown[before].result, int(QDialog::Accepted));
  EXPECT_EQ(modals.unusedAnswers(), 0u);
}

// A sub-dialog of the settings opened by a click on its button: fill types
// into it, then "确定" hands its row to the settings dialog.
template <class Dialog>
void AddThroughDialog(platform::ui::ScriptedModalRunner& modals, QPushButton* add,
                      const std::function<void(Dialog&)>& fill) {
  ASSERT_TRUE(add->isVisible() && add->isEnabled()) << add->text().toStdString();
  bool ran = false;
  modals.answerWith([&](QDialog& d) {
    auto* dialog = dynamic_cast<Dialog*>(&d);
    if (!dialog) {
      ADD_FAILURE() << "not the expected dialog: " << d.windowTitle().toStdString();
      return int(QDialog::Rejected);
    }
    ran = true;
    d.show();
    ActivateWindow(d);
    fill(*dialog);
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    d.hide();
    return d.result();
  });
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_TRUE(ran);
}

// A field of the page "下单顺序" clicked in the list and moved with 上移 or
// 下移 until it stands at index.
inline void PlaceEntryField(fxdesk::TfrmEntrustConfig& config, const char* field, int index) {
  QListWidget* list = config.lstEntrustOrder;
  const auto row = [&] {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == QString::fromUtf8(field)) return i;
    return -1;
  };
  ASSERT_GE(row(), 0) << field;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row())).center());
  for (int moves = 0; row() != index && moves < list->count(); ++moves)
    QTest::mouseClick(row() > index ? config.btnUp : config.btnDown, Qt::LeftButton);
  EXPECT_EQ(row(), index) << field;
}

// The options for orders typed by keyboard: Enter in the price box sends,
// the price is the last field; confirm: each order is asked about first.
inline void KeyboardEntryOptions(fxdesk::TfrmEntrustConfig& config, bool confirm) {
  ClickPage(config.pgc1, "常规");
  SetBox(config.chkConfirmEntrust, confirm);
  SetBox(config.chkEnablePriceEnter, true);
  ClickPage(config.pgc1, "下单顺序");
  PlaceEntryField(config, "价格", 4);
}

// Mode two of the page "一键下单" chosen, key pressed into its box of
// "卖价买进".
inline void ModeTwoBuyAtAskKey(fxdesk::TfrmEntrustConfig& config, Qt::Key key) {
  ClickPage(config.pgc1, "一键下单");
  Choose(config.cbbQuickType, "2");
  QTest::keyClick(config.edtQuickSBuy, key);
  EXPECT_EQ(config.edtQuickSBuy->text(), QKeySequence(key).toString());
}

// True when a row of the grid's first column shows text.
inline bool Listed(const platform::ui::StringGrid& grid, const std::string& text) {
  for (int row = 1; row < grid.rowCount(); ++row)
    if (platform::trimBlanks(grid.cell(0, row)) == text) return true;
  return false;
}

// The row added through "增加" of mode two's table; the table lists it.
inline void AddModeTwoRow(platform::ui::ScriptedModalRunner& modals, fxdesk::TfrmEntrustConfig& config,
                          const TModeTwoRow& r) {
  AddThroughDialog<fxdesk::TfrmQuickEntrustSet>(modals, config.btnAdd, [&](fxdesk::TfrmQuickEntrustSet& set) {
    TypeInto(set.edtCodeName, r.code);
    TypeInto(set.edtBuyAmount, r.buyAmount);
    TypeInto(set.edtSellAmount, r.sellAmount);
    TypeInto(set.edtBuyPrice, r.overBuy);
    TypeInto(set.edtSellPrice, r.overSell);
  });
  EXPECT_TRUE(Listed(*config.AdvGrid_DefaultAmount, r.code)) << r.code;
}

// The rule added through "增加" of mode one's table, with a fixed amount and
// no confirmation; the table lists it by its key.
inline void AddModeOneRule(platform::ui::ScriptedModalRunner& modals, fxdesk::TfrmEntrustConfig& config,
                           const TModeOneRule& r) {
  auto fill = [&](fxdesk::TfrmQuickEntrustOption& rule) {
    Choose(rule.cbbBSPriceType, r.priceType);
    TypeInto(rule.edtPriceStep, r.ticks);
    Choose(rule.cbbQuickAmount, "2");
    TypeInto(rule.edtQuickAmount, r.amount);
    rule.edtHotKey->setFocus();
    QTest::keyClick(rule.edtHotKey, r.key);
    EXPECT_FALSE(rule.chkConfirm->isChecked());
  };
  AddThroughDialog<fxdesk::TfrmQuickEntrustOption>(modals, config.btnQuickAdd, fill);
  const std::string key = QKeySequence(r.key).toString().toStdString();
  EXPECT_TRUE(Listed(*config.AdvGridQuickEntrustOption, key)) << key;
}

}  // namespace fxtest
