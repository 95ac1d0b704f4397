// The VIP main window from its start to its end against fxsim, as fxdesk's
// hand-over starts it: the hidden log-in, the post-login step requests in
// their order, the window as the trader then sees it, a back end that goes
// away and comes back, and the requests of the shutdown.

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <algorithm>

#include "VipWindowFixture.h"
#include "dialogs/lock/ufrmLock.h"
#include "dialogs/lock/ufrmSetIdentityInfo.h"
#include "dialogs/login/uClientIni.h"
#include "dialogs/login/uSelfComponent.h"
#include "dialogs/login/ufrmWaitting.h"
#include "mainwindow/settings/uMainMenu.h"
#include "mainwindow/settings/uMoveLabel.h"
#include "mainwindow/startup/uShellTimers.h"
#include "platform/core/TextUtil.h"
#include "support/SteppedTickClock.h"
#include "vip/dialogs/login/ufrmLogin.h"
#include "vip/window/prices/uPriceColumns.h"
#include "vip/window/prices/uPricePages.h"
#include "vip/window/settings/uMainShell.h"
#include "vip/window/startup/uTradeCore.h"

namespace viptest {
namespace {

std::string ClientName() { return fxtest::DemoScenario().FindAccount(kVipAccount)->clientName; }

// The requests of a list with the repeated pages of one number folded.
std::vector<std::int32_t> Folded(std::vector<std::int32_t> numbers) {
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// The log-in dialog the failed hidden log-in shows: the trader reads why
// and closes it. shownToTrader: whether it was shown.
platform::ui::ScriptedModalRunner::Action ReadAndClose(bool& shownToTrader) {
  return [&shownToTrader](QDialog& d) {
    auto& login = dynamic_cast<vip::TfrmLogin&>(d);
    d.show();
    fxtest::waitUntil([&] { return d.result() != 0 || (login.ShownToUser() && login.btnLogin->isEnabled()); },
                      15000);
    shownToTrader = login.ShownToUser();
    if (d.result() == 0) QTest::keyClick(&d, Qt::Key_Escape);  // the trader closes it
    const int result = d.result();
    d.hide();
    return result;
  };
}

// A log-in server that refuses the client's version: the reply stores
// nothing, the trader reads the refusal on the dialog that is now shown and
// may close it; Client.ini is byte for byte what it was.
TEST_F(VipWindowE2E, AVersionRefusalOfTheLogInServerShowsTheDialogAndLeavesClientIniAsItWas) {
  constexpr char kRefused[] = "客户端版本低于最低限制版本[9.0.0.0],系统拒绝登录!";
  const struct {
    fxsim::LoginReplyMode mode;
    const char* box;
  } cases[] = {
      {fxsim::LoginReplyMode::RefuseMode0, kRefused},
      // This edition's dialog starts no updater: an offered update is a refusal.
      {fxsim::LoginReplyMode::RefuseMode1, kRefused},
      {fxsim::LoginReplyMode::RefuseOtherMode, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    form_.reset();
    loginServer_->SetMode(c.mode);
    const std::string before = fxdesk::testing::readBytes(dir_ / "Client.ini");
    boxes_.clear();
    if (c.box != nullptr) boxes_.expect(c.box, platform::ui::MsgResult::Ok);
    bool shownToTrader = false;
    StartProgram({}, ReadAndClose(shownToTrader));
    EXPECT_TRUE(shownToTrader);
    EXPECT_FALSE(form_->LoggedIn());
    EXPECT_EQ(UnexpectedBoxes(),
              c.box != nullptr ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    EXPECT_EQ(boxes_.unusedAnswers(), 0u);
    EXPECT_EQ(fxdesk::testing::readBytes(dir_ / "Client.ini"), before);
  }
  boxes_.clear();  // every box was expected
}

// An account of fxdesk's subsystem handed over: the back end refuses the
// hidden log-in in the system's words, which the trader reads on the log-in
// dialog that is now shown, and closes it.
TEST_F(VipWindowE2E, AnAccountOfTheOtherSubsystemIsRefusedInTheBackEndsWords) {
  constexpr char kNotHere[] = "客户不属于本子系统";
  handOverAccount_ = "80001234";
  boxes_.expect(kNotHere, platform::ui::MsgResult::Ok);
  bool shownToTrader = false;
  StartProgram({}, ReadAndClose(shownToTrader));
  EXPECT_TRUE(shownToTrader);
  EXPECT_FALSE(form_->LoggedIn());
  EXPECT_EQ(UnexpectedBoxes(), std::vector<std::string>{kNotHere});
  boxes_.clear();  // the one box was expected
}

// The hidden log-in reaches no log-in server: Client.ini lists none, or the
// one it lists is down. The trader reads why on the log-in dialog that is
// now shown, closes it, and the program ends without logging in.
TEST_F(VipWindowE2E, ALogInServerMissingOrDownShowsTheDialogWithItsReason) {
  const std::string down = "停用站点;127.0.0.1;" + std::to_string(loginServer_->Port());
  loginServer_->Stop();
  const struct {
    const char* name;
    std::vector<std::string> servers;
    const char* box;
  } cases[] = {
      {"no server", {}, "找不到登录服务器信息，请重新安装客户端程序或联系服务提供商！"},
      {"server down", {down}, "由于网络或其他原因导致不能连接登录服务器,请更换其它站点重试！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form_.reset();
    platform::IniFile ini(dir_ / "Client.ini");
    fxdesk::WriteServerLines(ini, c.servers);
    boxes_.clear();
    boxes_.expect(c.box, platform::ui::MsgResult::Ok);
    bool shownToTrader = false;
    StartProgram({}, ReadAndClose(shownToTrader));
    EXPECT_TRUE(shownToTrader);
    EXPECT_FALSE(form_->LoggedIn());
    EXPECT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }));
    EXPECT_EQ(UnexpectedBoxes(), std::vector<std::string>{c.box});
    EXPECT_EQ(boxes_.unusedAnswers(), 0u);
  }
  boxes_.clear();  // every box was expected
}

// The back end refuses the hidden log-in and then the trader's two tries by
// hand: the third refusal says the program ends, and it ends without
// logging in.
TEST_F(VipWindowE2E, TheThirdRefusedLogInEndsTheProgram) {
  constexpr char kNotHere[] = "客户不属于本子系统";
  constexpr char kThird[] = "登录错误次数已达3次,系统将自动退出！";
  handOverAccount_ = "80001234";
  for (int i = 0; i < 3; ++i) boxes_.expect(kNotHere, platform::ui::MsgResult::Ok);
  boxes_.expect(kThird, platform::ui::MsgResult::Ok);
  StartProgram({}, [&](QDialog& d) {
    auto& login = dynamic_cast<vip::TfrmLogin&>(d);
    d.show();
    for (int tried = 1; tried < 3 && d.result() == 0; ++tried) {
      if (!fxtest::waitUntil([&] { return login.ShownToUser() && login.btnLogin->isEnabled(); }, 15000))
        break;
      const std::size_t before = boxes_.count();
      QTest::keyClicks(login.PasswordEdit(), kVipPassword);
      if (login.edtPicPass->isVisible()) fxtest::TypeInto(login.edtPicPass, login.VerifyCode());
      QTest::mouseClick(login.btnLogin, Qt::LeftButton);
      fxtest::waitUntil([&] { return d.result() != 0 || boxes_.count() > before; }, 15000);
    }
    fxtest::waitUntil([&] { return d.result() != 0; }, 15000);
    const int result = d.result();
    d.hide();
    return result;
  });
  EXPECT_FALSE(form_->LoggedIn());
  EXPECT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }));
  EXPECT_EQ(UnexpectedBoxes(), (std::vector<std::string>{kNotHere, kNotHere, kNotHere, kThird}));
  EXPECT_EQ(boxes_.unusedAnswers(), 0u);
  boxes_.clear();  // every box was expected
}

