// The log-in dialog's helpers on their own: the masked password edit, the
// on-screen keyboard, the connection settings, the site test and the wait
// windows; and the PNGs of each window in the build folder.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "LoginTestHost.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uLoginServerReply.h"
#include "dialogs/login/uOnlineUpdate.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmCommConfig.h"
#include "dialogs/login/ufrmKeyBoard.h"
#include "dialogs/login/ufrmLogin.h"
#include "dialogs/login/ufrmTestSpeed.h"
#include "dialogs/login/ufrmWaitting.h"
#include "platform/core/System.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/QtDispatcher.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/StringGrid.h"
#include "sim/LoginServer.h"
#include "support/ProxyServers.h"
#include "support/QtTestApp.h"
#include "support/SilentPort.h"
#include "support/TempDir.h"
#include "tradelink/seam/uWindowMessages.h"

namespace fxdesk {
namespace {

using platform::ui::MsgResult;

// PNGs go to the build folder: <build>/tests/screens/login/.
QString ScreenPath(const char* name) {
  // The path starts from the test program's own folder, so the pictures land in the same place
  // whatever folder the run is started from.
  return QCoreApplication::applicationDirPath() + "/screens/login/" + name + ".png";
}

// A picture that can't be saved marks the test as failed with the reason, but the test goes on, so
// one bad save does not hide the later ones.
void Grab(QWidget& w, const char* name) {
  QString error;
  EXPECT_TRUE(platform::ui::saveScreenshot(w, ScreenPath(name), &error)) << error.toStdString();
}

// Each test gets its own folder, dispatcher, box presenter and modal runner, so a dialog that
// opens a box or a modal child is answered without a user. Answers have to be queued in boxes_ or
// modals_ before the call that opens the window, because that call runs the window to its end
// before it returns.
class LoginForms : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::setDispatcher(&dispatcher_);
    platform::ui::setMessageBoxPresenter(&boxes_);
    platform::ui::setModalRunner(&modals_);
  }
  void TearDown() override {
    // The hooks were given the addresses of this fixture's members, so they are cleared here,
    // while those members still exist; the next test installs its own.
    platform::ui::setModalRunner(nullptr);
    platform::ui::setMessageBoxPresenter(nullptr);
    platform::setDispatcher(nullptr);
    TempDirTest::TearDown();
  }
  std::filesystem::path Ini() const { return dir_ / "Client.ini"; }

  platform::ui::QtDispatcher dispatcher_;
  platform::ui::ScriptedPresenter boxes_;
  platform::ui::ScriptedModalRunner modals_;
};

TEST_F(LoginForms, PasswordEditKeepsTheValueApartAndSwallowsItsDecoys) {
  fxtest::TLoginTestHost host(Ini());
  TfrmLogin dialog(host);
  dialog.show();
  TPasswordEdit& edit = *dialog.PasswordEdit();
  // Five keys are typed and three are kept: the space and the tilde are refused, which leaves
  // "abc" and three asterisks.
  QTest::keyClicks(&edit, "a b~c");
  EXPECT_EQ(edit.Value(), "abc");
  EXPECT_EQ(edit.text(), "***");
  // At least four decoys are expected for each accepted character, so 12 or more for "abc". This
  // has to be checked before the wait below, which lets them run out.
  EXPECT_GE(edit.PendingDecoys(), 3 * 4);
  // The decoys come back to this edit alone and are dropped.
  ASSERT_TRUE(fxtest::waitUntil([&] { return edit.PendingDecoys() == 0; }, 2000));
  EXPECT_EQ(edit.Value(), "abc");
  EXPECT_EQ(edit.text(), "***");
  EXPECT_TRUE(dialog.edtFundAccount->text().isEmpty());
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.Value(), "ab");
  EXPECT_EQ(edit.text(), "**");
  // Two characters are left and three Backspaces follow, so the last one meets an empty edit and
  // must leave it empty.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.Value(), "");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);  // no paste into the edit
  EXPECT_EQ(edit.text(), "");
}

