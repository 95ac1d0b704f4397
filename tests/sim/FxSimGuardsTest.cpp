// fxsim's guards against a stranger, as a stranger acts: wrong passwords
// from connections of their own, and a session token used from elsewhere
// (push link names: FxSimPushNamesTest). A guard must not let a stranger shut out a trader who
// proved the account: the trader's orders, cancels, queries and a new log-in
// go on in both editions while the stranger's guesses are slowed, and the
// stranger learns nothing from the answers.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Orders.h"
#include "sim/answers/Proofs.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/vip/VipRequests.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/Eventually.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCheck.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/requests/uRCTradeProc.h"

namespace {

using namespace simtest;
using fxdesk::TBuilderId;
using fxsim::FxSim;
using Clock = std::chrono::steady_clock;

constexpr int kTokenInvalid = 22004;
constexpr int kNotLoggedIn = 31022;
constexpr char kWrongLogIn[] = "112011";

using Values = std::map<std::string, std::string, std::less<>>;

std::string Body(TBuilderId builder, const Values& values) {
  return ValidBody(fxdesk::RequestLayout(builder), {""}, values);
}

// fxdesk's requests of the demo's trader 80001234.
const std::string kTrader = "80001234";
const std::string kTraderLink = kTrader + "_T_AABBCCDDEEFF_7";

std::string OrderBody(const std::string& token) {
  return Body(TBuilderId::SendEntrust, {{"fund_account", kTrader},
                                        {"token", token},
                                        {"futu_exch_type", "F1"},
                                        {"contract_code", "SR701"},
                                        {"entrust_bs", "1"},
                                        {"hedge_type", "0"},
                                        {"futures_direction", "1"},
                                        {"futu_entrust_prop", "0"},
                                        {"futu_entrust_price", "5400"},
                                        {"entrust_amount", "1"},
                                        {"entrust_kind", "0"}});
}
std::string CancelBody(const std::string& token, std::int32_t no) {
  return Body(TBuilderId::WithdrawEntrust,
              {{"fund_account", kTrader}, {"token", token}, {"entrust_no", std::to_string(no)}});
}
std::string FundQueryBody(const std::string& token) {
  return Body(TBuilderId::QueryFund, {{"fund_account", kTrader}, {"token", token}});
}
std::string FundCheckBody(const std::string& fundPassword) {
  return Body(TBuilderId::CheckFundPassword, {{"fund_account", kTrader}, {"fund_password", fundPassword}});
}
std::string TransferBody(const std::string& fundPassword) {
  return Body(TBuilderId::RequestTransfer, {{"fund_account", kTrader},
                                            {"password", "123456"},
                                            {"fund_password", fundPassword},
                                            {"transfer_direction", "1"},
                                            {"occur_balance", "100"},
                                            {"bank_no", "01"}});
}

// The VIP edition's requests of the demo's VIP account, by its own builders.
using vip::TPreParePack;
using vipsim::Build;
using vipsim::Inputs;
using vipsim::kVip;
const Build kVipLogIn = [](auto& p, auto& in) { TPreParePack::PackVerifyClient(p, in.Session()); };
const Build kVipOrder = [](auto& p, auto& in) {
  TPreParePack::PackSendEntrust(p, in.Order("IF2612", "4500", 1), in.checkField);
};
const Build kVipFunds = [](auto& p, auto& in) { TPreParePack::PackQueryFund(p, in.Header(), in.checkField); };
const Build kVipTransfer = [](auto& p, auto& in) {
  TPreParePack::PackRequestTransfer(p, in.Bank(), in.checkField);
};
Build VipCancel(std::int32_t no) {
  return [no](auto& p, auto& in) {
    vip::TEntrustRecord e = in.Order("IF2612", "4500", 1);
    e.entrust_no = no;
    TPreParePack::PackWithdrawEntrust(p, e, in.checkField);
  };
}
std::string VipError(const Received& r) { return r.returnCode == 0 ? std::string() : r.errorInfo; }

class FxSimGuardsTest : public ::testing::Test {
 protected:
  // The demo scenario with short waits for wrong answers, and the servers
  // on `host` ("::" takes IPv4 and IPv6 clients: two sources on one machine).
  void Start(int guessDelayMs = 20, const std::string& host = "127.0.0.1") {
    fxsim::Scenario scenario = fxtest::DemoScenario();
    scenario.guessDelayMs = guessDelayMs;
    fxsim::FxSimOptions options;
    options.host = host;
    sim = std::make_unique<FxSim>(scenario, options);
    ASSERT_EQ(sim->Start(), 0) << sim->LastError();
  }

