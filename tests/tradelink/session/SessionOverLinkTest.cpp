// The back-end log-in, the token session, the subsystem checks, the push
// subscriptions and the plug-in pass-through over real links to the simulated
// broker on loopback: the client's link objects, answer dispatcher and answer
// thread with a recording fake of the main window's services. The fake stands
// in for the window's state (the operator block, the session, the plug-in
// gate).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/LocalTime.h"
#include "platform/r4sdk/R4Sdk.h"
#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/Answers.h"
#include "support/SimClient.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/links/uPluginGate.h"
#include "tradelink/links/uPushNumbers.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/FakeVipLauncher.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/session/uTokenSession.h"
#include "tradelink/threads/uTradeAnswerThread.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk {
namespace {

using namespace std::chrono_literals;

constexpr platform::WindowHandle kDialog = 0x4411;
constexpr char kAccount[] = "80001234";
constexpr char kPassword[] = "123456";
constexpr char kVipAccount[] = "80005678";

// The main window of the test: the recording fake whose hand-over starts the
// VIP edition through a recording launcher.
// The day the window hands over on, fixed so that no midnight can pass
// between the hand-over and the check.
constexpr platform::LocalTime kHandOverDay{2026, 12, 14, 9, 30, 0, 0};

class MainWindow : public testing::FakeMainWindowServices {
 public:
  void HandOverToVip() override {
    FakeMainWindowServices::HandOverToVip();
    StartVipEdition(launcher, session, "/opt/fxdesk", kHandOverDay);
  }
  testing::FakeVipLauncher launcher;
};

// What the loaded plug-in's dispatch entry received, from any thread.
class PluginRecorder {
 public:
  struct Call {
    std::string data;
    std::int32_t code;
    std::int32_t errorNo;
  };
  TPluginDispatchGate::DispatchEntry Entry() {
    return [this](const void* data, std::int32_t length, std::int32_t code, std::int32_t errorNo) {
      std::lock_guard lock(mutex_);
      calls_.push_back(
          {std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)), code, errorNo});
      cv_.notify_all();
    };
  }
  std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Contract codes of the quotes handed over so far.
  std::vector<std::string> QuoteCodes() const {
    std::vector<std::string> codes;
    for (const auto& c : Calls())
      if (c.code == PLUGIN_CMD_MARKET_DATA && c.data.size() >= sizeof(TQuoteRecord::ContractCode))
        codes.emplace_back(c.data.c_str());
    return codes;
  }
  bool WaitFor(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Call> calls_;
};

fxsim::Scenario TwoSubsystems() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  s.subsystems = {1, 2};
  fxsim::SimAccount vip = s.accounts.at(0);
  vip.fundAccount = kVipAccount;
  vip.subsystem = 2;
  s.accounts.push_back(vip);
  return s;
}

