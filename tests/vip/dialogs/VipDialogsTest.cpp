// The VIP edition's lock screen, password change, message window and view
// settings: fxdesk's dialogs with this edition's parameters, driven as a user
// would (keys into the masked edits, clicks), with their rules as tables.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string_view>

#include "dialogs/ModalResults.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "dialogs/login/ufrmKeyBoard.h"
#include "dialogs/views/ufrmGridStyleConfig.h"
#include "dialogs/views/ufrmSelfPriceSelect.h"
#include "platform/core/FileIo.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Md5.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StringGrid.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "tests/vip/link/ScrambledPassword.h"
#include "vip/dialogs/info/uInfoWindows.h"
#include "vip/dialogs/lock/uLockDialogs.h"
#include "vip/dialogs/views/uViewDialogs.h"
#include "vip/link/records/uSessionRecord.h"
#include "vip/link/seam/FakeMainWindowServices.h"

namespace vip {
namespace {

using platform::ui::MsgResult;

// Gives each test a session whose fund account is 80009001 and whose password is 123456, and
// records the message boxes instead of showing them. The presenter must be declared before the
// scoped object that refers to it: members are built in this order and destroyed in reverse, so
// the reference stays valid throughout.
class VipDialogsTest : public fxdesk::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ClearSession(session);
    SetSessionFundAccount(session, "80009001");
    viptest::PutSessionPassword(session, " 123456 ");  // the digest is of the trimmed password
  }
  // Texts of the boxes since the last clear, in the order shown. Tests that loop over cases call
  // boxes.clear() first, or they would see the boxes of the case before.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.shown()) texts.push_back(b.text);
    return texts;
  }
  TSessionRecord session{};
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scopedBoxes{boxes};
};

// The third wrong entry ends the dialog with mrCancel, and its box is the exit notice in place of
// another 密码错误！. The result 0 tells a screen that is still locked from one that was left, so
// mrCancel and 0 must stay different values.
TEST_F(VipDialogsTest, LockScreenCountsWrongEntriesOfItsMaskedEdit) {
  const struct {
    std::vector<const char*> entries;
    int result;  // 0: still locked
    std::vector<std::string> boxes;
  } cases[] = {
      {{"123456"}, fxdesk::mrOk, {}},
      {{"", "123456"}, fxdesk::mrOk, {"请输入密码！"}},  // an empty entry is no attempt
      {{"1", "2", "123456"}, fxdesk::mrOk, {"密码错误！", "密码错误！"}},
      {{"1", "2", "3"}, fxdesk::mrCancel, {"密码错误！", "密码错误！", "尝试次数超过3次,系统即将退出！"}},
      {{"1234567890123"}, 0, {"密码错误！"}},  // the 13th character is not taken
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries.back());
    boxes.clear();
    auto lock = NewLockDialog(nullptr, session);
    lock->show();
    ASSERT_NE(lock->FPasswordEdit, nullptr);
    for (const char* entry : c.entries) {
      // Nothing clears the edit between entries here. "1", "2", "123456" can unlock only if the
      // dialog itself gets rid of a wrong entry; otherwise the text would add up to "12123456".
      QTest::keyClicks(lock->FPasswordEdit, entry);
      // The edit shows one asterisk for each character held, while Value() gives the real text.
      // This is checked before the click, while the entry is still there.
      EXPECT_EQ(lock->FPasswordEdit->text().toStdString(),
                std::string(lock->FPasswordEdit->Value().size(), '*'));
      QTest::mouseClick(lock->btnOk, Qt::LeftButton);
    }
    EXPECT_EQ(lock->result(), c.result);
    EXPECT_EQ(Boxes(), c.boxes);
    for (const auto& b : boxes.shown()) EXPECT_EQ(b.caption, "操作提示");
  }
}

