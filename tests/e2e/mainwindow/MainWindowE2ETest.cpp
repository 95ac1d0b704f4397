// The main window against the simulated broker on loopback: the log-in
// through the real dialog, the post-login steps in their order, the caption,
// and the shutdown with its log-out requests and last log record.

#include <QLabel>
#include <QScreen>
#include <mutex>

#include "e2e/mainwindow/MainWindowFixture.h"
#include "mainwindow/account/uAccountPages.h"
#include "mainwindow/account/uBankPanel.h"
#include "mainwindow/account/uBillPage.h"
#include "mainwindow/startup/uStepQueue.h"
#include "mainwindow/tables/uTradeTables.h"
#include "sim/answers/Orders.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/records/uEntrustRecord.h"
#include "tradelink/records/uRequestRecords.h"

namespace fxdesk {
namespace {

using namespace std::chrono_literals;

// Two sessions: in the first the trader moves the mini order window and
// resizes the main window before closing the program; the second opens with
// what the first one left.
TEST_F(MainWindowE2E, LogInRunsEveryStepInOrderAndShutsDownCleanly) {
  const std::filesystem::path tradeIni = dir_ / kAccount / "ZiZizuv.ini";
  StartAll();
  ScriptLogIn();
  form_->FormShow();
  ASSERT_TRUE(form_->LoggedIn());
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();

  EXPECT_EQ(form_->Steps().Started(), LoginStepCodes());
  // Each step's request reached fxsim, in the steps' order (the bill is not
  // asked for: the account needs no confirmation); the complete margin
  // query asks for the orders once; the fund bar asks for the fund as soon as
  // the trade window is set up.
  const std::vector<std::int32_t> requests = {200,  654099, 634001, 622101, 1535,   634100, 1528,
                                              1016, 1532,   634101, 1510,   634103, 255503, 634102};
  EXPECT_EQ(TradeRequests(), requests);
  EXPECT_EQ(form_->ApplicationTitle(), "『80001234』--模拟客户");
  EXPECT_EQ(form_->windowIconText().toStdString(), form_->ApplicationTitle());  // the task bar's text
  EXPECT_EQ(form_->windowTitle().toStdString(), "岚拓期货网上交易V5.0(QRT)--『80001234:模拟客户』");
  const std::string waitLines = form_->Steps().WaitWindow()->mmoLog->toPlainText().toStdString();
  EXPECT_NE(waitLines.find("开始获取" + TBusinessToolKit::FunctionName(1535) + "...."), std::string::npos)
      << waitLines;
  EXPECT_FALSE(form_->Steps().WaitWindow()->isVisible());
  EXPECT_TRUE(sim_->WaitForSubscription(ISSUE_SYSTEM_MESSAGE, std::string("1/") + kAccount, 2s));
  EXPECT_EQ(form_->StatusText().toStdString().find("超时"), std::string::npos);
  // The dictionary answer filled the dictionary.
  EXPECT_GT(form_->Core().Dictionary().Count(), 0u);

  // The mini order window dragged to a top of 33 and closed with its title
  // bar's button; then the main window made 900 wide.
  QPoint miniOpenedAt;
  const auto openMini = [&](const std::function<void(QDialog&)>& act) {
    modals_.answerWith([&, act](QDialog& d) {
      d.show();
      miniOpenedAt = d.pos();
      act(d);
      d.close();
      return d.result();
    });
    ChooseMenuItem("mniMiniEntrust");
    ASSERT_TRUE(modals_.wasShown("TfrmMiniEntrust"));
  };
  openMini([](QDialog& d) { d.move(d.x(), 33); });
  form_->resize(900, form_->height());

  form_.reset();
  EXPECT_EQ(sim_->Requests(FN_CLOSE_TOKEN_SESSION).size(), 1u);
  // The shutdown cancels every quote subscription once (cancel type 1); the
  // price pages cancel by issue type (2) while they follow their rows. The
  // cancel goes out unanswered on the push link: it arrives when it arrives.
  const auto cancelsAll = [](const fxsim::SimRequest& r) {
    return r.functionNo == 620002 && r.ValueOr("cancel_type") == "1";
  };
  EXPECT_TRUE(sim_->WaitForRequestWhere(cancelsAll, 5s));
  const auto cancels = sim_->Requests(620002);
  EXPECT_EQ(std::count_if(cancels.begin(), cancels.end(), cancelsAll), 1);
  // The layout was saved, the mini window's place kept.
  EXPECT_EQ(platform::IniFile(tradeIni).readInteger("FormSize", "Width"), 900);
  EXPECT_EQ(platform::IniFile(tradeIni).readInteger("Position", "MiniX"), 33);

  // The second start: the stored width applied, as far as the screen has
  // room for it, and the mini window opens where it was left.
  sim_->ClearRequests();
  StartProgram();
  ScriptLogIn();
  form_->FormShow();
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
  const int room =
      form_->screen()->availableGeometry().width() - (form_->frameGeometry().width() - form_->width());
  EXPECT_EQ(form_->width(), std::min(900, room));
  openMini([](QDialog&) {});
  EXPECT_EQ(miniOpenedAt.y(), 33);
  form_->resize(940, form_->height());
  form_.reset();
  EXPECT_EQ(sim_->Requests(FN_CLOSE_TOKEN_SESSION).size(), 1u);
  EXPECT_EQ(platform::IniFile(tradeIni).readInteger("FormSize", "Width"), 940);
  EXPECT_EQ(platform::IniFile(tradeIni).readInteger("Position", "MiniX"), 33);
  // One start and one exit record per session, the exit last.
  const std::string log = AppLog();
  std::size_t starts = 0;
  for (std::size_t at = log.find("程序启动"); at != std::string::npos; at = log.find("程序启动", at + 1))
    ++starts;
  EXPECT_EQ(starts, 2u) << log;
  const std::string tail = "->程序退出";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
}

// 1510 never answers; with the parameter true, the identity step's
// completion is noted once more, as a second WM_NEXT_STEP for the same step.
class SilentStepE2E : public MainWindowE2E, public ::testing::WithParamInterface<bool> {};

TEST_P(SilentStepE2E, ASilentStepIsReportedFailedAndTheStepsGoOnWhateverNotesArriveTwice) {
  const bool twice = GetParam();
  std::atomic<platform::WindowHandle> window{0};
  sim_->SetHandler(FN_QUERY_CONTRACT_MARGINS,
                   [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Drop(); });
  sim_->SetHandler(FN_QUERY_IDENTITY_INFO, [&, twice](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
    if (twice) platform::postMessage(window.load(), WM_NEXT_STEP, kFixedTagValue, 0);
    a.Ok({});
  });
  StartAll();
  window = form_->handle();
  ScriptLogIn();
  form_->FormShow();
  // The steps wait out the whole step wait at 1510.
  ASSERT_TRUE(RunSteps(kDefaultStepWaitMs + 20000)) << "stuck at step " << form_->Steps().CurrentStep();

  // The sequence waited at 1510 until its wait ran out (a second note would
  // otherwise have moved it on first), said so, and loaded the positions.
  const std::string timedOut = "『" + TBusinessToolKit::FunctionName(1510) + "』应答超时，继续后续步骤";
  EXPECT_EQ(form_->StatusText().toStdString(), timedOut);
  EXPECT_EQ(form_->Steps().Started(), LoginStepCodes());
  EXPECT_EQ(sim_->Requests(634102).size(), 1u);
  EXPECT_EQ(sim_->Requests(FN_QUERY_IDENTITY_INFO).size(), 1u);
  form_.reset();
  EXPECT_NE(AppLog().find(timedOut), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Notes, SilentStepE2E, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& note) {
                           return note.param ? "SecondNote" : "OneNote";
                         });

// The day's bill awaits confirmation and the back end takes longer than the
// step wait to make it: the steps wait for it, the wait window says what it
// waits for, the bill window then shows the bill, and every later step runs
// once, in its order, after the trader confirms it.
TEST_F(MainWindowE2E, ABillSlowerThanTheStepWaitIsWaitedForAndShown) {
  {
    std::lock_guard lock(sim_->StateMutex());
    sim_->GetScenario().FindAccount(kAccount)->billToConfirm = true;
    sim_->GetScenario().billDelayMs = kDefaultStepWaitMs + 5000;
  }
  StartAll();
  ScriptLogIn();
  form_->FormShow();
  TLoginSteps& steps = form_->Steps();
  const QString waitingForBill = QString::fromUtf8("正在等待『查询帐单』应答...");
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return steps.WaitWindow() && steps.WaitWindow()->lbl1->text() == waitingForBill; },
      kDefaultStepWaitMs + 10000))
      << "stuck at step " << steps.CurrentStep();
  EXPECT_EQ(steps.CurrentStep(), 1521);
  EXPECT_TRUE(steps.WaitWindow()->isVisible());

  // The wait names the bill from the moment it is asked: the bill is the
  // step wait and more away.
  ASSERT_TRUE(fxtest::waitUntil([&] { return steps.BillWindow() && steps.BillWindow()->isVisible(); },
                                kDefaultStepWaitMs + 20000))
      << "stuck at step " << steps.CurrentStep();
  EXPECT_EQ(steps.CurrentStep(), 102);
  EXPECT_FALSE(steps.WaitWindow()->isVisible());
  EXPECT_FALSE(steps.SysMsgWindow() && steps.SysMsgWindow()->isVisible());
  const QString bill = steps.BillWindow()->mmoBillReport->toPlainText();
  EXPECT_NE(bill.indexOf(QString::fromUtf8(kAccount)), -1) << bill.toStdString();
  EXPECT_EQ(bill.indexOf(QString::fromUtf8("帐单自动查询未能成功返回")), -1) << bill.toStdString();

  QTest::mouseClick(steps.BillWindow()->btnConfirm, Qt::LeftButton);
  ASSERT_TRUE(sim_->WaitForRequest(FN_QRT_CONFIRM_BILL, 5s));
  ASSERT_TRUE(RunSteps()) << "stuck at step " << steps.CurrentStep();
  EXPECT_EQ(steps.Started(), LoginStepCodes());
  EXPECT_EQ(form_->StatusText().indexOf(QString::fromUtf8("应答超时")), -1)
      << form_->StatusText().toStdString();
  EXPECT_FALSE(sim_->Requests(FN_QUERY_SETTLEMENT_BILL).empty());
}

