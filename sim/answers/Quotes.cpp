// Snapshot answers: the generator's current record of every asked code that
// the scenario knows, one row each in the raw field futu_hq_raw.

#include <mutex>

#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

void RegisterQuoteAnswers(FxSim& sim, Scenario&) {
  sim.SetHandler(fxdesk::FN_QUERY_QUOTE_SNAPSHOT, [&sim](const SimRequest& r, SimAnswer& a) {
    std::vector<std::string> rows;
    {
      // The lock covers the whole loop but not the packing below, which needs only the copied
      // rows.
      std::lock_guard lock(sim.StateMutex());
      for (std::size_t i = 0; i < r.RowCount(); ++i) {
        // The record is copied as raw bytes with an explicit length, so zero bytes inside it
        // survive. A code without a quote adds no row: three codes with one unknown give two rows.
        if (auto q = sim.Quotes().Quote(r.ValueOr("contract_code", {}, i)))
          rows.emplace_back(reinterpret_cast<const char*>(&*q), sizeof *q);
      }
    }
    // Refused only when nothing was found, which includes a request without rows; a partial result
    // is still a success.
    if (rows.empty())
      FailAnswer(a, TBizFormat::Biz2, kRefused, "没有所查合约的行情");
    else
      a.Ok(PackQuoteRows(rows));
  });
  sim.SetHandler(fxdesk::FN_QUERY_ARBITRAGE_SNAPSHOT, [&sim](const SimRequest& r, SimAnswer& a) {
    std::vector<std::string> rows;
    {
      std::lock_guard lock(sim.StateMutex());
      for (std::size_t i = 0; i < r.RowCount(); ++i) {
        // Combinations are looked up by their own field and quote call.
        if (auto q = sim.Quotes().ArbitQuote(r.ValueOr("arbicontract_id", {}, i)))
          rows.emplace_back(reinterpret_cast<const char*>(&*q), sizeof *q);
      }
    }
    if (rows.empty())
      FailAnswer(a, TBizFormat::Biz2, kRefused, "没有所查组合合约的行情");
    else
      a.Ok(PackQuoteRows(rows));
  });
}

}  // namespace fxsim
