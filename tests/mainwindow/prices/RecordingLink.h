#pragma once
// A subscription link that records what it was asked.

#include <string>
#include <utility>
#include <vector>

#include "mainwindow/prices/uQuoteSubscriptions.h"

namespace fxdesk {

// Records the requests as lines: "cancel 16", "sub a,b", "snap a,b",
// "arbsub x", "arbsnap x".
class RecordingLink : public IQuoteSubscriptionLink {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  void CancelSubscription(std::int32_t, std::int32_t issue) override {
    calls.push_back("cancel " + std::to_string(issue));
  }
  void SubscribeQuotes(const std::vector<std::string>& c) override { calls.push_back("sub " + Join(c)); }
  void QueryQuoteSnapshot(const std::vector<std::string>& c) override { calls.push_back("snap " + Join(c)); }
  void SubscribeArbitrageQuotes(const std::vector<std::string>& c) override {
    calls.push_back("arbsub " + Join(c));
  }
  void QueryArbitrageSnapshot(const std::vector<std::string>& c) override {
    calls.push_back("arbsnap " + Join(c));
  }

 private:
  static std::string Join(const std::vector<std::string>& c) {
    std::string s;
    for (const auto& x : c) s += (s.empty() ? "" : ",") + x;
    return s;
  }
};

}  // namespace fxdesk