// Both editions' lock screens as the trader meets them: the password typed
// into the box and Return pressed there, no click on "确定". A wrong one is
// said and the screen stays locked; the right one unlocks.
TEST_F(VipDialogsTest, ReturnInEitherLockScreensPasswordBoxIsOk) {
  const struct {
    const char* edition;
    std::vector<const char*> entries;
    int result;  // 0: still locked
    std::vector<std::string> boxes;
  } cases[] = {
      {"fxdesk", {"654321"}, 0, {"密码错误！"}},
      {"fxdesk", {"654321", "123456"}, fxdesk::mrOk, {"密码错误！"}},
      {"VIP", {"654321"}, 0, {"密码错误！"}},
      {"VIP", {"654321", "123456"}, fxdesk::mrOk, {"密码错误！"}},
      {"VIP", {"123456"}, fxdesk::mrOk, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + " " + c.entries.back());
    boxes.clear();
    std::unique_ptr<fxdesk::TfrmLock> lock;
    if (std::string_view(c.edition) == "VIP") {
      // This edition takes the expected digest from the session; the other one, below, has to be
      // given it by hand.
      lock = NewLockDialog(nullptr, session);
    } else {
      lock = std::make_unique<fxdesk::TfrmLock>();
      lock->SetExpectedDigest(platform::ui::md5Hex("123456"));
    }
    lock->show();
    // The edition without the masked edit leaves FPasswordEdit null and uses edtPass. The cast
    // gives both branches the common type QWidget*.
    QWidget* box = lock->FPasswordEdit ? static_cast<QWidget*>(lock->FPasswordEdit) : lock->edtPass;
    for (const char* entry : c.entries) {
      box->setFocus();
      QTest::keyClicks(box, entry);
      QTest::keyClick(box, Qt::Key_Return);
    }
    EXPECT_EQ(lock->result(), c.result);
    // Visibility and result must agree: the screen is up exactly as long as no result has been
    // set.
    EXPECT_EQ(lock->isVisible(), c.result == 0);
    EXPECT_EQ(Boxes(), c.boxes);
  }
}

// Both editions' lock screens: 取消 asks whether to leave, and Enter there
// answers 否, so that no Enter alone ends the program. After 否 the keyboard
// is in the password box: the password the trader types next and its Enter
// unlock the screen (a second Enter on 取消 would only ask again).
TEST_F(VipDialogsTest, EnterAtTheExitQuestionKeepsTheLockScreenAndItsPasswordBox) {
  for (const std::string_view edition : {"fxdesk", "VIP"}) {
    SCOPED_TRACE(edition);
    boxes.clear();
    std::unique_ptr<fxdesk::TfrmLock> lock;
    if (edition == "VIP") {
      lock = NewLockDialog(nullptr, session);
    } else {
      lock = std::make_unique<fxdesk::TfrmLock>();
      lock->SetExpectedDigest(platform::ui::md5Hex("123456"));
    }
    lock->show();
    // Focus is only reported for the active window, so the window must be active before
    // focusWidget() below can mean anything.
    QApplication::setActiveWindow(lock.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(lock.get()));
    QWidget* box = lock->FPasswordEdit ? static_cast<QWidget*>(lock->FPasswordEdit) : lock->edtPass;
    // The box is answered with its default button, as Enter answers it.
    lock->btnCancel->setFocus();
    QTest::keyClick(lock->btnCancel, Qt::Key_Return);
    ASSERT_EQ(Boxes(), std::vector<std::string>{"即将退出本系统，是否继续？"});
    const auto question = boxes.last();
    // The presenter answers with the default button, so the program stays open only because that
    // default is No. A change of default would turn Enter into a way out.
    EXPECT_EQ(platform::ui::defaultAnswerOf(question.buttons, question.defaultButton), MsgResult::No);
    EXPECT_EQ(lock->result(), 0);
    EXPECT_TRUE(lock->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), box);
    // The keys go to whichever widget has the focus, not to the box by name, as they would from a
    // real keyboard.
    QTest::keyClicks(QApplication::focusWidget(), "123456");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(lock->result(), fxdesk::mrOk);
    // Still the one exit question: typing the password and pressing Enter brought up no second
    // box.
    EXPECT_EQ(Boxes().size(), 1u);
  }
}