// The trader clicks into the masked password to mend it: a character goes
// in where the caret was put, Backspace takes the one before it, and a
// stretch marked with a Shift click is replaced by the next key.
TEST_F(LoginForms, PasswordEditTypesAndDeletesWhereTheMouseSetTheCaret) {
  fxtest::TLoginTestHost host(Ini());
  TfrmLogin dialog(host);
  dialog.show();
  TPasswordEdit& edit = *dialog.PasswordEdit();
  // Finds the pixel of a caret position by moving the caret there, asking for its rectangle and
  // moving it back, so that the click itself is what places the caret. The point is in the edit's
  // own coordinates, as QTest::mouseClick expects.
  const auto caretPoint = [&](int position) {
    const int end = edit.cursorPosition();
    edit.setCursorPosition(position);
    const QPoint at = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    edit.setCursorPosition(end);
    return at;
  };
  // A typed "\b" stands for the Backspace key. In {1, 3, "X"} the click puts the caret after a,
  // the Shift click marks bc, and X replaces both: "aXd". In {0, -1, "\b"} nothing stands before
  // the caret, so "abcd" stays whole.
  const struct {
    int clickAt;
    int shiftClickAt;  // -1: none
    const char* typed;
    const char* value;
  } cases[] = {{2, -1, "X", "abXcd"}, {0, -1, "X", "Xabcd"}, {2, -1, "\b", "acd"},
               {0, -1, "\b", "abcd"}, {1, 3, "X", "aXd"},    {1, 3, "\b", "ad"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.clickAt) + " " + std::to_string(c.shiftClickAt) + " " + c.typed);
    edit.ClearValue();
    QTest::keyClicks(&edit, "abcd");
    // The decoys of "abcd" are let out first, so from here on only the case's own key can change
    // the value.
    ASSERT_TRUE(fxtest::waitUntil([&] { return edit.PendingDecoys() == 0; }, 2000));
    ASSERT_EQ(edit.Value(), "abcd");
    QTest::mouseClick(&edit, Qt::LeftButton, {}, caretPoint(c.clickAt));
    if (c.shiftClickAt >= 0)
      QTest::mouseClick(&edit, Qt::LeftButton, Qt::ShiftModifier, caretPoint(c.shiftClickAt));
    if (std::string_view(c.typed) == "\b")
      QTest::keyClick(&edit, Qt::Key_Backspace);
    else
      QTest::keyClicks(&edit, c.typed);
    ASSERT_TRUE(fxtest::waitUntil([&] { return edit.PendingDecoys() == 0; }, 2000));
    EXPECT_EQ(edit.Value(), c.value);
    EXPECT_EQ(edit.text().toStdString(), std::string(std::string_view(c.value).size(), '*'));
    // The caret ends up behind the last character, not where the mouse put it: with {0, -1, "X"}
    // the value is "Xabcd" and the caret stands at 5. The next key without a click is therefore
    // appended.
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
  }
}