// The trader sets the screen to lock after a minute without input: once
// the minute has passed the window hides behind the lock dialog, and the
// password brings it back.
TEST_F(VipWindowE2E, TheScreenLocksAfterTheIdleMinutesTheTraderSet) {
  fxtest::SteppedTickClock clock;
  platform::setTickClock(&clock);
  struct Restore {
    ~Restore() { platform::setTickClock(nullptr); }
  } restore;
  LogInActive();
  SetEntrySettings([](vip::TfrmEntrustConfig& d) {
    fxtest::ClickPage(d.pgc1, "常规");
    if (!d.chkAutoLock->isChecked()) fxtest::ClickBox(d.chkAutoLock);
    fxtest::TypeInto(d.edtAutoLock, "1");
  });
  bool hidden = false;
  modals_.answerWith([&](QDialog& d) {
    auto& lock = dynamic_cast<fxdesk::TfrmLock&>(d);
    lock.show();
    hidden = !form_->isVisible();
    QTest::keyClicks(lock.FPasswordEdit, kVipPassword);
    QTest::mouseClick(lock.btnOk, Qt::LeftButton);
    return d.result();
  });
  const std::size_t before = modals_.count();
  clock.Advance(60 * 1000);
  ASSERT_TRUE(fxtest::waitUntil([&] { return modals_.count() > before; }, 5000));
  EXPECT_TRUE(modals_.wasShown("TfrmLock"));
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(fxtest::waitUntil([&] { return form_->isVisible(); }));
  form_.reset();  // the program ends on the clock it ran on
}