TEST_F(MainWindowE2E, ALostSessionOfATradingRequestIsOpenedAgain) {
  LogInToMainWindow(true);
  sim_->SetHandler(FN_QRT_CONFIRM_BILL, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
    a.returnCode = 22005;
    a.errorText = "令牌失效";
  });
  // The bill asked for on its page and confirmed there.
  ClickTab(form_->Tables().pgcTrade(), tpQueryBill);
  TBillPage& bill = form_->Account().BillPage();
  QTest::mouseClick(bill.btnQueriBillReport, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return !bill.mmoBillReport->toPlainText().isEmpty(); }, 8000));
  QTest::mouseClick(bill.btnConfirmBill, Qt::LeftButton);
  ASSERT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(FN_OPEN_TOKEN_SESSION).size() == 2; }, 5000));
  // The database token and the token session once more, told to the user.
  EXPECT_EQ(sim_->Requests(FN_OPEN_TOKEN_SESSION).size(), 2u);
  EXPECT_EQ(sim_->Requests(654099).size(), 2u);
  EXPECT_EQ(form_->PendingMessages(), std::vector<std::string>{std::string(kReloginDoneMessage)});
}

TEST_F(MainWindowE2E, AMalformedAnswerOfAStepIsLoggedAndShownAndTheStepsGoOn) {
  sim_->SetHandler(FN_QUERY_IDENTITY_INFO,
                   [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Ok("not a record set"); });
  StartAll();
  ScriptLogIn();
  form_->FormShow();
  ASSERT_TRUE(RunSteps()) << "stuck at step " << form_->Steps().CurrentStep();
  EXPECT_EQ(form_->Steps().Started(), LoginStepCodes());
  EXPECT_EQ(sim_->Requests(634102).size(), 1u);
  form_.reset();
  const std::string log = AppLog();
  EXPECT_NE(log.find(std::string(kUnknownErrorText)), std::string::npos) << log;
}

