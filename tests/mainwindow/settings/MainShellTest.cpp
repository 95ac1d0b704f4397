/*
 * Drives the main window's menu, hot keys, screen lock, mini window and status bar through a real
 * TfrmMain built on a temporary folder. The tests click menu items by name or call the shell's
 * handlers, then read back window visibility, shortcut texts and label sizes. Message boxes and
 * modal dialogs are answered by scripts queued before the click that opens them, because the click
 * returns only after the dialog has been answered. Programs, documents, trade pages and the mini
 * window are reached through hooks, which the tests replace with lambdas that record the call.
 * Settings pass through files in the account's user folder, so a test can clear the menu and load
 * again to prove what was stored.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <array>

#include "dialogs/ModalResults.h"
#include "dialogs/info/ufrmSetMenuHotKey.h"
#include "dialogs/lock/ufrmLock.h"
#include "mainwindow/settings/uMainShell.h"
#include "mainwindow/ufrmMain.h"
#include "platform/core/Paths.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/ShortCutKeys.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/window/settings/uMainMenu.h"

namespace fxdesk {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::ui::MsgResult;

class MainShellTest : public testing::TempDirTest {
 protected:
  // The base class runs first because the form and the user folder are built on dir_. The session
  // holds the password encrypted, while the lock test types the plain "123456" that must match it.
  void SetUp() override {
    TempDirTest::SetUp();
    form = std::make_unique<TfrmMain>(nullptr, dir_);
    userDir = dir_ / "80001234";
    fs::create_directories(userDir);
    form->FormState().FUserDir = userDir;
    SetSessionFundAccount(form->Session(), "80001234");
    SetSessionPassword(form->Session(), EncryptText("123456"));
    form->show();
  }
  // The form is destroyed before the base class cleans up, so it does not outlive the folder it
  // was built on.
  void TearDown() override {
    form.reset();
    TempDirTest::TearDown();
  }
  TMainShell& Shell() { return form->Shell(); }
  // An empty result means that the item has no shortcut. The item must exist, since the pointer is
  // used unchecked.
  std::string KeyOf(const char* item) {
    return platform::ui::textOfKeySequence(Shell().MainMenu().Item(item)->shortcut());
  }
  // The body is converted to GBK to agree with the encoding named in the XML header. The header
  // and the closing tag are plain ASCII, whose bytes are the same in both encodings.
  void WriteHotKeys(const std::string& xmlBody) {
    testing::writeBytes(userDir / "menuhotkeycfg.xml",
                        "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<MenuShorCut version=\"1.0\">" +
                            platform::utf8ToGbk(xmlBody) + "</MenuShorCut>\n");
  }

  // Members are destroyed in reverse order, so each scoped object goes before the presenter or
  // runner it refers to, and the form goes before all four. Keep this order when adding members.
  platform::ui::ScriptedPresenter boxes;
  platform::ui::ScopedMessageBoxPresenter scopedBoxes{boxes};
  platform::ui::ScriptedModalRunner modals;
  platform::ui::ScopedModalRunner scopedModals{modals};
  std::unique_ptr<TfrmMain> form;
  fs::path userDir;
};

TEST_F(MainShellTest, MenuHasItsItemsAndEachActs) {
  TMainMenu& menu = Shell().MainMenu();
  EXPECT_EQ(form->menuBar()->objectName(), "mmMain");
  EXPECT_EQ(menu.MenuCount(), 6);
  const struct {
    const char* name;
    const char* caption;
  } items[] = {{"N1", "委托下单"},
               {"NNormalEntrust", "普通委托"},
               {"mniNExit", "退出系统"},
               {"NLockScreen", "锁屏"},
               {"mniNMenuHotKey", "菜单快捷键设置"},
               {"NShowStatus", "显示状态栏"},
               {"mniNPersonLink", "个性化链接"},
               {"mniNAbout", "关于"}};
  // The ASSERT ends the test at a missing item, before the next line would use a null pointer.
  for (const auto& i : items) {
    ASSERT_NE(menu.Item(i.name), nullptr) << i.name;
    EXPECT_EQ(menu.Item(i.name)->text().toStdString(), i.caption);
  }
  // The main window connects the items of the other components' windows.
  EXPECT_EQ(menu.UnconnectedItems(), std::vector<std::string>{});
  int clicks = 0;
  // Replaces the item's action after the form has connected its own. The lambda refers to a local
  // counter, so the item must not be clicked once this test body has ended.
  menu.Actions()["NShowSysMsg"] = [&] { ++clicks; };
  menu.Click("NShowSysMsg");
  EXPECT_EQ(clicks, 1);
}

// Each edition's own items stand where its form puts them in the menus both
// editions share.
TEST(MainMenuLayout, EachEditionsItemsStandInTheSharedMenus) {
  // Joins the item names of one menu, each followed by a comma, with "-" for an item whose name is
  // empty. A menu absent from the layout gives an empty text, which fails the comparison instead
  // of passing unnoticed.
  const auto names = [](const std::vector<TMainMenuGroup>& layout, std::string_view menu) {
    std::string out;
    for (const TMainMenuGroup& group : layout)
      if (group.Name == menu)
        for (const TMainMenuItem& item : group.Items) out += (*item.Name != '\0' ? item.Name : "-") + ","s;
    return out;
  };
  const struct {
    const char* edition;
    const std::vector<TMainMenuGroup>& layout;
    const char* entrust;  // N1 委托下单
    const char* config;   // N3 系统配置
  } cases[] = {
      {"fxdesk", MainMenuLayout(), "NNormalEntrust,mniMiniEntrust,mniNBasketPlug,mniNCommEntrust,-,mniNExit,",
       "NLockScreen,NChangePass,-,NSelfPriceSelect,mniNSelfArbiPriceSelect,NQuickCode,NQuickModel,-,"
       "mniNMenuHotKey,NEntrustConfig,NPriceLink,"},
      {"vip", vip::MainMenuLayout(), "NNormalEntrust,mniMiniEntrust,mniNQuickWithDrawAll,-,mniNExit,",
       "NLockScreen,NChangePass,-,NSelfPriceSelect,NQuickCode,NQuickModel,-,mniNMenuHotKey,NEntrustConfig,"
       "NPriceConfig,NPriceLink,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    EXPECT_EQ(c.layout.size(), 6u);
    EXPECT_EQ(names(c.layout, "N1"), c.entrust);
    EXPECT_EQ(names(c.layout, "N3"), c.config);
  }
}

TEST_F(MainShellTest, ShortCutsComeFromTheFileAndGoBackToIt) {
  // The file names items by their captions, not by their object names: "锁屏" is NLockScreen and
  // "关于" is mniNAbout.
  WriteHotKeys(
      "<enum menuname=\"锁屏\" hotkeys=\"Ctrl+L\"/><enum menuname=\"关于\" hotkeys=\"Shift+Ctrl+Alt+9\"/>");
  ASSERT_TRUE(Shell().MainMenu().LoadShortCuts(userDir));
  EXPECT_EQ(KeyOf("NLockScreen"), "Ctrl+L");
  EXPECT_EQ(KeyOf("mniNAbout"), "Shift+Ctrl+Alt+9");
  // A third key is set only in memory, so its return after the clear and the second load proves
  // that the save wrote it beside the two from the file.
  Shell().MainMenu().Item("NHelp")->setShortcut(platform::ui::keySequenceOfText("Alt+H"));
  ASSERT_TRUE(Shell().MainMenu().SaveShortCuts(userDir));
  Shell().MainMenu().ClearShortCuts();
  EXPECT_EQ(KeyOf("NLockScreen"), "");
  ASSERT_TRUE(Shell().MainMenu().LoadShortCuts(userDir));
  EXPECT_EQ(KeyOf("NHelp"), "Alt+H");
  EXPECT_EQ(KeyOf("NLockScreen"), "Ctrl+L");
}

TEST_F(MainShellTest, LockScreenHidesTheWindowAndItsKeysUntilThePasswordIsTyped) {
  // The lock item gets a key first, so that its removal during the lock and its return afterwards
  // can both be seen.
  WriteHotKeys("<enum menuname=\"锁屏\" hotkeys=\"Ctrl+L\"/>");
  Shell().MainMenu().LoadShortCuts(userDir);
  // Runs while the lock dialog is open, the only time the hidden window and the cleared keys can
  // be observed. The cast to a reference throws if some other dialog appears.
  modals.answerWith([&](QDialog& d) {
    auto& lock = dynamic_cast<TfrmLock&>(d);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(KeyOf("NLockScreen"), "");    // no hot key behind the lock
    Shell().Timers().Hooks().LockScreen();  // the auto lock meanwhile: nothing
    lock.edtPass->setText("123456");
    lock.btnOkClick();
    return lock.result();
  });
  Shell().MainMenu().Click("NLockScreen");
  // A count of one also shows that the auto lock hook, called while the screen was already locked,
  // opened no second dialog.
  EXPECT_EQ(modals.count(), 1u);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(KeyOf("NLockScreen"), "Ctrl+L");

  // The second round is closed without a password, so the window must stay hidden.
  modals.answer(mrCancel);
  Shell().NLockScreenClick();
  EXPECT_FALSE(form->isVisible());  // closed: the program ends
}

TEST_F(MainShellTest, ShortCutEditorKeepsEditsOnlyOnExit) {
  testing::writeBytes(userDir / "ZiZizuv.ini", "[HotKey]\r\nSB=Q\r\nBB=Ctrl+W\r\n");
  // Queues the script and then opens the editor, which runs it before returning. Both rounds make
  // the same edit and differ only in how the editor is left.
  auto edit = [&](int result) {
    modals.answerWith([&, result](QDialog& d) {
      auto& editor = dynamic_cast<TfrmSetMenuHotKey&>(d);
      // Rows of the menu list count from 0, so 2 is the third menu. In the grid below, row 1 holds
      // that menu's first item.
      editor.lstMenuList->setCurrentRow(2);  // 系统配置
      editor.lstMenuListClick();
      editor.AdvGridShortCutClickCell(1, 0);  // 锁屏
      EXPECT_EQ(editor.edtMenuName->text(), "锁屏");
      editor.edtShortCut->setText("Ctrl+K");
      editor.btnModifyClick();
      if (result == mrOk)
        editor.btnExit->click();
      else
        editor.reject();
      return editor.result();
    });
    Shell().mniNMenuHotKeyClick();
  };
  // The Modify button was pressed in this round too, yet leaving by reject changes neither the
  // shortcut in memory nor the disk.
  edit(mrCancel);
  EXPECT_EQ(KeyOf("NLockScreen"), "");
  EXPECT_FALSE(fs::exists(userDir / "menuhotkeycfg.xml"));
  edit(mrOk);
  EXPECT_EQ(KeyOf("NLockScreen"), "Ctrl+K");
  // Clearing first makes the last check depend on the file and not on what the editor left in
  // memory.
  Shell().MainMenu().ClearShortCuts();
  Shell().MainMenu().LoadShortCuts(userDir);
  EXPECT_EQ(KeyOf("NLockScreen"), "Ctrl+K");
}

TEST_F(MainShellTest, ShortCutEditorCapturesAndRefusesTakenKeys) {
  // Modifiers are written in the fixed order Shift, Ctrl, Alt. Shift turns the 5 key into a
  // percent sign on common layouts, so both key codes must give "Shift+Ctrl+5". A keypad digit and
  // a function key give an empty text.
  const struct {
    int key;
    bool shift, ctrl, alt, keypad;
    const char* text;
  } keys[] = {{Qt::Key_A, false, false, false, false, "A"},
              {Qt::Key_5, true, true, false, false, "Shift+Ctrl+5"},
              {Qt::Key_Percent, true, true, false, false, "Shift+Ctrl+5"},
              {Qt::Key_Z, true, true, true, false, "Shift+Ctrl+Alt+Z"},
              {Qt::Key_Z, false, true, true, false, "Ctrl+Alt+Z"},
              {Qt::Key_5, false, true, false, true, ""},
              {Qt::Key_F3, false, true, false, false, ""}};
  for (const auto& k : keys)
    EXPECT_EQ(CapturedKeyText(k.key, k.shift, k.ctrl, k.alt, k.keypad), k.text) << k.text;

  // Taken keys come from three places: the settings file (Ctrl+Q), another menu item (Ctrl+B) and
  // the text passed to the editor (Alt+X).
  testing::writeBytes(userDir / "ZiZizuv.ini", "[HotKey]\r\nSB=Ctrl+Q\r\nBB= \r\n");
  Shell().MainMenu().Item("mniNAbout")->setShortcut(platform::ui::keySequenceOfText("Ctrl+B"));
  TfrmSetMenuHotKey editor(form->menuBar(), userDir, "Alt+X");
  // Letter case counts differently by source: "ctrl+q" matches the file's Ctrl+Q, while "alt+x"
  // does not match the editor's Alt+X. An empty text is not taken, so a key can be removed.
  const struct {
    const char* text;
    bool taken;
  } cases[] = {{"", false},     {"Ctrl+B", true}, {"ctrl+q", true},
               {"Alt+X", true}, {"alt+x", false}, {"Ctrl+Y", false}};
  for (const auto& c : cases) EXPECT_EQ(editor.IsKeyTaken(c.text), c.taken) << c.text;

  editor.show();
  editor.lstMenuList->setCurrentRow(2);
  editor.lstMenuListClick();
  editor.AdvGridShortCutClickCell(1, 0);
  // The field accepts a lone letter; the refusal comes only when Modify is pressed.
  QTest::keyClick(editor.edtShortCut, Qt::Key_A);
  EXPECT_EQ(editor.edtShortCut->text(), "A");
  editor.btnModifyClick();
  EXPECT_EQ(boxes.last().text, "菜单快捷键只支持组合键，请重新设置！");
  QTest::keyClick(editor.edtShortCut, Qt::Key_B, Qt::ControlModifier);
  editor.btnModifyClick();
  EXPECT_EQ(boxes.last().text, "快捷键[Ctrl+B]已经被占用，请使用其他快捷键！");
  // Neither refused attempt may have reached the menu item.
  EXPECT_EQ(KeyOf("NLockScreen"), "");
}

TEST_F(MainShellTest, HelperLibrariesLoadOnlyByFullPath) {
  // The bare name is refused although the system loader could find it by its own search. The
  // second path is absolute but has no file behind it, so it gives the same box. The third library
  // loads and lacks a function "x", which gives the other message.
  const struct {
    fs::path library;
    const char* box;
  } cases[] = {{"libm.so.6", "动态链接库调用失败！"},
               {dir_ / "libpickerlib.so", "动态链接库调用失败！"},
               {"/lib/x86_64-linux-gnu/libm.so.6", "GetProcAddress错误！"}};
  for (const auto& c : cases) {
    // Skips the system library on machines that keep it elsewhere. Only paths that begin with
    // /lib/ are skipped, so the absent file in dir_ is still tried.
    if (c.library.is_absolute() && c.library.string().rfind("/lib/", 0) == 0 && !fs::exists(c.library))
      continue;
    boxes.clear();
    EXPECT_NE(Shell().CallHelperLibrary(c.library, "x"), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, c.box);
    EXPECT_EQ(boxes.last().caption, "错误信息");
  }
  // The .dll ending is removed, then "lib" goes in front and ".so" behind, so names with and
  // without the ending follow one pattern.
  EXPECT_EQ(HelperLibraryPath("/opt/fx", "Printer.dll"), fs::path("/opt/fx/libPrinter.so"));
  EXPECT_EQ(HelperLibraryPath("/opt/fx", "pickerlib"), fs::path("/opt/fx/libpickerlib.so"));
}

TEST_F(MainShellTest, UpdaterHelpSiteSwitchAndPagesGoThroughTheirHooks) {
  std::vector<std::string> started, opened;
  // Records the path and the arguments as one text and starts nothing.
  Shell().Hooks().StartProgram = [&](const fs::path& p, std::string_view a) {
    started.push_back(p.string() + " " + std::string(a));
    return true;
  };
  Shell().Hooks().OpenDocument = [&](std::string_view t) {
    opened.emplace_back(t);
    return true;
  };
  Shell().MainMenu().Click("NUpdate");
  EXPECT_EQ(started, std::vector<std::string>{(dir_ / "patchwing").string() + " fxdesk"});
  Shell().MainMenu().Click("NHelp");
  EXPECT_EQ(opened, std::vector<std::string>{(dir_ / "help.chm").string()});
  // The answer is queued before the double click that asks the question. With No, the window stays
  // and the list of started programs keeps its single entry.
  boxes.answer(MsgResult::No);
  Shell().pnlChangeSiteDblClick();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(started.size(), 1u);

  std::vector<int> pages;
  Shell().Hooks().ShowTradePage = [&](int p) { pages.push_back(p); };
  // Nine keys give seven entries: F3 to F9 open the pages in the order listed, and the last three
  // keys together add only -1.
  for (const char* key : {"F3", "F4", "F6", "F7", "F8", "F9", "F10", "F5", ""}) Shell().SwitchTradePage(key);
  // F9 is the flow page (the pre-order page between has no key); F10
  // without the right: refresh only.
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4, 6, -1}));
  // The right is granted on the running form and applies at the next key, so it is looked up at
  // the time of the switch.
  form->Operator().BankTransferAllowed = 1;
  Shell().SwitchTradePage("F10");
  EXPECT_EQ(pages.back(), kBankTradePage);
  std::vector<int> grids;
  Shell().Hooks().GridStyleDialog = [&](int g) { grids.push_back(g); };
  // Four names give three entries, because an unknown grid opens no dialog.
  for (const char* g : {"AdvGridPrice_Select", "AdvGridQueryHoldF", "AdvGridPrice_Arbit", "Other"})
    Shell().ShowGridStyleDialog(g);
  EXPECT_EQ(grids, (std::vector<int>{0, 14, 12}));
}

TEST_F(MainShellTest, MiniWindowOpensAtItsStoredPlaceOrCentred) {
  WriteHotKeys("<enum menuname=\"锁屏\" hotkeys=\"Ctrl+L\"/>");
  Shell().MainMenu().LoadShortCuts(userDir);
  std::vector<std::optional<QPoint>> places;
  // Stands in for the mini window: it receives the place to open at and returns the place where it
  // was closed. The checks inside run while the main window is hidden and its keys are off.
  Shell().Hooks().RunMiniWindow = [&](std::optional<QPoint> place) {
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(KeyOf("NLockScreen"), "");
    places.push_back(place);
    return QPoint(40, 30);
  };
  // The member initialiser saves the old program folder before the constructor body replaces it.
  // The destructor puts it back even when an ASSERT leaves the test early, so later tests do not
  // see this folder.
  struct Folder {
    fs::path before = platform::programFolder();
    explicit Folder(const fs::path& dir) { platform::setProgramFolder(dir); }
    ~Folder() { platform::setProgramFolder(before); }
  } folder(dir_);
  // MiniY=99999 lies beyond the screen, so the first click passes no place. The hook's (40, 30) is
  // then stored, and the second click finds it.
  testing::writeBytes(userDir / "ZiZizuv.ini", "[Position]\r\nMiniX=0\r\nMiniY=99999\r\n");
  Shell().MainMenu().Click("mniMiniEntrust");  // beyond the screen: centred
  Shell().MainMenu().Click("mniMiniEntrust");  // where it closed last time
  // The size is asserted before the entries are indexed.
  ASSERT_EQ(places.size(), 2u);
  EXPECT_FALSE(places[0].has_value());
  EXPECT_EQ(places[1], QPoint(40, 30));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(KeyOf("NLockScreen"), "Ctrl+L");
}

TEST_F(MainShellTest, ReconnectQueueHoldsEachLinkOnce) {
  // The queue keeps the order of first arrival: 1, 2, 1, 1, 2 becomes 1, 2.
  for (const char* link : {"1", "2", "1", "1", "2"}) form->AddToReconnectQueue(link);
  EXPECT_EQ(form->ReconnectQueue(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(MainShellTest, LinkImagesTellTheStateOfEachSite) {
  // Only the trade side gets a name and a state, and state 0 reads as normal. The other side is
  // left as built, so its box shows empty brackets and reports a broken link.
  form->SiteInfo().FTradeSiteName = "电信";
  form->SetLinkIconState(TLinkSide::Trade, 0);
  Shell().imgNetDblClick();
  EXPECT_EQ(boxes.last().text, "交易站点[电信]通讯正常！");
  Shell().imgInfoNetDblClick();
  EXPECT_EQ(boxes.last().text, "主推站点[]通讯断开！");
  EXPECT_EQ(boxes.last().icon, platform::ui::MsgIcon::Error);
}

TEST_F(MainShellTest, NarrowWindowShowsTheClocksWholeAndTheStatusLineInTheRoomLeft) {
  form->resize(796, 632);
  const QString message = QStringLiteral("『查持仓』返回成功！");
  form->ShowStatusMessage(kStatusInfo, message.toStdString());
  auto* status = form->statusBar()->findChild<QLabel*>(QStringLiteral("pnlReturnMsg"));
  const auto* siteSwitch = form->statusBar()->findChild<QLabel*>(QStringLiteral("pnlChangeSite"));
  ASSERT_NE(status, nullptr);
  ASSERT_NE(siteSwitch, nullptr);
  QLabel* clocks = Shell().ClockBar();
  // With all offsets at 0 the clock text is short enough for the message to fit whole. The other
  // offsets lengthen it, and then only the clocks must be complete.
  struct Case {
    std::array<std::int32_t, 4> offsets;
    bool messageWhole;  // the local time alone leaves the message its room
  } cases[] = {{{0, 0, 0, 0}, true}, {{1000, -2000, 0, 60000}, false}};
  for (const Case& c : cases) {
    form->FormState().FExchTimeDiff = c.offsets;
    Shell().UpdateClockBar();
    // No event loop runs here, so the pending layout requests are delivered by hand. Without this
    // the widths below would be those from before the new clock text.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Compares the pixel width of the text with the room inside the label; a narrower label would
    // cut the clocks off.
    const int clockText = clocks->fontMetrics().horizontalAdvance(clocks->text());
    EXPECT_GE(clocks->contentsRect().width(), clockText) << clocks->text().toStdString();
    EXPECT_LE(clocks->geometry().right(), siteSwitch->x()) << clocks->text().toStdString();
    if (c.messageWhole) {
      EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(message));
    }
  }
}

}  // namespace
}  // namespace fxdesk