TEST_F(LoginForms, KeyboardKeysAreShuffledAndTypeIntoTheAttachedEdit) {
  TfrmKeyBoard first, second;
  auto captions = [](const TfrmKeyBoard& k) {
    std::string digits;
    for (auto* b : k.btnNum) digits += b->text().toStdString();
    return digits;
  };
  std::string digits = captions(first);
  // Ten digits have 3,628,800 orders, so two keyboards showing the same one would mean that the
  // keys are not shuffled for each window.
  EXPECT_NE(digits, captions(second));
  // Once sorted, the captions must give every digit exactly once: the shuffle may move keys but
  // not lose or double one.
  std::sort(digits.begin(), digits.end());
  EXPECT_EQ(digits, "0123456789");
  std::set<QString> letters;
  for (auto* b : first.btnLetter) letters.insert(b->text());
  // The set drops repeats, so 26 entries mean 26 different letters.
  EXPECT_EQ(letters.size(), 26u);

  QWidget owner;
  // The edit is declared after its parent so that it is destroyed first; the other way round the
  // parent would delete a child that lives on the stack.
  TPasswordEdit edit(&owner);
  first.SetPasswordEdit(&edit);
  first.btnNum[0]->click();
  first.btnLetter[0]->click();
  first.btnCapsLockClick();
  first.btnLetter[1]->click();
  // The captions are read after caps lock was switched on, so the first letter is lowered here to
  // match what it typed before the switch. The second was typed after it and is taken as its key
  // shows it.
  const std::string expected = first.btnNum[0]->text().toStdString() +
                               first.btnLetter[0]->text().toLower().toStdString() +
                               first.btnLetter[1]->text().toStdString();
  EXPECT_EQ(edit.Value(), expected);
  EXPECT_TRUE(first.btnLetter[1]->text().at(0).isUpper());
  EXPECT_EQ(edit.text(), "***");
  first.btnBackspace->click();
  EXPECT_EQ(edit.Value(), expected.substr(0, 2));
  // Two characters are left, so six of the ten clicks fill the edit to eight and the last four are
  // dropped.
  for (int i = 0; i < 10; ++i) first.btnNum[0]->click();
  EXPECT_EQ(edit.Value().size(), 8u);  // the cap holds for the keyboard too
}

TEST_F(LoginForms, WaitWindowCountsStepsToAHundred) {
  TfrmWaitting2 wait;
  wait.pbProgress->setValue(0);
  // The state is the first argument: -1 logs a failure, 0 a start and 1 a success. With i from 0
  // to 12 the lines follow that cycle, and the thirteenth is a failure again. The handler is
  // called directly; the way through a posted message is tried further down.
  for (int i = 0; i < 13; ++i) wait.WMStepProgress(i % 3 - 1, 200);  // -1, 0, 1 in turn
  EXPECT_EQ(wait.pbProgress->value(), 100);
  EXPECT_EQ(wait.lblProgress->text(), "100%");
  const QStringList lines = wait.mmoLog->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 13);
  EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8("获取失败！！")));
  EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("开始获取")));
  EXPECT_TRUE(lines[2].endsWith(QString::fromUtf8("获取成功！.")));
  platform::postMessage(wait.handle(), WM_STEP_PROGRESS, 2, 200);
  ASSERT_TRUE(fxtest::waitUntil([&] { return wait.mmoLog->toPlainText().split('\n').size() == 13; }));
  // The log had 13 lines before the message was posted, so the wait above can end before the
  // message is handled. This gives it its turn, so that the checks below see whether it added a
  // line.
  QCoreApplication::processEvents();
  EXPECT_EQ(wait.mmoLog->toPlainText().split('\n').size(), 13);  // wParam 2: no line
  EXPECT_EQ(wait.pbProgress->value(), 100);
}

