// Reference data: the data dictionary (622101) and the contract margins
// (1510) in pages of kMarginPageRows rows.
//
// The dictionary holds the code texts of the order and position fields. The
// margin pages run over the scenario's contracts in scenario order; a row's
// futu_position_str is its index from 1, and a request asks for the rows
// after the position it names (empty or "0": from the start).

#include <cstdlib>
#include <string>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr std::size_t kMarginPageRows = 200;

struct DictEntry {
  const char* field;
  const char* title;
  const char* code;
  const char* prompt;
};

constexpr DictEntry kDictionary[] = {
    {"entrust_status", "委托状态", "0", "未报"},     {"entrust_status", "委托状态", "1", "待报"},
    {"entrust_status", "委托状态", "2", "已报"},     {"entrust_status", "委托状态", "3", "已报待撤"},
    {"entrust_status", "委托状态", "4", "部成待撤"}, {"entrust_status", "委托状态", "5", "部撤"},
    {"entrust_status", "委托状态", "6", "已撤"},     {"entrust_status", "委托状态", "7", "部成"},
    {"entrust_status", "委托状态", "8", "已成"},     {"entrust_status", "委托状态", "9", "废单"},
    {"entrust_status", "委托状态", "D", "撤废"},     {"entrust_bs", "买卖方向", "1", "买入"},
    {"entrust_bs", "买卖方向", "2", "卖出"},         {"futures_direction", "开平方向", "1", "开仓"},
    {"futures_direction", "开平方向", "2", "平仓"},  {"futures_direction", "开平方向", "4", "平今仓"},
    {"hedge_type", "投机套保", "0", "投机"},         {"hedge_type", "投机套保", "1", "套保"},
    {"futu_exch_type", "交易所", "F1", "郑州"},      {"futu_exch_type", "交易所", "F2", "大连"},
    {"futu_exch_type", "交易所", "F3", "上海"},      {"futu_exch_type", "交易所", "F4", "中金所"},
};

}  // namespace

void RegisterReferenceAnswers(FxSim& sim, Scenario&) {
  sim.SetHandler(fxdesk::FN_QUERY_DICTIONARY, [](const SimRequest&, SimAnswer& a) {
    SimTable t({{"subentry", 'S'}, {"english_name", 'S'}, {"entry_name", 'S'}, {"dict_prompt", 'S'}});
    for (const auto& e : kDictionary) t.AddRow({e.code, e.field, e.title, e.prompt});
    a.Ok(t.Pack(TBizFormat::Biz1));
  });

  sim.SetHandler(fxdesk::FN_QUERY_CONTRACT_MARGINS, [&sim](const SimRequest& r, SimAnswer& a) {
    const std::string position = r.ValueOr("futu_position_str");
    char* end = nullptr;
    const long after = position.empty() ? 0 : std::strtol(position.c_str(), &end, 10);
    if ((!position.empty() && *end != '\0') || after < 0) {
      a.returnCode = kRefused;
      a.errorText = "定位串无效";
      a.body = PackReturn(TBizFormat::Biz1, kRefused, a.errorText);
      return;
    }
    SimTable t({{"futu_exch_type", 'S'},
                {"contract_code", 'S'},
                {"contract_name", 'S'},
                {"hold_unit", 'I'},
                {"limited_amount", 'I'},
                {"amount_per_hand", 'I'},
                {"futu_price_step", 'F', 20, 4},
                {"open_bail_ratio", 'F', 20, 4},
                {"futu_position_str", 'S'}});
    std::lock_guard lock(sim.StateMutex());
    const auto& contracts = sim.GetScenario().contracts;
    for (std::size_t i = static_cast<std::size_t>(after);
         i < contracts.size() && t.RowCount() < kMarginPageRows; ++i) {
      const auto& c = contracts[i];
      t.AddRow({c.exchange, c.code, c.name, 1, 1000, c.multiplier, c.priceStep, c.longMargin,
                std::to_string(i + 1)});
    }
    a.Ok(t.Pack(TBizFormat::Biz1));
  });
}

}  // namespace fxsim
