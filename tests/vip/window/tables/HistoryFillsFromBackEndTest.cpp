// The history window's fills grid of the VIP edition filled from fxsim's
// answer to the history fills query: a hedge fill shows as hedge, a
// speculation fill as speculation, each with the trading code it went under.

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "VipTablesFixture.h"
#include "sim/FxSim.h"
#include "sim/answers/Orders.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/vip/VipRequests.h"
#include "tests/support/DemoScenario.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/seam/IMainWindowServices.h"

namespace vip_tables_test {
namespace {

using vip::TPreParePack;
using vipsim::Inputs;

TEST(VipHistoryFillsFromBackEnd, AHedgeFillShowsAsHedgeAndASpeculationFillAsSpeculation) {
  fxsim::FxSim sim{fxtest::DemoScenario()};
  ASSERT_EQ(sim.Start(), 0) << sim.LastError();
  simtest::Client trade;
  ASSERT_EQ(trade.Connect(sim.TradePort(), vipsim::kVip), 0);
  auto call = [&](std::int32_t no, const vipsim::Build& build) {
    const auto answer = trade.Call(no, vipsim::Body(TBizFormat::Biz1, build));
    EXPECT_TRUE(answer) << no;
    return answer.value_or(simtest::Received{});
  };
  struct Order {
    const char* hedge;
    const char* code;  // the account's trading code for that hedge type on F4
  };
  for (const Order& o : {Order{"1", "TBF4009001"}, Order{"0", "TCF4009001"}}) {
    const auto sent = call(vip::FN_SEND_ENTRUST, [&o](auto& p, auto& in) {
      vip::TEntrustRecord e = in.Order("IF2612", "0", 1);
      platform::writeFixed(e.hedge_type, o.hedge);
      platform::writeFixed(e.futures_account, o.code);
      TPreParePack::PackSendEntrust(p, e, in.checkField);
    });
    ASSERT_EQ(sent.returnCode, 0) << sent.errorInfo;
    ASSERT_GT(fxsim::MatchSimOrders(sim), 0);
  }

  const auto fills = call(vip::FN_QUERY_HISTORY_BUSINESS, [](auto& p, auto& in) {
    TPreParePack::PackQueryHistoryBusiness(p, in.Header("99999999"), in.checkField);
  });
  ASSERT_EQ(fills.returnCode, 0) << fills.errorInfo;
  CommnGrid c;
  auto grid = MakeGrid("AdvGridQueryHisBusin");
  TBizPacketReader reader;
  ASSERT_TRUE(c.grid.FillGridByFunction(*grid, reader.Open(fills.body), vip::kFillHisBusiness))
      << testing::PrintToString(c.problems);
  EXPECT_EQ(Column(*grid, "Hedge"), (std::vector<std::string>{"套保", "投机"}));
  EXPECT_EQ(Column(*grid, "FutuAccount"), (std::vector<std::string>{"TBF4009001", "TCF4009001"}));
  EXPECT_EQ(Column(*grid, "ContractCode"), (std::vector<std::string>{"IF2612", "IF2612"}));
}

}  // namespace
}  // namespace vip_tables_test