TEST_F(LoginForms, SettingsDialogEditsServersAndWritesTheProxySection) {
  platform::IniFile ini(Ini());
  WriteServerLines(ini, {"电信一;10.0.0.1;8001", "网通二;10.0.0.2;8002"});
  ini.writeString("proxy", "UseProxy", "1");
  ini.writeString("proxy", "password", "plain-old");  // written before passwords were scrambled
  TfrmCommConfig dlg(Ini());
  dlg.LoadServers();
  // A stored password that was never scrambled is shown as it stands, so older files keep working.
  EXPECT_EQ(dlg.edtUserPass->text(), "plain-old");
  // The two switches act apart: UseProxy opens the address edit, while the user name stays closed
  // because the file has no UserCheck.
  EXPECT_TRUE(dlg.edtServerAddr->isEnabled());
  EXPECT_FALSE(dlg.edtUserName->isEnabled());
  ASSERT_EQ(dlg.AdvGrid_ServerList->rowCount(), 3);  // the header and two servers

  // Add, change (the changed name and port), delete the first.
  modals_.answerWith([](QDialog& d) {
    // The script plays the user inside the modal call. The cast to a reference throws when some
    // other dialog was opened, so a wrong window can't pass unnoticed.
    auto& set = dynamic_cast<TfrmSetConfig&>(d);
    set.edtName->setText(" 移动三 ");
    set.edtAddress->setText("10.0.0.3");
    set.edtPort->setText("8003");
    set.btnOkClick();
    return d.result();
  });
  dlg.btnNewClick();
  // Row 0 is the header, so row 2 is the second server, 网通二.
  dlg.AdvGrid_ServerList->setRow(2);
  modals_.answerWith([](QDialog& d) {
    auto& set = dynamic_cast<TfrmSetConfig&>(d);
    EXPECT_EQ(set.windowTitle(), QString::fromUtf8("修改服务器地址"));
    EXPECT_EQ(set.edtAddress->text(), "10.0.0.2");
    set.edtPort->setText("9002");
    set.btnOkClick();
    return d.result();
  });
  dlg.btnModifyClick();
  dlg.AdvGrid_ServerList->setRow(1);
  // The answer to the delete question is queued first, since the box is opened and answered inside
  // btnDeleteClick.
  boxes_.answer(MsgResult::Yes);
  dlg.btnDeleteClick();
  // Deleting row 1 moves the others up: 网通二 with its changed port comes first and the added 移动三
  // second.
  EXPECT_EQ(ReadServerLines(ini), (std::vector<std::string>{"网通二;10.0.0.2;9002", "移动三;10.0.0.3;8003"}));
  // The list held three servers for a while, so the key of the third must not be left behind with
  // its old line.
  EXPECT_EQ(ini.readString("LoginServer", "Server3"), "");

  // The new-server checks, in order.
  const struct {
    const char* name;
    const char* address;
    const char* port;
    const char* text;
  } checks[] = {
      {"", "10.0.0.1", "1", "请输入服务器名称！"},
      {"a", "", "1", "请输入服务器地址！"},
      {"a", "10.1.2", "1", "请正确输入服务器地址！"},
      {"a", "10.1.2.300", "1", "请正确输入服务器地址！"},
      {"a", "host.example", "1", "请正确输入服务器地址！"},
      {"a", "10.1.2.3", "", "请输入服务器端口！"},
      {"a", "10.1.2.3", "70000", "请正确输入服务器端口！"},
  };
  // Each case is valid up to the field it tests, which pins the order name, address, port.
  // "10.1.2" has too few parts, 300 is above 255, a host name is not accepted as an address, and
  // 70000 is above 65535.
  for (const auto& c : checks) {
    SCOPED_TRACE(c.text);
    boxes_.clear();
    TfrmSetConfig set(0);
    set.edtName->setText(c.name);
    set.edtAddress->setText(c.address);
    set.edtPort->setText(c.port);
    set.btnOkClick();
    EXPECT_EQ(boxes_.last().text, c.text);
    EXPECT_NE(set.result(), mrOk);
  }

  dlg.cbbServer->setCurrentIndex(2);
  dlg.edtServerAddr->setText("127.0.0.1");
  dlg.edtServerPort->setText("3128");
  dlg.chkCheckUser->setChecked(true);
  // setChecked emits no clicked signal, so the click handler is called by hand.
  dlg.chkCheckUserClick();
  dlg.edtUserName->setText("u1");
  dlg.edtUserPass->setText("秘密pw");
  dlg.btnOkClick();
  EXPECT_EQ(dlg.result(), mrOk);
  // The proxy kind is stored twice, as a word and as a number, and both must follow the chosen
  // index 2.
  EXPECT_EQ(ini.readString("proxy", "proxy_type"), "http");
  EXPECT_EQ(ini.readString("proxy", "ProxyType"), "2");
  EXPECT_NE(ini.readString("proxy", "password"), "秘密pw");  // not kept in plain text
  TProxyInfo proxy;
  std::vector<TLoginServerRecord> servers;
  // Reading the file back through LoadLoginServers shows that the scrambling can be undone, also
  // for characters outside ASCII, and that the port text becomes a number.
  LoadLoginServers(ini, servers, proxy);
  EXPECT_EQ(proxy.Password, "秘密pw");
  EXPECT_EQ(proxy.Port, 3128);
  EXPECT_EQ(proxy.Kind, 2);
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[1].Name, "移动三");
  EXPECT_EQ(servers[1].Port, 8003);
}

