// The agent's group management over the scenario's [Agency] sections: add,
// modify and delete a group (1018, 1019, 1020) and a group client (1022,
// 1023, 1024). Each request names the agent (fund_account and its password)
// and the combination (combine_no); a change that does not fit the
// combination is refused with a reason and changes nothing.
//
// The per-client queries of the group window (634101-634104) and its bill
// confirmation (634003) carry the client's fund account and the token of
// that client's own session: the answers registered before are wrapped so
// that a request whose token is not a live session token of the named
// account is refused (22004) instead of being answered with another client's
// data.

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Proofs.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr std::int32_t kFnAddGroup = 1018;
constexpr std::int32_t kFnModifyGroup = 1019;
constexpr std::int32_t kFnDeleteGroup = 1020;
constexpr std::int32_t kFnAddClient = 1022;
constexpr std::int32_t kFnModifyClient = 1023;
constexpr std::int32_t kFnDeleteClient = 1024;
constexpr std::int32_t kTokenInvalid = 22004;
constexpr auto B1 = TBizFormat::Biz1;

// A number as the scenario keeps it ("05" and "5" are the same group).
std::string Number(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return text;
  return std::to_string(v);
}

// The agent's combination of the request; null (and the answer failed)
// when the agent, its password or the combination number do not fit.
// `state` holds the simulator's state lock; it is let go while the password
// is compared.
SimAgency* AgencyOf(FxSim& sim, const SimRequest& r, SimAnswer& a, std::unique_lock<std::mutex>& state) {
  Scenario& scenario = sim.GetScenario();
  const std::string agent = r.ValueOr("fund_account");
  const SimAccount* held = scenario.FindAccount(agent);
  if (!held) {
    FailAnswer(a, B1, kRefused, "资金帐号或密码错误");
    return nullptr;
  }
  const SimAccount account = *held;
  state.unlock();
  const bool proved = TradePasswordProves(sim, r, a, B1, account, "资金帐号或密码错误");
  state.lock();
  if (!proved) return nullptr;
  for (auto& g : scenario.agencies) {
    if (g.agent != agent) continue;
    if (Number(g.combineNo) != Number(r.ValueOr("combine_no"))) break;
    return &g;
  }
  FailAnswer(a, B1, kRefused, "该帐号没有此代理组合");
  return nullptr;
}

SimAgency::Group* GroupOf(SimAgency& g, const std::string& no) {
  for (auto& group : g.groups)
    if (Number(group.no) == Number(no)) return &group;
  return nullptr;
}

SimAgency::Member* MemberOf(SimAgency& g, const std::string& group, const std::string& account) {
  for (auto& m : g.members)
    if (Number(m.group) == Number(group) && m.account == account) return &m;
  return nullptr;
}

bool PositiveNumber(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && v > 0;
}

bool OrderMode(const std::string& mode) { return mode == "1" || mode == "2"; }

}  // namespace

