/*
 * Tests the lock screen and the dialogs for changing a password, setting the identity text,
 * setting a reminder and opening personal links, by driving their widgets or calling their
 * handlers. The larger tests are tables: each row gets a new dialog and a cleared list of boxes,
 * then the dialog's result and the boxes raised are compared. A result of 0 means that the dialog
 * is still open, which is how a refused entry shows.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialogs/ModalResults.h"
#include "dialogs/info/ufrmCommonLink.h"
#include "dialogs/info/ufrmSetQuotation.h"
#include "dialogs/lock/ufrmChangePass.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/lock/ufrmSetIdentityInfo.h"
#include "dialogs/login/uSelfComponent.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/Md5.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace fxdesk {
namespace {

using platform::ui::MsgIcon;
using platform::ui::MsgResult;

class LockDialogs : public ::testing::Test {
 protected:
  // Keeps the order in which the boxes were raised, so one comparison checks their texts, number
  // and sequence.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.shown()) texts.push_back(b.text);
    return texts;
  }
  platform::ui::ScriptedPresenter boxes;
  // Must stay declared after boxes, which it is built from, so that it is destroyed first.
  platform::ui::ScopedMessageBoxPresenter scopedBoxes{boxes};
};

TEST_F(LockDialogs, LockScreenOutcomes) {
  // The entry "cancel" is not typed: the loop below presses the Cancel button for it. On the third
  // wrong entry the box about the number of tries replaces the one about a wrong password, so
  // three tries give three boxes, not four.
  const struct {
    std::vector<const char*> entries;
    std::vector<MsgResult> answers;  // for a cancel question
    int result;                      // 0: still open
    std::vector<std::string> boxes;
  } cases[] = {
      {{"123456"}, {}, mrOk, {}},
      {{"123456 ", "123456"}, {}, mrOk, {"密码错误！"}},                   // compared as typed
      {{"", "  ", "123456"}, {}, mrOk, {"请输入密码！", "请输入密码！"}},  // empty: not a wrong entry
      {{"1", "2", "123456"}, {}, mrOk, {"密码错误！", "密码错误！"}},
      {{"1", "2", "3"}, {}, mrCancel, {"密码错误！", "密码错误！", "尝试次数超过3次,系统即将退出！"}},
      {{"cancel"}, {MsgResult::No}, 0, {"即将退出本系统，是否继续？"}},
      {{"cancel"}, {MsgResult::Yes}, mrCancel, {"即将退出本系统，是否继续？"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries.front());
    boxes.clear();
    TfrmLock lock;
    // The lock gets only the MD5 digest of 123456, not the password itself.
    lock.SetExpectedDigest(platform::ui::md5Hex("123456"));
    lock.show();
    // Queued before the first click, because the question is raised and answered while that click
    // is being handled.
    for (MsgResult a : c.answers) boxes.answer(a);
    for (const char* entry : c.entries) {
      if (std::string(entry) == "cancel") {
        QTest::mouseClick(lock.btnCancel, Qt::LeftButton);
        continue;
      }
      lock.edtPass->setText(QString::fromUtf8(entry));
      QTest::keyClick(lock.edtPass, Qt::Key_Return);
    }
    EXPECT_EQ(lock.result(), c.result);
    EXPECT_EQ(BoxTexts(), c.boxes);
    for (const auto& b : boxes.shown()) EXPECT_EQ(b.caption, "操作提示");
  }
}

TEST_F(LockDialogs, PasswordChangeChecksInOrder) {
  // The rows go through the checks one after another. Where two checks would object, the row fixes
  // which comes first: an empty old password is asked for before it is called wrong, and 8001
  // without a confirmation gets the box about the account.
  const struct {
    bool fund;
    const char *oldPass, *newPass, *confirm;
    const char* box;  // nullptr: accepted
  } cases[] = {
      {false, "", "222222", "222222", "请输入原密码！"},
      {false, "111112", "222222", "222222", "原密码输入错误！"},
      {true, "111112", "222222", "222222", nullptr},  // the fund password is checked by the back end
      {false, "111111", "", "", "请输入新密码！"},
      {false, "111111", "8001", "", "新密码不能使用交易帐号！"},  // before the confirmation
      {false, "111111", "222222", "", "请输入确认密码！"},
      {false, "111111", "222222", "222223", "新密码两次输入不一致！"},
      {false, "111111", "111111", "111111", "新密码和旧密码相同！"},
      {false, "111111", "222222", "222222", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oldPass) + "/" + c.newPass + "/" + c.confirm);
    boxes.clear();
    TfrmChangePass dialog;
    dialog.VerifyOldPassword = [](const std::string& typed) { return typed == "111111"; };
    dialog.Account = "8001";
    dialog.show();
    // Has to come before the typing, because changing the kind clears the entries.
    if (c.fund) QTest::mouseClick(dialog.rbFund, Qt::LeftButton);
    // The new password's text() shows only asterisks and its real characters are in Value(), so
    // the entries go in through AppendChar, one character at a time, and not through setText.
    for (auto [edit, text] : {std::pair{dialog.edtOld, c.oldPass}, std::pair{dialog.edtNew, c.newPass},
                              std::pair{dialog.edtConfirm, c.confirm}})
      for (const char* p = text; *p != '\0'; ++p) edit->AppendChar(*p);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    if (c.box == nullptr) {
      EXPECT_EQ(dialog.result(), mrOk);
      EXPECT_TRUE(boxes.shown().empty());
      // An accepted dialog hands the entries back in its fields. For the fund kind that includes
      // 111112, which VerifyOldPassword would refuse.
      EXPECT_EQ(dialog.OldPassword, c.oldPass);
      EXPECT_EQ(dialog.NewPassword, c.newPass);
      EXPECT_EQ(dialog.Kind, c.fund ? 1 : 0);
    } else {
      EXPECT_EQ(dialog.result(), 0);
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    }
  }
}

TEST_F(LockDialogs, PasswordStrengthBoxesFollowTheNewPassword) {
  TfrmChangePass dialog;
  dialog.show();
  // Boxes that are not lit have the dialog's button colour. Reading it from the palette keeps the
  // test independent of the theme.
  const QColor face = dialog.palette().color(QPalette::Button);
  auto colours = [&] {
    return std::vector<QColor>{dialog.txtLColor->palette().color(QPalette::Window),
                               dialog.txtMColor->palette().color(QPalette::Window),
                               dialog.txtHColor->palette().color(QPalette::Window)};
  };
  EXPECT_EQ(colours(), (std::vector<QColor>{face, face, face}));
  QTest::keyClicks(dialog.edtNew, "aB3$xy9Q");
  EXPECT_EQ(dialog.edtNew->text(), QString(dialog.edtNew->Value().size(), QChar('*')));
  // Only the first box is checked for a change; the test leaves open how many light up for this
  // password.
  EXPECT_NE(colours()[0], face);
  QTest::mouseClick(dialog.rbFund, Qt::LeftButton);  // the kind clears every entry
  EXPECT_TRUE(dialog.edtNew->Value().empty());
  EXPECT_EQ(colours(), (std::vector<QColor>{face, face, face}));
}

TEST_F(LockDialogs, IdentityTextIsLimitedToFiftyBytes) {
  TfrmSetIdentityInfo dialog;
  std::vector<std::string> sent;
  dialog.OnSend = [&](const std::string& text) { sent.push_back(text); };
  dialog.show();
  dialog.edtNewIdentityInfo->setFocus();
  const QString chinese(25, QChar(0x4E2D));  // 中 × 25 = 50 bytes
  dialog.edtNewIdentityInfo->setText(chinese);
  // The label counts the bytes left, not the characters: 25 characters of two bytes use up all 50.
  EXPECT_EQ(dialog.lblLeftLength->text(), "0");
  QTest::keyClicks(dialog.edtNewIdentityInfo, "a");  // no room left
  EXPECT_EQ(dialog.edtNewIdentityInfo->text(), chinese);
  // setText gets past the limit that held back the typed letter: 50 + 2 = 52 bytes. OK has to
  // refuse it, and nothing may reach OnSend.
  dialog.edtNewIdentityInfo->setText(chinese + "ab");  // pasted: caught on OK
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"预留验证信息超长！"});
  EXPECT_TRUE(sent.empty());
  dialog.edtNewIdentityInfo->setText(QStringLiteral("我的暗号 "));
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(sent, std::vector<std::string>{"我的暗号 "});  // stored untrimmed
  // After a send the entry is emptied, so the whole 50 bytes are free again.
  EXPECT_EQ(dialog.lblLeftLength->text(), "50");
  EXPECT_TRUE(dialog.edtNewIdentityInfo->text().isEmpty());
}

TEST_F(LockDialogs, ReminderTimeIsCheckedAndTheRemarkCut) {
  // Blanks around the time are ignored, but the hour needs two digits and both parts must be in
  // range: 23:59 passes, 24:00 and 12:60 do not.
  const struct {
    const char* typed;
    bool ok;
  } cases[] = {{" 09:30 ", true}, {"9:30", false}, {"24:00", false}, {"23:59", true}, {"12:60", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    TfrmSetQuotation dialog;
    dialog.show();
    dialog.edtTime->setText(c.typed);
    QTest::mouseClick(dialog.btn1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), c.ok ? mrOk : 0);
    EXPECT_EQ(BoxTexts(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{"请输入合法的时间"});
  }
  TfrmSetQuotation dialog;
  dialog.edtPS->setText(QString(70, QChar('x')));
  // Called directly, since this dialog is not shown and no focus event would run it.
  dialog.edtPSExit();
  // The limit is 60 bytes: 70 one-byte characters keep 60, while 31 two-byte characters make 62
  // bytes and keep 30.
  EXPECT_EQ(dialog.edtPS->text().size(), 60);
  dialog.edtPS->setText(QString(31, QChar(0x4E2D)));  // 62 bytes: cut between characters
  dialog.edtPSExit();
  EXPECT_EQ(dialog.edtPS->text().size(), 30);
}

// Needs a directory for the link file, so it has a different fixture from the tests above, without
// their message box presenter.
class PersonalLinks : public testing::TempDirTest {};

TEST_F(PersonalLinks, ADoubleClickOpensOnlyWebAddresses) {
  const auto file = dir_ / kCommonLinkFile;
  // Five links: an https address, a local path, an empty address, HTTP in capitals and a file
  // address. Only the first and fourth may be opened, so the scheme has to be matched without
  // regard to case.
  testing::writeBytes(file, platform::utf8ToGbk("行情,https://quote.example.com/\r\n本地,/bin/sh\r\n空,\r\n"
                                                "大写,HTTP://A.EXAMPLE/\r\n文件,file:///etc/passwd\r\n"));
  TfrmCommonLink dialog;
  std::vector<std::string> opened;
  // Takes the place of opening a browser: it records the address and reports success.
  dialog.OpenAddress = [&](std::string_view a) {
    opened.emplace_back(a);
    return true;
  };
  dialog.LoadLinkFile(file);
  // Six rows for five links, so the loop below also double-clicks a row that holds no link, and
  // that must open nothing.
  ASSERT_EQ(dialog.AdvGrid_Link->rowCount(), 6);
  EXPECT_EQ(dialog.AdvGrid_Link->cell(0, 1), "行情");
  for (int row = 0; row <= 5; ++row) dialog.AdvGrid_LinkDblClickCell(row, 0);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://quote.example.com/", "HTTP://A.EXAMPLE/"}));
}

}  // namespace
}  // namespace fxdesk
