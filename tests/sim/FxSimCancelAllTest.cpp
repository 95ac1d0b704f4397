// Cancel-all and the money it frees: the cancels wait for the simulated
// exchange's confirmation, and until it comes the order list shows each
// order as cancel pending with the money it still holds; at every read the
// fund's frozen money is the sum of what the listed orders hold, and it is
// freed when the exchange confirms. Also under load, beside a stranger who
// opens and closes connections at full speed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/Orders.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/SourceLink.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/Eventually.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCheck.h"

namespace {

using namespace simtest;
using fxdesk::TBuilderId;
using Values = std::map<std::string, std::string, std::less<>>;

std::string Body(TBuilderId builder, const Values& values) {
  return ValidBody(fxdesk::RequestLayout(builder), {""}, values);
}

// What one read of an account shows: the fund's frozen money, and the order
// list walked page by page, each order's status and the money it holds.
struct Books {
  double frozen = 0;
  double listed = 0;             // the listed orders' money, summed
  std::map<char, int> holding;   // statuses of the orders that hold money
  std::map<char, int> statuses;  // of every listed order
  bool read = false;
};

// A trader's session over its own link: logs in as fxdesk does, then trades.
template <typename Link>
class Trader {
 public:
  Trader(Link& link, std::string account) : link_(link), account_(std::move(account)) {}

  bool LogIn(const std::string& password) {
    const auto db = link_.Call(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account_, password));
    if (!db || db->returnCode != 0) return false;
    const auto dbToken = fxdesk::DecodeRequestBody(db->body).Value("db_token");
    const auto reg =
        link_.Call(fxdesk::FN_OPEN_TOKEN_SESSION, RegistrationBody(account_, dbToken.value_or("")));
    if (!reg || reg->returnCode != 0) return false;
    token_ = fxdesk::DecodeRequestBody(reg->body).Value("token").value_or("");
    return !token_.empty();
  }
  // A resting order of SR701, one lot: its number, 0 when refused.
  std::int32_t Order(bool buy, int lots = 1) {
    const auto a = link_.Call(fxdesk::FN_SEND_ENTRUST,
                              Body(TBuilderId::SendEntrust, {{"fund_account", account_},
                                                             {"token", token_},
                                                             {"futu_exch_type", "F1"},
                                                             {"contract_code", "SR701"},
                                                             {"entrust_bs", buy ? "1" : "2"},
                                                             {"hedge_type", "0"},
                                                             {"futures_direction", "1"},
                                                             {"futu_entrust_prop", "0"},
                                                             {"futu_entrust_price", buy ? "5400" : "5800"},
                                                             {"entrust_amount", std::to_string(lots)},
                                                             {"entrust_kind", "0"}}));
    if (!a || a->returnCode != 0) return 0;
    return std::atoi(fxdesk::DecodeRequestBody(a->body).Value("entrust_no").value_or("0").c_str());
  }
  bool Cancel(std::int32_t no) {
    const auto a =
        link_.Call(fxdesk::FN_WITHDRAW_ENTRUST,
                   Body(TBuilderId::WithdrawEntrust,
                        {{"fund_account", account_}, {"token", token_}, {"entrust_no", std::to_string(no)}}));
    return a && a->returnCode == 0;
  }
  // Cancel-all (全部撤单): the statuses of the orders it took.
  std::optional<std::map<char, int>> CancelAll() {
    const auto a = link_.Call(fxdesk::FN_WITHDRAW_BY_CONTRACT,
                              Body(TBuilderId::WithdrawByContract, {{"fund_account", account_},
                                                                    {"token", token_},
                                                                    {"withdraw_direction", "0"},
                                                                    {"withdraw_bs", "0"}}));
    if (!a || a->returnCode != 0) return std::nullopt;
    const auto rows = fxdesk::DecodeRequestBody(a->body);
    std::map<char, int> statuses;
    for (std::size_t row = 0; row < rows.Rows.size(); ++row)
      ++statuses[rows.Value("entrust_status", row).value_or("?")[0]];
    return statuses;
  }
  std::optional<double> Frozen() {
    const auto a = link_.Call(fxdesk::FN_QUERY_FUND,
                              Body(TBuilderId::QueryFund, {{"fund_account", account_}, {"token", token_}}));
    if (!a || a->returnCode != 0) return std::nullopt;
    return std::atof(fxdesk::DecodeRequestBody(a->body).Value("real_hold_balanceA").value_or("nan").c_str());
  }
  // The fund, then the whole order list, page by page.
  Books Read() {
    Books b;
    const auto frozen = Frozen();
    if (!frozen) return b;
    b.frozen = *frozen;
    std::string after = "0";
    for (;;) {
      const auto a = link_.Call(fxdesk::FN_QUERY_ENTRUSTS,
                                Body(TBuilderId::QueryEntrusts, {{"fund_account", account_},
                                                                 {"token", token_},
                                                                 {"en_entrust_status", "0123456789CDGWYZ"},
                                                                 {"position_str", after},
                                                                 {"request_num", "50"}}));
      if (!a || a->returnCode != 0) return b;
      const auto page = fxdesk::DecodeRequestBody(a->body);
      for (std::size_t row = 0; row < page.Rows.size(); ++row) {
        const char status = page.Value("entrust_status", row).value_or("?")[0];
        const double holds = std::atof(page.Value("hold_balance", row).value_or("0").c_str());
        ++b.statuses[status];
        b.listed += holds;
        if (holds > 0) ++b.holding[status];
      }
      if (page.Rows.size() < 50) break;
      after = page.Value("position_str", page.Rows.size() - 1).value_or("");
    }
    b.read = true;
    return b;
  }

