/*
 * Tells from a session's login name which edition it belongs to, and reduces a quote to the VIP
 * edition's record. VipLoginAccount extracts the fund account, EditionOfSession turns it into an
 * edition, consulting the scenario only on the push link, and MaySubscribeReports compares it with
 * the account whose reports are asked for.
 */
#include "sim/vip/VipEdition.h"

#include <algorithm>
#include <cstring>

namespace fxsim {

namespace {

constexpr std::string_view kPushMark = "_H_";

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string VipQuoteRecord(const fxdesk::TQuoteRecord& quote) {
  // Starts zeroed, so a field not copied below goes out as zero instead of carrying fxdesk's
  // value.
  fxdesk::TQuoteRecord q{};
  std::memcpy(q.ContractCode, quote.ContractCode, sizeof q.ContractCode);
  q.PreSquarePrice = quote.PreSquarePrice;
  q.OpenPrice = quote.OpenPrice;
  q.CurrentPrice = quote.CurrentPrice;
  q.BuyPrice1 = quote.BuyPrice1;
  q.BuyAmount1 = quote.BuyAmount1;
  q.SellPrice1 = quote.SellPrice1;
  q.SellAmount1 = quote.SellAmount1;
  q.HighPrice = quote.HighPrice;
  q.LowPrice = quote.LowPrice;
  q.AvgPrice = quote.AvgPrice;
  q.Direction = quote.Direction;
  q.RealAmount = quote.RealAmount;
  q.UnRealAmount = quote.UnRealAmount;
  q.UpLimitPrice = quote.UpLimitPrice;
  q.DownLimitPrice = quote.DownLimitPrice;
  std::memcpy(q.ExchType, quote.ExchType, sizeof q.ExchType);
  std::memcpy(q.BuyLevels, quote.BuyLevels, sizeof q.BuyLevels);
  std::memcpy(q.SellLevels, quote.SellLevels, sizeof q.SellLevels);
  // The explicit length keeps the zero bytes inside the record, where a C string would end at the
  // first.
  return std::string(reinterpret_cast<const char*>(&q), kVipQuoteBytes);
}

bool OnVipSubsystem(const Scenario& scenario, const SimAccount& account) {
  // The first subsystem listed is fxdesk's, any other counts as VIP; the empty test must come
  // first, as front() needs an element.
  return !scenario.subsystems.empty() && account.subsystem != scenario.subsystems.front();
}

std::string VipLoginAccount(Link link, std::string_view loginName) {
  std::string_view account = loginName;
  if (link == Link::Push) {
    // "123456_H_7" gives "123456"; a push name without the mark gives no account.
    const std::size_t mark = loginName.find(kPushMark);
    if (mark == std::string_view::npos) return {};
    account = loginName.substr(0, mark);
  }
  // An empty or non-digit account yields "", which EditionOfSession takes as fxdesk's.
  return AllDigits(account) ? std::string(account) : std::string();
}

Edition EditionOfSession(const Scenario& scenario, Link link, std::string_view loginName) {
  const std::string account = VipLoginAccount(link, loginName);
  if (account.empty()) return Edition::Desk;
  // Only the VIP edition logs its trade link in under the bare account: its
  // requests are that edition's whatever the account, and its answers refuse
  // an account they do not serve as that back end does.
  if (link == Link::Trade) return Edition::Vip;
  const SimAccount* a = scenario.FindAccount(account);
  // An account the scenario does not know falls to fxdesk here, unlike on the trade link.
  return a && OnVipSubsystem(scenario, *a) ? Edition::Vip : Edition::Desk;
}

bool MaySubscribeReports(const SimSessionInfo& session, std::string_view fundAccount) {
  return session.edition == Edition::Vip && session.link == Link::Push &&
         VipLoginAccount(Link::Push, session.loginName) == fundAccount;
}

}  // namespace fxsim
