// fxsim against hostile clients of fxdesk's function set: connections that
// speak the wire with the catalogue's bodies but never logged in, name
// another connection's account, carry a wrong, an empty, a made-up or an
// ended token, send trade requests to the push port, subscribe another
// client's pushes or guess passwords. Nothing of theirs reaches the books or
// a push; the trader's own requests and an agent's requests for its
// combination's clients still go through.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Proofs.h"
#include "sim/ledger/Refusals.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/Eventually.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCheck.h"

namespace {

using namespace simtest;
using fxdesk::TBuilderId;
using fxsim::FxSim;

constexpr std::int32_t kFnSendAgencyEntrust = 634015;
constexpr int kTokenInvalid = 22004;
constexpr int kForeignAccount = 31021;
constexpr int kNoSuchOrder = 31013;
constexpr int kRefused = 2;
constexpr int kNotLoggedIn = 31022;
constexpr char kPushOnly[] = "推送连接只受理订阅和行情快照请求";
constexpr char kNoDbToken[] = "数据库令牌无效";

using Values = std::map<std::string, std::string, std::less<>>;

std::string Body(TBuilderId builder, const Values& values) {
  return ValidBody(fxdesk::RequestLayout(builder), {""}, values);
}

// The order of one lot of white sugar, below the market so that it rests.
Values Order(const std::string& account, const std::string& token) {
  return {{"fund_account", account},  {"token", token},           {"futu_exch_type", "F1"},
          {"contract_code", "SR701"}, {"entrust_bs", "1"},        {"hedge_type", "0"},
          {"futures_direction", "1"}, {"futu_entrust_prop", "0"}, {"futu_entrust_price", "5400"},
          {"entrust_amount", "1"},    {"entrust_kind", "0"}};
}

struct Step {
  const char* what;
  std::string link;  // the login name of the connection that sends it ("_H_": on the push port)
  std::int32_t functionNo;
  std::string body;
  int returnCode;              // 0: answered; else the refusal's number
  const char* text = nullptr;  // the refusal's text, when it matters
};

std::string LogInBody(const std::string& account, const std::string& password) {
  return Body(TBuilderId::VerifyClient, {{"account_content", account}, {"password", password}});
}
std::string FundCheckBody(const std::string& account, const std::string& fundPassword) {
  return Body(TBuilderId::CheckFundPassword, {{"fund_account", account}, {"fund_password", fundPassword}});
}
std::string TransferBody(const std::string& account, const std::string& password,
                         const std::string& fundPassword) {
  return Body(TBuilderId::RequestTransfer, {{"fund_account", account},
                                            {"password", password},
                                            {"fund_password", fundPassword},
                                            {"transfer_direction", "1"},
                                            {"occur_balance", "100"},
                                            {"bank_no", "01"}});
}
std::string LogOutBody(const std::string& account, const std::string& token, const std::string& clientIndex) {
  return Body(TBuilderId::CloseTokenSession,
              {{"fund_account", account}, {"token", token}, {"client_index", clientIndex}});
}
std::string FundQueryBody(const std::string& account, const std::string& token) {
  return Body(TBuilderId::QueryFund, {{"fund_account", account}, {"token", token}});
}

class FxSimAdmissionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sim.Start(), 0) << sim.LastError(); }

  // A connection under the login name fxdesk gives it (or any other): to the
  // push port when the name is a push link's, else to the trade port.
  Client& Link(const std::string& name) {
    auto& c = links[name];
    if (!c) {
      c = std::make_unique<Client>();
      const bool push = name.find("_H_") != std::string::npos;
      EXPECT_EQ(c->Connect(push ? sim.PushPort() : sim.TradePort(), name), 0) << name;
    }
    return *c;
  }
  static std::string DeskName(const std::string& account) { return account + "_T_AABBCCDDEEFF_7"; }

  // The log-in of a token session on the link, as fxdesk makes it; the
  // session it opened.
  TokenSession LogIn(const std::string& link, const std::string& account, const std::string& password) {
    const auto session = OpenTokenSession(Link(link), account, password);
    EXPECT_TRUE(session) << account << " on " << link;
    return session.value_or(TokenSession{});
  }

  // The orders the books hold for an account.
  std::vector<fxsim::LedgerOrder> OrdersOf(const std::string& account) {
    std::lock_guard lock(sim.StateMutex());
    std::vector<fxsim::LedgerOrder> out;
    for (const auto& [no, o] : sim.Books().Orders())
      if (o.account == account) out.push_back(o);
    return out;
  }

  // One request after the other as the table lists them; each answer's
  // return code (and the text of a refusal) as expected.
  void Run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      const auto answer = Link(s.link).Call(s.functionNo, s.body);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->returnCode, s.returnCode) << answer->errorInfo;
      if (s.text != nullptr) {
        EXPECT_EQ(answer->errorInfo, s.text);
      } else if (s.returnCode == kTokenInvalid) {
        EXPECT_EQ(answer->errorInfo, "令牌无效");
      } else if (s.returnCode == kForeignAccount) {
        EXPECT_EQ(answer->errorInfo, "无权操作该资金帐号");
      } else if (s.returnCode == kNotLoggedIn) {
        EXPECT_EQ(answer->errorInfo, "客户未登录");
      }
    }
  }

  // A subscription of an account's system messages on a push link: its
  // return code.
  int SubscribeMessages(const std::string& push, const std::string& account) {
    const std::string body =
        ValidBody(fxdesk::RequestLayout(TBuilderId::SubscribeSystemMessages), {""},
                  {{"branch_no", account == "0" ? "0" : "1"}, {"fund_account", account}});
    const auto answer =
        Link(push).Call(fxsim::kFnSubscribe, body, r4sdk::TAG_SUBSCRIBE_KEYS, [&](r4sdk::IESBMessage& m) {
          m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(push);
          m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(fxsim::kIssueSystemMessage);
        });
    EXPECT_TRUE(answer);
    return answer ? answer->returnCode : -999;
  }

  FxSim sim{fxtest::DemoScenario()};
  std::map<std::string, std::unique_ptr<Client>> links;
};