  // A new connection under the login name, from the source given: to the
  // push port when the name is a push link's, else to the trade port.
  Client& Connect(const std::string& name, const std::string& from = "127.0.0.1") {
    links.push_back(std::make_unique<Client>());
    Client& c = *links.back();
    const bool push = name.find("_H_") != std::string::npos;
    c.recorder->heartbeatLoginName = name;
    EXPECT_EQ(c.Connect(push ? sim->PushPort() : sim->TradePort(), name, "", "", from), 0) << name;
    return c;
  }

  Received Call(Client& c, std::int32_t no, const std::string& body) {
    const auto answer = c.Call(no, body);
    EXPECT_TRUE(answer) << no;
    Received none;
    none.returnCode = -1;
    return answer.value_or(none);
  }
  Received VipCall(Client& c, std::int32_t no, const Build& build, const Inputs& in = {}) {
    return Call(c, no, vipsim::Body(TBizFormat::Biz1, build, in));
  }

  // A stranger's guesses at the trade password through the database token
  // from this machine, on connections of their own that name the account:
  // every answer refuses, and a connection ends after its third wrong answer
  // or, once the source is past its budget, after its first.
  void StrangerGuesses(const std::string& account, int guesses) {
    int onLink = 0;
    Client* evil = nullptr;
    for (int guess = 0; guess < guesses; ++guess) {
      if (!evil) evil = &Connect(account + "_T_EVIL_" + std::to_string(guess));
      const Received r =
          Call(*evil, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, "9" + std::to_string(guess)));
      EXPECT_NE(r.returnCode, 0);
      const bool over = sourceWrong++ >= fxsim::kSourceBudget;
      if (++onLink == fxsim::kWrongPerLink || over) {
        EXPECT_TRUE(evil->recorder->WaitClosed()) << "guess " << guess;
        evil = nullptr;
        onLink = 0;
      }
    }
  }

  std::int32_t EntrustNo(const Received& answer) {
    return std::atoi(fxdesk::DecodeRequestBody(answer.body).Value("entrust_no").value_or("0").c_str());
  }
  char OrderStatus(std::int32_t no) {
    std::lock_guard lock(sim->StateMutex());
    const auto& orders = sim->Books().Orders();
    const auto it = orders.find(no);
    return it == orders.end() ? '?' : it->second.status;
  }

  // Whether the order was cancelled once the exchange confirmed the cancels.
  bool Cancelled(std::int32_t no) {
    fxsim::ConfirmSimCancels(*sim);
    const char status = OrderStatus(no);
    return status == '5' || status == '6';
  }

  std::unique_ptr<FxSim> sim;
  std::vector<std::unique_ptr<Client>> links;
  int sourceWrong = 0;  // this machine's wrong answers so far
};

