/*
 * Drives the system message window and the bill window with simulated clicks and key presses, on
 * top of a fake set of main window services and a scripted message box presenter. Each test shows
 * a form, acts on it and reads back the widgets' texts, the boxes raised and what the services
 * recorded. Both windows are one step in a longer sequence: closing them has to post the next-step
 * message, or the steps after login would not go on.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "dialogs/info/ufrmQueryBill.h"
#include "dialogs/info/ufrmSysMsg.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/dialogs/info/InfoShots.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/uSDK.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;
using platform::ui::MsgButtons;
using platform::ui::MsgIcon;
using platform::ui::MsgResult;
using testing::FakeMainWindowServices;
using testing::readBytes;
using testing::writeBytes;

// The one post expected when a window here closes. The tests compare the fake's whole list with
// it, so a second post from the same close would fail as well.
const FakeMainWindowServices::Posted kNextStep{WM_NEXT_STEP, kFixedTagValue, 0};

class InfoWindowsTest : public testing::TempDirTest {
 protected:
  FakeMainWindowServices services;
  // Must stay declared before scopedBoxes, which is built from it: members are built in this order
  // and destroyed in reverse, so the presenter outlives its installation.
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scopedBoxes{boxes};
};

TEST_F(InfoWindowsTest, SystemNoticesShowWithTheIdentityText) {
  services.op.SysMessage = "今晚20:00系统升级^升级期间暂停交易";
  TfrmSysMsg form(services);
  form.SetPage(0);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  EXPECT_EQ(form.windowTitle(), "系统消息");
  EXPECT_EQ(form.pgcMsg->currentWidget(), form.tsSys);
  // The ^ in SysMessage comes out as a line break, so one stored string gives two blocks in the
  // memo.
  EXPECT_EQ(form.mmoSys->toPlainText(), "今晚20:00系统升级\n升级期间暂停交易");
  EXPECT_EQ(form.mmoSys->document()->blockCount(), 2);
  // IdentityInfo has not been set yet, so the label shows the hint that points to the menu.
  EXPECT_EQ(form.lblIdentityInfo->text(), "您尚未设置预留验证信息！可到特色服务菜单进行设置。");
  EXPECT_TRUE(form.mmoSys->isReadOnly());
  fxtest::saveShot(form, "sysmsg-page0.png");

  services.op.IdentityInfo = "芝麻开门";
  // Same page number on a form that is already showing: SetPage has to read the identity text
  // again, not only when the page changes.
  form.SetPage(0);
  EXPECT_EQ(form.lblIdentityInfo->text(), "芝麻开门");

  // "确定" hides the window and lets the post-login steps go on.
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(services.posted, std::vector<FakeMainWindowServices::Posted>{kNextStep});

  // Kept and shown again; Escape closes it the same way.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  // The fake's list keeps growing: one post from the button, one from Escape.
  EXPECT_EQ(services.posted.size(), 2u);
}

TEST_F(InfoWindowsTest, PersonalMessagesComeFromTodaysMessageLog) {
  const fs::path log = dir_ / "MyMsg20261214.log";
  // Each record is scrambled on its own and followed by a plain \r\n. The \r\n inside the
  // scrambled text belongs to the message and parts its heading from its body.
  writeBytes(log, TToolKit::ScrambleText("消息接收时间：09:30:01 120\r\n1您的追加保证金已到账\r\n") + "\r\n" +
                      TToolKit::ScrambleText("消息接收时间：10:02:44 007\r\n0明日休市\r\n") + "\r\n");
  TfrmSysMsg form(services);
  // The page is first loaded from a path that was never written, and only then is the memo filled
  // by hand. The text still there after show() tells that showing the window does not empty the
  // memo.
  form.SetMessageLogFile(dir_ / "missing.log");
  form.SetPage(1);
  form.mmoPersonMsg->setPlainText("kept");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), "个人消息");
  EXPECT_EQ(form.pgcMsg->currentWidget(), form.tsPerson);
  EXPECT_EQ(form.mmoPersonMsg->toPlainText(), "kept");  // no log: the memo stays

  form.SetMessageLogFile(log);
  // Called again to load from the new path; the records replace the old memo text, they are not
  // added to it.
  form.SetPage(1);
  const QString shown = form.mmoPersonMsg->toPlainText();
  EXPECT_TRUE(shown.contains("1您的追加保证金已到账")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("消息接收时间：10:02:44 007\n0明日休市")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("kept"));
  fxtest::saveShot(form, "sysmsg-page1.png");

  // Back to the notices while it shows.
  form.SetPage(0);
  EXPECT_EQ(form.windowTitle(), "系统消息");
}

TEST_F(InfoWindowsTest, ABillIsShownConfirmedAndSaved) {
  const fs::path bill = dir_ / "bill.prn";
  writeBytes(bill,
             platform::utf8ToGbk("              交易结算单(盯市)\r\n客户号：12345678   客户名称：张三\r\n"
                                 "期初结存：  100,000.00    当日结存：  101,250.00\r\n"));
  TfrmQueryBill form(services);
  form.LoadBillFile(bill);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), "最近帐单");
  // The file has three \r\n. The last one ends the third line and does not open a fourth, empty
  // block.
  EXPECT_EQ(form.mmoBillReport->document()->blockCount(), 3);
  EXPECT_TRUE(form.mmoBillReport->toPlainText().contains("客户名称：张三"));
  EXPECT_TRUE(form.btnSaveAs->isEnabled());
  EXPECT_EQ(form.mmoBillReport->lineWrapMode(), QPlainTextEdit::NoWrap);
  fxtest::saveShot(form, "querybill.png");

  // "保存" offers 日帐单.txt and writes the lines as GBK text.
  fs::path suggested;
  const fs::path target = dir_ / "saved.txt";
  // Takes the place of the save dialog: it records the name offered and returns the chosen path,
  // so nothing waits for a user.
  form.dlgSaveBill = [&](QWidget*, const fs::path& name) {
    suggested = name;
    return target;
  };
  QTest::mouseClick(form.btnSaveAs, Qt::LeftButton);
  EXPECT_EQ(suggested, fs::path("日帐单.txt"));
  // The saved text must equal the loaded file down to the final \r\n, which the memo does not show
  // as a block of its own.
  EXPECT_EQ(platform::gbkToUtf8(readBytes(target)),
            "              交易结算单(盯市)\r\n客户号：12345678   客户名称：张三\r\n"
            "期初结存：  100,000.00    当日结存：  101,250.00\r\n");
  EXPECT_EQ(boxes.count(), 0u);

  // A place that cannot be written says so.
  form.dlgSaveBill = [&](QWidget*, const fs::path&) { return dir_ / "no" / "such" / "folder.txt"; };
  // The folders in this path were never made, so the write fails after a place has been chosen,
  // and that failure raises the box.
  QTest::mouseClick(form.btnSaveAs, Qt::LeftButton);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "错误信息");
  EXPECT_EQ(boxes.last().icon, MsgIcon::Error);

  QTest::mouseClick(form.btnConfirm, Qt::LeftButton);
  EXPECT_EQ(services.calls, std::vector<std::string>{"ConfirmBill"});
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(services.posted, std::vector<FakeMainWindowServices::Posted>{kNextStep});
  // Still the box from the failed save: a confirmation that goes through raises none.
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(InfoWindowsTest, WithoutABillFileConfirmTellsTheUser) {
  TfrmQueryBill form(services);
  form.LoadBillFile(dir_ / "bill.prn");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.mmoBillReport->toPlainText(),
            "帐单自动查询未能成功返回,进入主界面后到结算单页面手工再次查询！");
  EXPECT_FALSE(form.btnSaveAs->isEnabled());
  fxtest::saveShot(form, "querybill-missing.png");

  // Without a bill the button warns and skips ConfirmBill, yet it hides the window and posts the
  // next step, so the user is not held up here.
  QTest::mouseClick(form.btnConfirm, Qt::LeftButton);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "系统提示");
  EXPECT_EQ(boxes.last().icon, MsgIcon::Warning);
  EXPECT_TRUE(QString::fromStdString(boxes.last().text).contains("帐单未确认"));
  EXPECT_EQ(services.CallCount("ConfirmBill"), 0u);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(services.posted, std::vector<FakeMainWindowServices::Posted>{kNextStep});

  // A later bill replaces the text and enables "保存" again.
  writeBytes(dir_ / "bill.prn", "line\r\n");
  // The same path as before, now with a file behind it: the earlier failed load must leave nothing
  // that blocks this one.
  form.LoadBillFile(dir_ / "bill.prn");
  EXPECT_EQ(form.mmoBillReport->toPlainText(), "line");
  EXPECT_TRUE(form.btnSaveAs->isEnabled());
}

TEST_F(InfoWindowsTest, CancellingAnUnconfirmedBillAsksFirst) {
  TfrmQueryBill form(services);
  // LoadBillFile is not called, so the memo is empty while the save button still takes a click;
  // after a failed load it would be disabled.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // An empty memo has nothing to save.
  QTest::mouseClick(form.btnSaveAs, Qt::LeftButton);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "当前无帐单内容！");
  EXPECT_EQ(boxes.last().caption, "操作提示");
  EXPECT_EQ(boxes.last().icon, MsgIcon::Warning);

  // Three answers for three questions, used in order: No for the Cancel button, No for Escape, Yes
  // for the second Cancel. With the box raised by the save button, the count after Escape is 1 + 2
  // = 3.
  boxes.answer({MsgResult::No, MsgResult::No, MsgResult::Yes});
  QTest::mouseClick(form.btnCancel, Qt::LeftButton);
  EXPECT_EQ(boxes.last().text, "帐单未确认，不能下开仓单！\n是否继续？");
  EXPECT_EQ(boxes.last().caption, "操作提示");
  EXPECT_EQ(boxes.last().icon, MsgIcon::Question);
  EXPECT_EQ(boxes.last().buttons, MsgButtons::YesNo);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(services.posted.empty());

  // Escape asks the same question.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(boxes.count(), 3u);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(services.posted.empty());

  QTest::mouseClick(form.btnCancel, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(services.posted, std::vector<FakeMainWindowServices::Posted>{kNextStep});
  // Answering Yes lets the later steps go on, but the bill stays unconfirmed.
  EXPECT_EQ(services.CallCount("ConfirmBill"), 0u);
}

}  // namespace
}  // namespace fxdesk