class SessionOverLink : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDispatcher(&mainThread_);
    sim_ = std::make_unique<fxsim::FxSim>(TwoSubsystems());
    ASSERT_EQ(sim_->Start(), 0) << sim_->LastError();

    main_.tradeAnswerQueue = &answerQueue_;
    main_.pluginGate.Attach(plugin_.Entry(), false);
    InstallSessionAnswers(recvData_, sessionAnswers_);
    recvData_.SetRelogin([this](TSessionRecord& s) { trade_.ReLogin(&s); });
    trade_.SetAnswerDispatcher(&recvData_);
    trade_.SetPackContextSource([this] {
      TPackContext c;
      c.ReuseToken = main_.op.ReuseToken;
      return c;
    });

    main_.op.FundAccount = kAccount;
    main_.op.PushServer = "127.0.0.1";
    main_.op.PushPort = sim_->PushPort();
    main_.op.ReuseToken = "1";
    ASSERT_TRUE(fxtest::OpenTradeLink(trade_, main_.op, sim_->TradePort(), mainThread_));
    LogInAs(kAccount, kPassword);
  }
  void TearDown() override {
    trade_.DetachCallbacks();
    push_.DetachCallbacks();
    answerQueue_.Stop();
    main_.pluginGate.Detach();
    sim_->Stop();
    platform::setDispatcher(nullptr);
  }

  void LogInAs(const char* account, const char* password) {
    fxtest::PrepareLogIn(main_.session, kDialog, account, password);
  }
  // The log-in the client has made on its trade link before it asks anything
  // of its account there; what it posted is cleared.
  void LoggedIn() {
    trade_.VerifyClient(main_.session);
    ASSERT_EQ(LoginResults(), std::vector<int>{0});
    main_.postedTo.clear();
  }
  std::vector<int> LoginResults() const {
    std::vector<int> out;
    for (const auto& p : main_.postedTo)
      if (p.window == kDialog && p.msg == WM_LOGIN_RESULT && p.wParam == kFixedTagValue)
        out.push_back(static_cast<int>(p.lParam));
    return out;
  }
  void OpenPushLink() {
    push_.ConfigPushConnection(main_.op, TProxyInfo{});
    push_.CreatePushConnection();
    ASSERT_EQ(push_.ConnectPush(), 0);
    ASSERT_TRUE(mainThread_.pumpUntil([&] { return push_.IsPushConnected(); }));
    ASSERT_TRUE(sim_->WaitForSessions(fxsim::Link::Push, 1, 5s));
  }
  // The registration that the post-login step makes, twice at most.
  void Register() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      trade_.OpenTokenSession(&main_.session);
      if (main_.session.ReturnCode == 0) return;
    }
  }

  platform::PlainDispatcher mainThread_;
  std::unique_ptr<fxsim::FxSim> sim_;
  MainWindow main_;
  PluginRecorder plugin_;
  TProcessRecvData recvData_{main_};
  TSessionAnswers sessionAnswers_{main_};
  TTradeAnswerThreadProc answerQueue_{
      [this](std::int32_t f, std::int32_t r, TBizUnpacker& u, const std::string& stamp) {
        recvData_.DispatchAnswer(f, r, u, stamp);
      }};
  TFuturesR4Comm trade_{&main_};
  TFuturesR4Comm push_{&main_};
};

TEST_F(SessionOverLink, LogInSucceedsAndFillsTheOperatorBlock) {
  trade_.VerifyClient(main_.session);
  EXPECT_EQ(LoginResults(), std::vector<int>{0});
  EXPECT_EQ(main_.op.ClientName, "模拟客户");
  EXPECT_EQ(main_.op.BranchNo, "1");
}

TEST_F(SessionOverLink, LogInFailsWithTheBackEndsTextsForWrongPasswordAndUnknownAccount) {
  struct Case {
    const char* account;
    const char* password;
    const char* lastError;
  };
  const Case cases[] = {
      {kAccount, "wrong", "112011"},  // shown by the log-in dialog as the wrong trade password
      {"80009999", kPassword, "200557"},
      {kAccount, "wrong", "112011"},
  };
  for (const auto& c : cases) {
    main_.postedTo.clear();
    LogInAs(c.account, c.password);
    trade_.VerifyClient(main_.session);
    EXPECT_EQ(LoginResults(), std::vector<int>{-1}) << c.account << "/" << c.password;
    EXPECT_EQ(main_.FormState().FLastError, c.lastError);
  }
}

TEST_F(SessionOverLink, LockedAccountCannotLogInEvenWithItsPassword) {
  fxsim::LockSimAccount(*sim_, kAccount);
  trade_.VerifyClient(main_.session);
  EXPECT_EQ(LoginResults(), std::vector<int>{-1});
  EXPECT_EQ(main_.FormState().FLastError, "资金帐号已被锁定，请与期货公司联系！");
}