TEST_F(VipWindowE2E, TheHiddenLogInRunsTheStepsInOrderAndShowsTheAccount) {
  LogIn();
  // The last margin page asks for the orders once, whichever step runs
  // meanwhile.
  ASSERT_TRUE(sim_->WaitForRequest(vip::FN_QUERY_ENTRUSTS, 5s));
  std::vector<std::int32_t> trade = VipRequests(fxsim::Link::Trade);
  EXPECT_EQ(std::erase(trade, vip::FN_QUERY_ENTRUSTS), 1u);
  // So does the entry once for its available money.
  ASSERT_TRUE(sim_->WaitForRequest(vip::FN_QUERY_FUND, 5s));
  trade = VipRequests(fxsim::Link::Trade);
  std::erase(trade, vip::FN_QUERY_ENTRUSTS);
  EXPECT_EQ(std::erase(trade, vip::FN_QUERY_FUND), 1u);
  // The log-in and the step requests, in the order of the steps.
  EXPECT_EQ(Folded(trade),
            (std::vector<std::int32_t>{
                vip::FN_VERIFY_CLIENT, vip::FN_REPORT_CLIENT_INFO, vip::FN_QUERY_DICTIONARY,
                vip::FN_QUERY_IDENTITY_INFO, vip::FN_QUERY_TRADE_ACCOUNTS, vip::FN_GET_EXCHANGE_TIME,
                vip::FN_QUERY_SYSTEM_MESSAGES, vip::FN_GET_CFMMC_KEY, vip::FN_QUERY_CONTRACT_MARGINS}));
  const auto login = sim_->Requests(vip::FN_REPORT_CLIENT_INFO);
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].ValueOr("remark"), "VIP Login");
  // Step 103: the account's pushes on the push link, in their order (the
  // quotes of the rows in view come and go with the price pages). They go
  // out on their own link: the trade link's requests do not say they have
  // arrived.
  std::vector<std::pair<std::int32_t, int>> pushes;
  fxtest::waitUntil(
      [&] {
        pushes.clear();
        for (const auto& r : sim_->Requests())
          if (r.session.link == fxsim::Link::Push && r.packetType == 0 && r.issueType != vip::ISSUE_QUOTE)
            pushes.emplace_back(r.functionNo, r.issueType);
        return pushes.size() >= 4;
      },
      5000);
  EXPECT_EQ(pushes,
            (std::vector<std::pair<std::int32_t, int>>{{vip::FN_SUBSCRIBE, vip::ISSUE_ORDER_REPORT},
                                                       {vip::FN_SUBSCRIBE, vip::ISSUE_SYSTEM_MESSAGE},
                                                       {vip::FN_SUBSCRIBE, vip::ISSUE_SYSTEM_MESSAGE},
                                                       {vip::FN_SUBSCRIBE, vip::ISSUE_SYSTEM_MESSAGE}}));
  for (const char* key : {"1/80009001", "1/0", "0/0"})
    EXPECT_TRUE(sim_->WaitForSubscription(fxsim::kIssueSystemMessage, key, 5s)) << key;
  EXPECT_TRUE(sim_->WaitForSubscription(fxsim::kIssueOrderReport, "1/80009001", 5s));

  // What the trader sees: the window, shown, titled with the account; both
  // links up; nothing failed on the status line.
  EXPECT_EQ(form_->windowTitle().toStdString(),
            std::string("岚拓期货网上交易V5.0(QRT)--『") + kVipAccount + ":" + ClientName() + "』");
  EXPECT_EQ(form_->ApplicationTitle(), std::string("『") + kVipAccount + "』--" + ClientName());
  // Box and window titles stay as they are: nothing is appended to them.
  EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(QString::fromUtf8(kVipAccount)));
  EXPECT_TRUE(form_->isVisible());
  EXPECT_FALSE(form_->Steps().WaitWindow() && form_->Steps().WaitWindow()->isVisible());
  EXPECT_EQ(form_->Shell().LinkIconState(vip::TLinkSide::Trade), 0);
  EXPECT_EQ(form_->Shell().LinkIconState(vip::TLinkSide::Push), 0);
  // The status bar at the first window size (the default, held within the
  // screen): the log-in server's notice whole where it starts scrolling,
  // the exchange clock beside it.
  const fxdesk::TMoveLabel* notice = form_->Shell().MoveLabel();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(form_->screen()->availableGeometry().contains(form_->frameGeometry()));
  const int noticeWidth = notice->fontMetrics().horizontalAdvance(QString::fromStdString(notice->Caption));
  EXPECT_TRUE(fxtest::waitUntil([&] {
    return form_->Shell().MoveHintPanel()->width() >= fxdesk::TMoveLabel::kStartLeft + noticeWidth;
  })) << form_->Shell().MoveHintPanel()->width()
      << " < 100 + " << noticeWidth;
  QLabel* clock = form_->Shell().ClockBar();
  EXPECT_GE(clock->width(), clock->fontMetrics().horizontalAdvance(clock->text()))
      << clock->text().toStdString();
  const std::string status = form_->StatusText().toStdString();
  EXPECT_EQ(status.find("失败"), std::string::npos) << status;
  EXPECT_EQ(status.find("超时"), std::string::npos) << status;
  // The user folder, its logs and the contract margins.
  const auto user = dir_ / kVipAccount;
  EXPECT_TRUE(std::filesystem::is_directory(user / "style" / "vip"));
  EXPECT_TRUE(std::filesystem::exists(user / "BailInfo.csv"));
  EXPECT_FALSE(form_->Lists().FContractList.empty());
  EXPECT_FALSE(form_->Lists().FTradingCodeList.empty());
  EXPECT_NE(AppLog().find("程序启动"), std::string::npos);
}

