// The order-entry settings dialog driven offscreen: load defaults, OK writes,
// the rule grid and option files, hot-key capture and refusals.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "dialogs/info/ufrmSetQuotation.h"
#include "dialogs/quickentry/uKeyCaptureEdit.h"
#include "dialogs/quickentry/ufrmEntrustConfig.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Sound.h"
#include "platform/ui/StringGrid.h"
#include "support/OneClickNumpadKeys.h"
#include "support/TempDir.h"

namespace fxdesk {
namespace {

using platform::ui::MsgResult;
using testing::readBytes;

// Drives the settings dialog against real files in a temporary directory. A test writes its GBK
// input files first, then calls Open(), because loading happens there; it changes widgets or calls
// handlers directly, presses OK through btnOkClick() and reads the files back as UTF-8. Message
// boxes and modal dialogs go to scripted objects that the fixture installs for the length of each
// test, so nothing waits for a user and the messages can be counted.
class EntrustConfig : public testing::TempDirTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, since the next line builds on its dir_.
    TempDirTest::SetUp();
    ini_ = (dir_ / "ZiZizuv.ini").string();
  }
  void WriteGbk(const char* name, const std::string& utf8) {
    // Binary mode keeps the \r\n in the literals as written. The stream is a temporary, so the
    // file is closed by the end of the statement, before Open() reads it.
    std::ofstream(dir_ / name, std::ios::binary) << platform::utf8ToGbk(utf8);
  }
  std::unique_ptr<TfrmEntrustConfig> Open() {
    auto form = std::make_unique<TfrmEntrustConfig>();
    // The argument is the path of the ini file, not of its directory. It has to be set before
    // FormShow(), which loads from it.
    form->SetConfigDir(ini_);
    // Called directly, so the settings load without a visible window; tests that want one call
    // show() afterwards.
    form->FormShow();
    return form;
  }
  std::string Ini(const char* section, const char* key) {
    return platform::IniFile(ini_).readString(section, key, "<none>");
  }
  std::string Utf8(const char* name) { return platform::gbkToUtf8(readBytes(dir_ / name)); }

  std::string ini_;
  platform::ui::ScriptedPresenter boxes_;
  // The two scoped installers refer to the objects declared just above them. Members are destroyed
  // in reverse order, so each installer is gone before its object.
  platform::ui::ScopedMessageBoxPresenter installBoxes_{boxes_};
  platform::ui::ScriptedModalRunner modals_;
  platform::ui::ScopedModalRunner installModals_{modals_};
};

TEST_F(EntrustConfig, FreshAccountShowsDefaultsAndTheFirstOkWritesEveryFile) {
  auto form = Open();
  EXPECT_TRUE(form->chkDoubleClickWithdrw->isChecked());
  EXPECT_TRUE(form->chkShowFund->isChecked());
  EXPECT_FALSE(form->chkQiuckCode->isChecked());
  EXPECT_EQ(form->edtAutoLock->text(), "5");
  EXPECT_EQ(form->lstEntrustOrder->count(), 5);
  EXPECT_TRUE(form->rbVertical->isChecked());
  EXPECT_EQ(form->cbbQuickType->currentIndex(), 1);  // 模式二
  // cell() takes the column first, then the row. Row 0 is the header, so row 5 is the last of the
  // five opening reminders and row 4 the last of the four closing ones, matching the OTCNT and
  // CTCNT written below.
  EXPECT_EQ(form->advclmngrdKP->cell(0, 5), "13:15");
  EXPECT_EQ(form->advclmngrdSP->cell(1, 4), "中金所收盘前五分钟");
  // isHidden() is used because the form is not on screen here: isVisible() would be false for each
  // child, whether or not the dialog had hidden it.
  EXPECT_TRUE(form->lblQuickDropDefualStep->isHidden());

  form->btnOkClick();
  EXPECT_EQ(form->result(), QDialog::Accepted) << form->SaveError();
  EXPECT_EQ(Ini("Quotation", "OTCNT"), "5");
  EXPECT_EQ(Ini("Quotation", "CTCNT"), "4");
  EXPECT_EQ(Ini("Quotation", "OpenSound"), "PC喇叭发声");
  EXPECT_EQ(Ini("EntrustOrder", "Order"), "合约|买卖|开平|价格|数量|");
  EXPECT_EQ(Ini("Param", "AutoLockTime"), "5");
  // The stored type is the list index plus one: index 1 is written as 2, and in the next test a
  // stored 1 opens page 0.
  EXPECT_EQ(Ini("Param", "QuickEntrustType"), "2");
  EXPECT_EQ(Ini("Param", "QuickDropNeedConfirm"), "1");
  const std::string drop = Utf8(kQuickDropOptionFile);
  EXPECT_NE(drop.find("<QuickDropCfg version=\"1.0\" note=\"请不要尝试手工修改以下内容\""),
            std::string::npos);
  // With no rules the file still gets its root element, just without enum entries.
  EXPECT_EQ(drop.find("<enum"), std::string::npos);
  EXPECT_NE(Utf8(kQuickEntrustOptionFile).find("QuickEntrusrCfg"), std::string::npos);
  // The mode-two table is the exception: while it is empty, OK leaves no csv file at all.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "QuickEntrustSet.csv"));
}