TEST_F(FxSimAdmissionTest, OrdersCancelsAndQueriesAreAnsweredOnlyForTheLinksOwnAccountWithItsIssuedToken) {
  const std::string trader = DeskName("80001234");
  const std::string other = DeskName("80002001");
  const std::string copycat = "80001234_T_0000DEADBEEF_99";  // the trader's name, not the trader
  const std::string nobody = "NOBODY_T_0000DEADBEEF_1";
  Run({{"a made-up token before any log-in", trader, fxdesk::FN_SEND_ENTRUST,
        Body(TBuilderId::SendEntrust, Order("80001234", "TK80001234")), kTokenInvalid}});
  const std::string token = LogIn(trader, "80001234", "123456").token;
  const std::string otherToken = LogIn(other, "80002001", "111111").token;
  const std::string order = Body(TBuilderId::SendEntrust, Order("80001234", token));
  Run({
      {"a connection that never logged in", nobody, fxdesk::FN_SEND_ENTRUST, order, kForeignAccount},
      {"another logged-in account's connection", other, fxdesk::FN_SEND_ENTRUST, order, kForeignAccount},
      {"a wrong token", copycat, fxdesk::FN_SEND_ENTRUST,
       Body(TBuilderId::SendEntrust, Order("80001234", "wrong-token")), kTokenInvalid},
      {"an empty token", copycat, fxdesk::FN_SEND_ENTRUST,
       Body(TBuilderId::SendEntrust, Order("80001234", "")), kTokenInvalid},
      {"another account's token", copycat, fxdesk::FN_SEND_ENTRUST,
       Body(TBuilderId::SendEntrust, Order("80001234", otherToken)), kTokenInvalid},
      {"the fund query with a wrong token", copycat, fxdesk::FN_QUERY_FUND,
       FundQueryBody("80001234", "wrong-token"), kTokenInvalid},
      {"the account flows with a wrong password", trader, fxdesk::FN_QUERY_CURRENTS,
       Body(TBuilderId::QueryCurrents, {{"fund_account", "80001234"}, {"password", "000000"}}), kRefused},
      {"the account flows with the password", trader, fxdesk::FN_QUERY_CURRENTS,
       Body(TBuilderId::QueryCurrents, {{"fund_account", "80001234"}, {"password", "123456"}}), 0},
      {"the trader's own order", trader, fxdesk::FN_SEND_ENTRUST, order, 0},
  });
  const auto booked = OrdersOf("80001234");
  ASSERT_EQ(booked.size(), 1u);  // the trader's own, and nothing else
  const std::string no = std::to_string(booked[0].no);

  auto cancel = [&](const std::string& account, const std::string& withToken) {
    return Body(TBuilderId::WithdrawEntrust,
                {{"fund_account", account}, {"token", withToken}, {"entrust_no", no}});
  };
  Run({
      {"a cancel from a connection that never logged in", nobody, fxdesk::FN_WITHDRAW_ENTRUST,
       cancel("80001234", token), kForeignAccount},
      {"a cancel naming the order's account from another account's connection", other,
       fxdesk::FN_WITHDRAW_ENTRUST, cancel("80001234", token), kForeignAccount},
      {"a cancel of the order under another account's own name", other, fxdesk::FN_WITHDRAW_ENTRUST,
       cancel("80002001", otherToken), kNoSuchOrder},
      {"a cancel by contract with a wrong token", copycat, fxdesk::FN_WITHDRAW_BY_CONTRACT,
       Body(TBuilderId::WithdrawByContract, {{"fund_account", "80001234"}, {"token", "wrong-token"}}),
       kTokenInvalid},
      {"a cancel with an empty token", copycat, fxdesk::FN_WITHDRAW_ENTRUST, cancel("80001234", ""),
       kTokenInvalid},
  });
  ASSERT_EQ(OrdersOf("80001234").size(), 1u);
  EXPECT_EQ(OrdersOf("80001234")[0].status, '2');  // still working: no cancel took

  Run({{"the trader's own cancel", trader, fxdesk::FN_WITHDRAW_ENTRUST, cancel("80001234", token), 0}});
  EXPECT_EQ(OrdersOf("80001234")[0].status, '3');
}