TEST_F(SessionOverLink, TokenSessionOpensBeatsRenewsAndCloses) {
  Register();
  TSessionRecord& s = main_.session;
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  ASSERT_EQ(+s.ReturnCode, 0) << SessionErrorText(s);
  const std::string token = DecryptText(SessionToken(s));
  EXPECT_EQ(token.size(), fxsim::kMaxTokenBytes);  // the back end's fresh token, whole
  EXPECT_GT(+s.ClientIndex, 0);
  auto reg = sim_->WaitForRequest(FN_OPEN_TOKEN_SESSION, 1s);
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->ValueOr("db_token"), SessionDbToken(s));
  EXPECT_EQ(LoginResults(), std::vector<int>{0});
  EXPECT_TRUE(main_.pendingMessages.empty());

  // Two beats, each answered through the answer thread.
  THeartbeatCounter timer;
  timer.Reset(0);
  for (int beat = 1; beat <= 2; ++beat) {
    ASSERT_EQ(timer.Tick(), THeartbeatCounter::TAction::SendHeartbeat);
    trade_.SendTokenHeartbeat(s);
    ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.heartbeatAnswers == beat; }));
    timer.Answered();
  }
  EXPECT_EQ(timer.Count(), 0);

  // The token is renewed after a trade-password change.
  sim_->SetHandler(FN_CHANGE_PASSWORD, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
    a.Ok(fxsim::PackReturn(TBizFormat::Biz1, 0, ""));
  });
  const std::int32_t before = s.ClientIndex;
  TChangePasswordRecord change{};
  std::strncpy(change.fund_account, kAccount, sizeof change.fund_account - 1);
  const std::string oldPassword = EncryptText(kPassword), newPassword = EncryptText("654321");
  std::strncpy(change.password, oldPassword.c_str(), sizeof change.password - 1);
  std::strncpy(change.new_password, newPassword.c_str(), sizeof change.new_password - 1);
  trade_.ChangeTradePassword(change, &s);
  ASSERT_TRUE(sim_->WaitForRequest(FN_RENEW_TOKEN, 1s));
  EXPECT_NE(+s.ClientIndex, before);
  const std::string renewed = DecryptText(SessionToken(s));
  EXPECT_EQ(renewed.size(), fxsim::kMaxTokenBytes);
  EXPECT_NE(renewed, token);
  trade_.SendTokenHeartbeat(s);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.heartbeatAnswers == 3; }));

  trade_.CloseTokenSession(s);
  auto closed = sim_->WaitForRequest(FN_CLOSE_TOKEN_SESSION, 1s);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->ValueOr("token"), renewed);
}

// The back end's database tokens are as long as the field holds.
TEST_F(SessionOverLink, ALongestDatabaseTokenRegistersAndStaysReadableForThePlugIns) {
  Register();
  ASSERT_EQ(+main_.session.ReturnCode, 0) << SessionErrorText(main_.session);
  const std::string held(main_.session.DbToken);
  EXPECT_EQ(held.size(), fxsim::kMaxDbTokenBytes);
  auto reg = sim_->WaitForRequest(FN_OPEN_TOKEN_SESSION, 1s);
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->ValueOr("db_token"), held);
}

TEST_F(SessionOverLink, DatabaseTokenErrorStopsBeforeTheRegistration) {
  sim_->SetHandler(FN_GET_DB_TOKEN, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) {
    a.returnCode = -1;
    a.errorText = "数据库令牌服务不可用";
    a.body = fxsim::PackReturn(TBizFormat::Biz1, -1, "数据库令牌服务不可用");
  });
  trade_.OpenTokenSession(&main_.session);
  EXPECT_EQ(+main_.session.ReturnCode, -1);
  EXPECT_EQ(SessionErrorText(main_.session), "数据库令牌服务不可用");
  EXPECT_TRUE(sim_->Requests(FN_OPEN_TOKEN_SESSION).empty());
  EXPECT_TRUE(LoginResults().empty());
}

// Holds a database token the back end issued on the link and has not seen
// used: the registration after it goes unanswered.
void HoldUnusedDbToken(fxsim::FxSim& sim, TFuturesR4Comm& trade, TSessionRecord& session) {
  const fxsim::Handler registration = sim.GetHandler(FN_OPEN_TOKEN_SESSION);
  sim.SetHandler(FN_OPEN_TOKEN_SESSION, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Drop(); });
  trade.OpenTokenSession(&session);
  sim.SetHandler(FN_OPEN_TOKEN_SESSION, registration);
  sim.ClearRequests();
}

TEST_F(SessionOverLink, UnansweredDatabaseTokenStillRegistersWithTheTokenHeld) {
  HoldUnusedDbToken(*sim_, trade_, main_.session);
  const std::string held(main_.session.DbToken);
  ASSERT_FALSE(held.empty());
  sim_->SetHandler(FN_GET_DB_TOKEN, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Drop(); });
  trade_.OpenTokenSession(&main_.session);
  EXPECT_EQ(+main_.session.ReturnCode, 0);
  auto reg = sim_->WaitForRequest(FN_OPEN_TOKEN_SESSION, 1s);
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->ValueOr("db_token"), held);
}