TEST_F(EntrustConfig, StoredValuesAndTheirCorrections) {
  WriteGbk(
      "ZiZizuv.ini",
      "[Param]\r\nUseQuickCode=1\r\nUseQuickMode=1\r\nAutoLockTime=\r\nQuickEntrustType=1\r\nWithDrawAll="
      "111\r\n"
      "QuickDropAll=Ctrl+Q\r\nQuickDropDefaultType=1\r\n[EntrustOrder]\r\nOrder=数量|价格|\r\nStyle=5\r\n"
      "[Quotation]\r\nCTCNT=0\r\nOTCNT=2\r\nOT0=09:00\r\nOP0=开\r\nOT1=\r\nOP1=空\r\n");
  auto form = Open();
  EXPECT_TRUE(form->chkQiuckCode->isChecked());
  EXPECT_FALSE(form->chkQiuckCodeType->isChecked());
  EXPECT_EQ(Ini("Param", "UseQuickMode"), "0");  // written back at once, whatever follows
  EXPECT_EQ(form->lstEntrustOrder->item(0)->text(), "数量");
  // Two names are stored, yet the list still has a fifth item, with empty text.
  EXPECT_EQ(form->lstEntrustOrder->item(4)->text(), "");
  // Style=5 gives the same vertical choice as a fresh account.
  EXPECT_TRUE(form->rbVertical->isChecked());
  EXPECT_EQ(form->pgcQuickSet->currentIndex(), 0);  // 模式一
  EXPECT_EQ(form->edtWithDrwAllHotKey->text(), "/");
  // A key box keeps two values: the text it shows and Stored, the form that goes into the ini
  // file. For the keypad slash they differ, / against 111; for Ctrl+Q they are the same.
  EXPECT_EQ(form->edtWithDrwAllHotKey->Stored, "111");
  EXPECT_EQ(form->edtQuickDropShutCut->text(), "Ctrl+Q");
  EXPECT_FALSE(form->lblQuickDropDefualStep->isHidden());
  EXPECT_EQ(form->advclmngrdKP->cell(0, 1), "09:00");
  EXPECT_EQ(form->advclmngrdKP->cell(0, 2), "");  // the empty time is skipped
  EXPECT_EQ(form->advclmngrdSP->cell(0, 1), "");  // a count of 0 is no default list

  form->btnOkClick();
  EXPECT_EQ(form->result(), QDialog::Accepted) << form->SaveError();
  // The empty time is neither kept nor replaced by the fresh account's 5: OK writes 1.
  EXPECT_EQ(Ini("Param", "AutoLockTime"), "1");
  EXPECT_EQ(Ini("Param", "WithDrawAll"), "111");
  // The count is taken from the rows in the grid, not from the value read: two were announced, one
  // had no time and was skipped, so 1 is written.
  EXPECT_EQ(Ini("Quotation", "OTCNT"), "1");
  EXPECT_EQ(Ini("Quotation", "CTCNT"), "0");
  EXPECT_EQ(Ini("Quotation", "OP1"), "空");  // keys beyond the count stay
}

