// The agent's group orders: one row per batch (634107) with the summed lots,
// and the orders of one batch, one per client (634108), both from the order
// book of sim/answers/Orders.cpp and paged by position_str.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Orders.h"

namespace fxsim {

namespace {

constexpr std::int32_t kFnQueryAgencyEntrusts = 634107;
constexpr std::int32_t kFnQueryAgencyEntrustDetails = 634108;

struct Batch {
  std::int32_t no = 0;
  std::vector<SimGroupOrderRow> orders;
  std::int32_t amount = 0, filled = 0, cancelled = 0;
};

// The group whose members hold every order of the batch: its number and
// order mode; "0" (one client) when none does.
std::pair<std::string, std::string> GroupOf(const Scenario& s, const std::string& agent, const Batch& b) {
  std::set<std::string> accounts;
  for (const auto& o : b.orders) accounts.insert(o.account);
  for (const auto& agency : s.agencies) {
    if (agency.agent != agent) continue;
    for (const auto& g : agency.groups) {
      std::set<std::string> members;
      for (const auto& m : agency.members)
        if (m.group == g.no) members.insert(m.account);
      if (std::includes(members.begin(), members.end(), accounts.begin(), accounts.end()) &&
          (accounts.size() > 1 || members.size() == 1))
        return {g.no, g.mode};
    }
  }
  return {"0", "0"};
}

std::size_t StartOf(const std::string& position) {
  return position.empty() ? 0 : static_cast<std::size_t>(std::max(0, std::atoi(position.c_str())));
}

std::size_t LimitOf(const SimRequest& r) {
  const int n = std::atoi(r.ValueOr("request_num", "0").c_str());
  return n > 0 ? static_cast<std::size_t>(n) : SIZE_MAX;
}

}  // namespace

void RegisterAgencyOrderAnswers(FxSim& sim, Scenario&) {
  sim.SetHandler(kFnQueryAgencyEntrusts, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string agent = r.ValueOr("fund_account");
    const std::int32_t only = std::atoi(r.ValueOr("batch_no", "0").c_str());
    const std::string hide = r.ValueOr("hide_status");
    std::map<std::int32_t, Batch> batches;
    for (const SimGroupOrderRow& o : SimGroupOrdersOf(sim, agent)) {
      if (only != 0 && o.batchNo != only) continue;
      Batch& b = batches[o.batchNo];
      b.no = o.batchNo;
      b.orders.push_back(o);
      b.amount += o.amount;
      b.filled += o.filled;
      b.cancelled += o.cancelled;
    }
    std::vector<const Batch*> shown;
    for (const auto& [no, b] : batches) {
      if (hide.find('1') != std::string::npos && b.cancelled == b.amount) continue;
      if (hide.find('2') != std::string::npos && b.filled == b.amount) continue;
      shown.push_back(&b);
    }
    SimTable t({{"batch_no", 'I'},
                {"group_no", 'I'},
                {"futu_base_type"},
                {"futu_exch_type"},
                {"contract_code"},
                {"entrust_bs"},
                {"futures_direction"},
                {"futu_entrust_price", 'F', 0, 3},
                {"entrust_amount", 'I'},
                {"business_amount", 'I'},
                {"cancel_amount", 'I'},
                {"position_str"}});
    const std::size_t start = StartOf(r.ValueOr("position_str"));
    const std::size_t limit = LimitOf(r);
    for (std::size_t i = start; i < shown.size() && i - start < limit; ++i) {
      const Batch& b = *shown[i];
      const SimGroupOrderRow& first = b.orders.front();
      const auto [group, mode] = GroupOf(sim.GetScenario(), agent, b);
      t.AddRow({b.no, std::atoi(group.c_str()), mode, first.exchange, first.contract, first.bs,
                first.direction, first.price, b.amount, b.filled, b.cancelled, std::to_string(i + 1)});
    }
    a.Ok(t.Pack(TBizFormat::Biz2));
  });

  sim.SetHandler(kFnQueryAgencyEntrustDetails, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string agent = r.ValueOr("fund_account");
    const std::int32_t batch = std::atoi(r.ValueOr("batch_no", "0").c_str());
    std::vector<SimGroupOrderRow> rows;
    for (const SimGroupOrderRow& o : SimGroupOrdersOf(sim, agent))
      if (o.batchNo == batch) rows.push_back(o);
    SimTable t({{"entrust_no", 'I'},
                {"fund_account"},
                {"contract_code"},
                {"entrust_amount", 'I'},
                {"business_amount", 'I'},
                {"entrust_status"},
                {"batch_no", 'I'},
                {"position_str"}});
    const std::size_t start = StartOf(r.ValueOr("position_str"));
    const std::size_t limit = LimitOf(r);
    for (std::size_t i = start; i < rows.size() && i - start < limit; ++i) {
      const SimGroupOrderRow& o = rows[i];
      t.AddRow({o.no, o.account, o.contract, o.amount, o.filled, std::string(1, o.status), o.batchNo,
                std::to_string(i + 1)});
    }
    a.Ok(t.Pack(TBizFormat::Biz2));
  });
}

}  // namespace fxsim