TEST_F(LoginForms, SettingsDialogEdgeCases) {
  platform::IniFile ini(Ini());
  WriteServerLines(ini, {"唯一;10.0.0.1;8001"});
  ini.writeString("proxy", "UserCheck", "1");
  TfrmCommConfig dlg(Ini());
  dlg.LoadServers();
  // A ticked user check enables its edits even with the proxy off.
  EXPECT_FALSE(dlg.edtServerAddr->isEnabled());
  EXPECT_TRUE(dlg.edtUserName->isEnabled());
  // The address column shows asterisks only.
  EXPECT_TRUE(dlg.AdvGrid_ServerList->isPasswordColumn(2));
  // cell takes the column before the row. The asterisks are a matter of display only: the cell
  // still holds the real address, which the change dialog needs.
  EXPECT_EQ(dlg.AdvGrid_ServerList->cell(2, 1), "10.0.0.1");
  // Deleting the only server leaves Count 0 and one empty row.
  dlg.AdvGrid_ServerList->setRow(1);
  boxes_.answer(MsgResult::Yes);
  dlg.btnDeleteClick();
  EXPECT_EQ(ini.readString("LoginServer", "Count"), "0");
  EXPECT_FALSE(ini.valueExists("LoginServer", "Server1"));
  // The two rows are the header and the blank one, so code that walks the rows has to expect a row
  // without a server.
  EXPECT_EQ(dlg.AdvGrid_ServerList->rowCount(), 2);
  EXPECT_EQ(dlg.AdvGrid_ServerList->cell(1, 1), "");
  // Changing a row whose name is empty does nothing.
  dlg.AdvGrid_ServerList->setRow(1);
  dlg.btnModifyClick();
  // A count of zero shows that the change dialog was never run, not merely that it was left
  // without a change.
  EXPECT_EQ(modals_.count(), 0u);
  // OK with the proxy unticked still writes every key.
  dlg.btnOkClick();
  EXPECT_EQ(dlg.result(), mrOk);
  for (const char* key :
       {"UseProxy", "ProxyType", "proxy_type", "ip", "port", "UserCheck", "user_name", "password"})
    EXPECT_TRUE(ini.valueExists("proxy", key)) << key;
  EXPECT_EQ(ini.readString("proxy", "UseProxy"), "0");
}

// Keys Client.ini leaves out read as their defaults.
TEST_F(LoginForms, MissingServerAndProxyKeysTakeTheirDefaults) {
  platform::IniFile ini(Ini());
  // Count promises two servers but only Server1 is written, so the second record has to be made up
  // wholly of defaults instead of being skipped.
  ini.writeString("LoginServer", "Count", "2");
  ini.writeString("LoginServer", "Server1", "电信一;10.0.0.1;8001");
  std::vector<TLoginServerRecord> servers;
  TProxyInfo proxy;
  LoadLoginServers(ini, servers, proxy);
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].Name + ";" + servers[0].Address + ";" + std::to_string(servers[0].Port),
            "电信一;10.0.0.1;8001");
  EXPECT_EQ(servers[1].Name + ";" + servers[1].Address + ";" + std::to_string(servers[1].Port),
            "test;127.0.0.1;8008");
  EXPECT_EQ(proxy.Enabled, 0);
  EXPECT_EQ(proxy.Kind, 0);
  EXPECT_EQ(proxy.Address + ":" + std::to_string(proxy.Port), "127.0.0.1:1080");
}

