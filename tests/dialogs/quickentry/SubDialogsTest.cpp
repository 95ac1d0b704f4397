// The sub-dialogs of the settings dialog, each driven against the real
// settings dialog: rules, multiplier keys, default quantities, quick-close
// rules, mode-2 rows and the price-link dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/ufrmDefaultAmount.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "dialogs/quickentry/ufrmPriceLink.h"
#include "dialogs/quickentry/ufrmQuickDropConfig.h"
#include "dialogs/quickentry/ufrmQuickEntrustOption.h"
#include "dialogs/quickentry/ufrmQuickEntrustSet.h"
#include "dialogs/quickentry/ufrmRadio.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/TempDir.h"

namespace fxdesk {
namespace {

using platform::ui::MsgResult;
using testing::readBytes;

// Message boxes and modal dialogs are replaced by scripted ones, so no test waits for a user. The
// settings dialog is the real one, and the sub-dialogs put their results into its grids.
class SubDialogs : public testing::TempDirTest {
 protected:
  // The base class has to run first, as it prepares dir_. The contract list is written before the
  // settings dialog is shown, so that codes and price steps can be looked up from the start.
  // SetConfigDir gets the path of the ini file here, while the sub-dialogs below get the
  // directory.
  void SetUp() override {
    TempDirTest::SetUp();
    std::ofstream(dir_ / "BailInfo.csv", std::ios::binary)
        << platform::utf8ToGbk("F4,IF1109,沪深300,300,0.200,0.12,\r\nF1,cu1109,铜,5,10.000,0.1,\r\n");
    config_.SetConfigDir((dir_ / "ZiZizuv.ini").string());
    config_.FormShow();
  }
  // This returns the latest message even if it came from a much earlier step. To show that no box
  // appeared, the tests compare boxes_.count() before and after instead.
  std::string LastBox() { return boxes_.count() ? boxes_.last().text : std::string(); }

