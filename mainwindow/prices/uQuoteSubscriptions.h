#pragma once
// Which codes the push link carries: the rows visible on the active price
// page (and, on the combination page, the legs of Dalian combinations), the
// order entry's code and codes a plug-in asked for. Each change is diffed
// against the last set: an unchanged set sends nothing; a changed one cancels
// the subscription, subscribes the new codes and asks for their snapshot.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fxdesk {

// The push link's subscription requests (TFuturesR4Comm on the push link).
class IQuoteSubscriptionLink {
 public:
  virtual ~IQuoteSubscriptionLink() = default;
  virtual void CancelSubscription(std::int32_t cancelType, std::int32_t issueType) = 0;
  virtual void SubscribeQuotes(const std::vector<std::string>& codes) = 0;
  virtual void QueryQuoteSnapshot(const std::vector<std::string>& codes) = 0;
  virtual void SubscribeArbitrageQuotes(const std::vector<std::string>& codes) = 0;
  virtual void QueryArbitrageSnapshot(const std::vector<std::string>& codes) = 0;
};

// A visible row of a price page: Code, and on the combination page
// FirstCode, SecondCode and ExchType.
struct TVisibleRow {
  std::string code;
  std::string firstCode;
  std::string secondCode;
  std::string exchType;
};

// The pieces of a comma list longer than 4 characters; text after the last
// comma is ignored.
std::vector<std::string> SplitCodes(std::string_view text);

// What differs between the windows that subscribe.
struct TSubscriptionParams {
  // The window has the combination page (page 5) and its subscription.
  bool combinations = true;
};

class TQuoteSubscriptions {
 public:
  explicit TQuoteSubscriptions(TSubscriptionParams params = {}) : params_(params) {}

  // FSubscribedCodes / FSubscribedArbitCodes: each code followed by ",".
  const std::string& SubscribedCodes() const { return subscribedCodes_; }
  const std::string& SubscribedArbitCodes() const { return subscribedArbitCodes_; }
  const std::vector<std::string>& PluginCodes() const { return pluginCodes_; }

  // SubscribeVisibleQuotes with an empty text: the visible rows of the
  // active page (page 5 the combination page); keptCodes are the codes an
  // entry follows (the order entry's code, may be empty), subscribed beside
  // the rows. Rows with an empty first code mean the page lists nothing: the
  // subscriptions are cancelled and only the kept codes and the plug-in
  // codes are subscribed again. Whether the contracts' subscription was
  // cancelled (and made anew): what else was subscribed went with it.
  bool SubscribeVisible(IQuoteSubscriptionLink& link, int page, const std::vector<TVisibleRow>& rows,
                        const std::vector<std::string>& keptCodes);
  // SubscribeVisibleQuotes with a text of codes: subscribed in addition.
  // forPlugin: the codes stay subscribed across later changes of the
  // visible rows.
  void SubscribeCodes(IQuoteSubscriptionLink& link, std::string_view codes, bool forPlugin = false);
  // A page was refilled: both subscriptions are cancelled and forgotten.
  void CancelAll(IQuoteSubscriptionLink& link);
  // The link was lost: nothing is subscribed any more.
  void Forget();

 private:
  TSubscriptionParams params_;
  std::string subscribedCodes_;
  std::string subscribedArbitCodes_;
  std::vector<std::string> pluginCodes_;
};

}  // namespace fxdesk