TEST_F(SessionOverLink, ReLoginWithoutADatabaseTokenAnswerKeepsTheReceiveFailureUnlessRegistered) {
  auto drop = [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Drop(); };
  sim_->SetHandler(FN_GET_DB_TOKEN, drop);
  sim_->SetHandler(FN_OPEN_TOKEN_SESSION, drop);
  trade_.ReLogin(&main_.session);
  EXPECT_EQ(+main_.session.ReturnCode, r4sdk::kErrTimeout);

  // The registration's answer overwrites it.
  fxsim::RegisterSessionAnswers(*sim_, sim_->GetScenario());
  HoldUnusedDbToken(*sim_, trade_, main_.session);
  sim_->SetHandler(FN_GET_DB_TOKEN, drop);
  trade_.ReLogin(&main_.session);
  EXPECT_EQ(+main_.session.ReturnCode, 0);
  EXPECT_EQ(DecryptText(SessionToken(main_.session)).size(), fxsim::kMaxTokenBytes);
  // The re-login reads its answers itself: nothing is posted.
  EXPECT_TRUE(LoginResults().empty());
}

TEST_F(SessionOverLink, AKickedOffSessionIsNoticedAndTheLostTokenLogsInAgain) {
  Register();
  ASSERT_EQ(+main_.session.ReturnCode, 0);
  const TSessionRecord first = main_.session;

  // A second client of the same account that does not reuse the token kicks
  // the first one off.
  main_.op.ReuseToken = "0";
  Register();
  ASSERT_EQ(+main_.session.ReturnCode, 0);
  EXPECT_EQ(main_.pendingMessages, std::vector<std::string>{"2踢出上次在线数为：1 "});

  // The kicked-off session's next beat fails with a lost token: the
  // dispatcher logs in again and says so.
  main_.session = first;
  trade_.SendTokenHeartbeat(main_.session);
  auto relogged = [&] {
    return std::count(main_.pendingMessages.begin(), main_.pendingMessages.end(), "0重新注册成功...");
  };
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return relogged() == 1; }));
  EXPECT_EQ(+main_.session.ReturnCode, 0);
  EXPECT_NE(+main_.session.ClientIndex, +first.ClientIndex);
  EXPECT_EQ(main_.heartbeatAnswers, 0);
}

TEST_F(SessionOverLink, ATokenSessionIdleBeyondTheAgeLimitExpiresAndItsBeatsGoUnanswered) {
  Register();
  ASSERT_EQ(+main_.session.ReturnCode, 0);
  // A request of the account, waited for until its answer is in.
  auto query = [&] {
    main_.userSubsystem.clear();
    trade_.QueryUserSubsystem(kAccount);
    EXPECT_TRUE(mainThread_.pumpUntil([&] { return main_.userSubsystem == "1"; }));
  };
  // One beat and a query after it on the same link: once the query's answer
  // is in, the beat's would be in as well.
  auto beat = [&] {
    trade_.SendTokenHeartbeat(main_.session);
    query();
    return main_.heartbeatAnswers;
  };
  // Off by default: an hour of silence changes nothing.
  fxsim::AgeSimSessions(*sim_, 1h);
  ASSERT_EQ(beat(), 1);
  {
    std::lock_guard state(sim_->StateMutex());
    sim_->GetScenario().sessionAgeMs = 60000;
  }
  // Any request of the account on its link is a sign of life as well as a
  // beat: two silences just under the limit, with a request between them.
  fxsim::AgeSimSessions(*sim_, 50s);
  query();
  fxsim::AgeSimSessions(*sim_, 50s);
  ASSERT_EQ(beat(), 2);
  // Silent for longer than the limit: expired, and it stays so.
  fxsim::AgeSimSessions(*sim_, 61s);
  EXPECT_EQ(beat(), 2);
  EXPECT_EQ(beat(), 2);
  EXPECT_EQ(sim_->Requests(FN_TOKEN_HEARTBEAT).size(), 4u);
  // A new registration is a live session again.
  Register();
  ASSERT_EQ(+main_.session.ReturnCode, 0);
  EXPECT_EQ(beat(), 3);
}

