// The agent's group orders: one row per batch (634107) with the summed lots,
// and the orders of one batch, one per client (634108), both from the order
// book of sim/answers/Orders.cpp and paged by position_str.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Numbers.h"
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

// The page a query asks for: the rows after position_str, at most
// request_num of them (all for 0); false, with the answer refused, when
// either is no whole number.
bool PageOf(const SimRequest& r, SimAnswer& a, std::size_t& start, std::size_t& limit) {
  const auto after = ReadWholeCount(r.ValueOr("position_str"));
  if (!after) {
    FailField(a, TBizFormat::Biz2, "position_str");
    return false;
  }
  const auto rows = ReadWholeCount(r.ValueOr("request_num"));
  if (!rows) {
    FailField(a, TBizFormat::Biz2, "request_num");
    return false;
  }
  start = static_cast<std::size_t>(*after);
  limit = *rows > 0 ? static_cast<std::size_t>(*rows) : SIZE_MAX;
  return true;
}

// The batch a query names; 0 when it names none, nullopt (the answer
// refused) when the number is no whole number.
std::optional<std::int32_t> BatchOf(const SimRequest& r, SimAnswer& a) {
  const auto batch = ReadWholeCount(r.ValueOr("batch_no"));
  if (!batch) FailAnswer(a, TBizFormat::Biz2, kRefuseBatch.errorNo, kRefuseBatch.text);
  return batch;
}

}  // namespace

void RegisterAgencyOrderAnswers(FxSim& sim, Scenario&) {
  sim.SetHandler(kFnQueryAgencyEntrusts, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string agent = r.ValueOr("fund_account");
    const auto batch = BatchOf(r, a);
    std::size_t start = 0, limit = 0;
    if (!batch || !PageOf(r, a, start, limit)) return;
    const std::int32_t only = *batch;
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
    // A batch's position is its number: a batch hidden once it finished
    // moves no later batch to an earlier page.
    std::size_t listed = 0;
    for (const Batch* shownBatch : shown) {
      const Batch& b = *shownBatch;
      if (b.no <= static_cast<std::int64_t>(start) || listed == limit) continue;
      ++listed;
      const SimGroupOrderRow& first = b.orders.front();
      const auto [group, mode] = GroupOf(sim.GetScenario(), agent, b);
      t.AddRow({b.no, ReadWholeCount(group).value_or(0), mode, first.exchange, first.contract, first.bs,
                first.direction, first.price, b.amount, b.filled, b.cancelled, std::to_string(b.no)});
    }
    a.Ok(t.Pack(TBizFormat::Biz2));
  });

  sim.SetHandler(kFnQueryAgencyEntrustDetails, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string agent = r.ValueOr("fund_account");
    const auto batch = BatchOf(r, a);
    std::size_t start = 0, limit = 0;
    if (!batch || !PageOf(r, a, start, limit)) return;
    std::vector<SimGroupOrderRow> rows;
    for (const SimGroupOrderRow& o : SimGroupOrdersOf(sim, agent))
      if (o.batchNo == *batch) rows.push_back(o);
    SimTable t({{"entrust_no", 'I'},
                {"fund_account"},
                {"contract_code"},
                {"entrust_amount", 'I'},
                {"business_amount", 'I'},
                {"entrust_status"},
                {"batch_no", 'I'},
                {"position_str"}});
    for (std::size_t i = start; i < rows.size() && i - start < limit; ++i) {
      const SimGroupOrderRow& o = rows[i];
      t.AddRow({o.no, o.account, o.contract, o.amount, o.filled, std::string(1, o.status), o.batchNo,
                std::to_string(i + 1)});
    }
    a.Ok(t.Pack(TBizFormat::Biz2));
  });
}

}  // namespace fxsim
