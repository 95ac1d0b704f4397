#pragma once
// The demo market with the demo account 80001234 as an agent: a combination
// of itself and two clients (80005678 / 654321, 80009999 / 111111) that log in
// with tokens of their own, and one group of the two clients.

#include <string>

#include "sim/Scenario.h"

namespace grouptest {

// A client account of an agent's combination: it logs in with its own
// password, which gives it a database token and a session token of its own.
inline void AddAgencyClient(fxsim::Scenario& s, const std::string& account, const std::string& password,
                            const std::string& name) {
  fxsim::SimAccount a;
  a.fundAccount = account;
  a.password = password;
  a.clientName = name;
  a.branch = 1;
  a.subsystem = 1;
  s.accounts.push_back(a);
}

inline fxsim::Scenario AgencyScenario() {
  fxsim::Scenario s = fxsim::Scenario::BuiltinDefault();
  AddAgencyClient(s, "80005678", "654321", "客户甲");
  AddAgencyClient(s, "80009999", "111111", "客户乙");
  fxsim::SimAgency g;
  g.agent = "80001234";
  g.combineNo = "9";
  g.combineName = "演示组合";
  g.clients = {"80001234", "80005678", "80009999"};
  g.groups = {{"5", "一组", "1"}};
  g.members = {{"5", "80005678", "2", "1"}, {"5", "80009999", "1", "2"}};
  s.agencies.push_back(g);
  return s;
}

}  // namespace grouptest
