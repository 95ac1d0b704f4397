#pragma once
// Shared by the fuzz targets that build the price pages: a quote link that
// sends nothing anywhere.

#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/prices/uPricePages.h"

namespace fuzzsupport {

class NoQuoteLink : public fxdesk::IQuoteSubscriptionLink {
 public:
  void CancelSubscription(std::int32_t, std::int32_t) override {}
  void SubscribeQuotes(const std::vector<std::string>&) override {}
  void QueryQuoteSnapshot(const std::vector<std::string>&) override {}
  void SubscribeArbitrageQuotes(const std::vector<std::string>&) override {}
  void QueryArbitrageSnapshot(const std::vector<std::string>&) override {}
};

}  // namespace fuzzsupport