TEST_F(FxSimAdmissionTest, AnAgentActsForTheClientsOfItsCombinationAndForNoOtherAccount) {
  const std::string agent = DeskName("80001234");
  const std::string own = LogIn(agent, "80001234", "123456").token;
  const std::string client = LogIn(agent, "80002001", "111111").token;
  // The VIP account is not among the combination's clients.
  Run({
      {"the database token of an account outside the combination", agent, fxdesk::FN_GET_DB_TOKEN,
       DbTokenBody("80009001", "123456"), kForeignAccount},
      {"a client's group order with the client's token", agent, kFnSendAgencyEntrust,
       GroupOrderBody("80002001", client), 0},
      {"a client's order with the client's token", agent, fxdesk::FN_SEND_ENTRUST,
       Body(TBuilderId::SendEntrust, Order("80002001", client)), 0},
      {"a client's order with the agent's token", agent, fxdesk::FN_SEND_ENTRUST,
       Body(TBuilderId::SendEntrust, Order("80002001", own)), kTokenInvalid},
      {"a client's group order whose token was never issued", agent, kFnSendAgencyEntrust,
       GroupOrderBody("80002002", "TK80002002"), kTokenInvalid},
      {"an order of an account outside the combination", agent, fxdesk::FN_SEND_ENTRUST,
       Body(TBuilderId::SendEntrust, Order("80009001", "TK80009001")), kForeignAccount},
  });
  const auto booked = OrdersOf("80002001");
  ASSERT_EQ(booked.size(), 2u);
  EXPECT_TRUE(OrdersOf("80002002").empty());
  EXPECT_TRUE(OrdersOf("80009001").empty());
  Run({{"the client's cancel through the agent's link", agent, fxdesk::FN_WITHDRAW_ENTRUST,
        Body(TBuilderId::WithdrawEntrust,
             {{"fund_account", "80002001"}, {"token", client}, {"entrust_no", std::to_string(booked[0].no)}}),
        0}});
}

