// The VIP order-entry settings dialog and its defaults row dialog, driven
// offscreen: four pages, everything OK writes read back by the next showing,
// a rule file that cannot be written reported with the dialog left open, and
// the row dialog ending with OK only for a row that passes its check.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>

#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/OneClickNumpadKeys.h"
#include "support/TempDir.h"
#include "support/TraderHands.h"
#include "vip/dialogs/quickentry/ufrmEntrustConfig.h"

namespace vip {
namespace {

using platform::ui::MsgResult;

class VipEntrustConfigDialog : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ini_ = (dir_ / "ZiZizuv.ini").string();
    std::ofstream(dir_ / "BailInfo.csv", std::ios::binary)
        << platform::utf8ToGbk("F4,IF1109,沪深300,300,0.200,0.12,\r\n");
  }
  std::unique_ptr<TfrmEntrustConfig> Open() {
    auto form = std::make_unique<TfrmEntrustConfig>();
    form->SetConfigDir(ini_);
    form->SetTradingCodes({{"T0001", "T0001|投机"}, {"T0002", "T0002|套保"}});
    form->FormShow();
    return form;
  }
  std::string Ini(const char* section, const char* key) {
    return platform::IniFile(ini_).readString(section, key, "<none>");
  }
  static void AddRule(TfrmEntrustConfig& form, const char* key, int action) {
    fxdesk::TQuickEntrustRule r;
    std::memset(&r, 0, sizeof r);
    fxdesk::SetRuleHotKeyText(r, key);
    r.keycode = static_cast<std::uint16_t>(key[0]);
    r.action = action;
    r.priceunit = 2;
    r.amounttype = 2;
    r.amount = 3;
    r.confirm = 0;
    form.PutQuickRuleRow(r, 0);
  }

  std::string ini_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter installBoxes_{boxes_};
  platform::ui::ScriptedModalRunner modals_;
  platform::ui::ScopedModalRunner installModals_{modals_};
};

TEST_F(VipEntrustConfigDialog, FourPagesAndWhatOkSavesComesBackOnTheNextShowing) {
  {
    auto form = Open();
    std::vector<std::string> pages;
    for (int i = 0; i < form->pgc1->count(); ++i) pages.push_back(form->pgc1->tabText(i).toStdString());
    EXPECT_EQ(pages, (std::vector<std::string>{"常规", "下单顺序", "声音设置", "一键下单"}));
    EXPECT_TRUE(form->chkShowNameOnTask->isChecked());
    EXPECT_EQ(form->cbbDefaultFutuAccount->currentIndex(), 0);

    form->chkShowNameOnTask->setChecked(false);
    form->chkConfirmEntrust->setChecked(true);
    form->edtAutoLock->setText("9");
    form->cbbDefaultFutuAccount->setCurrentIndex(1);
    form->lstEntrustOrder->setCurrentRow(4);
    form->btnUp->click();
    AddRule(*form, "K", 2);
    AddRule(*form, "J", 8);
    form->PutDefaultAmountRow("IF1109", "2", "3", "0.4", "0.6", 0);
    form->btnOkClick();
    ASSERT_EQ(form->result(), QDialog::Accepted) << form->SaveError();
  }
  EXPECT_EQ(Ini("Param", "ShowNameOnTask"), "0");
  EXPECT_EQ(Ini("Param", "AutoLockTime"), "9");
  EXPECT_EQ(Ini("EntrustOrder", "Order"), "合约|买卖|开平|数量|价格|");
  // The default code is stored scrambled, never in the clear.
  EXPECT_NE(Ini("Param", "DefaultFutuAccount"), "T0002");
  // fxdesk's keys of pages this edition lacks are not written.
  EXPECT_EQ(Ini("Param", "EnableSmartPrice"), "<none>");
  EXPECT_EQ(Ini("Quotation", "OTCNT"), "<none>");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "QuickQropOption.xml"));

  auto again = Open();
  EXPECT_FALSE(again->chkShowNameOnTask->isChecked());
  EXPECT_TRUE(again->chkConfirmEntrust->isChecked());
  EXPECT_EQ(again->cbbDefaultFutuAccount->currentText().toStdString(), "T0002|套保");
  const auto& rules = *again->AdvGridQuickEntrustOption;
  EXPECT_EQ(rules.cell(0, 1), "K");
  EXPECT_EQ(rules.cell(1, 1), "以高于卖价 2 个变动价位生成买单");
  EXPECT_EQ(rules.cell(2, 1), "3");
  EXPECT_EQ(rules.cell(3, 1), "无需确认");
  EXPECT_EQ(rules.cell(0, 2), "J");
  const auto& rows = *again->AdvGrid_DefaultAmount;
  EXPECT_EQ(rows.cell(0, 1), "IF1109");
  EXPECT_EQ(rows.cell(4, 1), "0.6");
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(VipEntrustConfigDialog, RefusalsKeepTheDialogOpenWithNothingWritten) {
  struct Case {
    const char* autoLock;
    const char* withdrawKey;
    const char* message;
  } cases[] = {
      {"0", "", "自动锁屏间隔时间不能为0!"},
      {"5", "W", "全部撤单快捷键只支持组合键，请重新设置！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto form = Open();
    form->edtAutoLock->setText(c.autoLock);
    form->edtWithDrwAllHotKey->Stored = c.withdrawKey;
    form->edtWithDrwAllHotKey->setText(c.withdrawKey);
    boxes_.expect(c.message, MsgResult::Ok);
    form->btnOkClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(ini_));
  }
  EXPECT_EQ(boxes_.count(), 2u);
}

