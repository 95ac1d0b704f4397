#pragma once
// The demo market of sim/demo-scenario.ini, the one ./run.sh starts fxsim
// with, for the tests that show or trade on it.

#include <gtest/gtest.h>

#include <string>

#include "sim/Scenario.h"
#include "tests/support/SourceTree.h"

namespace fxtest {

inline fxsim::Scenario DemoScenario() {
  std::string error;
  auto s = fxsim::Scenario::Load(SourceRoot() / "sim" / "demo-scenario.ini", &error);
  if (!s) {
    ADD_FAILURE() << "the demo scenario does not load: " << error;
    return fxsim::Scenario::BuiltinDefault();
  }
  return *s;
}

}  // namespace fxtest