// The push port serves subscriptions and snapshots alone: a trade request
// sent there is refused whatever proof it carries, even from the push link of
// the trader's own program with the trader's live token.
TEST_F(FxSimAdmissionTest, ThePushPortServesNoTradeRequestWhateverItCarries) {
  const std::string trader = DeskName("80001234");
  const std::string token = LogIn(trader, "80001234", "123456").token;
  Run({{"the trader's order", trader, fxdesk::FN_SEND_ENTRUST,
        Body(TBuilderId::SendEntrust, Order("80001234", token)), 0}});
  ASSERT_EQ(OrdersOf("80001234").size(), 1u);
  const std::string cancel =
      Body(TBuilderId::WithdrawEntrust, {{"fund_account", "80001234"},
                                         {"token", token},
                                         {"entrust_no", std::to_string(OrdersOf("80001234")[0].no)}});
  for (const std::string push : {"80001234_H_AABBCCDDEEFF_7", "EVIL_H_0000DEADBEEF_2"}) {
    SCOPED_TRACE(push);
    Run({
        {"an order with the trader's live token", push, fxdesk::FN_SEND_ENTRUST,
         Body(TBuilderId::SendEntrust, Order("80001234", token)), kRefused, kPushOnly},
        {"an order of a client that never logged in", push, fxdesk::FN_SEND_ENTRUST,
         Body(TBuilderId::SendEntrust, Order("80002003", "")), kRefused, kPushOnly},
        {"a cancel of the trader's order", push, fxdesk::FN_WITHDRAW_ENTRUST, cancel, kRefused, kPushOnly},
        {"the fund query", push, fxdesk::FN_QUERY_FUND, FundQueryBody("80001234", token), kRefused,
         kPushOnly},
        {"a transfer with both passwords", push, fxdesk::FN_REQUEST_TRANSFER,
         TransferBody("80001234", "123456", "654321"), kRefused, kPushOnly},
        {"the fund password check", push, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("80001234", "654321"),
         kRefused, kPushOnly},
        {"the log-in", push, fxdesk::FN_VERIFY_CLIENT, LogInBody("80001234", "123456"), kRefused, kPushOnly},
        {"the database token", push, fxdesk::FN_GET_DB_TOKEN, DbTokenBody("80001234", "123456"), kRefused,
         kPushOnly},
    });
  }
  ASSERT_EQ(OrdersOf("80001234").size(), 1u);
  EXPECT_EQ(OrdersOf("80001234")[0].status, '2');  // still working
  EXPECT_TRUE(OrdersOf("80002003").empty());
}

// A connection that only names the account, a made-up or replayed database
// token, and a session token that was logged out, replaced by a later log-in
// or let expire: none of them acts for the account.
TEST_F(FxSimAdmissionTest, NeitherAClaimedNameNorAnEndedTokenActsForTheAccount) {
  const std::string trader = DeskName("80001234");
  const std::string copycat = "80001234_T_0000DEADBEEF_99";
  auto order = [](const std::string& token) {
    return Body(TBuilderId::SendEntrust, Order("80001234", token));
  };
  Run({
      {"a registration with a made-up database token", copycat, fxdesk::FN_OPEN_TOKEN_SESSION,
       RegistrationBody("80001234", "DB80001234"), kRefused, kNoDbToken},
      {"an order with a made-up token", copycat, fxdesk::FN_SEND_ENTRUST, order("TK80001234"), kTokenInvalid},
      {"the fund password check with the right fund password", copycat, fxdesk::FN_CHECK_FUND_PASSWORD,
       FundCheckBody("80001234", "654321"), kNotLoggedIn},
      {"the account's subsystem", copycat, fxdesk::FN_QUERY_USER_SUBSYSTEM,
       Body(TBuilderId::QueryUserSubsystem, {{"fund_account", "80001234"}}), kNotLoggedIn},
  });

  // The trader's database token serves one registration, on its own link.
  const auto issued = IssueDbToken(Link(trader), "80001234", "123456");
  ASSERT_TRUE(issued);
  const std::string dbToken = *issued;
  EXPECT_GE(dbToken.size(), 16u);
  Run({{"the trader's database token on another connection", copycat, fxdesk::FN_OPEN_TOKEN_SESSION,
        RegistrationBody("80001234", dbToken), kRefused, kNoDbToken}});
  const auto opened = Link(trader).Call(fxdesk::FN_OPEN_TOKEN_SESSION, RegistrationBody("80001234", dbToken));
  ASSERT_TRUE(opened && opened->returnCode == 0);
  const auto registered = fxdesk::DecodeRequestBody(opened->body);
  const std::string token = registered.Value("token").value_or("");
  EXPECT_EQ(token.size(), fxsim::kMaxTokenBytes);
  Run({
      {"the same database token once more", trader, fxdesk::FN_OPEN_TOKEN_SESSION,
       RegistrationBody("80001234", dbToken), kRefused, kNoDbToken},
      {"the made-up token now that the trader is logged in", copycat, fxdesk::FN_SEND_ENTRUST,
       order("TK80001234"), kTokenInvalid},
      {"the trader's order", trader, fxdesk::FN_SEND_ENTRUST, order(token), 0},
      {"the log-out", trader, fxdesk::FN_CLOSE_TOKEN_SESSION,
       LogOutBody("80001234", token, registered.Value("client_index").value_or("")), 0},
      {"the logged-out token on the trader's link", trader, fxdesk::FN_SEND_ENTRUST, order(token),
       kTokenInvalid},
      {"the logged-out token on another link", copycat, fxdesk::FN_SEND_ENTRUST, order(token), kTokenInvalid},
  });

  // Each log-in issues a token of its own and ends the one before on its link.
  const std::string first = LogIn(trader, "80001234", "123456").token;
  const std::string second = LogIn(trader, "80001234", "123456").token;
  EXPECT_NE(first, second);
  EXPECT_NE(first, token);
  Run({{"the token of the log-in before", trader, fxdesk::FN_SEND_ENTRUST, order(first), kTokenInvalid},
       {"the latest token", trader, fxdesk::FN_SEND_ENTRUST, order(second), 0}});

  {
    std::lock_guard lock(sim.StateMutex());
    sim.GetScenario().sessionAgeMs = 60000;
  }
  fxsim::AgeSimSessions(sim, std::chrono::seconds(61));
  Run({{"the expired session's token", trader, fxdesk::FN_SEND_ENTRUST, order(second), kTokenInvalid}});
  EXPECT_EQ(OrdersOf("80001234").size(), 2u);  // the trader's two, nothing else
}

