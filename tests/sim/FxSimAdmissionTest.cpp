// fxsim against hostile clients of fxdesk's function set: connections that
// speak the wire with the catalogue's bodies but never logged in, name
// another connection's account, or carry a wrong, an empty or a never issued
// token. Nothing of theirs reaches the books; the trader's own requests and
// an agent's requests for its combination's clients still go through.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/DemoScenario.h"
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

// The group plug-in's order of one client of the agent's combination.
std::string GroupOrder(const std::string& client, const std::string& token) {
  fxsim::SimTable t({{"fund_account", kBizTypeInt, 20, 0},
                     {"fund_account_main", kBizTypeInt, 20, 0},
                     {"combine_no", kBizTypeString, 10, 0},
                     {"token", kBizTypeString, 64, 0},
                     {"batch_no", kBizTypeInt, 20, 0},
                     {"futu_exch_type", kBizTypeString, 2, 0},
                     {"contract_code", kBizTypeString, 20, 0},
                     {"entrust_bs", kBizTypeString, 1, 0},
                     {"hedge_type", kBizTypeString, 1, 0},
                     {"futures_direction", kBizTypeString, 1, 0},
                     {"futu_entrust_prop", kBizTypeString, 1, 0},
                     {"futu_entrust_price", kBizTypeFloat, 24, 3},
                     {"entrust_amount", kBizTypeInt, 20, 0}});
  t.AddRow({client, "80001234", "1", token, 0, "F1", "SR701", "1", "0", "1", "0", 5400.0, 1});
  return t.Pack(TBizFormat::Biz2);
}

struct Step {
  const char* what;
  std::string link;  // the login name of the connection that sends it
  std::int32_t functionNo;
  std::string body;
  int returnCode;  // 0: answered; else the refusal's number
};

class FxSimAdmissionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sim.Start(), 0) << sim.LastError(); }

  // A trade link under the login name fxdesk gives it (or any other).
  Client& Link(const std::string& name) {
    auto& c = links[name];
    if (!c) {
      c = std::make_unique<Client>();
      EXPECT_EQ(c->Connect(sim.TradePort(), name), 0) << name;
    }
    return *c;
  }
  static std::string DeskName(const std::string& account) { return account + "_T_AABBCCDDEEFF_7"; }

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
      if (s.returnCode == kTokenInvalid) {
        EXPECT_EQ(answer->errorInfo, "令牌无效");
      }
      if (s.returnCode == kForeignAccount) {
        EXPECT_EQ(answer->errorInfo, "无权操作该资金帐号");
      }
    }
  }

  FxSim sim{fxtest::DemoScenario()};
  std::map<std::string, std::unique_ptr<Client>> links;
};