TEST_F(EntrustConfig, RuleGridReadsAndWritesTheRulesFile) {
  WriteGbk(kQuickEntrustOptionFile,
           "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<QuickEntrusrCfg version=\"1.0\" note=\"x\">"
           "<enum hotkeys=\"K\" keyword=\"75\" action=\"2\" priceunit=\"3\" amounttype=\"2\" amount=\"3\" "
           "needconfirm=\"2\"/>"
           "<enum hotkeys=\"Numpad 5\" keyword=\"101\" action=\"7\" priceunit=\"0\" amounttype=\"1\" "
           "amount=\"0\" needconfirm=\"0\"/>"
           "</QuickEntrusrCfg>");
  auto form = Open();
  platform::ui::StringGrid& grid = *form->AdvGridQuickEntrustOption;
  form->show();
  EXPECT_EQ(grid.rowCount(), 3);  // showing after FormShow does not read the file again
  // The sentence is put together from action 2 and priceunit 3. The other columns depend on codes
  // too: amounttype 2 shows the amount itself, while amounttype 1 shows the default-lots text
  // instead of the stored 0.
  EXPECT_EQ(grid.cell(1, 1), "以高于卖价 3 个变动价位生成买单");
  EXPECT_EQ(grid.cell(2, 1), "3");
  EXPECT_EQ(grid.cell(3, 1), "需要确认");
  EXPECT_EQ(grid.cell(2, 2), "默认手数");
  EXPECT_EQ(grid.cell(3, 2), "无需确认");
  // With 0 as second argument the whole grid is searched. With 1 the current row is left out, so a
  // rule that is being modified does not clash with its own key.
  EXPECT_TRUE(form->QuickRuleKeyExists("K", 0));
  grid.setRow(1);
  EXPECT_FALSE(form->QuickRuleKeyExists("K", 1));

  form->btnOkClick();
  ASSERT_EQ(form->result(), QDialog::Accepted) << form->SaveError();
  const std::string file = Utf8(kQuickEntrustOptionFile);
  // The note read from the file survives the save; it is not replaced by a standard text.
  EXPECT_NE(file.find("note=\"x\""), std::string::npos);
  // needconfirm went in as 2, was shown as needing confirmation and comes out as 1, so the file is
  // normalised on saving.
  EXPECT_NE(
      file.find(
          "<enum hotkeys=\"K\" keyword=\"75\" action=\"2\" priceunit=\"3\" amounttype=\"2\" amount=\"3\" "
          "needconfirm=\"1\" />"),
      std::string::npos)
      << file;
  EXPECT_NE(
      file.find(
          "hotkeys=\"Numpad 5\" keyword=\"101\" action=\"7\" priceunit=\"0\" amounttype=\"1\" amount=\"0\" "
          "needconfirm=\"0\""),
      std::string::npos);

  // Deleting both rules leaves one empty row and a file without rules.
  boxes_.setDefaultAnswer(MsgResult::Yes);
  grid.setRow(1);
  form->btnQuickDelClick();
  // The second rule has moved up into row 1, so the same row is deleted again.
  grid.setRow(1);
  form->btnQuickDelClick();
  // The header and one blank row.
  EXPECT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.cell(0, 1), "");
  form->setResult(0);
  form->btnOkClick();
  EXPECT_EQ(Utf8(kQuickEntrustOptionFile).find("<enum"), std::string::npos);
}

TEST_F(EntrustConfig, AForeignRulesFileIsReportedAndNothingIsSaved) {
  // The root the dialog accepts is spelled QuickEntrusrCfg. The regular spelling used here counts
  // as foreign, so that odd name is part of the file format and must not be tidied up.
  WriteGbk(kQuickEntrustOptionFile, "<?xml version=\"1.0\" encoding=\"gbk\"?><QuickEntrustCfg/>");
  auto form = Open();
  form->chkConfirmEntrust->setChecked(true);
  form->btnOkClick();
  EXPECT_NE(form->result(), QDialog::Accepted);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(boxes_.last().text.find("QuickEntrustOption.xml"), std::string::npos);
  // The refusal comes before the ini file gets this value, so a bad rules file does not lead to a
  // half-done save.
  EXPECT_EQ(Ini("Param", "ConfirmEntrust"), "<none>");
  EXPECT_TRUE(form->chkConfirmEntrust->isChecked());  // the edit stays
}