// An agent's link registers a client's session only with the client's own
// password, as its group plug-in does, never with a made-up token or its own.
TEST_F(FxSimAdmissionTest, AnAgentRegistersAClientOnlyWithTheClientsPassword) {
  const std::string agent = DeskName("80001234");
  LogIn(agent, "80001234", "123456");
  const auto own = IssueDbToken(Link(agent), "80001234", "123456");
  ASSERT_TRUE(own);
  const std::string agentDbToken = *own;
  Run({
      {"a made-up database token of the client", agent, fxdesk::FN_OPEN_TOKEN_SESSION,
       RegistrationBody("80002002", "DB80002002"), kRefused, kNoDbToken},
      {"the agent's own database token for the client", agent, fxdesk::FN_OPEN_TOKEN_SESSION,
       RegistrationBody("80002002", agentDbToken), kRefused, kNoDbToken},
      {"the client's database token with the agent's password", agent, fxdesk::FN_GET_DB_TOKEN,
       DbTokenBody("80002002", "123456"), kRefused, "112011"},
      {"a client's order with a made-up token", agent, fxdesk::FN_SEND_ENTRUST,
       Body(TBuilderId::SendEntrust, Order("80002002", "TK80002002")), kTokenInvalid},
      {"the client's funds without a token", agent, fxdesk::FN_QUERY_FUND, FundQueryBody("80002002", ""),
       kTokenInvalid},
  });
  EXPECT_TRUE(OrdersOf("80002002").empty());
  const std::string client = LogIn(agent, "80002002", "222222").token;
  Run({{"the client's order once logged in with its password", agent, fxdesk::FN_SEND_ENTRUST,
        Body(TBuilderId::SendEntrust, Order("80002002", client)), 0}});
}