// What the trader's client sends to log in: the database token, then the
// registration of its token session.
std::vector<Step> LogIn(const std::string& link, const std::string& account, const std::string& password,
                        int returnCode = 0) {
  return {{"database token", link, fxdesk::FN_GET_DB_TOKEN,
           Body(TBuilderId::GetDbToken, {{"fund_account", account}, {"password", password}}), returnCode},
          {"registration", link, fxdesk::FN_OPEN_TOKEN_SESSION,
           Body(TBuilderId::OpenTokenSession,
                {{"fund_account", account}, {"db_token", "DB" + account}, {"reuse_token", "1"}}),
           returnCode}};
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FxSimAdmissionTest, OrdersCancelsAndQueriesAreAnsweredOnlyForTheLinksOwnAccountWithItsIssuedToken) {
  const std::string trader = DeskName("80001234");
  const std::string other = DeskName("80002001");
  const std::string copycat = "80001234_T_0000DEADBEEF_99";  // the trader's name, not the trader
  const std::string nobody = "NOBODY_T_0000DEADBEEF_1";
  const std::string order = Body(TBuilderId::SendEntrust, Order("80001234", "TK80001234"));
  Run(std::vector<Step>{
          {"the account's own token before it ever logged in", trader, fxdesk::FN_SEND_ENTRUST, order,
           kTokenInvalid},
      } +
      LogIn(trader, "80001234", "123456") + LogIn(other, "80002001", "111111") +
      std::vector<Step>{
          {"a connection that never logged in", nobody, fxdesk::FN_SEND_ENTRUST, order, kForeignAccount},
          {"another logged-in account's connection", other, fxdesk::FN_SEND_ENTRUST, order, kForeignAccount},
          {"a wrong token", copycat, fxdesk::FN_SEND_ENTRUST,
           Body(TBuilderId::SendEntrust, Order("80001234", "wrong-token")), kTokenInvalid},
          {"an empty token", copycat, fxdesk::FN_SEND_ENTRUST,
           Body(TBuilderId::SendEntrust, Order("80001234", "")), kTokenInvalid},
          {"another account's token", copycat, fxdesk::FN_SEND_ENTRUST,
           Body(TBuilderId::SendEntrust, Order("80001234", "TK80002001")), kTokenInvalid},
          {"the fund query with a wrong token", copycat, fxdesk::FN_QUERY_FUND,
           Body(TBuilderId::QueryFund, {{"fund_account", "80001234"}, {"token", "wrong-token"}}),
           kTokenInvalid},
          {"the account flows with a wrong password", trader, fxdesk::FN_QUERY_CURRENTS,
           Body(TBuilderId::QueryCurrents, {{"fund_account", "80001234"}, {"password", "000000"}}), kRefused},
          {"the account flows with the password", trader, fxdesk::FN_QUERY_CURRENTS,
           Body(TBuilderId::QueryCurrents, {{"fund_account", "80001234"}, {"password", "123456"}}), 0},
          {"the trader's own order", trader, fxdesk::FN_SEND_ENTRUST, order, 0},
      });
  const auto booked = OrdersOf("80001234");
  ASSERT_EQ(booked.size(), 1u);  // the trader's own, and nothing else
  const std::string no = std::to_string(booked[0].no);

  auto cancel = [&](const std::string& account, const std::string& token) {
    return Body(TBuilderId::WithdrawEntrust,
                {{"fund_account", account}, {"token", token}, {"entrust_no", no}});
  };
  Run({
      {"a cancel from a connection that never logged in", nobody, fxdesk::FN_WITHDRAW_ENTRUST,
       cancel("80001234", "TK80001234"), kForeignAccount},
      {"a cancel naming the order's account from another account's connection", other,
       fxdesk::FN_WITHDRAW_ENTRUST, cancel("80001234", "TK80001234"), kForeignAccount},
      {"a cancel of the order under another account's own name", other, fxdesk::FN_WITHDRAW_ENTRUST,
       cancel("80002001", "TK80002001"), kNoSuchOrder},
      {"a cancel by contract with a wrong token", copycat, fxdesk::FN_WITHDRAW_BY_CONTRACT,
       Body(TBuilderId::WithdrawByContract, {{"fund_account", "80001234"}, {"token", "wrong-token"}}),
       kTokenInvalid},
      {"a cancel with an empty token", copycat, fxdesk::FN_WITHDRAW_ENTRUST, cancel("80001234", ""),
       kTokenInvalid},
  });
  ASSERT_EQ(OrdersOf("80001234").size(), 1u);
  EXPECT_EQ(OrdersOf("80001234")[0].status, '2');  // still working: no cancel took

  Run({{"the trader's own cancel", trader, fxdesk::FN_WITHDRAW_ENTRUST, cancel("80001234", "TK80001234"),
        0}});
  EXPECT_EQ(OrdersOf("80001234")[0].status, '3');
}

TEST_F(FxSimAdmissionTest, AnAgentActsForTheClientsOfItsCombinationAndForNoOtherAccount) {
  const std::string agent = DeskName("80001234");
  // The VIP account is not among the combination's clients.
  Run(LogIn(agent, "80001234", "123456") + LogIn(agent, "80002001", "111111") +
      LogIn(agent, "80009001", "123456", kForeignAccount) +
      std::vector<Step>{
          {"a client's group order with the client's token", agent, kFnSendAgencyEntrust,
           GroupOrder("80002001", "TK80002001"), 0},
          {"a client's order with the client's token", agent, fxdesk::FN_SEND_ENTRUST,
           Body(TBuilderId::SendEntrust, Order("80002001", "TK80002001")), 0},
          {"a client's order with the agent's token", agent, fxdesk::FN_SEND_ENTRUST,
           Body(TBuilderId::SendEntrust, Order("80002001", "TK80001234")), kTokenInvalid},
          {"a client's group order whose token was never issued", agent, kFnSendAgencyEntrust,
           GroupOrder("80002002", "TK80002002"), kTokenInvalid},
          {"an order of an account outside the combination", agent, fxdesk::FN_SEND_ENTRUST,
           Body(TBuilderId::SendEntrust, Order("80009001", "TK80009001")), kForeignAccount},
      });
  const auto booked = OrdersOf("80002001");
  ASSERT_EQ(booked.size(), 2u);
  EXPECT_TRUE(OrdersOf("80002002").empty());
  EXPECT_TRUE(OrdersOf("80009001").empty());
  Run({{"the client's cancel through the agent's link", agent, fxdesk::FN_WITHDRAW_ENTRUST,
        Body(TBuilderId::WithdrawEntrust, {{"fund_account", "80002001"},
                                           {"token", "TK80002001"},
                                           {"entrust_no", std::to_string(booked[0].no)}}),
        0}});
}

}  // namespace
