#pragma once
// An orders answer of the VIP edition (622201) as the back end sends it:
// `count` working buys and sells numbered from `first`, each of five lots at
// its own price with its position string, in packet format 2. Order n is in
// contracts[n % size], cu2601 when none are given.

#include <cstddef>
#include <span>
#include <string>

#include "sim/SimPack.h"

namespace fxtest {

inline std::string VipOrdersAnswer(int first, int count, std::span<const char* const> contracts = {}) {
  static constexpr const char* kOne[] = {"cu2601"};
  if (contracts.empty()) contracts = kOne;
  fxsim::SimTable t({{"entrust_no", 'I'},
                     {"entrust_time"},
                     {"entrust_status"},
                     {"contract_code"},
                     {"entrust_bs"},
                     {"futures_direction"},
                     {"futu_entrust_price", 'F', 0, 3},
                     {"entrust_amount", 'F'},
                     {"business_amount", 'F'},
                     {"business_balance", 'F'},
                     {"amount_per_hand", 'F'},
                     {"hold_balance", 'F'},
                     {"hedge_type"},
                     {"futu_entrust_prop"},
                     {"weave_type"},
                     {"arbitrage_code"},
                     {"futures_account"},
                     {"position_str"}});
  for (int n = first; n < first + count; ++n)
    t.AddRow({n, "93000", "2", contracts[static_cast<std::size_t>(n) % contracts.size()], n % 2 ? "1" : "2",
              "1", 70000.0 + n, 5.0, 0.0, 0.0, 5.0, 1234.5, "0", "0", "0", "", "T01", std::to_string(n)});
  return t.Pack(TBizFormat::Biz2);
}

}  // namespace fxtest