TEST_F(EntrustConfig, ActionKeysAreCapturedByKeyAndCheckedAtOk) {
  auto form = Open();
  form->show();
  // Ctrl is held as well, but the keypad slash is still taken as the bare key.
  QTest::keyClick(form->edtWithDrwAllHotKey, Qt::Key_Slash, Qt::KeypadModifier | Qt::ControlModifier);
  EXPECT_EQ(form->edtWithDrwAllHotKey->text(), "/");
  EXPECT_EQ(form->edtWithDrwAllHotKey->Stored, "111");
  QTest::keyClick(form->edtQuickDropShutCut, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(form->edtQuickDropShutCut->text(), "Ctrl+K");
  EXPECT_EQ(form->edtQuickDropShutCut->Stored, "Ctrl+K");
  // A key the box does not take empties it; the earlier Ctrl+K is not kept.
  QTest::keyClick(form->edtQuickDropShutCut, Qt::Key_F5);
  EXPECT_EQ(form->edtQuickDropShutCut->text(), "");

  // A single letter for both keys: only the first checked key's message.
  QTest::keyClick(form->edtWithDrwAllHotKey, Qt::Key_K);
  QTest::keyClick(form->edtQuickDropShutCut, Qt::Key_J);
  // The open page decides which key is checked first. Both boxes hold a lone letter, but page 4
  // brings up the close-all message and page 0, further down, the cancel-all one.
  form->pgc1->setCurrentIndex(4);
  form->btnOkClick();
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "除小键盘/*-+四个键外，请使用组合键作为一键平仓快捷键！");
  form->pgc1->setCurrentIndex(0);
  form->btnOkClick();
  EXPECT_EQ(boxes_.last().text, "除小键盘/*-+四个键及符号键外，请使用组合键作为全部撤单快捷键！");
  EXPECT_NE(form->result(), QDialog::Accepted);

  // Ctrl+K is allowed for either box alone; OK refuses it only because both have it.
  QTest::keyClick(form->edtWithDrwAllHotKey, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(form->edtQuickDropShutCut, Qt::Key_K, Qt::ControlModifier);
  form->btnOkClick();
  EXPECT_EQ(boxes_.last().text, "全部撤单快捷键与一键平仓快捷键冲突，请重新设置");
  QTest::keyClick(form->edtQuickDropShutCut, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
  form->btnOkClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Ini("Param", "WithDrawAll"), "Ctrl+K");
  // The stored text puts Shift before Ctrl, unlike Qt's own Ctrl+Shift+Q, so the two spellings
  // must not be mixed when keys are compared.
  EXPECT_EQ(Ini("Param", "QuickDropAll"), "Shift+Ctrl+Q");
}

TEST_F(EntrustConfig, ModeTwoKeysClashOnShowAndOnKeyPress) {
  WriteGbk("ZiZizuv.ini", "[HotKey]\r\nSB=K\r\nBB=K\r\n");
  auto form = Open();
  EXPECT_EQ(form->edtQuickSBuy->text(), "K");
  // Both entries are K in the file. The sell-price buy key keeps it, the other box is emptied, and
  // the message names the key that was there first.
  EXPECT_EQ(form->edtQuickBBuy->text(), "");
  ASSERT_GE(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "快捷键设置与卖价买进冲突！");
  boxes_.clear();
  // The stored key is a small m and the key pressed is M: the comparison ignores case.
  form->FRadioKeys = {"m"};
  form->show();
  QTest::keyClick(form->edtQuickBSell, Qt::Key_M);
  EXPECT_EQ(boxes_.last().text, "快捷键设置与数量倍率快捷键冲突！");
  EXPECT_EQ(form->edtQuickBSell->text(), "");
  QTest::keyClick(form->edtQuickBSell, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(form->edtQuickBSell->text(), "Numpad 5");
  // Tag holds the key's number, the same 101 that stands as keyword beside Numpad 5 in the rules
  // file, while the ini file stores the text.
  EXPECT_EQ(form->edtQuickBSell->Tag, 101);
  form->btnOkClick();
  EXPECT_EQ(Ini("HotKey", "BS"), "Numpad 5");
}

// One-click keys on the numeric pad, set as a trader sets them.
TEST_F(EntrustConfig, NumpadKeysGoIntoTheOneClickBoxesAsPressed) {
  auto form = Open();
  fxtest::ExpectNumpadKeysInTheOneClickBoxes(*form, boxes_, ini_);
}

// The keys are checked against the real main menu's short-cuts.
TEST_F(EntrustConfig, KeysThatTheMainMenuUsesAreRefused) {
  // Declared before the form, so it is destroyed after it and the form's FMainMenu pointer does
  // not outlive the menu.
  QMenuBar menuBar;
  QMenu* trade = menuBar.addMenu("委托下单");
  trade->addAction("保存")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  trade->addAction("刷新")->setShortcut(QKeySequence(Qt::Key_D));
  // Qt treats the keypad asterisk and the main one as different keys, so the keypad modifier has
  // to be part of the short-cut to match the third case.
  trade->addAction("计算器")->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk));
  auto form = Open();
  form->FMainMenu = &menuBar;
  form->show();
  struct Case {
    TKeyCaptureEdit* edit;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The page opened before OK, so that the box under test is the one checked first.
    int page;
    const char* refusal;
  } cases[] = {
      {form->edtWithDrwAllHotKey, Qt::Key_S, Qt::ControlModifier, 0, "快捷键设置冲突，请重新设置"},
      {form->edtQuickDropShutCut, Qt::Key_S, Qt::ControlModifier, 4, "快捷键设置冲突，请重新设置"},
      {form->edtQuickDropShutCut, Qt::Key_Asterisk, Qt::KeypadModifier, 4, "快捷键设置冲突，请重新设置"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    boxes_.clear();
    // Both boxes start each round with keys that clash with nothing. Otherwise the Ctrl+S left in
    // the cancel-all box by the first case would also collide with the Ctrl+S of the second, and
    // the message could come from the wrong rule.
    QTest::keyClick(form->edtWithDrwAllHotKey, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(form->edtQuickDropShutCut, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(c.edit, c.key, c.modifiers);
    form->pgc1->setCurrentIndex(c.page);
    form->btnOkClick();
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.last().text, c.refusal);
    EXPECT_NE(form->result(), QDialog::Accepted);
  }
  // A mode-two key the menu uses is emptied when it is pressed.
  boxes_.clear();
  QTest::keyClick(form->edtQuickSBuy, Qt::Key_D);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, "快捷键设置与主菜单快捷键设置冲突！");
  EXPECT_EQ(form->edtQuickSBuy->text(), "");
}

// The cancel-all and quote-reference lists drop down as wide as their
// longest item.
TEST_F(EntrustConfig, TheChoiceListsDropDownAsWideAsTheirLongestItem) {
  auto form = Open();
  form->show();
  for (QComboBox* box : {form->cbbWithdrawType, form->cbbUDRefer}) {
    // Made narrow, so that the box's own width cannot account for a wide list.
    box->resize(60, box->height());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
      widest = std::max(widest, QFontMetrics(box->font()).horizontalAdvance(box->itemText(i)));
    // A lone Shift sends the box a key event without opening the list or changing its item; the
    // width is read after that.
    QTest::keyClick(box, Qt::Key_Shift);
    EXPECT_GE(box->view()->minimumWidth(), widest) << box->objectName().toStdString();
  }
}

TEST_F(EntrustConfig, ModeTwoTableRowsAndItsFile) {
  WriteGbk("QuickEntrustSet.csv", "IF1109,2,3,0.4,0.2,\r\n");
  auto form = Open();
  EXPECT_EQ(form->AdvGrid_DefaultAmount->cell(3, 1), "0.4");
  EXPECT_TRUE(form->DefaultCodeExists("if1109"));
  // The last argument is 1 to modify and 0 to add. DefaultCodeExists() takes if1109 for IF1109,
  // but the modify finds no row of that exact spelling, so the 2 stays and no 9 is stored.
  form->PutDefaultAmountRow("if1109", "9", "9", "", "", 1);  // modify compares case
  EXPECT_EQ(form->AdvGrid_DefaultAmount->cell(1, 1), "2");
  // The trailing space is trimmed before the code goes into the table.
  form->PutDefaultAmountRow("cu1109 ", "1", "1", "10", "", 0);
  EXPECT_EQ(form->AdvGrid_DefaultAmount->cell(0, 2), "cu1109");
  form->btnOkClick();
  // Each of the five fields is followed by a comma, the last one too, so the empty fifth field of
  // cu1109 leaves two commas at the end.
  EXPECT_EQ(readBytes(dir_ / "QuickEntrustSet.csv"), "IF1109,2,3,0.4,0.2,\r\ncu1109,1,1,10,,\r\n");

  boxes_.setDefaultAnswer(MsgResult::Yes);
  form->AdvGrid_DefaultAmount->setRow(1);
  form->btnDelClick();
  form->AdvGrid_DefaultAmount->setRow(1);
  form->btnDelClick();
  form->btnOkClick();
  // The first OK created this file. Saving an empty table removes it rather than leaving old rows
  // to be loaded next time.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "QuickEntrustSet.csv"));
}

TEST_F(EntrustConfig, QuickCloseRulesRoundTrip) {
  WriteGbk(kQuickDropOptionFile,
           "<?xml version=\"1.0\" encoding=\"gbk\"?><QuickDropCfg><enum contracCode=\"IF1109\" style=\"1\" "
           "step=\"3\"/>"
           "<enum contracCode=\"cu1109\" style=\"0\" step=\"0\"/></QuickDropCfg>");
  auto form = Open();
  platform::ui::StringGrid& grid = *form->AdvGridQuickDropConfig;
  EXPECT_EQ(grid.cell(1, 1), "以对手价浮动3个单位生成平仓单");
  EXPECT_EQ(grid.cell(2, 1), "3");
  // Style 0 has a fixed sentence; the step appears in the text only for style 1, as in the row
  // above.
  EXPECT_EQ(grid.cell(1, 2), "以市价生成平仓单，上海市价取涨跌停");
  form->btnOkClick();
  const std::string file = Utf8(kQuickDropOptionFile);
  // The search is on plain text, so the attribute order, the space before the closing slash and
  // the spelling contracCode all have to stay as they are.
  EXPECT_NE(file.find("<enum contracCode=\"IF1109\" style=\"1\" step=\"3\" />"), std::string::npos) << file;
  EXPECT_NE(file.find("<enum contracCode=\"cu1109\" style=\"0\" step=\"0\" />"), std::string::npos);
}

TEST_F(EntrustConfig, RemindersAreEditedThroughTheTimeDialog) {
  auto form = Open();
  // The answer must be set before ReminderAdd(), which opens the dialog. It works the dialog as a
  // user would and returns its result.
  modals_.answerWith([](QDialog& d) {
    auto& dialog = dynamic_cast<TfrmSetQuotation&>(d);
    dialog.edtTime->setText("9:30");
    dialog.btn1Click();  // refused: four characters
    dialog.edtTime->setText("21:00");
    dialog.edtPS->setText("夜盘");
    dialog.btn1Click();
    return dialog.result();
  });
  form->ReminderAdd(*form->advclmngrdKP);
  // The one box comes from the refused 9:30; the five-character 21:00 went through without
  // another.
  EXPECT_EQ(boxes_.count(), 1u);
  // Five default reminders fill rows 1 to 5, so the new one lands in row 6.
  EXPECT_EQ(form->advclmngrdKP->cell(0, 6), "21:00");
  boxes_.setDefaultAnswer(MsgResult::Yes);
  // There are four default closing reminders. Each deletion moves the rest up, so row 1 is the
  // right target every time.
  for (int i = 0; i < 4; ++i) {
    form->advclmngrdSP->setRow(1);
    form->ReminderDelete(*form->advclmngrdSP);
  }
  form->btnOkClick();
  EXPECT_EQ(Ini("Quotation", "OTCNT"), "6");
  // The keys count from 0 and the rows from 1: row 6 is stored as OP5.
  EXPECT_EQ(Ini("Quotation", "OP5"), "夜盘");
  EXPECT_EQ(Ini("Quotation", "CTCNT"), "0");
}

TEST_F(EntrustConfig, SoundListKeepsTheFirstFileWhenTheNextChoiceIsCancelled) {
  auto form = Open();
  std::vector<std::string> choices = {"/tmp/open.wav", ""};
  // Each call uses up one prepared answer, so exactly two calls are provided for; the empty string
  // stands for a cancelled choice.
  form->ChooseFile = [&choices](const QString&) {
    std::string next = choices.front();
    choices.erase(choices.begin());
    return next;
  };
  // The last entry is the one that asks for a file. The chosen path is put in front of it, so the
  // path is item 1 and the asking entry moves from 1 to 2.
  form->SoundListChosen(*form->cbbOpen, 1);
  EXPECT_EQ(form->cbbOpen->count(), 3);
  EXPECT_EQ(form->cbbOpen->currentText(), "/tmp/open.wav");
  form->cbbOpen->setCurrentIndex(2);
  form->SoundListChosen(*form->cbbOpen, 2);
  // After the cancel the selection goes back to the path and does not stay on the asking entry.
  EXPECT_EQ(form->cbbOpen->currentIndex(), 1);
  EXPECT_EQ(form->cbbOpen->itemText(1), "/tmp/open.wav");
  int beep = 0;
  form->OnAlarmBeep = [&beep](int b) { beep = b; };
  form->PlayReminderSound(*form->cbbClose, 2);
  EXPECT_EQ(beep, 2);
  form->btnOkClick();
  EXPECT_EQ(Ini("Quotation", "OSAdd"), "1");
  EXPECT_EQ(Ini("Quotation", "OpenSound"), "/tmp/open.wav");
  EXPECT_EQ(Ini("Quotation", "OSIndex"), "1");
}

// What the trader sees of a sound list's current item: the closed box's
// text field, and the item's row in the open list.
QImage BoxPicture(QComboBox& list) {
  const QImage whole = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The style works out the text field from the box's size and state, which leaves the drop-down
  // arrow out of the picture.
  QStyleOptionComboBox option;
  option.initFrom(&list);
  return whole.copy(
      list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list));
}
QImage OpenListRowPicture(QComboBox& list, int item) {
  list.showPopup();
  // The open list takes its width from its items once laid out, at most the
  // screen's: the row a trader sees is the part inside it.
  QApplication::processEvents();
  QAbstractItemView* view = list.view();
  const QRect seen = view->visualRect(list.model()->index(item, 0)) & view->viewport()->rect();
  // visualRect() is in viewport coordinates, so the viewport is grabbed; the view's frame would
  // shift the row.
  const QImage row = view->viewport()->grab(seen).toImage().convertToFormat(QImage::Format_RGB32);
  list.hidePopup();
  return row;
}
// Where text is drawn: the pixels far from the background (the colour at
// the right edge, in the gap no text reaches), away from the top and bottom
// rows and the right-most columns (a focus frame).
bool Inked(const QImage& picture, int x, int y) {
  // The background is sampled for each picture and the difference taken as an absolute value, so
  // dark text on a light row and light text on a selected row both count. The sample sits one
  // column in from the edge, which works only while the gap there stays free of text.
  const QRgb background = picture.pixel(picture.width() - 2, picture.height() / 2);
  return y >= 2 && y < picture.height() - 2 && x < picture.width() - 2 &&
         std::abs(qGray(picture.pixel(x, y)) - qGray(background)) > 80;
}
// Searches from the right and stops at the first inked column; a picture without text gives -1,
// which fails the lower bound in the test.
int LastInkedColumn(const QImage& picture) {
  for (int x = picture.width() - 1; x >= 0; --x)
    for (int y = 0; y < picture.height(); ++y)
      if (Inked(picture, x, y)) return x;
  return -1;
}
// The text drawn in the last columns of a picture, as a pattern of inked pixels.
std::vector<bool> InkAtTheEnd(const QImage& picture, int columns) {
  // Filled column by column, so two patterns can be compared only for pictures of equal height.
  // The picture must be at least as wide as the number of columns asked for.
  std::vector<bool> ink;
  for (int x = picture.width() - columns; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y) ink.push_back(Inked(picture, x, y));
  return ink;
}