TEST_F(VipDialogsTest, LockScreenKeyboardTypesIntoTheMaskedEditAndASecondClickClosesIt) {
  auto lock = NewLockDialog(nullptr, session);
  lock->show();
  QTest::mouseClick(lock->btnKeyboard, Qt::LeftButton);
  fxdesk::TfrmKeyBoard* keyboard = lock->KeyBoard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_TRUE(keyboard->isVisible());
  // Each key is found by its label, so the test does not depend on the order of btnNum.
  for (char digit : std::string("123456"))
    for (QToolButton* key : keyboard->btnNum)
      if (key->text() == QChar(digit)) QTest::mouseClick(key, Qt::LeftButton);
  EXPECT_EQ(lock->FPasswordEdit->Value(), "123456");
  QTest::mouseClick(lock->btnKeyboard, Qt::LeftButton);
  // The closed keyboard still exists at this point, so the pointer may be used. After the click on
  // OK below it is gone, and only KeyBoard() may be asked.
  EXPECT_FALSE(keyboard->isVisible());
  QTest::mouseClick(lock->btnOk, Qt::LeftButton);
  EXPECT_EQ(lock->result(), fxdesk::mrOk);
  EXPECT_EQ(lock->KeyBoard(), nullptr);  // OK frees the keyboard
}

TEST_F(VipDialogsTest, PasswordChangeChecksAgainstTheDigestInOrder) {
  // The verifier holds only the digest of the session password, so a typed old password is checked
  // without the plain one being at hand.
  const fxdesk::TPasswordVerifier verify = fxdesk::Md5Verifier(SessionPasswordDigest(session));
  // Each refused row gets past the checks of the rows before it, which fixes their order. The row
  // with the account number as new password also lacks a confirmation, yet the account message
  // comes first. With trade false the old password is not compared, so 999999 is accepted.
  const struct {
    bool trade;
    const char *oldPass, *newPass, *confirm;
    const char* box;  // "" accepted
    fxdesk::TPasswordFocus focus;
  } cases[] = {
      {true, "", "222222", "222222", "请输入原密码！", fxdesk::TPasswordFocus::Old},
      {true, "123457", "222222", "222222", "原密码输入错误！", fxdesk::TPasswordFocus::Old},
      {false, "999999", "222222", "222222", "", fxdesk::TPasswordFocus::None},  // the back end decides
      {true, "123456", "", "", "请输入新密码！", fxdesk::TPasswordFocus::New},
      {true, "123456", "80009001", "", "新密码不能使用交易帐号！", fxdesk::TPasswordFocus::New},
      {true, "123456", "222222", "", "请输入确认密码！", fxdesk::TPasswordFocus::Confirm},
      {true, "123456", "222222", "222223", "新密码两次输入不一致！", fxdesk::TPasswordFocus::Confirm},
      {true, "123456", "123456", "123456", "新密码和旧密码相同！", fxdesk::TPasswordFocus::Confirm},
      {true, "123456", "222222", "222222", "", fxdesk::TPasswordFocus::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oldPass) + "/" + c.newPass + "/" + c.confirm);
    // The account is passed with a trailing blank and must still match the new password 80009001,
    // so it has to be trimmed before the comparison.
    const fxdesk::TCheckResult r =
        fxdesk::CheckPasswordChange({c.trade, c.oldPass, c.newPass, c.confirm, "80009001 "}, verify);
    EXPECT_EQ(r.ok, *c.box == '\0');
    EXPECT_EQ(r.message, c.box);
    EXPECT_EQ(static_cast<fxdesk::TPasswordFocus>(r.focus), c.focus);
  }
  // The dialog as a user types into it: the fund password, any old one.
  auto dialog = NewChangePassDialog(nullptr, session);
  dialog->show();
  QTest::mouseClick(dialog->rbFund, Qt::LeftButton);
  // This is not the session password 123456. That OK accepts it shows that the fund choice leaves
  // out the check against the digest.
  QTest::keyClicks(dialog->edtOld, "anything");
  QTest::keyClicks(dialog->edtNew, "Fund#77");
  QTest::keyClicks(dialog->edtConfirm, "Fund#77");
  QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), fxdesk::mrOk);
  // Kind 1 is the fund password. It and the two passwords are read after OK, since the caller
  // takes them from the closed dialog.
  EXPECT_EQ(dialog->Kind, 1);
  EXPECT_EQ(dialog->OldPassword, "anything");
  EXPECT_EQ(dialog->NewPassword, "Fund#77");
}

