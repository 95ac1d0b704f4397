/*
 * Turns the rows in view into subscribe, cancel and snapshot requests on the push link.
 * SubscribeVisible joins the wanted codes into one text for contracts and one for combinations,
 * compares each with the text stored by the previous call and sends requests where they differ.
 * SubscribeCodes adds codes without touching those texts, but plug-in codes go into pluginCodes_
 * and are merged into each later set. CancelAll and Forget empty the stored texts, so the next set
 * that is not empty counts as changed, while the plug-in codes survive both.
 */
#include "mainwindow/prices/uQuoteSubscriptions.h"

#include <algorithm>

#include "platform/core/TextUtil.h"
#include "tradelink/links/uPushNumbers.h"

namespace fxdesk {

namespace {
constexpr std::int32_t kCancelByIssue = 2;

// Commas on both sides keep a code from matching inside a longer one: "m240" is not found in
// "m2405,". The list must end with a comma, or its last code is missed.
bool Listed(std::string_view list, std::string_view code) {
  const std::string needle = "," + std::string(code) + ",";
  return ("," + std::string(list)).find(needle) != std::string::npos;
}
}  // namespace

std::vector<std::string> SplitCodes(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
    const std::string_view piece = text.substr(start, comma - start);
    // The length test also drops the empty pieces between two commas: "m2405,,IF," gives just
    // "m2405".
    if (piece.size() > 4) out.emplace_back(piece);
    start = comma + 1;
  }
  return out;
}

void TQuoteSubscriptions::SubscribeCodes(IQuoteSubscriptionLink& link, std::string_view codes,
                                         bool forPlugin) {
  // SplitCodes ignores what follows the last comma, so one is added to keep the final code. These
  // codes do not enter subscribedCodes_; the next changed set of rows cancels them unless they are
  // plug-in codes.
  const std::vector<std::string> list = SplitCodes(std::string(codes) + ",");
  if (forPlugin)
    for (const std::string& c : list)
      if (std::find(pluginCodes_.begin(), pluginCodes_.end(), c) == pluginCodes_.end())
        pluginCodes_.push_back(c);
  if (!list.empty()) link.SubscribeQuotes(list);
}

bool TQuoteSubscriptions::SubscribeVisible(IQuoteSubscriptionLink& link, int page,
                                           const std::vector<TVisibleRow>& rows,
                                           const std::vector<std::string>& keptCodes) {
  std::vector<std::string> kept;
  for (const std::string& c : keptCodes)
    if (std::string code = platform::trimBlanks(c); !code.empty()) kept.push_back(std::move(code));
  // The first row alone decides. This branch returns true even if nothing was subscribed before,
  // and it leaves subscribedCodes_ empty, so the next filled page is subscribed afresh.
  if (rows.empty() || platform::trimBlanks(rows.front().code).empty()) {
    link.CancelSubscription(kCancelByIssue, ISSUE_QUOTE);
    if (params_.combinations) link.CancelSubscription(kCancelByIssue, ISSUE_COMBINATION_QUOTE);
    subscribedCodes_.clear();
    subscribedArbitCodes_.clear();
    // The kept codes are subscribed every time, so that a follow price
    // keeps its quotes after the cancellation; plug-in codes likewise.
    std::string again;
    for (const std::string& c : kept) again += c + ",";
    for (const std::string& c : pluginCodes_) again += c + ",";
    if (const auto list = SplitCodes(again); !list.empty()) link.SubscribeQuotes(list);
    return true;
  }
  std::string contracts, arbits;
  for (const TVisibleRow& r : rows) {
    if (page == 5) {
      arbits += r.code + ",";
      // The legs travel in the contract subscription, because the prices shown for these
      // combinations are also worked out from the quotes of their legs.
      if (r.exchType == "F2") contracts += r.firstCode + "," + r.secondCode + ",";
    } else {
      contracts += r.code + ",";
    }
  }
  // Kept codes become part of the compared text, so a new code in the entry box changes the set
  // even when the rows stay the same.
  for (const std::string& c : kept)
    if (!Listed(contracts, c)) contracts += c + ",";
  for (const std::string& c : pluginCodes_)
    if (!Listed(contracts, c)) contracts += c + ",";

  // The comparison is of text, not of sets: the same codes in another order count as a change.
  const bool cancelled = contracts != subscribedCodes_;
  if (cancelled) {
    link.CancelSubscription(kCancelByIssue, ISSUE_QUOTE);
    if (const auto list = SplitCodes(contracts); !list.empty()) {
      link.SubscribeQuotes(list);
      link.QueryQuoteSnapshot(list);
    }
  }
  // Leaving the combination page makes arbits empty, which cancels the old combinations and
  // subscribes none. The return value does not reflect this, since it speaks for the contracts
  // alone.
  if (arbits != subscribedArbitCodes_) {
    link.CancelSubscription(kCancelByIssue, ISSUE_COMBINATION_QUOTE);
    if (const auto list = SplitCodes(arbits); !list.empty()) {
      link.SubscribeArbitrageQuotes(list);
      link.QueryArbitrageSnapshot(list);
    }
  }
  subscribedCodes_ = std::move(contracts);
  subscribedArbitCodes_ = std::move(arbits);
  return cancelled;
}

void TQuoteSubscriptions::CancelAll(IQuoteSubscriptionLink& link) {
  if (!subscribedCodes_.empty()) link.CancelSubscription(kCancelByIssue, ISSUE_QUOTE);
  if (!subscribedArbitCodes_.empty()) link.CancelSubscription(kCancelByIssue, ISSUE_COMBINATION_QUOTE);
  Forget();
}

void TQuoteSubscriptions::Forget() {
  subscribedCodes_.clear();
  subscribedArbitCodes_.clear();
}

}  // namespace fxdesk