// fxdesk: a stranger who knows the account number guesses the password from
// connections of their own, well past the lock's count and the source's
// budget; the trader's session trades, cancels and queries, and the trader's
// right log-in from a fresh connection gets in.
TEST_F(FxSimGuardsTest, AStrangersGuessesLeaveTheDeskTradersSessionAndLogInAlone) {
  Start();
  Client& trader = Connect(kTraderLink);
  const auto session = OpenTokenSession(trader, kTrader, "123456");
  ASSERT_TRUE(session);
  const Received first = Call(trader, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token));
  ASSERT_EQ(first.returnCode, 0) << first.errorInfo;

  StrangerGuesses(kTrader, 15);

  const Received order = Call(trader, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token));
  EXPECT_EQ(order.returnCode, 0) << order.errorInfo;
  const Received cancel =
      Call(trader, fxdesk::FN_WITHDRAW_ENTRUST, CancelBody(session->token, EntrustNo(first)));
  EXPECT_EQ(cancel.returnCode, 0) << cancel.errorInfo;
  EXPECT_EQ(Call(trader, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  EXPECT_EQ(Call(trader, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("654321")).returnCode, 0);
  EXPECT_EQ(Call(trader, fxdesk::FN_REQUEST_TRANSFER, TransferBody("654321")).returnCode, 0);
  // The trader's own program started again: a fresh connection logs in.
  Client& again = Connect(kTrader + "_T_AABBCCDDEEFF_8");
  const Received logIn =
      Call(again, fxdesk::FN_VERIFY_CLIENT,
           Body(TBuilderId::VerifyClient, {{"account_content", kTrader}, {"password", "123456"}}));
  EXPECT_EQ(logIn.returnCode, 0) << logIn.errorInfo;
  EXPECT_TRUE(OpenTokenSession(again, kTrader, "123456"));
  EXPECT_FALSE(fxsim::SimAccountLocked(*sim, kTrader));
}

// The VIP edition, whose every request carries the trade password: a
// stranger guesses through fxdesk's database token and through the edition's
// own requests on a link named like the trader's; the trader's orders,
// cancels and fund queries on the link that logged in go on, and a fresh
// log-in gets in.
TEST_F(FxSimGuardsTest, AStrangersGuessesLeaveTheVipTradersSessionAndLogInAlone) {
  Start();
  Client& trader = Connect(kVip);
  ASSERT_EQ(VipCall(trader, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
  const Received first = VipCall(trader, vip::FN_SEND_ENTRUST, kVipOrder);
  ASSERT_EQ(first.returnCode, 0) << VipError(first);

  StrangerGuesses(kVip, 3);
  Inputs guess;
  for (int i = 0; i < 2; ++i) {
    Client& evil = Connect(kVip);  // the VIP trade link's name, another connection
    for (int n = 0; n < fxsim::kWrongPerLink; ++n) {
      guess.password = "99999" + std::to_string(n);
      EXPECT_NE(VipCall(evil, vip::FN_QUERY_FUND, kVipFunds, guess).returnCode, 0);
    }
    EXPECT_TRUE(evil.recorder->WaitClosed());
  }

  const Received order = VipCall(trader, vip::FN_SEND_ENTRUST, kVipOrder);
  EXPECT_EQ(order.returnCode, 0) << VipError(order);
  const Received cancel = VipCall(trader, vip::FN_WITHDRAW_ENTRUST, VipCancel(EntrustNo(first)));
  EXPECT_EQ(cancel.returnCode, 0) << VipError(cancel);
  EXPECT_TRUE(Cancelled(EntrustNo(first)));
  const Received funds = VipCall(trader, vip::FN_QUERY_FUND, kVipFunds);
  EXPECT_EQ(funds.returnCode, 0) << VipError(funds);
  Client& again = Connect(kVip);
  const Received logIn = VipCall(again, vip::FN_VERIFY_CLIENT, kVipLogIn);
  EXPECT_EQ(logIn.returnCode, 0) << VipError(logIn);
}

// Three mistyped fund passwords lock the fund-password requests alone: the
// transfer and the fund-password check are refused even with the right
// password, while orders, cancels, queries and a new log-in go on (both
// editions).
TEST_F(FxSimGuardsTest, MistypedFundPasswordsLockOnlyTheFundPasswordRequests) {
  Start();
  // fxdesk.
  Client& desk = Connect(kTraderLink);
  const auto session = OpenTokenSession(desk, kTrader, "123456");
  ASSERT_TRUE(session);
  const Received booked = Call(desk, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token));
  ASSERT_EQ(booked.returnCode, 0);
  EXPECT_EQ(Call(desk, fxdesk::FN_REQUEST_TRANSFER, TransferBody("000000")).errorInfo, "资金密码错误");
  EXPECT_EQ(Call(desk, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("000001")).errorInfo, "资金密码错误");
  EXPECT_EQ(Call(desk, fxdesk::FN_REQUEST_TRANSFER, TransferBody("000002")).errorInfo, "资金密码错误");
  EXPECT_EQ(Call(desk, fxdesk::FN_REQUEST_TRANSFER, TransferBody("654321")).errorInfo,
            fxsim::kFundLockedText);
  EXPECT_EQ(Call(desk, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("654321")).errorInfo,
            fxsim::kFundLockedText);
  EXPECT_EQ(Call(desk, fxdesk::FN_WITHDRAW_ENTRUST, CancelBody(session->token, EntrustNo(booked))).returnCode,
            0);
  EXPECT_TRUE(Cancelled(EntrustNo(booked)));
  EXPECT_EQ(Call(desk, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token)).returnCode, 0);
  EXPECT_EQ(Call(desk, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  EXPECT_TRUE(OpenTokenSession(Connect(kTrader + "_T_AABBCCDDEEFF_8"), kTrader, "123456"));

  // The VIP edition, on its bank page.
  Client& vipLink = Connect(kVip);
  ASSERT_EQ(VipCall(vipLink, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
  const Received order = VipCall(vipLink, vip::FN_SEND_ENTRUST, kVipOrder);
  ASSERT_EQ(order.returnCode, 0) << VipError(order);
  const Build mistyped = [](auto& p, auto& in) {
    vip::TBankReqParam b = in.Bank();
    b.fund_password = "000000";
    TPreParePack::PackRequestTransfer(p, b, in.checkField);
  };
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(VipError(VipCall(vipLink, vip::FN_REQUEST_TRANSFER, mistyped)), "资金密码错误");
  EXPECT_EQ(VipError(VipCall(vipLink, vip::FN_REQUEST_TRANSFER, kVipTransfer)), fxsim::kFundLockedText);
  const Received cancel = VipCall(vipLink, vip::FN_WITHDRAW_ENTRUST, VipCancel(EntrustNo(order)));
  EXPECT_EQ(cancel.returnCode, 0) << VipError(cancel);
  EXPECT_TRUE(Cancelled(EntrustNo(order)));
  EXPECT_EQ(VipCall(vipLink, vip::FN_SEND_ENTRUST, kVipOrder).returnCode, 0);
  EXPECT_EQ(VipCall(vipLink, vip::FN_QUERY_FUND, kVipFunds).returnCode, 0);
  EXPECT_EQ(VipCall(Connect(kVip), vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
}

// Guesses from two sources lock the account: new proofs are refused, the
// right password too, while the sessions that proved the account before go
// on in both editions (a wrong password on such a session is refused as
// wrong).
TEST_F(FxSimGuardsTest, ALockFromTwoSourcesRefusesNewProofsButNotTheProvedSessions) {
  Start(20, "::");
  Client probe;
  if (probe.Connect(sim->TradePort(), "probe", "", "", "[::1]") != 0)
    GTEST_SKIP() << "no IPv6 loopback: one source only";
  Client& desk = Connect(kTraderLink);
  const auto session = OpenTokenSession(desk, kTrader, "123456");
  ASSERT_TRUE(session);
  Client& vipLink = Connect(kVip);
  ASSERT_EQ(VipCall(vipLink, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);

  for (const std::string& account : {kTrader, std::string(kVip)}) {
    SCOPED_TRACE(account);
    Client& here = Connect(account + "_T_EVIL_4", "127.0.0.1");
    Client& there = Connect(account + "_T_EVIL_6", "[::1]");
    EXPECT_EQ(Call(here, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, "000000")).errorInfo, kWrongLogIn);
    EXPECT_EQ(Call(here, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, "000001")).errorInfo, kWrongLogIn);
    EXPECT_FALSE(fxsim::SimAccountLocked(*sim, account));  // one source alone locks nothing
    EXPECT_EQ(Call(there, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, "000002")).errorInfo, kWrongLogIn);
    EXPECT_TRUE(fxsim::SimAccountLocked(*sim, account));
    // A new proof with the right password, on a fresh connection from a
    // source that never proved the account: refused.
    Client& fresh = Connect(account + "_T_AABBCCDDEEFF_9", "[::1]");
    EXPECT_EQ(Call(fresh, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, "123456")).errorInfo,
              fxsim::kLockedText);
  }
  // The fresh VIP log-in too.
  EXPECT_EQ(VipError(VipCall(Connect(kVip, "[::1]"), vip::FN_VERIFY_CLIENT, kVipLogIn)), fxsim::kLockedText);
  // The trader's own machine, which proved the accounts before (a link that
  // dropped and logs in again), still gets in with the right password.
  Client& again = Connect(kTrader + "_T_AABBCCDDEEFF_10");
  EXPECT_TRUE(OpenTokenSession(again, kTrader, "123456"));
  EXPECT_EQ(VipCall(Connect(kVip), vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);

  // The proved sessions: fxdesk's token session and its re-log-in on its link.
  const Received order = Call(desk, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token));
  EXPECT_EQ(order.returnCode, 0) << order.errorInfo;
  EXPECT_EQ(Call(desk, fxdesk::FN_WITHDRAW_ENTRUST, CancelBody(session->token, EntrustNo(order))).returnCode,
            0);
  EXPECT_EQ(Call(desk, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  EXPECT_TRUE(OpenTokenSession(desk, kTrader, "123456"));
  // The VIP session, whose requests carry the password.
  const Received vipOrder = VipCall(vipLink, vip::FN_SEND_ENTRUST, kVipOrder);
  EXPECT_EQ(vipOrder.returnCode, 0) << VipError(vipOrder);
  const Received vipCancel = VipCall(vipLink, vip::FN_WITHDRAW_ENTRUST, VipCancel(EntrustNo(vipOrder)));
  EXPECT_EQ(vipCancel.returnCode, 0) << VipError(vipCancel);
  EXPECT_EQ(VipCall(vipLink, vip::FN_QUERY_FUND, kVipFunds).returnCode, 0);
  Inputs wrong;
  wrong.password = "000000";
  EXPECT_EQ(VipError(VipCall(vipLink, vip::FN_QUERY_FUND, kVipFunds, wrong)), "交易密码错误");
}

// A connection's wrong answers go out later each time, without holding the
// answers of other connections; while one waits, the connection's next
// password is not even compared (the right one is refused too), and the
// connection ends after its third wrong answer.
TEST_F(FxSimGuardsTest, AConnectionsWrongAnswersWaitLongerEachTimeAndHoldNoOtherConnection) {
  Start(300);
  Client& trader = Connect(kTraderLink);
  const auto session = OpenTokenSession(trader, kTrader, "123456");
  ASSERT_TRUE(session);

  Client& evil = Connect(kTrader + "_T_EVIL_1");
  const auto sent = Clock::now();
  // Three at once, the second with the right password.
  for (const char* password : {"000000", "123456", "000002"})
    ASSERT_GE(evil.Post(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, password)), 0);
  // The trader's link is answered while the stranger's first answer waits.
  EXPECT_EQ(Call(trader, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  const auto answeredTrader = Clock::now();

  std::vector<Clock::duration> waited;
  for (std::size_t n = 1; n <= 3; ++n) {
    const auto answer = evil.recorder->WaitFor(
        [](const Received& m) { return m.functionNo == fxdesk::FN_GET_DB_TOKEN; }, n - 1);
    ASSERT_TRUE(answer) << n;
    waited.push_back(Clock::now() - sent);
  }
  const std::vector<Received> answers = evil.recorder->Messages();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].errorInfo, kWrongLogIn);
  EXPECT_EQ(answers[1].errorInfo, fxsim::kTooFastText);  // the right password, never compared
  EXPECT_EQ(answers[2].errorInfo, fxsim::kTooFastText);
  using std::chrono::milliseconds;
  EXPECT_GE(waited[0], milliseconds(300));
  EXPECT_GE(waited[1], milliseconds(600));
  EXPECT_GE(waited[2], milliseconds(1200));
  EXPECT_LT(answeredTrader - sent, waited[0]);
  EXPECT_TRUE(evil.recorder->WaitClosed());
  // The trader was not slowed, and the stranger's guess proved nothing.
  EXPECT_EQ(Call(trader, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token)).returnCode, 0);
}

// A source past its budget of wrong answers loses a connection with each
// further wrong answer, answered late; a right password from it still gets
// in at once.
TEST_F(FxSimGuardsTest, ASourcePastItsBudgetLosesAConnectionPerWrongAnswerYetTheRightPasswordGetsIn) {
  Start(20);
  StrangerGuesses("80002001", fxsim::kSourceBudget);
  Client& evil = Connect("80002001_T_EVIL_X");
  const auto sent = Clock::now();
  EXPECT_EQ(Call(evil, fxdesk::FN_GET_DB_TOKEN, DbTokenBody("80002001", "000000")).errorInfo, kWrongLogIn);
  EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(20 * 8));
  EXPECT_TRUE(evil.recorder->WaitClosed());  // after its first wrong answer
  EXPECT_TRUE(OpenTokenSession(Connect("80002001_T_AABBCCDDEEFF_3"), "80002001", "111111"));
}

// A session token used once from another connection dies where it was used
// when the trader logs in again, logs out, or when the stranger renews it
// and the trader then logs in again; the other connection's proof of the
// account goes with it.
TEST_F(FxSimGuardsTest, ATokenUsedFromAnotherConnectionDiesAtTheTradersReLogInAndLogOut) {
  enum class Then { ReLogIn, LogOut, RenewedThenReLogIn };
  const struct {
    const char* what;
    Then then;
  } cases[] = {{"the trader logs in again", Then::ReLogIn},
               {"the trader logs out", Then::LogOut},
               {"the stranger renews the token, the trader logs in again", Then::RenewedThenReLogIn}};
  Start();
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    Client& trader = Connect(kTrader + "_T_AABBCCDDEEFF_" + std::to_string(round));
    Client& thief = Connect(kTrader + "_T_THIEF_" + std::to_string(round));
    const auto session = OpenTokenSession(trader, kTrader, "123456");
    ASSERT_TRUE(session);
    std::string stolen = session->token;
    ASSERT_EQ(Call(thief, fxdesk::FN_QUERY_FUND, FundQueryBody(stolen)).returnCode, 0);
    switch (c.then) {
      case Then::ReLogIn:
        ASSERT_TRUE(OpenTokenSession(trader, kTrader, "123456"));
        break;
      case Then::LogOut:
        ASSERT_EQ(Call(trader, fxdesk::FN_CLOSE_TOKEN_SESSION,
                       Body(TBuilderId::CloseTokenSession,
                            {{"fund_account", kTrader},
                             {"token", stolen},
                             {"client_index", std::to_string(session->clientIndex)}}))
                      .returnCode,
                  0);
        break;
      case Then::RenewedThenReLogIn: {
        const Received renewed =
            Call(thief, fxdesk::FN_RENEW_TOKEN,
                 Body(TBuilderId::RenewToken, {{"fund_account", kTrader}, {"token", stolen}}));
        ASSERT_EQ(renewed.returnCode, 0) << renewed.errorInfo;
        stolen = fxdesk::DecodeRequestBody(renewed.body).Value("token").value_or("");
        ASSERT_EQ(Call(thief, fxdesk::FN_QUERY_FUND, FundQueryBody(stolen)).returnCode, 0);
        ASSERT_TRUE(OpenTokenSession(trader, kTrader, "123456"));
        break;
      }
    }
    EXPECT_EQ(Call(thief, fxdesk::FN_SEND_ENTRUST, OrderBody(stolen)).returnCode, kTokenInvalid);
    EXPECT_EQ(Call(thief, fxdesk::FN_QUERY_FUND, FundQueryBody(stolen)).returnCode, kTokenInvalid);
    // The proof the token lent the thief's connection is gone too.
    EXPECT_EQ(Call(thief, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("654321")).returnCode, kNotLoggedIn);
  }
}

}  // namespace