// Servers added in the settings dialog are in the file at once: the log-in
// list shows them even when the dialog is left with 取消.
TEST_F(LoginForms, TheServerListFollowsTheFileAfterTheSettingsDialogWhateverItsEnd) {
  platform::IniFile ini(Ini());
  WriteServerLines(ini, {"电信一;10.0.0.1;8001"});
  fxtest::TLoginTestHost host(Ini());
  host.LoadLoginServers();
  TfrmLogin dialog(host);
  dialog.FillServerList();
  dialog.SetConfigFile(Ini());
  // The scripts are used in the order they are queued. This one answers the settings dialog, and
  // its btnNewClick opens the next modal dialog, which takes the second script while this one is
  // still running.
  modals_.answerWith([](QDialog& d) {
    auto& settings = dynamic_cast<TfrmCommConfig&>(d);
    settings.btnNewClick();
    return static_cast<int>(mrCancel);
  });
  modals_.answerWith([](QDialog& d) {
    auto& set = dynamic_cast<TfrmSetConfig&>(d);
    set.edtName->setText(QString::fromUtf8("网通二"));
    set.edtAddress->setText("10.0.0.2");
    set.edtPort->setText("8002");
    set.btnOkClick();
    return d.result();
  });
  QTest::mouseClick(dialog.btnCommConfig, Qt::LeftButton);
  // No script may be left over; otherwise one of the two dialogs never opened and the checks below
  // would say little.
  EXPECT_EQ(modals_.unusedAnswers(), 0u);
  ASSERT_EQ(dialog.lstLoginServer->count(), 2);
  EXPECT_EQ(dialog.lstLoginServer->item(1)->text(), QString::fromUtf8("网通二"));
  // The host's own list must have been read again too, since the rows of the list widget stand for
  // its entries.
  EXPECT_EQ(host.LoginServerList().size(), 2u);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(LoginForms, SiteTestTimesEachServer) {
  // One server listens, the second line names a port where nobody does, and the third has a number
  // that is no port, so success, a refused connect and a bad port are met in one run.
  fxsim::LoginServer live(fxsim::LoginServerOptions{});
  ASSERT_EQ(live.Start(), 0);
  platform::IniFile ini(Ini());
  WriteServerLines(
      ini, {"主站;127.0.0.1;" + std::to_string(live.Port()),
            "备用站;127.0.0.1;" + std::to_string(fxtest::FreeLoopbackPort()), "坏端口;127.0.0.1;70000"});
  TfrmTestSpeed dlg(Ini());
  dlg.LoadServers();
  dlg.show();
  // Takes the server's number from 0 and adds one for the header row; the grid itself wants the
  // column first.
  auto cell = [&](int row, int col) { return dlg.AdvGridServerList->cell(col, row + 1); };
  EXPECT_FALSE(dlg.btnTest->isEnabled());
  // Just the first two rows are waited for, as they have a connect under way; 70000 is read as no
  // port at all.
  ASSERT_TRUE(fxtest::waitUntil([&] { return cell(0, 2) != "正在连接..." && cell(1, 2) != "正在连接..."; }));
  EXPECT_EQ(cell(0, 2), "连接成功");
  // The time depends on the machine, so either form of a successful measurement is accepted.
  EXPECT_TRUE(cell(0, 3) == "<1(ms)" || cell(0, 3).starts_with("=")) << cell(0, 3);
  EXPECT_EQ(cell(1, 2), "连接失败");
  EXPECT_EQ(cell(1, 3), ">99999(ms)");
  EXPECT_EQ(cell(2, 2), "连接失败");
  EXPECT_EQ(dlg.AdvGridServerList->cellFontColor(2, 1), QColor(0, 128, 0));
  EXPECT_EQ(dlg.AdvGridServerList->cellFontColor(2, 2), QColor(Qt::red));
  // The timer's handler is called directly, which spares the wait until the button is enabled
  // again.
  dlg.tmrEnableTimer();
  EXPECT_TRUE(dlg.btnTest->isEnabled());
  Grab(dlg, "site-test");
  // A double click on a row confirms that row.
  QTableView* view = dlg.AdvGridServerList->view();
  // The view's model counts rows without the header, so its row 2 is the third server, while
  // ChosenRow counts the header and gives 3. The rectangle is in viewport coordinates, so the
  // clicks go to the viewport.
  const QPoint third = view->visualRect(view->model()->index(2, 1)).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, third);
  EXPECT_EQ(dlg.result(), mrOk);
  EXPECT_EQ(dlg.ChosenRow(), 3);
  dlg.AdvGridServerList->setRow(2);
  dlg.btnOKClick();
  EXPECT_EQ(dlg.ChosenRow(), 2);
}