TEST_F(SessionOverLink, SubscribedCodesBringQuotesAndCancellingStopsThem) {
  OpenPushLink();
  push_.SubscribeQuotes({});  // nothing is sent for an empty list
  push_.SubscribeQuotes({"SR601"});
  ASSERT_TRUE(sim_->WaitForSubscription(ISSUE_QUOTE, "SR601", 5s));
  auto sub = sim_->WaitForRequest(FN_SUBSCRIBE, 5s);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->issueType, ISSUE_QUOTE);
  EXPECT_EQ(sub->loginNameItem, push_.PushLoginName());
  EXPECT_EQ(sim_->Requests(FN_SUBSCRIBE).size(), 1u);

  ASSERT_GT(sim_->PushQuoteStep(), 0);
  ASSERT_TRUE(plugin_.WaitFor(1, 5s));
  for (const auto& code : plugin_.QuoteCodes()) EXPECT_EQ(code, "SR601");

  push_.CancelSubscription(2, ISSUE_QUOTE);
  ASSERT_TRUE(sim_->WaitForRequest(FN_CANCEL_SUBSCRIPTION, 5s));
  const auto sessions = sim_->Sessions(fxsim::Link::Push);
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_TRUE(
      mainThread_.pumpUntil([&] { return sim_->Subscriptions(sessions[0].id, ISSUE_QUOTE).empty(); }));
  const std::size_t seen = plugin_.Calls().size();
  EXPECT_EQ(sim_->PushQuoteStep(), 0);
  // A quote pushed now would arrive behind this snapshot answer on the same link.
  push_.QueryQuoteSnapshot({"SR601"});
  ASSERT_TRUE(plugin_.WaitFor(seen + 1, 5s));
  const auto calls = plugin_.Calls();
  ASSERT_EQ(calls.size(), seen + 1);
  EXPECT_EQ(calls.back().code, FN_QUERY_QUOTE_SNAPSHOT);
}

TEST_F(SessionOverLink, SystemMessagesOfTheThreeAddressesAreSubscribedAndShown) {
  // The account's own messages go to the push link of a client that logged in.
  trade_.VerifyClient(main_.session);
  ASSERT_EQ(LoginResults(), std::vector<int>{0});
  OpenPushLink();
  push_.SubscribeSystemMessages("", "1");  // no account: nothing is sent
  push_.SubscribeSystemMessages(kAccount, "1");
  push_.SubscribeSystemMessages("0", "1");
  push_.SubscribeSystemMessages("0", "0");
  // On one link the requests arrive in order: the third is the last one sent,
  // so the one without an account never went out.
  ASSERT_TRUE(sim_->WaitForRequest(FN_SUBSCRIBE, 5s, 3));
  const auto subs = sim_->Requests(FN_SUBSCRIBE);
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(subs[0].ValueOr("fund_account"), kAccount);
  EXPECT_EQ(subs[1].ValueOr("fund_account"), "0");
  EXPECT_EQ(subs[1].ValueOr("branch_no"), "1");
  EXPECT_EQ(subs[2].ValueOr("branch_no"), "0");
  for (const auto& r : subs) EXPECT_EQ(r.issueType, ISSUE_SYSTEM_MESSAGE);
  ASSERT_TRUE(sim_->WaitForSubscription(ISSUE_SYSTEM_MESSAGE, "0/0", 5s));
  ASSERT_TRUE(sim_->WaitForSubscription(ISSUE_SYSTEM_MESSAGE, std::string("1/") + kAccount, 5s));
  ASSERT_EQ(sim_->PushSystemMessage(2, "收盘提示", "1", kAccount), 1);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return !main_.pendingMessages.empty(); }));
  EXPECT_EQ(main_.pendingMessages[0], "2收盘提示");
}

TEST_F(SessionOverLink, AccountOfTheOtherSubsystemIsHandedOverToTheVipEdition) {
  // The log-in dialog opens the trade link under the account typed.
  main_.op.FundAccount = kVipAccount;
  ASSERT_TRUE(fxtest::OpenTradeLink(trade_, main_.op, sim_->TradePort(), mainThread_));
  LogInAs(kVipAccount, kPassword);
  Register();
  ASSERT_EQ(+main_.session.ReturnCode, -1);  // the registration refuses the account
  main_.userSubsystem.clear();
  trade_.CheckUserSubsystem(kVipAccount);
  EXPECT_EQ(main_.userSubsystem, "2");
  ASSERT_EQ(main_.handOvers, 1);
  ASSERT_EQ(main_.launcher.starts.size(), 1u);
  const auto& start = main_.launcher.starts[0];
  EXPECT_EQ(start.program, std::filesystem::path("/opt/fxdesk/fxdeskvip"));
  EXPECT_EQ(start.workDir, std::filesystem::path("/opt/fxdesk"));
  EXPECT_EQ(start.input, std::string(kVipAccount) + "|" + kPassword + "|2026-12-14");
  EXPECT_TRUE(main_.closingNotices.empty());
}

