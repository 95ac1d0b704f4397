// A group order against the simulated broker: the agent's group of three
// clients (order mode by total, ratios 1, 2 and 3) gets an order of 12 lots,
// split into 2, 4 and 6, sent as one 634015 per client under one batch number;
// the orders stand in each client's book and their reports carry the batch.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include <map>
#include <set>

#include "platform/core/TextCodec.h"
#include "platform/ui/QtDispatcher.h"
#include "plugins/group/ufrmCombinEntrust.h"
#include "sim/FxSim.h"
#include "sim/answers/Orders.h"
#include "tests/plugins/group/AgencySim.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tradelink/toolkit/Cl_crypt32.h"

using namespace basketplug;

namespace {

const char* const kMembers[] = {"80005678", "80009999", "80003456"};

fxsim::Scenario GroupScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  for (const char* account : kMembers)
    grouptest::AddAgencyClient(s, account, "654321", std::string("客户") + account);
  fxsim::SimAgency g;
  g.agent = "80001234";
  g.combineNo = "9";
  g.combineName = "演示组合";
  g.clients = {"80001234", kMembers[0], kMembers[1], kMembers[2]};
  g.groups = {{"5", "一组", "2"}};
  int ratio = 1;
  for (const char* account : kMembers) g.members.push_back({"5", account, std::to_string(ratio++), "1"});
  s.agencies.push_back(g);
  return s;
}

// Price checks and the orders query take the answer queue, as the plug-in's
// dispatch entry sends them.
class GroupEntrySim : public grouptest::AgencySim {
 protected:
  GroupEntrySim() : AgencySim(GroupScenario()) {
    queued = {FN_CHECK_ENTRUST_PRICE, FN_QUERY_AGENCY_ENTRUSTS};
  }
};

}  // namespace

TEST_F(GroupEntrySim, GroupOrderIsSplitAndSentUnderOneBatchIntoTheMembersBooks) {
  OpenWindow();
  ASSERT_TRUE(fxtest::waitUntil([&] { return window->ChecksDone(); }, 10000));

  ASSERT_EQ(window->GroupList()->currentText().toStdString(), "5 一组");
  window->CodeBox()->setEditText("SR601");
  window->cbbEntrustCodeChange();
  window->cbbEntrustCodeExit();
  ASSERT_EQ(window->CodeBoxTag(), 0) << (texts[PLUGIN_CMD_ERROR_TEXT].empty()
                                             ? ""
                                             : texts[PLUGIN_CMD_ERROR_TEXT].back());
  EXPECT_EQ(window->CodeHint(), "F1");
  window->PriceBox()->setText("5600");
  window->AmountBox()->setText("12");
  window->EntrustButton()->click();

  // One request per member; the first asks for a batch, the others carry it.
  const auto requests = sim.Requests(FN_SEND_AGENCY_ENTRUST);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].ValueOr("batch_no"), "0");
  const std::int32_t batch = window->LastBatchNo();
  ASSERT_GT(batch, 0);
  for (std::size_t i = 1; i < requests.size(); ++i)
    EXPECT_EQ(requests[i].ValueOr("batch_no"), std::to_string(batch));
  ASSERT_FALSE(texts[PLUGIN_CMD_ENTRUST_LOG].empty());
  EXPECT_EQ(texts[PLUGIN_CMD_ENTRUST_LOG].back().substr(15),
            "代理委托下单成功！委托批号：" + std::to_string(batch));

  // The exchange step reports each member's order from the book, with the batch.
  fxsim::MatchSimOrders(sim);
  std::set<std::string> orders;
  ASSERT_TRUE(fxtest::waitUntil([&] {
    orders.clear();
    for (const auto& m : link.recorder->Messages()) {
      if (m.functionNo != FN_PUSH_ENTRUST_REPORT) continue;
      auto r = NewBizUnpacker(BizFormatOf(m.body));
      r->OpenPacket(m.body);
      orders.insert(
          r->FieldByName("fund_account")->AsString() + "/" + r->FieldByName("entrust_amount")->AsString() +
          "/" + r->FieldByName("batch_no")->AsString() + "/" + r->FieldByName("contract_code")->AsString());
    }
    return orders.size() == 3;
  }));
  const std::string b = std::to_string(batch);
  EXPECT_EQ(orders, (std::set<std::string>{"80005678/2/" + b + "/SR601", "80009999/4/" + b + "/SR601",
                                           "80003456/6/" + b + "/SR601"}));
}

TEST_F(GroupEntrySim, BackEndRefusesAGroupOrderWithAWrongTokenOrForAnotherAgentsClient) {
  auto send = [&](std::string account, std::string token, std::string agent) {
    auto p = NewBizPacker(TBizFormat::Biz2);
    p->BeginPack();
    for (const char* f :
         {"fund_account", "token", "fund_account_main", "combine_no", "contract_code", "entrust_bs",
          "futures_direction", "entrust_amount", "futu_entrust_price", "batch_no"})
      p->AddStrField(f, 64);
    for (auto [f, v] : {std::pair<const char*, std::string>{"fund_account", account},
                        {"token", token},
                        {"fund_account_main", agent},
                        {"combine_no", "9"},
                        {"contract_code", "SR601"},
                        {"entrust_bs", "1"},
                        {"futures_direction", "1"},
                        {"entrust_amount", "1"},
                        {"futu_entrust_price", "5600"},
                        {"batch_no", "0"}})
      p->FieldByName(f)->SetText(v);
    p->EndPack();
    auto answer = link.Call(FN_SEND_AGENCY_ENTRUST, p->GetPack());
    return answer ? answer->returnCode : 99;
  };
  // The plug-in logs its clients in first, with their passwords, which
  // issues each client's token.
  const auto client = simtest::OpenTokenSession(link, "80005678", "654321");
  const auto other = simtest::OpenTokenSession(link, "80009999", "654321");
  ASSERT_TRUE(client && other);
  EXPECT_EQ(send("80005678", client->token, "80001234"), 0);
  EXPECT_NE(send("80005678", other->token, "80001234"), 0);   // another client's token
  EXPECT_NE(send("80005678", client->token, "80005678"), 0);  // not an agent of the combination
}