// The port text of a server line as the site test reads it.
TEST(SiteTestPort, ATextThatIsNoNumberTestsTheDefaultPortANumberThatIsNoPortNone) {
  const struct {
    const char* text;
    int port;
  } cases[] = {{"8008", 8008}, {"abc", 8001}, {"", 8001}, {"70000", -1}, {"-1", -1}};
  // Text that can't be read as a number falls back to 8001, while a number outside the port range
  // gives -1. This fallback differs from the 8008 that LoadLoginServers gives a server whose line
  // is missing.
  for (const auto& c : cases) EXPECT_EQ(SiteTestPort(c.text), c.port) << c.text;
}

// A server that drops the connect instead of refusing it fails after the
// time-out, and the test can be run again.
TEST_F(LoginForms, SiteTestGivesUpOnAServerThatNeverAnswersTheConnect) {
  fxtest::SilentPort silent;
  ASSERT_TRUE(silent.ok());
  platform::IniFile ini(Ini());
  WriteServerLines(ini, {"无应答站;127.0.0.1;" + std::to_string(silent.port())});
  TfrmTestSpeed dlg(Ini());
  // The short time-out keeps the test quick; the waits of 10000 below only leave room for a busy
  // machine.
  dlg.SetConnectTimeOut(200);
  dlg.LoadServers();
  dlg.show();
  auto cell = [&](int col) { return dlg.AdvGridServerList->cell(col, 1); };
  ASSERT_TRUE(fxtest::waitUntil([&] { return cell(2) != "正在连接..."; }, 10000));
  EXPECT_EQ(cell(2), "连接失败");
  EXPECT_EQ(cell(3), ">99999(ms)");
  // Nobody calls tmrEnableTimer here, so this also shows that the dialog enables its button by
  // itself.
  EXPECT_TRUE(fxtest::waitUntil([&] { return dlg.btnTest->isEnabled(); }, 10000));
}

// The windows as a trader sees them, saved for a look.
TEST_F(LoginForms, ScreenshotsOfTheLogInWindows) {
  platform::IniFile ini(Ini());
  WriteServerLines(ini, {"电信主站;10.0.0.1;8001", "网通备用站;10.0.0.2;8002", "移动站点;10.0.0.3;8003"});
  // The stored index counts from 1, so "2" selects row 1 of the list, as checked below.
  ini.writeString("LoginServer", "index", "2");
  ini.writeString("Param", "Caption", "岚拓期货网上交易");
  ini.writeString("Param", "ConfirmCodeType", "2");
  fxtest::TLoginTestHost host(Ini());
  host.LoadLoginServers();
  TfrmLogin dialog(host);
  dialog.FillServerList();
  dialog.SetConfigFile(Ini());
  dialog.show();
  QTest::keyClicks(dialog.edtFundAccount, "80001234");
  QTest::keyClicks(dialog.PasswordEdit(), "123456");
  EXPECT_EQ(dialog.lstLoginServer->currentRow(), 1);
  EXPECT_EQ(host.productTitle, "岚拓期货网上交易");
  Grab(dialog, "login");
  // The same button opens and closes the keyboard, so the picture is taken between the two calls.
  dialog.btnKeyboardClick();
  ASSERT_TRUE(dialog.KeyBoard()->isVisible());
  Grab(*dialog.KeyBoard(), "keyboard");
  dialog.btnKeyboardClick();
  EXPECT_FALSE(dialog.KeyBoard()->isVisible());

  // The proxy keys have to be in the file before the settings dialog loads it, so that its picture
  // shows the proxy edits filled in.
  ini.writeString("proxy", "UseProxy", "1");
  ini.writeString("proxy", "ProxyType", "1");
  ini.writeString("proxy", "ip", "127.0.0.1");
  ini.writeString("proxy", "port", "1080");
  TfrmCommConfig settings(Ini());
  settings.LoadServers();
  settings.show();
  Grab(settings, "settings");
  TfrmSetConfig set(1);
  set.edtName->setText(QString::fromUtf8("电信主站"));
  set.edtAddress->setText("10.0.0.1");
  set.edtPort->setText("8001");
  set.show();
  Grab(set, "server");

  TfrmWaitting wait;
  wait.show();
  Grab(wait, "wait");
  TfrmWaitting2 wait2;
  wait2.show();
  // Three steps are reported as started, so the picture has a log and not an empty window.
  for (int f : {200, 634100, 1528}) wait2.WMStepProgress(0, f);
  Grab(wait2, "wait2");
}