TEST_F(SessionOverLink, AccountOfThisSubsystemEndsTheProgramAfterTheNotice) {
  LoggedIn();
  trade_.CheckUserSubsystem(kAccount);
  EXPECT_EQ(main_.userSubsystem, "1");
  EXPECT_EQ(main_.handOvers, 0);
  EXPECT_EQ(main_.closingNotices, (std::vector<testing::FakeMainWindowServices::Notice>{
                                      {"QRT客户注册失败，程序即将自动退出", "系统信息"}}));
}

TEST_F(SessionOverLink, SubsystemCheckWithoutAUsableAnswerSaysWhyOnTheStatusLineAndInTheLog) {
  LoggedIn();
  struct Case {
    std::function<void(const fxsim::SimRequest&, fxsim::SimAnswer&)> answer;
    std::string text;
  };
  const Case cases[] = {
      {[](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.NotForwarded(); },
       "QRT客户注册失败，『查询用户所属子系统』请求不能成功转发！"},
      {[](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Fail(" 系统繁忙 "); },
       "QRT客户注册失败，『查询用户所属子系统』失败：系统繁忙"},
      {[](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
         // The status query fails to be forwarded after a good subsystem number.
         if (r.functionNo == FN_QUERY_USER_SUBSYSTEM) {
           fxsim::SimTable t({{"system_no", 'S'}});
           t.AddRow({"2"});
           return a.Ok(t.Pack(TBizFormat::Biz2));
         }
         a.NotForwarded();
       },
       "QRT客户注册失败，『查询用户所属子系统状态』请求不能成功转发！"},
      {[this](const fxsim::SimRequest& r, fxsim::SimAnswer& a) {
         a.Drop();
         sim_->CloseSession(r.session.id);  // the link goes down: no answer comes
       },
       "QRT客户注册失败，『查询用户所属子系统』未收到应答！"},
  };
  for (const auto& c : cases) {
    sim_->SetHandler(FN_QUERY_USER_SUBSYSTEM, c.answer);
    sim_->SetHandler(FN_QUERY_SUBSYSTEM_STATUS, c.answer);
    main_.statusLines.clear();
    main_.logs.clear();
    trade_.CheckUserSubsystem(kAccount);
    EXPECT_EQ(main_.StatusText(), c.text);
    EXPECT_EQ(main_.StatusColour(), kStatusError);
    EXPECT_EQ(main_.LogTexts(0), std::vector<std::string>{c.text});
    EXPECT_EQ(main_.handOvers, 0);
    EXPECT_TRUE(main_.closingNotices.empty());
  }
}

TEST_F(SessionOverLink, SynchronousPassThroughHandsTheAnswerToThePluginOnly) {
  LoggedIn();
  // The plug-in's own packed body, sent unchanged under its number.
  const std::string body = [] {
    auto packer = NewBizPacker(TBizFormat::Biz2);
    TPreParePack::PackQueryUserSubsystem(*packer, kAccount);
    return std::string(packer->GetPack());
  }();
  trade_.SendRawRequest(body.data(), static_cast<std::int32_t>(body.size()), FN_QUERY_USER_SUBSYSTEM, 0);
  const auto calls = plugin_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, FN_QUERY_USER_SUBSYSTEM);
  EXPECT_EQ(calls[0].errorNo, 0);
  EXPECT_TRUE(main_.userSubsystem.empty());  // not the host's answer
  auto sent = sim_->WaitForRequest(FN_QUERY_USER_SUBSYSTEM, 1s);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->body, body);

  // An error answer reaches the plug-in as well, and nothing shows.
  sim_->SetHandler(FN_QUERY_USER_SUBSYSTEM,
                   [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Fail("x"); });
  trade_.SendRawRequest(body.data(), static_cast<std::int32_t>(body.size()), FN_QUERY_USER_SUBSYSTEM, 0);
  ASSERT_EQ(plugin_.Calls().size(), 2u);
  EXPECT_EQ(plugin_.Calls()[1].errorNo, -1);
  EXPECT_TRUE(main_.statusLines.empty());
}