TEST_F(VipEntrustConfigDialog, ARuleFileThatCannotBeWrittenIsReportedNotTakenAsSaved) {
  // A file of another kind under the rule file's name: nothing is written
  // over it, the user is told, and the dialog stays open with the rule.
  std::ofstream(dir_ / "QuickEntrustOption.xml") << "<?xml version=\"1.0\"?><Other/>";
  auto form = Open();
  AddRule(*form, "K", 2);
  boxes_.expect("委托参数保存失败", MsgResult::Ok);
  form->btnOkClick();
  EXPECT_NE(form->result(), QDialog::Accepted);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(form->AdvGridQuickEntrustOption->cell(0, 1), "K");
  EXPECT_EQ(fxdesk::testing::readBytes(dir_ / "QuickEntrustOption.xml"), "<?xml version=\"1.0\"?><Other/>");

  // A rule file in a folder that cannot be written.
  std::filesystem::remove(dir_ / "QuickEntrustOption.xml");
  std::filesystem::create_directory(dir_ / "QuickEntrustOption.xml");
  boxes_.expect("委托参数保存失败", MsgResult::Ok);
  form->btnOkClick();
  EXPECT_NE(form->result(), QDialog::Accepted);
  EXPECT_EQ(boxes_.count(), 2u);
}

// The cancel-all key is pressed as a combination of a digit or letter: the
// keypad keys "/*-+" and the symbol keys give no key at all.
TEST_F(VipEntrustConfigDialog, TheCancelAllKeyTakesOnlyDigitsAndLetters) {
  auto form = Open();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* shown;
  } cases[] = {
      {Qt::Key_K, Qt::ControlModifier, "Ctrl+K"},
      {Qt::Key_Slash, Qt::KeypadModifier, ""},
      {Qt::Key_Asterisk, Qt::KeypadModifier, ""},
      {Qt::Key_Minus, Qt::KeypadModifier, ""},
      {Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, ""},
      {Qt::Key_Semicolon, Qt::NoModifier, ""},
      {Qt::Key_BracketLeft, Qt::ControlModifier, ""},
      {Qt::Key_7, Qt::ShiftModifier | Qt::AltModifier, "Shift+Alt+7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    form->edtWithDrwAllHotKey->setText("Ctrl+Q");
    QTest::keyClick(form->edtWithDrwAllHotKey, c.key, c.modifiers);
    EXPECT_EQ(form->edtWithDrwAllHotKey->text().toStdString(), c.shown);
    EXPECT_EQ(form->edtWithDrwAllHotKey->Stored, c.shown);
  }
}

// The VIP texts of the cancel-all choice and the hints of its two controls.
TEST_F(VipEntrustConfigDialog, TheCancelAllControlsCarryTheirOwnHintsAndTheCarefulChoice) {
  auto form = Open();
  EXPECT_EQ(form->cbbWithdrawType->itemText(3).toStdString(),
            "撤销所有可撤委托(包括界面可能不可见的委托,慎用!)");
  // Its list drops down wide enough for it.
  QTest::keyClick(form->cbbWithdrawType, Qt::Key_Shift);
  EXPECT_GE(
      form->cbbWithdrawType->view()->minimumWidth(),
      QFontMetrics(form->cbbWithdrawType->font()).horizontalAdvance(form->cbbWithdrawType->itemText(3)));
  // The mouse moves over a control: its hint shows, the page clears it,
  // and a caption leaves what was shown.
  struct Case {
    QWidget* over;
    const char* shown;
  } cases[] = {
      {form->edtWithDrwAllHotKey, "★ 设置全部撤单快捷键，为防止误操作请使用组合键。"},
      {form->ts1, ""},
      {form->cbbWithdrawType, "★ 使用全部撤单命令时撤销定义选项"},
      {form->lbl11, "★ 使用全部撤单命令时撤销定义选项"},
      {form->ts1, ""},
      {form->lbl12, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.over->metaObject()->className());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(c.over, &enter);
    EXPECT_EQ(form->lblhint->text().toStdString(), c.shown);
  }
}