TEST_F(MainWindowE2E, PushedReportsReachTheReportAndPositionThreadsHandlers) {
  LogInToMainWindow(true);
  const std::size_t holdQueries = sim_->Requests(634102).size();
  TypeOrder("cu2601", "1", "1 开仓", "95000", 1);
  ASSERT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QString::fromUtf8("委托指令已发出")); }, 5000));
  EXPECT_GT(fxsim::MatchSimOrders(*sim_), 0);  // the order fills

  // The report thread shows the report as the order hint; the fill makes the
  // position thread rebuild the positions.
  EXPECT_TRUE(fxtest::waitUntil(
      [&] { return form_->EntrustHintText().contains(QString::fromUtf8("委托号：[")); }, 5000))
      << form_->EntrustHintText().toStdString();
  EXPECT_TRUE(fxtest::waitUntil([&] { return sim_->Requests(634102).size() > holdQueries; }, 5000));
}

TEST_F(MainWindowE2E, ALogInDialogLeftWithoutOkClosesTheWindowAndSendsNothing) {
  StartAll();
  // The trader leaves the log-in dialog with its 退出 button.
  modals_.answerWith([](QDialog& d) {
    auto* login = dynamic_cast<TfrmLogin*>(&d);
    EXPECT_NE(login, nullptr) << "not the log-in dialog: " << d.metaObject()->className();
    if (login == nullptr) return static_cast<int>(mrCancel);
    login->show();
    QTest::mouseClick(login->btn2, Qt::LeftButton);
    const int result = login->result();
    login->hide();
    return result;
  });
  form_->FormShow();
  EXPECT_FALSE(form_->LoggedIn());
  ASSERT_TRUE(fxtest::waitUntil([&] { return !form_->isVisible(); }));
  form_.reset();
  EXPECT_TRUE(sim_->Requests().empty());
  const std::string log = AppLog();
  const auto start = log.find("->程序启动");
  const auto end = log.find("->程序退出");
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  EXPECT_LT(start, end);
}

}  // namespace
}  // namespace fxdesk
