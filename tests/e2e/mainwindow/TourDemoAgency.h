#pragma once
// The demo account's combination for the tour's stops at the group window,
// whose host is scripted: the answers are made from the demo scenario as
// fxsim makes them, so that the pictures show the demo market's clients,
// groups and figures.

#include <cstdio>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/ledger/Ledger.h"
#include "sim/ledger/Statement.h"
#include "tests/plugins/group/FakeHost.h"
#include "tests/plugins/group/PackSupport.h"
#include "tests/support/DemoScenario.h"
#include "tradelink/requests/uRequestCheck.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxdesk::tour {

// An amount as the back end writes it, two decimals.
inline std::string Amount(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The agency answer (1017) of the demo account; a client named `stale`
// comes with an out-of-date password, so that its check fails until the user
// types the right one.
inline std::string DemoGroupsAnswer(const std::string& stale = "") {
  const fxsim::Scenario s = fxtest::DemoScenario();
  const fxsim::SimAgency& a = s.agencies.front();
  std::vector<std::vector<std::string>> rows{{"1", a.combineNo, a.combineName}};
  for (const auto& client : a.clients) {
    const fxsim::SimAccount* c = s.FindAccount(client);
    rows.push_back(
        {"2", "", "", client, c->clientName, EncryptText(client == stale ? "000000" : c->password)});
  }
  for (const auto& g : a.groups) rows.push_back({"3", "", "", "", "", "", g.no, g.name, g.mode});
  for (const auto& m : a.members)
    rows.push_back({"4", "", "", m.account, "", "", m.group, "", "", m.ratio, m.order});
  return grouptest::Answer(
      TBizFormat::Biz1,
      {"credited_type", "combine_no", "combine_name", "fund_account", "client_name", "combine_password",
       "group_no", "group_name", "futu_base_type", "futu_base_ratio", "order_no"},
      rows);
}

// The books of the demo market at the start of the trading day, quoted at
// the previous settlements.
struct DemoBooks {
  fxsim::Scenario world = fxtest::DemoScenario();
  fxsim::Ledger books{world};
  fxsim::LedgerFund Fund(const std::string& account) { return books.Fund(account, {}); }
  std::vector<std::string> Statement(const std::string& account) {
    return fxsim::SettlementStatement(books, {account, world.tradingDate, world.tradingDate, false}, {});
  }
  const fxsim::SimContract& Contract(const std::string& code) const { return *world.FindContract(code); }
};

// A request of the group window answered by the simulator's own handler, as
// fxsim would answer it on the link (the simulator need not listen).
inline grouptest::FakeHost::Responder SimAnswers(fxsim::FxSim& sim) {
  return [&sim](const grouptest::Sent& s) -> std::optional<grouptest::Reply> {
    const fxsim::Handler handler = sim.GetHandler(s.code);
    if (!handler) return std::nullopt;
    fxsim::SimRequest r;
    r.functionNo = s.code;
    r.body = s.body;
    r.decoded = fxdesk::DecodeRequestBody(s.body);
    fxsim::SimAnswer a;
    handler(r, a);
    return grouptest::Reply{a.body, a.returnCode};
  };
}

}  // namespace fxdesk::tour