// The time may lack its leading zero and may carry three more digits at the end. "93015123" is
// 93015 with 123 behind it and so reads 09:30:15. "09:30" has five characters like "93015" but is
// not all digits, and 256000 would be hour 25; both give 未知, as does a missing date or time.
TEST(VipMessageWindow, LastLogInTimeAsShown) {
  const struct {
    const char *date, *time, *shown;
  } cases[] = {
      {"20261213", "93015", "2026-12-13 09:30:15"},      // hhmmss with its leading 0 dropped
      {"20261213", "093015", "2026-12-13 09:30:15"},     // hhmmss
      {"20261213", "093015123", "2026-12-13 09:30:15"},  // three extra digits
      {"20261213", "93015123", "2026-12-13 09:30:15"},
      {"20261213", "", "未知"},
      {"", "093015", "未知"},
      {"20261213", "256000", "未知"},  // no time of day
      {"20261213", "09:30", "未知"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    EXPECT_EQ(fxdesk::LastLoginTimeText({c.date, c.time, ""}), c.shown);
  }
}

TEST(VipMessageWindow, EveryPageChangeShowsTheLogInAsReceived) {
  vip::testing::FakeMainWindowServices main;
  main.op.IdentityInfo = "芝麻开门";
  main.op.LastLoginDate = "20261213";
  main.op.LastLoginTime = "093015";
  main.op.LastLoginIp = "10.1.2.3";
  // The notice comes from a function and uses ^ as its line break, which the memo shows as a new
  // line.
  fxdesk::TfrmSysMsg form(SysMsgSource(main, [] { return std::string("今晚升级^暂停交易"); }));
  form.SetPage(0);
  form.show();
  // Several rounds, because a page change that stored the formatted time back would spoil the next
  // one: "09:30:15" is not a time the formatter accepts. The check after the loop confirms that
  // the source still holds 093015.
  for (int round = 0; round < 3; ++round) {
    form.pgcMsg->setCurrentIndex(1);
    form.pgcMsg->setCurrentIndex(0);
    EXPECT_EQ(form.lblLastLDateTime->text().toStdString(), "2026-12-13 09:30:15");
    EXPECT_EQ(form.lblLastIP->text().toStdString(), "10.1.2.3");
  }
  EXPECT_EQ(main.op.LastLoginTime, "093015");
  EXPECT_EQ(form.lblIdentityInfo->text().toStdString(), "芝麻开门");
  EXPECT_EQ(form.mmoSys->toPlainText().toStdString(), "今晚升级\n暂停交易");
  EXPECT_EQ(form.lblWarning->text().toStdString(), kSysMsgWarning);
  main.op.LastLoginIp.clear();
  // Page 0 is already the current one, yet SetPage must read the source again for the emptied
  // address to show as 未知.
  form.SetPage(0);
  EXPECT_EQ(form.lblLastIP->text().toStdString(), "未知");
}

TEST(VipGridLooks, WidthAndRowHeightRules) {
  // An unticked column is written as 0, which hides it. A ticked one keeps its width, but a width
  // of 0 becomes 64, or the column would stay hidden in spite of its tick.
  const struct {
    bool ticked;
    int present, written;
  } widths[] = {{false, 80, 0}, {true, 80, 80}, {true, 0, 64}, {false, 0, 0}};
  for (const auto& w : widths) EXPECT_EQ(fxdesk::GridStyleWidth(w.ticked, w.present), w.written);
  for (int size : {8, 9, 12}) EXPECT_EQ(fxdesk::GridStyleRowHeight(size), size + 10);
  // The grids the dialog serves, and which of them are price grids.
  EXPECT_TRUE(IsPriceGridIndex(0));
  EXPECT_TRUE(IsPriceGridIndex(11));
  EXPECT_FALSE(IsPriceGridIndex(13));
  // Index 13 is served without being a price grid, and 12 is not served at all, so the served
  // indexes are not one unbroken range.
  EXPECT_TRUE(IsStyledGridIndex(13));
  EXPECT_FALSE(IsStyledGridIndex(12));
  EXPECT_FALSE(IsStyledGridIndex(14));
}

// Stands in for the main window behind the grid style dialog. The hooks in host count the saves,
// keep the price flag of each load and keep the colours handed over, so a test can see what the
// dialog passed on. The hooks capture this and are valid only as long as the fixture.
class VipGridLookDialog : public VipDialogsTest {
 protected:
  void SetUp() override {
    VipDialogsTest::SetUp();
    grid = std::make_unique<platform::ui::StringGrid>(nullptr, 1);
    host.accountFolder = dir_;
    // One grid serves for every name: it takes on the name asked for, so the dialog sees the grid
    // it wanted. The pointer is only lent; the fixture keeps ownership.
    host.grid = [this](std::string_view name) {
      grid->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
      return grid.get();
    };
    host.saveStyle = [this](platform::ui::StringGrid&) { ++saved; };
    host.loadStyle = [this](platform::ui::StringGrid&, bool price) { loaded.push_back(price); };
    host.setPriceColors = [this](const QColor& up, const QColor& down) { colours = {up, down}; };
  }
  std::unique_ptr<platform::ui::StringGrid> grid;
  TGridStyleHost host;
  int saved = 0;
  std::vector<bool> loaded;
  std::vector<QColor> colours;
  platform::ui::ScriptedModalRunner modals;
  // Refers to modals and must therefore be declared after it.
  platform::ui::ScopedModalRunner scopedModals{modals};
};

TEST_F(VipGridLookDialog, TradeGridWritesTheVipKeysOnly) {
  // Each column has a key, an index, a title and a width. ContractCode starts hidden with width 0,
  // and Store has no title.
  grid->setColumns({{"EntrustNo", 0, "委托号", 60}, {"ContractCode", 1, "合约", 0}, {"Store", 2, "", 40}});
  modals.answerWith([](QDialog& d) {
    // The cast to a reference throws if some other dialog was opened, so the test fails at once.
    auto& dialog = dynamic_cast<fxdesk::TfrmGridStyleConfig&>(d);
    std::string error;
    EXPECT_TRUE(dialog.FormShow(error));
    // isVisibleTo asks whether the panel would show along with the dialog, so the answer does not
    // depend on the dialog being on the screen.
    EXPECT_FALSE(dialog.pnlPriceUpColor()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.chklstFiledSelect()->count(), 2);  // untitled columns are not listed
    dialog.chklstFiledSelect()->item(0)->setCheckState(Qt::Unchecked);
    dialog.btnOKClick();
    return dialog.result();
  });
  ASSERT_TRUE(ShowGridStyleDialog(nullptr, host, "AdvGridQueryEntrust"));
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(loaded, std::vector<bool>{false});
  EXPECT_TRUE(colours.empty());
  // The file is named after the grid without its AdvGrid prefix.
  platform::IniFile ini(dir_ / "style" / "vip" / "QueryEntrust.ini");
  // The fallback of -1 tells a missing key from a stored 0. In the same way, "none" below shows
  // that the keys Hide and HeaderFontStyle were not written.
  EXPECT_EQ(ini.readInteger("EntrustNo", "Width", -1), 0);
  EXPECT_EQ(ini.readInteger("ContractCode", "Width", -1), 64);  // ticked but hidden
  EXPECT_EQ(ini.readString("EntrustNo", "Hide", "none"), "none");
  EXPECT_EQ(ini.readString("Common", "HeaderFontStyle", "none"), "none");
  EXPECT_EQ(ini.readInteger("Common", "RowHight"), grid->columnFont(0).pointSize() + 10);
  // The colours live in this file, and a trade grid has none, so the file must not even be
  // created.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ZiZizuv.ini"));
}

TEST_F(VipGridLookDialog, PriceGridTakesItsColoursFromAndToPriceStyle) {
  grid->setColumns({{"ContractCode", 0, "合约", 60}, {"NewPrice", 1, "最新价", 60}});
  // Only the rising colour is stored, so the falling one has to come from its default.
  fxdesk::testing::writeBytes(dir_ / "ZiZizuv.ini", "[PriceStyle]\r\nPriceUpColor=clYellow\r\n");
  modals.answerWith([](QDialog& d) {
    auto& dialog = dynamic_cast<fxdesk::TfrmGridStyleConfig&>(d);
    std::string error;
    EXPECT_TRUE(dialog.FormShow(error));
    EXPECT_TRUE(dialog.pnlPriceUpColor()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.PriceUpColor(), QColor(Qt::yellow));
    EXPECT_EQ(dialog.PriceDownColor(), QColor(Qt::green));  // the default clLime
    // Takes the place of the colour chooser: it sets the colour through its argument and returns
    // true for a choice that was accepted.
    dialog.PickColor = [](QColor& c) {
      c = QColor(0, 0, 255);
      return true;
    };
    dialog.pnlPriceDownColorClick();
    dialog.btnOKClick();
    return dialog.result();
  });
  ASSERT_TRUE(ShowGridStyleDialog(nullptr, host, "AdvGridPrice_ZZ"));
  EXPECT_EQ(loaded, std::vector<bool>{true});
  // Rising colour first, then falling. Both are handed over although only the second was changed.
  EXPECT_EQ(colours, (std::vector<QColor>{QColor(Qt::yellow), QColor(0, 0, 255)}));
  platform::IniFile ini(dir_ / "ZiZizuv.ini");
  EXPECT_EQ(ini.readString("PriceStyle", "PriceUpColor"), "clYellow");
  // The chosen RGB value (0, 0, 255) is stored by its colour name, in the same form as the value
  // read from the file.
  EXPECT_EQ(ini.readString("PriceStyle", "PriceDownColor"), "clBlue");
}

TEST_F(VipGridLookDialog, CancelWritesNothingAndAnUnknownGridOpensNoDialog) {
  grid->setColumns({{"EntrustNo", 0, "委托号", 60}});
  // The dialog is answered with Cancel straight away, with no callback to drive it.
  modals.answer(fxdesk::mrCancel);
  EXPECT_FALSE(ShowGridStyleDialog(nullptr, host, "AdvGridQueryEntrust"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "style" / "vip" / "QueryEntrust.ini"));
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(ShowGridStyleDialog(nullptr, host, "AdvGridQueryHoldF"));
  // The count is still the one from the cancelled dialog, so the unknown name was turned down
  // before anything opened.
  EXPECT_EQ(modals.count(), 1u);
}

TEST_F(VipDialogsTest, SelfSelectMovesContractsPerExchangeAndIsSilentAtTheEnds) {
  fxdesk::TfrmSelfPriceSelect dialog;
  dialog.FContracts = SelfSelectContracts(
      {"F1,SR701,白糖,10", "F1,CF701,棉花,5", "F4,IF2412,沪深300,300", "bad line", "F2,m1701,豆粕,10"});
  // Five lines go in and four contracts come out: the line without the expected fields is dropped
  // and does not fail the rest.
  ASSERT_EQ(dialog.FContracts.size(), 4u);
  dialog.FConfigDir = dir_;
  // Turns off the messages at the ends of the list; the check for no boxes further down depends on
  // it.
  dialog.FWarnAtEdges = false;
  dialog.show();
  ASSERT_EQ(dialog.lstAll->count(), 2);
  // Moves the contracts of the exchange on show, here SR701 and CF701 of F1. The list for F4 below
  // still has its contract.
  QTest::mouseClick(dialog.btnAllToRight, Qt::LeftButton);
  EXPECT_EQ(dialog.lstAll->count(), 0);
  dialog.cbbExch->setCurrentIndex(3);
  ASSERT_EQ(dialog.lstAll->count(), 1);
  EXPECT_EQ(dialog.lstAll->item(0)->text().toStdString(), "IF2412|沪深300");
  // Back from the selection: shown among the available ones of its own
  // exchange only.
  dialog.lstSelect->setCurrentRow(0);
  QTest::mouseClick(dialog.btnToLeft, Qt::LeftButton);
  EXPECT_EQ(dialog.lstAll->count(), 1);
  dialog.cbbExch->setCurrentIndex(0);
  EXPECT_EQ(dialog.lstAll->count(), 1);
  // Up on the first line and down on the last do nothing, and say nothing.
  dialog.lstSelect->setCurrentRow(0);
  QTest::mouseClick(dialog.btnUPMove, Qt::LeftButton);
  QTest::mouseClick(dialog.btnDownMove, Qt::LeftButton);
  QTest::mouseClick(dialog.btnDownMove, Qt::LeftButton);
  EXPECT_TRUE(boxes.shown().empty());
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  std::vector<std::string> lines;
  ASSERT_EQ(platform::readGbkLines(dir_ / "SelectPriceCode.ini", lines), platform::FileReadStatus::Ok);
  // The saved line is in the order code, name, exchange, unlike the input, which starts with the
  // exchange. SR701 was moved back and so is not in the file.
  EXPECT_EQ(lines, std::vector<std::string>{"CF701|棉花|F1"});
}

}  // namespace
}  // namespace vip