 private:
  Link& link_;
  std::string account_;
  std::string token_;
};

// Orders resting, one of them partly filled, then cancel-all: until the
// exchange confirms, the list shows each as cancel pending ("3", partly
// filled "4") with the money it still holds, and the fund's frozen money is
// their sum; once it confirms ("6", "5") none is held.
TEST(FxSimCancelAll, WhileTheCancelsWaitTheListShowsThemWithTheMoneyTheFundHolds) {
  fxsim::FxSim sim(fxtest::DemoScenario());
  ASSERT_EQ(sim.Start(), 0) << sim.LastError();
  Client link;
  ASSERT_EQ(link.Connect(sim.TradePort(), "80001234_T_AABBCCDDEEFF_7"), 0);
  Trader<Client> trader(link, "80001234");
  ASSERT_TRUE(trader.LogIn("123456"));
  ASSERT_NE(trader.Order(true), 0);
  ASSERT_NE(trader.Order(false), 0);
  const std::int32_t part = trader.Order(true, 3);
  ASSERT_NE(part, 0);
  // fxsim holds the third order (its handler has run) before it is filled.
  ASSERT_TRUE(sim.WaitForRequest(fxdesk::FN_SEND_ENTRUST, std::chrono::seconds(5), 3));
  ASSERT_EQ(fxsim::FillSimOrder(sim, part, 1), 2);  // its "2" report and the fill

  const Books working = trader.Read();
  ASSERT_TRUE(working.read);
  EXPECT_GT(working.frozen, 0);
  EXPECT_NEAR(working.listed, working.frozen, 0.005);
  EXPECT_EQ(working.holding, (std::map<char, int>{{'2', 2}, {'7', 1}}));

  const auto taken = trader.CancelAll();
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, (std::map<char, int>{{'3', 2}, {'4', 1}}));
  const Books pending = trader.Read();
  ASSERT_TRUE(pending.read);
  EXPECT_NEAR(pending.frozen, working.frozen, 0.005);
  EXPECT_NEAR(pending.listed, pending.frozen, 0.005);
  EXPECT_EQ(pending.holding, (std::map<char, int>{{'3', 2}, {'4', 1}}));

  // fxsim holds the cancels (cancel-all's handler has run) before the
  // exchange confirms them.
  ASSERT_TRUE(sim.WaitForRequest(fxdesk::FN_WITHDRAW_BY_CONTRACT, std::chrono::seconds(5)));
  fxsim::ConfirmSimCancels(sim);
  const Books done = trader.Read();
  ASSERT_TRUE(done.read);
  EXPECT_EQ(done.frozen, 0);
  EXPECT_EQ(done.listed, 0);
  EXPECT_EQ(done.statuses, (std::map<char, int>{{'6', 2}, {'5', 1}}));
}