// Each item of both sound lists is drawn right-aligned, 4 pixels from the
// right edge, in the box and in the open list; a long path shows its end
// whatever its beginning.
TEST_F(EntrustConfig, SoundListItemsAreRightAlignedSoThatALongPathShowsItsEnd) {
  auto form = Open();
  form->show();
  constexpr int kGap = 4;
  const std::string tail = "/sounds/open-bell.wav";
  // The two paths share their end but not their beginning, and both are far too long for the box.
  // If the beginning were drawn, x and m would give different pictures.
  const std::string heads[] = {"/home/" + std::string(80, 'x'), "/data/" + std::string(80, 'm')};
  for (QComboBox* list : {form->cbbOpen, form->cbbClose}) {
    std::vector<std::vector<bool>> pathEnds;
    for (const std::string& head : heads) {
      form->ChooseFile = [&](const QString&) { return head + tail; };
      form->SoundListChosen(*list, list->count() - 1);
      // Still three after the second path: a newly chosen file replaces the earlier one instead of
      // adding an item.
      ASSERT_EQ(list->count(), 3);
      for (int item = 0; item < 3; ++item) {
        list->setCurrentIndex(item);
        const std::pair<const char*, QImage> pictures[] = {
            {" in the box", BoxPicture(*list)}, {" in the open list", OpenListRowPicture(*list, item)}};
        for (const auto& [where, picture] : pictures) {
          SCOPED_TRACE(list->itemText(item).toStdString() + where);
          // In a picture 200 wide the last column is 199, so the text may reach 195; columns 193
          // to 195 pass, because a glyph may leave a little space on its right.
          const int textEnd = picture.width() - 1 - kGap;
          EXPECT_LE(LastInkedColumn(picture), textEnd);
          EXPECT_GE(LastInkedColumn(picture), textEnd - 2);
          if (item == 1) pathEnds.push_back(InkAtTheEnd(picture, 100));
        }
      }
    }
    // Each path adds the box first and the open list second, so 0 and 2 are the box pictures and 1
    // and 3 the open list ones.
    ASSERT_EQ(pathEnds.size(), 4u);
    EXPECT_TRUE(pathEnds[0] == pathEnds[2]) << "the box shows the path's beginning";
    EXPECT_TRUE(pathEnds[1] == pathEnds[3]) << "the open list shows the path's beginning";
  }
}

// Each sound row's 播放 plays its file and each 停止 ends what plays.
TEST_F(EntrustConfig, SoundRowsPlayAndStop) {
  // Four bytes are enough, as the recording service only notes the requests.
  std::ofstream(dir_ / "ok.wav") << "RIFF";
  platform::ui::RecordingSound sound;
  platform::ui::ScopedSoundService installSound{sound};
  auto form = Open();
  form->edtEntrustOkSound->setText(QString::fromStdString((dir_ / "ok.wav").string()));
  QTest::mouseClick(form->findChild<QPushButton*>("btnPlay1"), Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) {
    auto* stop = form->findChild<QPushButton*>(QString("btnStop%1").arg(i));
    ASSERT_NE(stop, nullptr) << i;
    QTest::mouseClick(stop, Qt::LeftButton);
  }
  const auto played = sound.requests();
  // One play followed by four stops, in the order of the clicks.
  ASSERT_EQ(played.size(), 5u);
  EXPECT_EQ(played[0].file, dir_ / "ok.wav");
  for (std::size_t i = 1; i < played.size(); ++i) EXPECT_TRUE(played[i].stop) << i;
}

}  // namespace
}  // namespace fxdesk