// "任务栏标题显示当前用户资金账号和姓名" of 委托参数: on (the default), the task
// bar shows the account and the client's name; unticked, the program's plain
// title, and the account and the name are off the task bar; ticked again,
// they are back. Task bars and window lists show the window's name (its
// title, the X window's _NET_WM_NAME) and its icon text: both follow the box.
TEST_F(VipWindowE2E, TheTaskBarShowsTheAccountAndNameOnlyWhileTheTraderWantsIt) {
  LogInActive();
  ASSERT_NE(form_->windowHandle(), nullptr);
  const std::string named = std::string("『") + kVipAccount + "』--" + ClientName();
  const auto expectNamed = [&](bool show) {
    EXPECT_EQ(form_->windowIconText().toStdString(), show ? named : std::string("Ostrela"));
    const std::string title = form_->windowHandle()->title().toStdString();
    EXPECT_EQ(title.find(kVipAccount) != std::string::npos, show) << title;
    EXPECT_EQ(title.find(ClientName()) != std::string::npos, show) << title;
    EXPECT_NE(title.find("V5.0(QRT)"), std::string::npos) << title;
  };
  expectNamed(true);
  for (const bool show : {false, true}) {
    SCOPED_TRACE(show);
    SetEntrySettings([&](vip::TfrmEntrustConfig& d) { fxtest::SetBox(d.chkShowNameOnTask, show); });
    expectNamed(show);
  }
}

