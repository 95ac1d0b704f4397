// Agency answers: an agent's combination of clients (1017) and the check of
// a client's password (1058), from the scenario's [Agency] sections. The
// clients log in with the session answers (654099, 634001) like any account.

#include <mutex>
#include <string>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Proofs.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxsim {

namespace {

constexpr std::int32_t kFnQueryAgencyGroups = 1017;
constexpr std::int32_t kFnCheckAgencyPassword = 1058;

const SimAgency* FindAgency(const Scenario& scenario, const std::string& agent) {
  for (const auto& g : scenario.agencies)
    if (g.agent == agent) return &g;
  return nullptr;
}

}  // namespace

void RegisterAgencyAnswers(FxSim& sim, Scenario&) {
  sim.SetHandler(kFnQueryAgencyGroups, [&sim](const SimRequest& r, SimAnswer& a) {
    std::unique_lock state(sim.StateMutex());
    const Scenario& scenario = sim.GetScenario();
    const std::string agent = r.ValueOr("fund_account");
    const SimAccount* held = scenario.FindAccount(agent);
    if (!held) return FailAnswer(a, TBizFormat::Biz1, kRefused, "资金帐号或密码错误");
    const SimAccount account = *held;
    // The password is compared without the state lock.
    state.unlock();
    if (!TradePasswordProves(sim, r, a, TBizFormat::Biz1, account, "资金帐号或密码错误")) return;
    state.lock();
    const SimAgency* agency = FindAgency(scenario, agent);
    if (!agency) return FailAnswer(a, TBizFormat::Biz1, kRefused, "该帐号没有代理权限");
    SimTable t({{"credited_type", 'S'},
                {"combine_no", 'S'},
                {"combine_name", 'S'},
                {"fund_account", 'S'},
                {"client_name", 'S'},
                {"combine_password", 'S'},
                {"group_no", 'S'},
                {"group_name", 'S'},
                {"futu_base_type", 'S'},
                {"futu_base_ratio", 'S'},
                {"order_no", 'S'}});
    t.AddRow({"1", agency->combineNo, agency->combineName});
    for (const auto& client : agency->clients) {
      const SimAccount* c = scenario.FindAccount(client);
      // The back end keeps the clients' passwords in the scrambled form the
      // client programs read.
      t.AddRow({"2", "", "", client, c ? c->clientName : "", c ? EncryptText(c->password) : ""});
    }
    for (const auto& g : agency->groups) t.AddRow({"3", "", "", "", "", "", g.no, g.name, g.mode});
    for (const auto& m : agency->members)
      t.AddRow({"4", "", "", m.account, "", "", m.group, "", "", m.ratio, m.order});
    a.Ok(t.Pack(TBizFormat::Biz1));
  });

  sim.SetHandler(kFnCheckAgencyPassword, [&sim](const SimRequest& r, SimAnswer& a) {
    const std::string client = r.ValueOr("fund_account");
    std::string password;
    {
      std::lock_guard state(sim.StateMutex());
      const Scenario& scenario = sim.GetScenario();
      const SimAccount* account = scenario.FindAccount(client);
      bool member = false;
      for (const auto& g : scenario.agencies) {
        if (g.combineNo != r.ValueOr("combine_no")) continue;
        for (const auto& c : g.clients) member = member || c == client;
      }
      if (!account || !member) return FailAnswer(a, TBizFormat::Biz1, kRefused, "客户不属于该代理组合");
      password = account->password;
    }
    // A check of the client's password from the agent's link is a new proof
    // of the client's account there, guarded as any other.
    if (!SecretAdmitted(sim, r, a, TBizFormat::Biz1, client, Secret::Trade, password, r.ValueOr("password"),
                        "客户密码错误"))
      return;
    a.Ok(PackReturn(TBizFormat::Biz1, 0, ""));
  });
}

}  // namespace fxsim