// On the trader's own link, wrong trade passwords lock nothing, and wrong
// fund passwords in a row lock the fund-password requests alone: the
// trader's right log-in and trade password still go through. A right
// password ends the row of its own kind only.
TEST_F(FxSimAdmissionTest, WrongPasswordsOnTheTradersLinkLockOnlyItsFundPasswordRequests) {
  enum Try { WrongFund, WrongFundBesideRightTrade, WrongTrade, RightTrade };
  struct Sequence {
    const char* what;
    std::string account, password, fundPassword;
    std::vector<Try> tries;
    bool fundLocked;
  };
  const Sequence sequences[] = {
      {"a wrong fund password, one on a transfer, a wrong trade password",
       "80001234",
       "123456",
       "654321",
       {WrongFund, WrongFundBesideRightTrade, WrongTrade},
       false},
      {"two wrong trade passwords, the right one, two wrong ones",
       "80002001",
       "111111",
       "111111",
       {WrongTrade, WrongTrade, RightTrade, WrongTrade, WrongTrade},
       false},
      {"two wrong fund passwords, the right trade password, a wrong fund password",
       "80002002",
       "222222",
       "222222",
       {WrongFund, WrongFund, RightTrade, WrongFund},
       true},
  };
  for (const Sequence& q : sequences) {
    SCOPED_TRACE(q.what);
    const std::string link = DeskName(q.account);
    LogIn(link, q.account, q.password);
    for (const Try t : q.tries) {
      switch (t) {
        case WrongFund:
          Run({{"wrong fund password", link, fxdesk::FN_CHECK_FUND_PASSWORD,
                FundCheckBody(q.account, "000000"), kRefused, "资金密码错误"}});
          break;
        case WrongFundBesideRightTrade:
          Run({{"transfer", link, fxdesk::FN_REQUEST_TRANSFER, TransferBody(q.account, q.password, "000000"),
                kRefused, "资金密码错误"}});
          break;
        case WrongTrade:
          Run({{"wrong trade password", link, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(q.account, "000000"),
                kRefused, "112011"}});
          break;
        case RightTrade:
          Run({{"right trade password", link, fxdesk::FN_VERIFY_CLIENT, LogInBody(q.account, q.password),
                0}});
          break;
      }
    }
    EXPECT_FALSE(fxsim::SimAccountLocked(sim, q.account));
    Run({
        {"the right log-in", link, fxdesk::FN_VERIFY_CLIENT, LogInBody(q.account, q.password), 0},
        {"the right database token", link, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(q.account, q.password), 0},
        {"the right trade password on the account flows", link, fxdesk::FN_QUERY_CURRENTS,
         Body(TBuilderId::QueryCurrents, {{"fund_account", q.account}, {"password", q.password}}), 0},
    });
    if (q.fundLocked)
      Run({{"the right fund password", link, fxdesk::FN_CHECK_FUND_PASSWORD,
            FundCheckBody(q.account, q.fundPassword), kRefused, fxsim::kFundLockedText},
           {"a transfer with the right fund password", link, fxdesk::FN_REQUEST_TRANSFER,
            TransferBody(q.account, q.password, q.fundPassword), kRefused, fxsim::kFundLockedText}});
    else
      Run({{"the right fund password", link, fxdesk::FN_CHECK_FUND_PASSWORD,
            FundCheckBody(q.account, q.fundPassword), 0}});
  }
}

// An account's own system messages go only to the push link of the client
// program whose trade link proved the account, and only while it has; the
// messages to everyone go to any push link.
TEST_F(FxSimAdmissionTest, AnAccountsSystemMessagesReachOnlyThePushLinkOfTheClientThatLoggedIn) {
  const std::string trader = DeskName("80001234");
  const std::string own = "80001234_H_AABBCCDDEEFF_7";       // the trader's program
  const std::string stranger = "80001234_H_0000DEADBEEF_9";  // the same account's name, another program
  const std::string evil = "EVIL_H_0000DEADBEEF_2";
  // Before the log-in: kept, not served, and answered as any subscription.
  EXPECT_EQ(SubscribeMessages(own, "80001234"), 0);
  EXPECT_EQ(sim.PushSystemMessage(2, "登录前", "1", "80001234"), 0);
  const TokenSession session = LogIn(trader, "80001234", "123456");
  // Served once the trader's link proved the account (a push link that came
  // back before its trade link subscribes so).
  EXPECT_EQ(sim.PushSystemMessage(2, "登录后", "1", "80001234"), 1);
  EXPECT_EQ(SubscribeMessages(own, "80001234"), 0);
  // Other programs' names are answered alike and served nothing.
  EXPECT_EQ(SubscribeMessages(stranger, "80001234"), 0);
  EXPECT_EQ(SubscribeMessages(evil, "80001234"), 0);
  EXPECT_EQ(SubscribeMessages(evil, "0"), 0);
  EXPECT_EQ(sim.PushSystemMessage(2, "只给本人", "1", "80001234"), 1);
  ASSERT_TRUE(fxdesk::testing::eventually([&] {
    std::size_t n = 0;
    for (const Received& m : Link(own).recorder->Messages())
      n += m.functionNo == fxsim::kFnPushData && m.issueType == fxsim::kIssueSystemMessage;
    return n == 2;
  }));
  EXPECT_EQ(sim.PushSystemMessage(1, "给大家"), 1);  // evil's subscription of everyone's messages

  Run({{"the log-out", trader, fxdesk::FN_CLOSE_TOKEN_SESSION,
        LogOutBody("80001234", session.token, std::to_string(session.clientIndex)), 0}});
  EXPECT_EQ(sim.PushSystemMessage(2, "登出后", "1", "80001234"), 0);
}

