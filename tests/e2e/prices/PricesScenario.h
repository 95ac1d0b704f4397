#pragma once
// fxsim's demo market with extra Dalian contracts, so that an exchange page
// holds more rows than fit its window.

#include <cstdio>

#include "sim/Scenario.h"

namespace fxtest {

inline fxsim::Scenario ScenarioWithDalianContracts(int extra) {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  for (int i = 0; i < extra; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "y%04d", 2700 + i);
    fxsim::SimContract c;
    c.code = code;
    c.exchange = "F2";
    c.name = std::string("豆油") + code;
    c.priceStep = 2.0;
    c.multiplier = 10;
    c.preSettlement = 8000 + 10 * i;
    s.contracts.push_back(c);
  }
  s.Validate();
  return s;
}

}  // namespace fxtest