TEST_F(SessionOverLink, AsynchronousPassThroughAnswersThroughTheCallbackAndAMissingAnswerCallsNothing) {
  LoggedIn();
  const std::string body = [] {
    auto packer = NewBizPacker(TBizFormat::Biz2);
    TPreParePack::PackQueryUserSubsystem(*packer, kAccount);
    return std::string(packer->GetPack());
  }();
  trade_.SendRawRequest(body.data(), static_cast<std::int32_t>(body.size()), FN_QUERY_USER_SUBSYSTEM, 1);
  ASSERT_TRUE(plugin_.WaitFor(1, 5s));
  EXPECT_EQ(plugin_.Calls()[0].code, FN_QUERY_USER_SUBSYSTEM);
  // Without the group plug-in the host's answer queue has it too.
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.userSubsystem == "1"; }));

  sim_->SetHandler(FN_QUERY_USER_SUBSYSTEM, [](const fxsim::SimRequest&, fxsim::SimAnswer& a) { a.Drop(); });
  trade_.SendRawRequest(body.data(), static_cast<std::int32_t>(body.size()), FN_QUERY_USER_SUBSYSTEM, 0);
  EXPECT_EQ(plugin_.Calls().size(), 1u);
  // A length without data is not read.
  trade_.SendRawRequest(nullptr, 8, FN_QUERY_USER_SUBSYSTEM, 1);
  // A synchronous request behind it on the same link: once it is answered,
  // the broker has seen everything sent before.
  const std::string status = [] {
    auto packer = NewBizPacker(TBizFormat::Biz2);
    TPreParePack::PackQuerySubsystemStatus(*packer, "1");
    return std::string(packer->GetPack());
  }();
  trade_.SendRawRequest(status.data(), static_cast<std::int32_t>(status.size()), FN_QUERY_SUBSYSTEM_STATUS,
                        0);
  ASSERT_EQ(plugin_.Calls().size(), 2u);
  EXPECT_EQ(plugin_.Calls()[1].code, FN_QUERY_SUBSYSTEM_STATUS);
  EXPECT_EQ(sim_->Requests(FN_QUERY_USER_SUBSYSTEM).size(), 2u);
}

TEST_F(SessionOverLink, PassThroughFromAPluginThreadNeverMixesWithTheHostsRequests) {
  LoggedIn();
  // The host's synchronous checks and a plug-in's synchronous pass-through
  // share the trade link; each side must get its own answers.
  const std::string body = [] {
    auto packer = NewBizPacker(TBizFormat::Biz2);
    TPreParePack::PackQuerySubsystemStatus(*packer, "2");
    return std::string(packer->GetPack());
  }();
  constexpr int kRounds = 30;
  std::thread pluginThread([&] {
    for (int i = 0; i < kRounds; ++i)
      trade_.SendRawRequest(body.data(), static_cast<std::int32_t>(body.size()), FN_QUERY_SUBSYSTEM_STATUS,
                            0);
  });
  int hostOk = 0;
  for (int i = 0; i < kRounds; ++i) {
    main_.userSubsystem.clear();
    trade_.CheckUserSubsystem(kAccount);
    hostOk += main_.userSubsystem == "1";
  }
  pluginThread.join();
  EXPECT_EQ(hostOk, kRounds);
  EXPECT_EQ(main_.closingNotices.size(), static_cast<std::size_t>(kRounds));
  EXPECT_EQ(main_.handOvers, 0);
  const auto calls = plugin_.Calls();
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(kRounds));
  for (const auto& c : calls) {
    ASSERT_EQ(c.code, FN_QUERY_SUBSYSTEM_STATUS);
    auto u = NewBizUnpacker(TBizFormat::Biz2);
    u->OpenPacket(c.data);
    EXPECT_EQ(u->FieldByName("system_status")->AsText(), "0");
  }
}

}  // namespace
}  // namespace fxdesk