void RegisterAgencyManageAnswers(FxSim& sim, Scenario&) {
  sim.SetHandler(kFnAddGroup, [&sim](const SimRequest& r, SimAnswer& a) {
    std::unique_lock state(sim.StateMutex());
    SimAgency* g = AgencyOf(sim, r, a, state);
    if (!g) return;
    const std::string no = Number(r.ValueOr("group_no"));
    const std::string name = r.ValueOr("group_name");
    if (!PositiveNumber(no)) return FailAnswer(a, B1, kRefused, "小组编号无效");
    if (GroupOf(*g, no)) return FailAnswer(a, B1, kRefused, "小组编号已存在");
    if (name.empty()) return FailAnswer(a, B1, kRefused, "小组名称不能为空");
    if (!OrderMode(r.ValueOr("futu_base_type"))) return FailAnswer(a, B1, kRefused, "下单方式无效");
    g->groups.push_back({no, name, r.ValueOr("futu_base_type")});
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(kFnModifyGroup, [&sim](const SimRequest& r, SimAnswer& a) {
    std::unique_lock state(sim.StateMutex());
    SimAgency* g = AgencyOf(sim, r, a, state);
    if (!g) return;
    SimAgency::Group* group = GroupOf(*g, r.ValueOr("group_no"));
    if (!group) return FailAnswer(a, B1, kRefused, "小组不存在");
    if (r.ValueOr("group_name").empty()) return FailAnswer(a, B1, kRefused, "小组名称不能为空");
    if (!OrderMode(r.ValueOr("futu_base_type"))) return FailAnswer(a, B1, kRefused, "下单方式无效");
    group->name = r.ValueOr("group_name");
    group->mode = r.ValueOr("futu_base_type");
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(kFnDeleteGroup, [&sim](const SimRequest& r, SimAnswer& a) {
    std::unique_lock state(sim.StateMutex());
    SimAgency* g = AgencyOf(sim, r, a, state);
    if (!g) return;
    const std::string no = Number(r.ValueOr("group_no"));
    if (!GroupOf(*g, no)) return FailAnswer(a, B1, kRefused, "小组不存在");
    std::erase_if(g->groups, [&](const SimAgency::Group& x) { return Number(x.no) == no; });
    std::erase_if(g->members, [&](const SimAgency::Member& m) { return Number(m.group) == no; });
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(kFnAddClient, [&sim](const SimRequest& r, SimAnswer& a) {
    std::unique_lock state(sim.StateMutex());
    SimAgency* g = AgencyOf(sim, r, a, state);
    if (!g) return;
    const std::string group = r.ValueOr("group_no");
    const std::string client = r.ValueOr("fund_account_join");
    if (!GroupOf(*g, group)) return FailAnswer(a, B1, kRefused, "小组不存在");
    if (std::find(g->clients.begin(), g->clients.end(), client) == g->clients.end())
      return FailAnswer(a, B1, kRefused, "客户不属于该代理组合");
    if (MemberOf(*g, group, client)) return FailAnswer(a, B1, kRefused, "该客户已在小组中");
    if (!PositiveNumber(r.ValueOr("futu_base_ratio"))) return FailAnswer(a, B1, kRefused, "倍数必须大于0");
    g->members.push_back({Number(group), client, r.ValueOr("futu_base_ratio"), r.ValueOr("order_no")});
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(kFnModifyClient, [&sim](const SimRequest& r, SimAnswer& a) {
    std::unique_lock state(sim.StateMutex());
    SimAgency* g = AgencyOf(sim, r, a, state);
    if (!g) return;
    SimAgency::Member* m = MemberOf(*g, r.ValueOr("group_no"), r.ValueOr("fund_account_join"));
    if (!m) return FailAnswer(a, B1, kRefused, "小组客户不存在");
    if (!PositiveNumber(r.ValueOr("futu_base_ratio"))) return FailAnswer(a, B1, kRefused, "倍数必须大于0");
    m->ratio = r.ValueOr("futu_base_ratio");
    m->order = r.ValueOr("order_no");
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(kFnDeleteClient, [&sim](const SimRequest& r, SimAnswer& a) {
    std::unique_lock state(sim.StateMutex());
    SimAgency* g = AgencyOf(sim, r, a, state);
    if (!g) return;
    const std::string group = r.ValueOr("group_no");
    const std::string client = r.ValueOr("fund_account_join");
    if (!MemberOf(*g, group, client)) return FailAnswer(a, B1, kRefused, "小组客户不存在");
    std::erase_if(g->members, [&](const SimAgency::Member& m) {
      return Number(m.group) == Number(group) && m.account == client;
    });
    a.Ok(PackReturn(B1, 0, ""));
  });

  WrapClientTokenChecks(sim);
}

void WrapClientTokenChecks(FxSim& sim) {
  // Token services named by a client's own session.
  for (std::int32_t fn : {fxdesk::FN_QUERY_FUND, fxdesk::FN_QUERY_HOLD, fxdesk::FN_QUERY_ENTRUSTS,
                          fxdesk::FN_QUERY_BUSINESS, fxdesk::FN_QRT_CONFIRM_BILL}) {
    Handler inner = sim.GetHandler(fn);
    if (!inner) continue;
    sim.SetHandler(fn, [&sim, inner](const SimRequest& r, SimAnswer& a) {
      if (const auto token = r.Value("token")) {
        bool live = false;
        {
          std::lock_guard state(sim.StateMutex());
          live = SimTokenLive(sim, r.ValueOr("fund_account"), *token);
        }
        if (!live) return FailAnswer(a, TBizFormat::Biz2, kTokenInvalid, "令牌无效");
      }
      inner(r, a);
    });
  }
}

}  // namespace fxsim