TEST_F(VipWindowE2E, ABackEndThatGoesAwayAndComesBackIsReconnected) {
  LogIn();
  // The trader looks at the Zhengzhou prices: their rows are in view.
  vip::TPricePages& prices = form_->Prices();
  QTabBar* tabs = prices.pgcPrice->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(vip::ppZZ).center());
  const platform::ui::StringGrid& grid = prices.Grid(vip::ppZZ);
  const int codeCol = grid.columnByTag(vip::ptCode);
  ASSERT_TRUE(fxtest::waitUntil([&] { return grid.rowCount() > 2 && !grid.cell(codeCol, 1).empty(); }));
  ASSERT_TRUE(sim_->WaitForSubscription(fxsim::kIssueQuote, platform::trimBlanks(grid.cell(codeCol, 1)), 5s));
  const fxsim::FxSimOptions options = [&] {
    fxsim::FxSimOptions o = sim_->Options();
    o.tradePort = sim_->TradePort();
    o.pushPort = sim_->PushPort();
    return o;
  }();
  sim_->Stop();
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->ReconnectQueue().size() == 2; }, 10000));
  EXPECT_EQ(form_->Shell().LinkIconState(vip::TLinkSide::Trade), 1);
  EXPECT_EQ(form_->Shell().LinkIconState(vip::TLinkSide::Push), 1);

  sim_ = std::make_unique<fxsim::FxSim>(fxtest::DemoScenario(), options);
  ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();
  // The reconnect timer takes one link per try, every interval; a try may
  // spend its polls on a link that is not back yet. Room for a few tries on
  // a busy machine.
  const int reconnectWaitMs = 8 * fxdesk::TShellTimers::kReconnIntervalMs;
  ASSERT_TRUE(fxtest::waitUntil([&] { return form_->ReconnectQueue().empty(); }, reconnectWaitMs));
  EXPECT_EQ(form_->Shell().LinkIconState(vip::TLinkSide::Trade), 0);
  EXPECT_EQ(form_->Shell().LinkIconState(vip::TLinkSide::Push), 0);
  // The two links were lost on their own threads: each came back, in either
  // order. The log thread writes the lines after the queue emptied.
  for (const char* line : {"与交易服务器重新建立连接成功！", "与主推服务器重新建立连接成功！"})
    EXPECT_TRUE(fxtest::waitUntil([&] { return AppLog().find(line) != std::string::npos; })) << line;
  // The quotes of the visible rows are subscribed again first, then the
  // account's pushes (one link, sent in turn: they arrive in that order); a
  // request of the trader is answered on the trade link, the trader not asked
  // to log in again.
  EXPECT_TRUE(sim_->WaitForSubscription(fxsim::kIssueOrderReport, "1/80009001", 5s));
  std::vector<int> issues;
  for (const fxsim::SimRequest& r : sim_->Requests(fxsim::kFnSubscribe)) issues.push_back(r.issueType);
  const auto firstQuote = std::find(issues.begin(), issues.end(), vip::ISSUE_QUOTE);
  ASSERT_NE(firstQuote, issues.end());
  EXPECT_LT(firstQuote - issues.begin(),
            std::find(issues.begin(), issues.end(), fxsim::kIssueOrderReport) - issues.begin());
  ChooseMenuItem("mniNSetIdentityInfo");
  auto* identity = form_->findChild<fxdesk::TfrmSetIdentityInfo*>();
  ASSERT_NE(identity, nullptr);
  ASSERT_TRUE(identity->isVisible());
  QTest::keyClicks(identity->findChild<QLineEdit*>(QStringLiteral("edtNewIdentityInfo")), "ID-2026");
  QTest::mouseClick(identity->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
  ASSERT_TRUE(
      fxtest::waitUntil([&] { return form_->StatusText() == QStringLiteral("『设置预留验证信息』成功"); }));
  // The link that came back asks the back end once whether its bill waits
  // (the log-in's answer says so); nothing else logs in again.
  EXPECT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(vip::FN_VERIFY_CLIENT).size() == 1u; }))
      << sim_->Requests(vip::FN_VERIFY_CLIENT).size();
  EXPECT_EQ(form_->Operator().IdentityInfo, "ID-2026");
}