// A stored pair of equal mode-two keys is shown as stored: the clash check
// runs when a key is released in an edit, not when the dialog fills them.
TEST_F(VipEntrustConfigDialog, StoredModeTwoKeysAreShownAsStoredAndCheckedOnlyOnAKey) {
  {
    platform::IniFile ini(ini_);
    ini.writeString("HotKey", "SB", "K");
    ini.writeString("HotKey", "BB", "K");
  }
  auto form = Open();
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_EQ(form->edtQuickSBuy->text(), "K");
  EXPECT_EQ(form->edtQuickBBuy->text(), "K");
  boxes_.expect("快捷键设置与卖价买进冲突！", MsgResult::Ok);
  QTest::keyClick(form->edtQuickBSell, Qt::Key_K);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(form->edtQuickBSell->text(), "");
}

// One-click keys on the numeric pad, set as a trader sets them.
TEST_F(VipEntrustConfigDialog, NumpadKeysGoIntoTheOneClickBoxesAsPressed) {
  auto form = Open();
  fxtest::ExpectNumpadKeysInTheOneClickBoxes(*form, boxes_, ini_);
}

// Ticks typed into the mode-two row leave a price the trader corrected by
// hand; the arrows set the price from the ticks (the down arrow on 0 too),
// and ticks left while the price is empty fill it.
TEST_F(VipEntrustConfigDialog, TypedTicksLeaveTheCorrectedPriceAndTheArrowsSetIt) {
  auto form = Open();
  form->PutDefaultAmountRow("IF1109", "1", "1", "0.4", "0.2", 0);
  form->AdvGrid_DefaultAmount->setRow(1);
  modals_.answerWith([&](QDialog& d) {
    auto& row = dynamic_cast<fxdesk::TfrmQuickEntrustSet&>(d);
    row.show();
    fxtest::ActivateWindow(row);
    EXPECT_EQ(row.lblPriceStep->text(), "0.200");
    EXPECT_EQ(row.edtBuyPricePoint->text(), "2");
    // The trader corrects the price by hand, then types other ticks.
    row.edtBuyPrice->setFocus();
    row.edtBuyPrice->selectAll();
    QTest::keyClicks(row.edtBuyPrice, "0.6");
    row.edtBuyPricePoint->setFocus();
    row.edtBuyPricePoint->selectAll();
    QTest::keyClicks(row.edtBuyPricePoint, "5");
    EXPECT_EQ(row.edtBuyPrice->text(), "0.6");
    EXPECT_TRUE(row.btnApply->isEnabled());
    // The arrows set it from the ticks.
    QTest::mouseClick(row.udBuyPricePointUp, Qt::LeftButton);
    EXPECT_EQ(row.edtBuyPricePoint->text(), "6");
    EXPECT_EQ(row.edtBuyPrice->text(), "1.2");
    // The down arrow on 0 leaves 0 and empties the price.
    row.edtSellPricePoint->setText("0");
    EXPECT_EQ(row.edtSellPrice->text(), "0.2");
    QTest::mouseClick(row.udSellPricePointDown, Qt::LeftButton);
    EXPECT_EQ(row.edtSellPricePoint->text(), "0");
    EXPECT_EQ(row.edtSellPrice->text(), "");
    // Ticks left while the price is empty give it its value.
    row.edtSellPricePoint->setFocus();
    row.edtSellPricePoint->selectAll();
    QTest::keyClicks(row.edtSellPricePoint, "3");
    EXPECT_EQ(row.edtSellPrice->text(), "");
    row.edtSellPrice->setFocus();
    EXPECT_EQ(row.edtSellPrice->text(), "0.6");
    return QDialog::Rejected;
  });
  form->btnModiClick();
  ASSERT_TRUE(modals_.wasShown("TfrmQuickEntrustSet"));
}

TEST_F(VipEntrustConfigDialog, DefaultsRowEndsWithOkOnlyForARowThatPassesItsCheck) {
  auto form = Open();
  form->PutDefaultAmountRow("IF1109", "1", "1", "0.2", "0.2", 0);
  form->AdvGrid_DefaultAmount->setRow(1);
  struct Case {
    const char* overBuy;
    const char* message;  // empty: the row passes
    bool ok;
  } cases[] = {
      {"0.5", "超买价应为该合约最小价差的整倍数！", false},
      {"0.1", "超买价不能小于该合约最小价差！", false},
      {"0.6", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overBuy);
    int result = -1;
    if (*c.message) boxes_.expect(c.message, MsgResult::Ok);
    modals_.answerWith([&](QDialog& d) {
      auto& row = dynamic_cast<fxdesk::TfrmQuickEntrustSet&>(d);
      row.show();
      row.edtBuyPrice->setText(c.overBuy);
      row.btnOK->click();
      result = row.result();
      return result;
    });
    form->btnModiClick();
    EXPECT_EQ(result == QDialog::Accepted, c.ok);
    EXPECT_EQ(form->AdvGrid_DefaultAmount->cell(3, 1), c.ok ? c.overBuy : "0.2");
  }
  EXPECT_EQ(boxes_.count(), 2u);
}

}  // namespace
}  // namespace vip