// The load of twenty trading sessions, each on its own link with a real
// log-in (orders, cancels of its own working orders, fund queries), while a
// stranger opens and closes connections from eight addresses as fast as he
// can and the exchange confirms cancels on its own clock, as in the fxsim
// program; then each session cancels all and reads its books back. At every
// read that no confirmation crossed (the fund's frozen money the same before
// and after the walk of the list) the fund and the list agree, and every
// order holding money is listed as cancel pending; the money is freed once
// the exchange confirms.
TEST(FxSimCancelAll, UnderConnectionChurnTheFundAndTheOrderListAgreeAtEveryRead) {
  constexpr int kSessions = 20;
  constexpr int kChurners = 32;
  constexpr auto kTrading = std::chrono::seconds(2);
  fxsim::Scenario scenario = fxtest::DemoScenario();
  for (int i = 1; i <= kSessions; ++i) {
    fxsim::SimAccount a;
    a.fundAccount = std::to_string(81000000 + i);
    a.password = "111111";
    a.fundPassword = "222222";
    a.subsystem = scenario.subsystems.front();
    scenario.accounts.push_back(a);
  }
  fxsim::FxSim sim(scenario);
  ASSERT_EQ(sim.Start(), 0) << sim.LastError();
  fxsim::SimExchangeClock exchange(sim, std::chrono::milliseconds(200));

  std::atomic<bool> stop{false};
  std::vector<std::thread> churn;
  for (int i = 0; i < kChurners; ++i)
    churn.emplace_back([&, i] {
      const std::string from = "127.0.0." + std::to_string(10 + i % 8);
      while (!stop) {
        SourceLink stranger;
        stranger.Open(sim.TradePort(), "EVIL_T_" + std::to_string(i), from);
      }
    });

  struct Outcome {
    bool loggedIn = false;
    std::optional<std::map<char, int>> cancelled;
    Books read;
    double finalFrozen = -1;
  };
  std::vector<Outcome> outcomes(kSessions);
  std::vector<std::thread> sessions;
  for (int s = 0; s < kSessions; ++s)
    sessions.emplace_back([&, s] {
      Outcome& out = outcomes[static_cast<std::size_t>(s)];
      const std::string account = std::to_string(81000001 + s);
      SourceLink link;
      if (!link.Open(sim.TradePort(), account + "_T_AABBCCDDEEFF_" + std::to_string(100 + s), "127.0.0.1"))
        return;
      Trader<SourceLink> trader(link, account);
      out.loggedIn = trader.LogIn("111111");
      if (!out.loggedIn) return;
      std::vector<std::int32_t> working;
      const auto end = std::chrono::steady_clock::now() + kTrading;
      for (long k = 0; std::chrono::steady_clock::now() < end; ++k) {
        const long slot = k % 20;
        if (slot == 19) {
          trader.Frozen();
        } else if (slot >= 12 && !working.empty()) {
          trader.Cancel(working.front());
          working.erase(working.begin());
        } else if (const std::int32_t no = trader.Order(k % 2 == 0)) {
          working.push_back(no);
        }
      }
      out.cancelled = trader.CancelAll();
      out.read = trader.Read();
      const auto after = trader.Frozen();
      // A confirmation crossed the walk: the list and the fund were read on
      // either side of it.
      if (!after || std::fabs(*after - out.read.frozen) > 0.005) out.read.read = false;
      fxdesk::testing::eventually(
          [&] {
            out.finalFrozen = trader.Frozen().value_or(-1);
            return out.finalFrozen == 0;
          },
          std::chrono::seconds(30));
    });
  for (auto& t : sessions) t.join();
  stop = true;
  for (auto& t : churn) t.join();

  for (int s = 0; s < kSessions; ++s) {
    SCOPED_TRACE(81000001 + s);
    const Outcome& out = outcomes[static_cast<std::size_t>(s)];
    ASSERT_TRUE(out.loggedIn);
    ASSERT_TRUE(out.cancelled);
    EXPECT_EQ(out.finalFrozen, 0);
    if (!out.read.read) continue;
    EXPECT_NEAR(out.read.listed, out.read.frozen, 0.005);
    for (const auto& [status, count] : out.read.holding)
      EXPECT_TRUE(status == '3' || status == '4') << status << " x" << count;
  }
}

}  // namespace