// A price that is not a finite number on the tick is refused as off the
// tick; only the market order's mark (the property "1" with the price 0) is a
// market order. The client's packer writes a price text that is no number as
// 0 in the float field: without the mark that is no market order either.
TEST_F(FxSimAdmissionTest, APriceThatIsNoNumberOnTheTickIsRefusedAndNeverTakenForAMarketOrder) {
  const std::string trader = DeskName("80001234");
  const std::string token = LogIn(trader, "80001234", "123456").token;
  auto order = [&](const char* price, const char* property) {
    Values v = Order("80001234", token);
    v["futu_entrust_price"] = price;
    v["futu_entrust_prop"] = property;
    return Body(TBuilderId::SendEntrust, v);
  };
  struct Case {
    const char* price;
    const char* property;  // futu_entrust_prop: "1" market, "0" limit
  };
  const Case refused[] = {
      {"nan", "0"},       {"inf", "0"},    {"abc", "0"},   {"", "0"},     {"0", "0"},
      {"0.0000001", "0"}, {"5400.5", "0"}, {"-5400", "0"}, {"5400", "1"}, {"-1", "1"},
  };
  for (const Case& c : refused) {
    const std::string what = std::string("price \"") + c.price + "\", property " + c.property;
    Run({{what.c_str(), trader, fxdesk::FN_SEND_ENTRUST, order(c.price, c.property),
          fxsim::kRefusePriceStep.errorNo, fxsim::kRefusePriceStep.text}});
  }
  EXPECT_TRUE(OrdersOf("80001234").empty());
  Run({{"a market order", trader, fxdesk::FN_SEND_ENTRUST, order("0", "1"), 0},
       {"a limit order", trader, fxdesk::FN_SEND_ENTRUST, order("5400", "0"), 0}});
  const auto booked = OrdersOf("80001234");
  ASSERT_EQ(booked.size(), 2u);
  EXPECT_EQ(booked[0].price, 0.0);
  EXPECT_EQ(booked[1].price, 5400.0);
}

// A lock (wrong passwords from machines that never proved the account: the
// servers take IPv4 and IPv6 clients) lasts the scenario's LockOutMs; then
// the right password is taken again on a fresh connection.
TEST(FxSimLockOut, ALockedAccountLogsInAgainOnceTheLockIsOver) {
  fxsim::Scenario scenario = fxtest::DemoScenario();
  scenario.wrongPasswordsToLock = 2;
  scenario.strangerWrongToLock = 2;
  scenario.lockOutMs = 3000;
  scenario.guessDelayMs = 10;
  fxsim::FxSimOptions options;
  options.host = "::";
  FxSim sim(scenario, options);
  ASSERT_EQ(sim.Start(), 0) << sim.LastError();
  Client here, there;
  ASSERT_EQ(here.Connect(sim.TradePort(), "80001234_T_EVIL_1"), 0);
  if (there.Connect(sim.TradePort(), "80001234_T_EVIL_2", "", "", "[::1]") != 0)
    GTEST_SKIP() << "no IPv6 loopback: one source only";
  auto logIn = [&](Client& link, const char* password) {
    const auto answer = link.Call(fxdesk::FN_VERIFY_CLIENT, LogInBody("80001234", password));
    return answer ? answer->errorInfo : std::string("no answer");
  };
  auto logInFresh = [&](const char* password) {
    Client fresh;
    EXPECT_EQ(fresh.Connect(sim.TradePort(), "80001234_T_AABBCCDDEEFF_7"), 0);
    return logIn(fresh, password);
  };
  EXPECT_EQ(logIn(here, "000000"), "112011");
  EXPECT_EQ(logIn(there, "000001"), "112011");
  // Refused with the seconds the lock still lasts.
  const std::string locked = logInFresh("123456");
  EXPECT_TRUE(locked == fxsim::LockedText(std::chrono::seconds(3)) ||
              locked == fxsim::LockedText(std::chrono::seconds(2)) ||
              locked == fxsim::LockedText(std::chrono::seconds(1)))
      << locked;
  EXPECT_TRUE(
      fxdesk::testing::eventually([&] { return logInFresh("123456").empty(); }, std::chrono::seconds(20)));
}

}  // namespace