  // The order of these members matters. Each scoped installer refers to the object declared before
  // it, and config_ comes last so that it is created after the replacements are installed and
  // destroyed before they are removed.
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScopedMessageBoxPresenter installBoxes_{boxes_};
  platform::ui::ScriptedModalRunner modals_;
  platform::ui::ScopedModalRunner installModals_{modals_};
  TfrmEntrustConfig config_;
};

TEST_F(SubDialogs, RuleDialogChecksAndAddsRules) {
  TfrmQuickEntrustOption dialog(config_);
  dialog.show();
  dialog.cbbBSPriceType->setCurrentIndex(0);
  // "5-" is made of characters that may occur in a step but is not a number, so the check has to
  // look at the whole text.
  dialog.edtPriceStep->setText("5-");
  QTest::keyClick(dialog.edtHotKey, Qt::Key_K);
  dialog.btnOKClick();
  EXPECT_EQ(LastBox(), "请输入变动价位！");  // a tick count is a whole number
  dialog.edtPriceStep->setText("-2");
  // Choice 1 asks for a quantity of its own, which must be above 0; choice 0 uses the default
  // quantity and needs no entry.
  dialog.cbbQuickAmount->setCurrentIndex(1);
  dialog.edtQuickAmount->setText("0");
  dialog.btnApplyClick();
  EXPECT_EQ(LastBox(), "请输入指定手数！");
  dialog.edtQuickAmount->setText("3");
  dialog.btnApplyClick();
  // Cells are addressed column first, then row, and row 0 is the heading, so the first rule is in
  // row 1. Column 6 keeps the key code, 75 for K.
  platform::ui::StringGrid& grid = *config_.AdvGridQuickEntrustOption;
  EXPECT_EQ(grid.cell(0, 1), "K");
  EXPECT_EQ(grid.cell(1, 1), "以低于买价 -2 个变动价位生成买单");
  EXPECT_EQ(grid.cell(2, 1), "3");
  EXPECT_EQ(grid.cell(6, 1), "75");
  EXPECT_FALSE(dialog.btnApply->isEnabled());

  // Type 7 needs no step; the same key again is a duplicate. The amount
  // choice stayed "2-指定手数" with its field emptied.
  EXPECT_EQ(dialog.cbbQuickAmount->currentIndex(), 1);
  // Apply left the dialog open with choice 1 and an empty quantity. Without going back to choice
  // 0, the missing quantity could be reported instead of the duplicate key this step is after.
  dialog.cbbQuickAmount->setCurrentIndex(0);
  dialog.cbbBSPriceType->setCurrentIndex(6);
  EXPECT_FALSE(dialog.edtPriceStep->isEnabled());
  QTest::keyClick(dialog.edtHotKey, Qt::Key_K);
  dialog.btnApplyClick();
  EXPECT_EQ(LastBox(), "快捷键设置有重复！");
  // F1 is not an allowed key and empties the field, so the next Apply finds no key at all.
  QTest::keyClick(dialog.edtHotKey, Qt::Key_F1);
  EXPECT_EQ(dialog.edtHotKey->text(), "");
  dialog.btnApplyClick();
  EXPECT_EQ(LastBox(), "请输入快捷键！");
  // The stored multiplier key is in lower case while the field shows "Numpad 5", so the clash is
  // found only if case is ignored.
  config_.FRadioKeys = {"numpad 5"};
  QTest::keyClick(dialog.edtHotKey, Qt::Key_5, Qt::KeypadModifier);
  dialog.btnApplyClick();
  EXPECT_EQ(LastBox(), "快捷键设置与数量倍率快捷键冲突！");
  // A free key at last: OK adds the rule as row 2 and closes the dialog, whereas Apply above added
  // one and kept it open.
  QTest::keyClick(dialog.edtHotKey, Qt::Key_7, Qt::KeypadModifier);
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(grid.cell(1, 2), "以用户输入价格生成买单");
  EXPECT_EQ(grid.cell(5, 2), "0");
  EXPECT_EQ(grid.cell(0, 2), "Numpad 7");

  // Modify the first rule keeping its key: no duplicate.
  grid.setRow(1);
  // The answer must be queued before btnQuickModiClick opens the dialog. The lambda then takes the
  // place of the modal loop, and the result it returns is what the caller sees. It first checks
  // that the row's values were loaded, then switches the confirmation on.
  modals_.answerWith([](QDialog& d) {
    auto& edit = dynamic_cast<TfrmQuickEntrustOption&>(d);
    EXPECT_EQ(edit.cbbBSPriceType->currentIndex(), 0);
    EXPECT_EQ(edit.edtQuickAmount->text(), "3");
    EXPECT_TRUE(edit.chkConfirm->isChecked() == false);
    edit.chkConfirm->click();
    edit.btnOKClick();
    return edit.result();
  });
  // An unchanged box count shows that the rule's own key was not reported as a duplicate of
  // itself.
  const std::size_t before = boxes_.count();
  config_.btnQuickModiClick();
  EXPECT_EQ(boxes_.count(), before);
  EXPECT_EQ(grid.cell(3, 1), "需要确认");
}

TEST_F(SubDialogs, MultiplierDialogEditsKeysAndTheSettingsDialogStoresThem) {
  // This gives a one-click order key the value B, which the multiplier dialog must then refuse.
  config_.edtQuickBBuy->setText("B");
  std::vector<std::pair<std::string, std::string>> saved;
  double point = 0;
  // The callback keeps what the settings dialog hands out after OK, so the values can be checked
  // once the dialog is gone.
  config_.OnRadioSaved = [&](const auto& rows, double p) {
    saved = rows;
    point = p;
  };
  modals_.answerWith([this](QDialog& d) {
    auto& radio = dynamic_cast<TfrmRadio&>(d);
    radio.show();
    QTest::keyClick(radio.edtHotKey, Qt::Key_5, Qt::KeypadModifier);
    // Only the digits 1 and 5 are typed; the decimal point in "1.5" comes from the field.
    QTest::keyClicks(radio.edtRadio, "15");
    EXPECT_EQ(radio.edtRadio->text(), "1.5");
    radio.btnAddClick();
    radio.btnAddClick();  // the same key again: nothing, no message
    QTest::keyClick(radio.edtHotKey, Qt::Key_B);
    radio.btnAddClick();
    EXPECT_EQ(LastBox(), "快捷键设置与一键下单快捷键冲突!");
    QTest::keyClick(radio.edtHotKey, Qt::Key_C);
    // The text is set directly because typing reshapes the digits. 10 is the first value above the
    // allowed range.
    radio.edtRadio->setText("10");
    radio.btnAddClick();
    EXPECT_EQ(LastBox(), "倍率只能是大于0且小于10的小数或整数,请修改!");
    // The step per jump has the same limits as the multipliers, and a failed check on OK must
    // leave the dialog open.
    radio.edtRadioPoint->setText("0");
    radio.btnOKClick();
    EXPECT_EQ(LastBox(), "倍率跳动点数只能是大于0且小于10的小数或整数,请修改!");
    EXPECT_NE(radio.result(), QDialog::Accepted);
    radio.edtRadioPoint->setText("0.5");
    radio.btnOKClick();
    return radio.result();
  });
  config_.btnRadioClick();
  // One row is left of four attempts to add: the repeated key, the clashing B and the C with a
  // multiplier of 10 left nothing behind.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].first, "Numpad 5");
  EXPECT_EQ(saved[0].second, "1.5");
  EXPECT_DOUBLE_EQ(point, 0.5);
  EXPECT_EQ(config_.FRadioKeys, std::vector<std::string>{"Numpad 5"});
  // The keys are also written to the ini file, numbered from 1, with their count beside them.
  platform::IniFile ini(dir_ / "ZiZizuv.ini");
  EXPECT_EQ(ini.readString("Radio", "RadioCount"), "1");
  EXPECT_EQ(ini.readString("Radio", "HotKey1"), "Numpad 5");
  EXPECT_EQ(ini.readString("Radio", "RadioPoint"), "0.5");
}

TEST_F(SubDialogs, DefaultQuantitiesPerContractAndVariety) {
  std::ofstream(dir_ / kQuickCodeDAmountFile, std::ios::binary) << "IF1109,3\r\n";
  TfrmDefaultAmount dialog;
  // Joining with an empty name leaves a separator at the end of the path, so that a file name can
  // be appended to it directly.
  dialog.FConfigDir = (dir_ / "").string();
  dialog.LoadTables();
  dialog.show();
  // A widget reports keyboard focus only while its window is active, so the focus checks below
  // would fail without this wait.
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.edtCodeName->setFocus();
  QTest::keyClick(dialog.edtCodeName, Qt::Key_Return);  // Enter moves on, as Down does
  EXPECT_TRUE(dialog.edtCodeAmount->hasFocus());
  QTest::keyClick(dialog.edtCodeAmount, Qt::Key_Up);
  EXPECT_TRUE(dialog.edtCodeName->hasFocus());
  // The code is compared without regard to case, so Add sees the existing IF1109 and refuses it.
  // Modify finds the same row, changes the amount and keeps the stored spelling.
  dialog.edtCodeName->setText("if1109");
  dialog.edtCodeAmount->setText("5");
  dialog.btnCodeAdd->click();
  EXPECT_EQ(LastBox(), "该合约默认手数已经设置,请使用修改！");
  dialog.btnCodeModi->click();
  EXPECT_EQ(dialog.AdvGrid_DefaultAmount->cell(0, 1), "IF1109");
  EXPECT_EQ(dialog.AdvGrid_DefaultAmount->cell(1, 1), "5");
  dialog.edtTypeName->setText("IF ");
  // "00" is not empty and consists of digits, yet its value is 0, so the check has to go by the
  // number.
  dialog.edtTypeAmount->setText("00");
  dialog.btnTypeAdd->click();
  EXPECT_EQ(LastBox(), "默认手数必须大于0");
  dialog.edtTypeAmount->setText("2");
  dialog.btnTypeAdd->click();
  dialog.edtTypeName->setText("a");
  dialog.edtTypeAmount->setText("1");
  // Modify never creates a row: a variety without an entry has to be added first.
  dialog.btnTypeModi->click();
  EXPECT_EQ(LastBox(), "该合约默认手数尚未设置,请先使用增加！");
  // A comma would split the line into further fields when the file is read again.
  dialog.edtTypeName->setText("a,b");
  dialog.btnTypeAdd->click();
  EXPECT_EQ(LastBox(), "输入内容不能含有逗号！");
  // OK writes both files. The refused entries "a" and "a,b" appear in neither.
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(readBytes(dir_ / kQuickCodeDAmountFile), "IF1109,5\r\n");
  EXPECT_EQ(readBytes(dir_ / kQuickTypeDAmountFile), "IF,2\r\n");  // stored trimmed

  // Deleting asks for confirmation, and the default answer saves queueing one.
  boxes_.setDefaultAnswer(MsgResult::Yes);
  dialog.AdvGrid_DefaultAmount->setRow(1);
  dialog.btnCodeDel->click();
  // The grid still has two rows after its only entry is deleted, the heading and a blank one.
  // Saving must not take the blank row for an entry; the file gets the "," line of an empty table.
  EXPECT_EQ(dialog.AdvGrid_DefaultAmount->rowCount(), 2);
  dialog.btnOKClick();
  EXPECT_EQ(readBytes(dir_ / kQuickCodeDAmountFile), ",\r\n");
}

TEST_F(SubDialogs, QuickCloseRuleDialogTakesListedCodesOnly) {
  TFrmQuickDropCfg dialog(config_);
  dialog.FConfigDir = (dir_ / "").string();
  dialog.show();
  // Typing the code turns it into upper case and at once looks up the contract's price step for
  // the label.
  dialog.edtQuickDropCode->setText("if1109");
  EXPECT_EQ(dialog.edtQuickDropCode->text(), "IF1109");
  EXPECT_EQ(dialog.lblStep->text(), "最小价差为0.200");
  dialog.cbbQuickDropConfigtype->setCurrentIndex(1);
  // The handler is called by hand so that the test does not depend on setCurrentIndex triggering
  // it.
  dialog.cbbQuickDropConfigtypeChange();
  // This choice floats the price by N units, so it can't be applied while N is empty.
  dialog.btnApplyClick();
  EXPECT_EQ(LastBox(), "请输入正确的N值！");
  dialog.edtQuickConfigStep->setText("3");
  dialog.btnApplyClick();
  platform::ui::StringGrid& grid = *config_.AdvGridQuickDropConfig;
  EXPECT_EQ(grid.cell(0, 1), "IF1109");
  EXPECT_EQ(grid.cell(1, 1), "以对手价浮动3个单位生成平仓单");
  EXPECT_EQ(grid.cell(2, 1), "3");

  dialog.edtQuickDropCode->setText("IF1109");
  dialog.cbbQuickDropConfigtype->setCurrentIndex(0);
  dialog.cbbQuickDropConfigtypeChange();
  // An existing code asks before it is replaced. No must leave both the rule and the input alone,
  // so that the same Apply can be answered with Yes next.
  boxes_.answer(MsgResult::No);
  dialog.btnApplyClick();
  EXPECT_EQ(LastBox(), "该合约代码的一键平仓配置已存在，是否要修改？");
  EXPECT_EQ(dialog.edtQuickDropCode->text(), "IF1109");  // the input stays
  boxes_.answer(MsgResult::Yes);
  dialog.btnApplyClick();
  EXPECT_EQ(grid.cell(1, 1), "以市价生成平仓单，上海市场取涨跌停");
  // Still the heading and one rule: the new setting replaced the old row instead of being added
  // below it.
  EXPECT_EQ(grid.rowCount(), 2);

  // zz1109 is not in BailInfo.csv, so OK reports it and the dialog stays open.
  dialog.edtQuickDropCode->setText("zz1109");
  dialog.btnOKClick();
  EXPECT_EQ(LastBox(), "请输入正确的合约代码！");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// A rule of a contract no longer listed can still be modified: its code is
// fixed, so it is not looked up again.
TEST_F(SubDialogs, QuickCloseRuleOfAnUnlistedContractCanBeModified) {
  // The row is put into the grid directly, because the dialog would refuse to add ZZ1109, which
  // the contract list doesn't have.
  platform::ui::StringGrid& grid = *config_.AdvGridQuickDropConfig;
  grid.setCell(0, 1, "ZZ1109");
  grid.setCell(1, 1, "以市价生成平仓单，上海市场取涨跌停");
  grid.setRow(1);
  const std::size_t shown = boxes_.count();
  modals_.answerWith([](QDialog& d) {
    auto& edit = dynamic_cast<TFrmQuickDropCfg&>(d);
    edit.show();
    EXPECT_FALSE(edit.edtQuickDropCode->isEnabled());
    edit.cbbQuickDropConfigtype->setCurrentIndex(1);
    edit.cbbQuickDropConfigtypeChange();
    edit.edtQuickConfigStep->setText("2");
    edit.btnOKClick();
    return edit.result();
  });
  config_.btnQuickDropModClick();
  // No box appeared, so the code was not looked up again on OK; a lookup would have ended in the
  // wrong-code message.
  EXPECT_EQ(boxes_.count(), shown);
  EXPECT_EQ(grid.cell(0, 1), "ZZ1109");
  EXPECT_EQ(grid.cell(1, 1), "以对手价浮动2个单位生成平仓单");
}

// The notes of the rule and mode-2 dialogs: whole sentences, each line
// within the room the window gives it.
TEST_F(SubDialogs, NotesReadWhole) {
  TfrmQuickEntrustOption rule(config_);
  TfrmQuickEntrustSet row(config_);
  struct Case {
    QDialog* dialog;
    const char* label;
    const char* text;
  };
  for (const Case& c :
       {Case{&rule, "lbl1",
             "注：快捷键支持字母键、横向数字键和小键盘数字键，不支持其他键。\n"
             "如果申报数量使用默认手数，请检查默认数量已设置完毕，防止委托不能正常发出。"},
        Case{&row, "lbl9",
             "注：超买(卖)价 = 超买(卖)点数 * 最小价差\n"
             "如果自动计算有误或者最小价差获取失败不能自动计算的情况下请手工修正实际设置价差。"}}) {
    // The label's size is final only after the window is shown and the pending layout events are
    // handled, so measuring earlier could give wrong heights.
    c.dialog->show();
    QApplication::processEvents();
    auto* note = c.dialog->findChild<QLabel*>(c.label);
    ASSERT_NE(note, nullptr) << c.label;
    EXPECT_EQ(note->text().toStdString(), c.text);
    // heightForWidth gives the height the wrapped text needs at the label's present width; a
    // smaller label would cut off its last line.
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << c.label;
  }
}

TEST_F(SubDialogs, ModeTwoRowDialogChecksOffsetsAgainstTheTick) {
  TfrmQuickEntrustSet dialog(config_);
  dialog.FConfigDir = (dir_ / "").string();
  dialog.show();
  dialog.edtCodeName->setText("if1109");
  // Leaving the code field is what fetches the price step. The handler is called directly, as
  // setText moves no focus.
  dialog.edtCodeNameExit();
  EXPECT_EQ(dialog.lblPriceStep->text(), "0.200");
  dialog.edtBuyAmount->setText("2");
  // Three points of 0.200 fill in the price 0.6 by themselves. This makes the buy side valid, so
  // the message below can only be about the sell price.
  dialog.edtBuyPricePoint->setText("3");
  EXPECT_EQ(dialog.edtBuyPrice->text(), "0.6");
  dialog.edtSellPrice->setText("0.5");
  dialog.btnOKClick();
  EXPECT_EQ(LastBox(), "超卖价应为该合约最小价差的整倍数！");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // OK again unchanged: checked again, nothing typed is lost.
  const std::size_t shown = boxes_.count();
  dialog.btnOKClick();
  EXPECT_EQ(boxes_.count(), shown + 1);
  EXPECT_EQ(LastBox(), "超卖价应为该合约最小价差的整倍数！");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.edtBuyAmount->text(), "2");
  EXPECT_EQ(dialog.edtSellPrice->text(), "0.5");
  // 0.1 is less than one step of 0.200 and gets the other message, which also names the contract
  // in upper case and its step.
  dialog.edtSellPrice->setText("0.1");
  dialog.btnOKClick();
  EXPECT_EQ(LastBox(), "超卖价不能小于该合约最小价差！\r\n合约IF1109最小价差：0.200");
  // 0.4 is two steps, so every check passes and OK stores the row and closes the dialog.
  dialog.edtSellPrice->setText("0.4");
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(config_.AdvGrid_DefaultAmount->cell(0, 1), "IF1109");
  EXPECT_EQ(config_.AdvGrid_DefaultAmount->cell(3, 1), "0.6");

  // A new dialog with the code in mixed case must still find the row just stored.
  TfrmQuickEntrustSet again(config_);
  again.FConfigDir = (dir_ / "").string();
  again.show();
  again.edtCodeName->setText("If1109");
  again.btnApplyClick();
  EXPECT_EQ(LastBox(), "该合约代码设置已存在！");
}

TEST_F(SubDialogs, ModeTwoModifyKeepsTheDialogOpenAfterAFailedCheck) {
  // The row holds a buy price of 0.2 without a sell price. The dialog works the points out from
  // it: 0.2 / 0.200 gives the "1" expected below.
  config_.PutDefaultAmountRow("IF1109", "1", "1", "0.2", "", 0);
  config_.AdvGrid_DefaultAmount->setRow(1);
  modals_.answerWith([this](QDialog& d) {
    auto& edit = dynamic_cast<TfrmQuickEntrustSet&>(d);
    edit.show();
    EXPECT_FALSE(edit.edtCodeName->isEnabled());
    EXPECT_EQ(edit.edtBuyPricePoint->text(), "1");
    edit.edtBuyAmount->setText("5");
    // 0.3 is one and a half steps, so OK must refuse it without reloading the row over the user's
    // entries.
    edit.edtBuyPrice->setText("0.3");
    edit.btnOKClick();
    EXPECT_EQ(LastBox(), "超买价应为该合约最小价差的整倍数！");
    EXPECT_NE(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.edtBuyPrice->text(), "0.3");  // the user's edit stays
    // A second OK unchanged checks again and still keeps the dialog open.
    const std::size_t shown = boxes_.count();
    edit.btnOKClick();
    EXPECT_EQ(boxes_.count(), shown + 1);
    EXPECT_NE(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.edtBuyAmount->text(), "5");
    edit.edtBuyPrice->setText("0.4");
    edit.btnOKClick();
    return edit.result();
  });
  config_.btnModiClick();
  // The row takes the new amount and price only after the last OK, the one with a valid price of
  // two steps.
  EXPECT_EQ(config_.AdvGrid_DefaultAmount->cell(1, 1), "5");
  EXPECT_EQ(config_.AdvGrid_DefaultAmount->cell(3, 1), "0.4");
}

TEST_F(SubDialogs, PriceLinkTableAndSwitch) {
  TfrmPriceLink dialog;
  dialog.SetConfigDir((dir_ / "").string());
  dialog.LoadSettings();
  // Nothing has written the switch yet, so price linking is on by default.
  EXPECT_TRUE(dialog.chkUsePriceLinkEntrust->isChecked());
  modals_.answerWith([](QDialog& d) {
    auto& row = dynamic_cast<TfrmSetPriceLinkConfig&>(d);
    row.show();
    row.edtCodeName->setText("if1109");
    row.edtCodeNameExit();
    row.edtBuyAmount->setText("2");
    row.edtSellAmount->setText("2");
    row.edtPricePoint->setText("3");
    // The conversion is called by hand and puts 3 × 0.200 = 0.6 into the price field, which is the
    // fourth value of the saved line.
    row.PointsToPrice("3");
    row.btnOKClick();
    return row.result();
  });
  dialog.btnNewClick();
  // The line is on disk as soon as the row dialog is accepted, without waiting for OK in the
  // table's dialog.
  EXPECT_EQ(readBytes(dir_ / "DefaultAmount.csv"), "IF1109,2,2,0.6,3,0.200,\r\n");
  EXPECT_EQ(dialog.AdvGrid_DefaultAmount->cell(3, 1), "0.6");

  // Two refusals in one run: first the existing code in another case, then a price of 15 against a
  // step of 10.000, which is one and a half steps. The dialog is never accepted, so the table
  // keeps its one line.
  modals_.answerWith([this](QDialog& d) {
    auto& row = dynamic_cast<TfrmSetPriceLinkConfig&>(d);
    row.edtCodeName->setText("If1109");
    row.btnOKClick();
    EXPECT_EQ(LastBox(), "该合约代码设置已存在！");
    row.edtCodeName->setText("cu1109");
    row.lblPriceStep->setText("10.000");
    row.edtPrice->setText("15");
    row.btnOKClick();
    EXPECT_EQ(LastBox(), "超买超卖价应为为该合约最小价差的整倍数！");
    return row.result();
  });
  dialog.btnNewClick();
  EXPECT_EQ(dialog.FLines.size(), 1u);

  dialog.chkUsePriceLinkEntrust->click();
  dialog.reject();
  // Unlike the table, the switch is saved only by OK. The default passed here is true, so the
  // check holds whether the entry is absent or still on; after OK below, only a stored false can
  // give false.
  EXPECT_TRUE(platform::IniFile(dir_ / "ZiZizuv.ini").readBool("PriceLink", "UsePriceLink", true));
  boxes_.setDefaultAnswer(MsgResult::Yes);
  dialog.AdvGrid_DefaultAmount->setRow(1);
  dialog.btnDeleteClick();
  // An emptied table gives an empty file here, not the "," line of the default-quantity files.
  EXPECT_EQ(readBytes(dir_ / "DefaultAmount.csv"), "");
  dialog.btnOKClick();
  EXPECT_FALSE(platform::IniFile(dir_ / "ZiZizuv.ini").readBool("PriceLink", "UsePriceLink", true));
}

}  // namespace
}  // namespace fxdesk