// The updater gets the update address as one argument, whatever it holds.
TEST_F(LoginForms, UpdaterStartsByFullPathWithTheAddressAsOneArgument) {
  const auto updater = dir_ / kUpdaterName;
  const auto out = dir_ / "args.txt";
  // A shell script serves as the updater and notes how many arguments it got and the first of
  // them. It writes args.tmp and then renames it, so args.txt is complete as soon as it exists,
  // which the wait below relies on.
  testing::writeBytes(updater,
                      "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.tmp\" && mv "
                      "\"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
  // The file is written as plain data and could not be started without the execute right.
  std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
  // An updater of the same name from another folder runs meanwhile (here a
  // copy of sleep, told to wait): it is not this program's, so it does not
  // hold this one back, while that folder's own is not started twice.
  const auto elsewhere = dir_ / "other";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::copy_file("/bin/sleep", elsewhere / kUpdaterName);
  // The URL is handed to the copied sleep as its argument, so that process stays alive for 30
  // seconds while the checks run.
  platform::IniFile(elsewhere / "Client.ini").writeString("在线升级", "URL", "30");
  // Finds processes by the full path of their program, not by name, and kills them when it goes
  // out of scope. That way the sleeping copy is ended even when an ASSERT leaves the test early.
  struct Ours {
    std::filesystem::path program;
    std::vector<int> pids() const {
      std::vector<int> found;
      for (const auto& p : platform::listProcesses())
        if (p.exePath == program.string()) found.push_back(p.pid);
      return found;
    }
    ~Ours() {
      for (int pid : pids()) ::kill(pid, SIGKILL);
    }
  } other{elsewhere / kUpdaterName};
  ASSERT_TRUE(StartOnlineUpdater(elsewhere, elsewhere / "Client.ini"));
  // The second start is tried only once the first process is seen under its own path, so that the
  // refusal can be put down to that running copy.
  ASSERT_TRUE(fxtest::waitUntil([&] { return other.pids().size() == 1; }));
  EXPECT_FALSE(StartOnlineUpdater(elsewhere, elsewhere / "Client.ini"));
  EXPECT_EQ(other.pids().size(), 1u);

  platform::IniFile ini(Ini());
  WriteUpdateSettings(ini, "3", "/patch;touch hacked $(id)", "10.0.0.5");
  ASSERT_TRUE(StartOnlineUpdater(dir_, Ini()));
  ASSERT_TRUE(fxtest::waitUntil([&] { return std::filesystem::exists(out); }));
  // The leading 1 is the argument count: the blank, the semicolon and the $(id) all arrive
  // unchanged inside one argument, so no shell has split or run the text on its way.
  EXPECT_EQ(testing::readBytes(out), "1|10.0.0.5 /patch;touch hacked $(id)");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "hacked"));
  // This folder was never created, so there is no program to start and the call has to report
  // false.
  EXPECT_FALSE(StartOnlineUpdater(dir_ / "missing", Ini()));
}

}  // namespace
}  // namespace fxdesk