TEST_F(VipWindowE2E, TheShutdownCancelsTheQuotesLogsOutAndKeepsTheLayout) {
  LogIn();
  form_->move(50, 100);
  ChooseMenuItem("mniNExit");
  ASSERT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }));
  const auto cancel = sim_->WaitForRequest(vip::FN_CANCEL_SUBSCRIPTION, 5s);
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->session.link, fxsim::Link::Push);
  EXPECT_EQ(cancel->issueType, vip::ISSUE_QUOTE);
  form_.reset();  // the program ends
  const auto logins = sim_->Requests(vip::FN_REPORT_CLIENT_INFO);
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[1].ValueOr("remark"), "VIP Logout");
  EXPECT_NE(AppLog().find("程序退出"), std::string::npos);
  const platform::IniFile ini(dir_ / kVipAccount / "ZiZizuv.ini");
  EXPECT_EQ(ini.readInteger("Position", "MainX", -1), 100);  // the top
  EXPECT_EQ(ini.readInteger("Position", "MainY", -1), 50);   // the left
}

TEST_F(VipWindowE2E, ASiteChangeEndsAtFxdesksLogInDialogNotAtARefusal) {
  // A stand-in for fxdesk in the program folder that records how it was
  // started.
  const std::filesystem::path standIn = dir_ / "fxdesk";
  const std::filesystem::path started = dir_ / "started.txt";
  fxdesk::testing::writeBytes(standIn, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + started.string() +
                                           ".part' && mv '" + started.string() + ".part' '" +
                                           started.string() + "'\n");
  std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
  LogIn();
  const std::string question = "是否要切换交易服务器地址？\r\n执行操作后需要重新登录验证！";
  boxes_.expect(question, platform::ui::MsgResult::Yes);
  QTest::mouseDClick(form_->Shell().SiteSwitch(), Qt::LeftButton);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last().text, question);
  boxes_.clear();  // the question was expected
  ASSERT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }));
  // The site is chosen in fxdesk's log-in dialog (this program, started
  // without a hand-over, would only refuse); an account of this edition
  // comes back through fxdesk's hand-over.
  ASSERT_TRUE(fxtest::waitUntil([&] { return std::filesystem::exists(started); }, 5000));
  EXPECT_EQ(fxdesk::testing::readBytes(started), standIn.string() + "\n" + standIn.string() + "\n");
  form_.reset();
  EXPECT_EQ(sim_->Requests(vip::FN_REPORT_CLIENT_INFO).back().ValueOr("remark"), "VIP Logout");
}

}  // namespace
}  // namespace viptest
