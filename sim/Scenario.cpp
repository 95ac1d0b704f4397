// Scenario: validation, the built-in default and the INI loader.

#include "sim/Scenario.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/IniFile.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "sim/answers/Numbers.h"

namespace fxsim {
namespace {

// The casts to unsigned char matter: std::tolower is undefined for negative char values, which
// bytes of non-ASCII section names can be.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Scenario files are INI files: their values lose spaces and tabs only.
std::string Trim(std::string_view s) { return std::string(platform::trimAny(s, " \t")); }

// The step must not be 0; FillDefaultLimits checks that before it calls. A price of 3314.3 at step
// 1 becomes 3314, and 2711.7 becomes 2712, so the result can lie on either side of the input.
double RoundToStep(double price, double step) { return std::round(price / step) * step; }

bool IsCodeText(std::string_view code) {
  return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
}

// The items of a comma-separated value, each split at ":".
std::vector<std::vector<std::string>> SplitItems(const std::string& value) {
  // Empty items are skipped, but empty parts inside an item are kept so that later parts hold
  // their positions: "a::b" gives three parts. A trailing ":" adds no part, which is why callers
  // resize. A kept item has at least one part, so parts[0] exists.
  std::vector<std::vector<std::string>> items;
  std::stringstream in(value);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = Trim(item);
    if (item.empty()) continue;
    std::vector<std::string> parts;
    std::stringstream pin(item);
    std::string part;
    while (std::getline(pin, part, ':')) parts.push_back(Trim(part));
    items.push_back(std::move(parts));
  }
  return items;
}

// Positions brought from earlier days: contract:side:hedge:hands:price:date.
std::vector<SimHolding> ParseHoldings(const std::string& value) {
  std::vector<SimHolding> out;
  for (auto& parts : SplitItems(value)) {
    // Missing parts become empty text and extra ones are dropped, so the indexes 0 to 5 exist.
    // "SR601:1::3:5590:20250102" gives side 1, hedge "0" from the empty part, 3 hands, price 5590
    // and that date.
    parts.resize(6);
    SimHolding h;
    h.contract = parts[0];
    h.side = parts[1];
    h.hedge = parts[2].empty() ? "0" : parts[2];
    // Numbers written whole only; anything else reads as 0, which the
    // scenario's check refuses.
    h.hands = static_cast<std::int32_t>(ReadWholeInt(parts[3], 0, INT32_MAX).value_or(0));
    h.openPrice = ReadWholePrice(parts[4]).value_or(0);
    h.openDate = parts[5];
    out.push_back(std::move(h));
  }
  return out;
}

// Only the form is tested, eight digits; month and day are not checked, so "20251399" passes.
bool IsDate(std::string_view text) {
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) != 0;
         });
}

SimAgency ParseAgency(const platform::IniFile& ini, const std::string& section) {
  SimAgency g;
  // 7 is the length of "Agency ". Load calls this only for sections that start with that prefix,
  // so substr stays within the text.
  g.agent = Trim(std::string_view(section).substr(7));
  g.combineNo = ini.readString(section, "CombineNo", "1");
  g.combineName = ini.readString(section, "CombineName");
  // Only the text before the first ":" of each client item is used.
  for (auto& parts : SplitItems(ini.readString(section, "Clients"))) g.clients.push_back(parts[0]);
  for (auto& parts : SplitItems(ini.readString(section, "Groups"))) {
    // Padding to the number of parts read below lets a short item through with empty text in its
    // missing places.
    parts.resize(3);
    g.groups.push_back({parts[0], parts[1], parts[2]});
  }
  for (auto& parts : SplitItems(ini.readString(section, "Members"))) {
    parts.resize(4);
    g.members.push_back({parts[0], parts[1], parts[2], parts[3]});
  }
  return g;
}

}  // namespace

// The comparison is exact, so "f1" is refused although section names match in either case.
bool IsExchangeType(std::string_view exchange) {
  return exchange == "F1" || exchange == "F2" || exchange == "F3" || exchange == "F4";
}

// The text divides at the first blank and then at the first "&": "SP m2601&m2605" gives m2601 and
// m2605. The prefix may be anything but empty. A second blank or "&" ends up inside a leg, where
// IsCodeText refuses it. On failure both outputs keep their old values.
bool SplitCombinationCode(std::string_view code, std::string& firstLeg, std::string& secondLeg) {
  const auto blank = code.find(' ');
  if (blank == std::string_view::npos || blank == 0) return false;
  std::string_view legs = code.substr(blank + 1);
  const auto amp = legs.find('&');
  if (amp == std::string_view::npos) return false;
  std::string_view a = legs.substr(0, amp);
  std::string_view b = legs.substr(amp + 1);
  if (!IsCodeText(a) || !IsCodeText(b)) return false;
  firstLeg = std::string(a);
  secondLeg = std::string(b);
  return true;
}

// Returns the first match or nullptr. The pointer leads into the accounts vector, so adding or
// removing accounts can make it invalid.
const SimAccount* Scenario::FindAccount(std::string_view fundAccount) const {
  for (const auto& a : accounts)
    if (a.fundAccount == fundAccount) return &a;
  return nullptr;
}

SimAccount* Scenario::FindAccount(std::string_view fundAccount) {
  for (auto& a : accounts)
    if (a.fundAccount == fundAccount) return &a;
  return nullptr;
}

// Codes compare byte for byte, so "M2601" does not find "m2601". As with accounts, the pointer is
// good only while the vector keeps its elements in place.
const SimContract* Scenario::FindContract(std::string_view code) const {
  for (const auto& c : contracts)
    if (c.code == code) return &c;
  return nullptr;
}

// The whole code is compared, prefix and blank included; naming the two legs is not enough.
const SimCombination* Scenario::FindCombination(std::string_view code) const {
  for (const auto& c : combinations)
    if (c.code == code) return &c;
  return nullptr;
}

// A limit of exactly 0 counts as not set and becomes 10 percent above or below the pre-settlement,
// rounded to the step; 4590 at step 0.2 gives 5049 and 4131. Other values stay, so limits already
// filled in are not recalculated by a later call.
void Scenario::FillDefaultLimits() {
  for (auto& c : contracts) {
    // Without a positive step the rounding would have nothing valid to divide by. Such a contract
    // keeps its limits, and Validate reports it.
    if (!(c.priceStep > 0 && c.preSettlement > 0)) continue;
    if (c.upLimit == 0) c.upLimit = RoundToStep(c.preSettlement * 1.1, c.priceStep);
    if (c.downLimit == 0) c.downLimit = RoundToStep(c.preSettlement * 0.9, c.priceStep);
  }
}

// Checks the scenario and also completes it: default limits go into the contracts and leg codes
// into the combinations. Problems are gathered, one per line, so that a user can correct them
// together; an empty result means none was found. Code that fills a Scenario by hand needs this
// call before it relies on limits or legs.
std::string Scenario::Validate() {
  // This has to come first, because the check of PreSettlement against the limits would refuse
  // contracts whose limits are still 0.
  FillDefaultLimits();
  std::ostringstream out;
  for (auto& a : accounts) {
    const std::string who = "account " + a.fundAccount;
    if (a.fundAccount.empty() || !std::all_of(a.fundAccount.begin(), a.fundAccount.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
      out << who << ": the fund account must be digits\n";
    // The count includes the account itself, so 1 is normal. An account number used twice is
    // reported twice, once for each entry.
    if (std::count_if(accounts.begin(), accounts.end(),
                      [&](const SimAccount& o) { return o.fundAccount == a.fundAccount; }) > 1)
      out << who << ": defined twice\n";
    // Written as a negated comparison so that NaN, for which every ordering test is false, is
    // refused too. The price, margin and fee checks below do the same.
    if (!(a.balance >= 0)) out << who << ": Balance must not be negative\n";
  }
  for (auto& c : contracts) {
    const std::string what = "contract " + c.code;
    if (!IsCodeText(c.code) || c.code.size() > kMaxContractCodeBytes)
      out << what << ": the code must be 1 to " << kMaxContractCodeBytes << " letters or digits\n";
    if (!IsExchangeType(c.exchange))
      out << what << ": exchange \"" << c.exchange << "\" is not F1, F2, F3 or F4\n";
    if (!(c.priceStep > 0)) out << what << ": PriceStep must be above 0\n";
    if (c.multiplier <= 0) out << what << ": Multiplier must be above 0\n";
    if (!(c.preSettlement > 0)) out << what << ": PreSettlement must be above 0\n";
    // Both ends are allowed: 0.07 means 7 percent, while 7 is refused.
    if (!(c.longMargin >= 0 && c.longMargin <= 1) || !(c.shortMargin >= 0 && c.shortMargin <= 1))
      out << what << ": margins are ratios from 0 to 1\n";
    if (!(c.feePerLot >= 0) || !(c.feeRate >= 0 && c.feeRate < 1))
      out << what << ": Fee must not be negative and FeeRate is a ratio below 1\n";
    // Contracts with a bad step or pre-settlement are passed over here: they already have a
    // message of their own, and their limits may never have been filled in.
    if (c.priceStep > 0 && c.preSettlement > 0 &&
        !(c.downLimit <= c.preSettlement && c.preSettlement <= c.upLimit))
      out << what << ": PreSettlement must lie within DownLimit and UpLimit\n";
  }
  for (auto& k : combinations) {
    const std::string what = "combination " + k.code;
    // The call does the work as well as the test: it stores the legs in k. A code that is too long
    // stops at the first condition and leaves them as they were.
    if (k.code.size() > kMaxCombinationCodeBytes || !SplitCombinationCode(k.code, k.firstLeg, k.secondLeg)) {
      out << what << ": the code must be a prefix, a blank and two codes joined by & (at most "
          << kMaxCombinationCodeBytes << " bytes)\n";
      // Without parsed legs the check of the leg contracts would add a second, misleading message.
      continue;
    }
    if (!IsExchangeType(k.exchange))
      out << what << ": exchange \"" << k.exchange << "\" is not F1, F2, F3 or F4\n";
    // Contract order in the file does not matter, since all of them are loaded before this runs.
    if (!FindContract(k.firstLeg) || !FindContract(k.secondLeg))
      out << what << ": both legs must be contracts of the scenario\n";
  }
  // Positions need their contracts, so they are checked once every contract is.
  for (const auto& a : accounts) {
    for (const auto& h : a.holdings) {
      const std::string what = "account " + a.fundAccount + " position " + h.contract;
      if (!FindContract(h.contract)) out << what << ": not a contract of the scenario\n";
      if (h.side != "1" && h.side != "2") out << what << ": side must be 1 (long) or 2 (short)\n";
      if (h.hedge != "0" && h.hedge != "1") out << what << ": hedge must be 0 or 1\n";
      // Besides a written 0, this catches hands that ParseHoldings could not read and turned into
      // 0. The open price below works the same way.
      if (h.hands <= 0) out << what << ": hands must be above 0\n";
      if (!(h.openPrice > 0)) out << what << ": the open price must be above 0\n";
      // Dates in yyyymmdd form sort as text in calendar order, so a string comparison is enough.
      // The trading date itself is refused: with 20250103 as trading date, 20250102 is the latest
      // that passes.
      if (!IsDate(h.openDate) || !(h.openDate < tradingDate))
        out << what << ": the open date must be a yyyymmdd date before the trading date\n";
    }
  }
  // In the scenario-wide checks from here on, 0 is accepted for the intervals, ages, delays and
  // per-second rates, while values tested with "< 1" need at least 1.
  if (quoteIntervalMs < 0 || heartbeatIntervalMs < 0) out << "intervals must not be negative\n";
  if (sessionAgeMs < 0) out << "SessionAgeMs must not be negative\n";
  if (billDelayMs < 0) out << "BillDelayMs must not be negative\n";
  if (wrongPasswordsToLock < 1) out << "WrongPasswordsToLock must be at least 1\n";
  if (lockOutMs < 0) out << "LockOutMs must not be negative\n";
  if (guessDelayMs < 0) out << "GuessDelayMs must not be negative\n";
  if (strangerWrongToLock < 1) out << "StrangerWrongToLock must be at least 1\n";
  if (linksPerAddress < 0) out << "LinksPerAddress must not be negative\n";
  if (unprovedLinkMs < 0) out << "UnprovedLinkMs must not be negative\n";
  if (linksInAll < 1) out << "LinksInAll must be at least 1\n";
  if (linksPerAccount < 1) out << "LinksPerAccount must be at least 1\n";
  if (pushLinksPerTradeLink < 1) out << "PushLinksPerTradeLink must be at least 1\n";
  if (newLinksAtOnce < 1) out << "NewLinksAtOnce must be at least 1\n";
  if (newLinksPerSecond < 0) out << "NewLinksPerSecond must not be negative\n";
  if (startingLinks < 1) out << "StartingLinks must be at least 1\n";
  if (unprovedRequestsAtOnce < 1) out << "UnprovedRequestsAtOnce must be at least 1\n";
  if (unprovedRequestsPerSecond < 0 || unprovedAddressRequestsPerSecond < 0)
    out << "UnprovedRequestsPerSecond and UnprovedAddressRequestsPerSecond must not be negative\n";
  if (unprovedSendQueueKiB < 1) out << "UnprovedSendQueueKiB must be at least 1\n";
  if (requestRowsAtMost < 1) out << "RequestRowsAtMost must be at least 1\n";
  if (unprovedRowsPerSecond < 0 || unprovedRowsPerAddress < 0 || unprovedRowsInAll < 0)
    out << "UnprovedRowsPerSecond, UnprovedRowsPerAddress and UnprovedRowsInAll must not be negative\n";
  if (unprovedRequestKiB < 1) out << "UnprovedRequestKiB must be at least 1\n";
  return out.str();
}

// Builds a scenario that needs no file. Limits are written as 0 and legs as empty text, and
// Validate supplies both at the end, so an entry added here needs only its own code and figures.
Scenario Scenario::BuiltinDefault() {
  Scenario s;
  SimAccount a;
  a.fundAccount = "80001234";
  a.password = "123456";
  a.fundPassword = "654321";
  a.clientName = "模拟客户";
  a.branch = 1;
  a.clientRights = "08";  // sees prices ("8")
  a.subsystem = 1;
  s.accounts.push_back(a);
  s.contracts = {
      // code, exchange, name, step, multiplier, pre-settlement, limits, margins; no fees
      {"SR601", "F1", "白糖601", 1.0, 10, 5600, 0, 0, 0.07, 0.07, 0, 0},
      {"SR605", "F1", "白糖605", 1.0, 10, 5650, 0, 0, 0.07, 0.07, 0, 0},
      {"m2601", "F2", "豆粕2601", 1.0, 10, 3050, 0, 0, 0.08, 0.08, 0, 0},
      {"m2605", "F2", "豆粕2605", 1.0, 10, 3010, 0, 0, 0.08, 0.08, 0, 0},
      {"cu2601", "F3", "沪铜2601", 10.0, 5, 87000, 0, 0, 0.09, 0.09, 0, 0},
      {"cu2602", "F3", "沪铜2602", 10.0, 5, 87100, 0, 0, 0.09, 0.09, 0, 0},
      {"IF2601", "F4", "沪深300指数2601", 0.2, 300, 4600, 0, 0, 0.12, 0.12, 0, 0},
      {"IF2603", "F4", "沪深300指数2603", 0.2, 300, 4590, 0, 0, 0.12, 0.12, 0, 0},
  };
  s.combinations = {
      {"SPD SR601&SR605", "F1", '1', "", ""},
      {"SP m2601&m2605", "F2", '1', "", ""},
      {"SP cu2601&cu2602", "F3", '1', "", ""},
      {"SP IF2601&IF2603", "F4", '1', "", ""},
  };
  // Called for what it fills in: SR601 gets the limits 6160 and 5040, and "SP m2601&m2605" gets
  // its two legs.
  s.Validate();
  return s;
}

// Reads the whole file first and judges it afterwards, so most wrong values surface together in
// Validate's text. A file that is not there, a bad Subsystems entry or a lack of accounts or
// contracts ends the load at once with a single reason. error may be null; it is written only on
// failure.
std::optional<Scenario> Scenario::Load(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Scenario> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::error_code ec;
  // The overload with an error code returns false instead of throwing, so a path that cannot be
  // examined also ends in this message. A directory is refused as well.
  if (!std::filesystem::is_regular_file(file, ec)) return fail(file.string() + ": no such file");
  platform::IniFile ini(file);
  Scenario s;
  s.seed =
      static_cast<std::uint64_t>(std::max(0, ini.readInteger("Scenario", "Seed", static_cast<int>(s.seed))));
  // Each field's present value is handed over as the fallback, so the defaults live in the
  // Scenario type alone. Ranges are not checked here but in Validate.
  s.quoteIntervalMs = ini.readInteger("Scenario", "QuoteIntervalMs", s.quoteIntervalMs);
  s.heartbeatIntervalMs = ini.readInteger("Scenario", "HeartbeatIntervalMs", s.heartbeatIntervalMs);
  s.sessionAgeMs = ini.readInteger("Scenario", "SessionAgeMs", s.sessionAgeMs);
  s.billDelayMs = ini.readInteger("Scenario", "BillDelayMs", s.billDelayMs);
  s.wrongPasswordsToLock = ini.readInteger("Scenario", "WrongPasswordsToLock", s.wrongPasswordsToLock);
  s.lockOutMs = ini.readInteger("Scenario", "LockOutMs", s.lockOutMs);
  s.guessDelayMs = ini.readInteger("Scenario", "GuessDelayMs", s.guessDelayMs);
  s.strangerWrongToLock = ini.readInteger("Scenario", "StrangerWrongToLock", s.strangerWrongToLock);
  s.linksPerAddress = ini.readInteger("Scenario", "LinksPerAddress", s.linksPerAddress);
  s.unprovedLinkMs = ini.readInteger("Scenario", "UnprovedLinkMs", s.unprovedLinkMs);
  s.linksInAll = ini.readInteger("Scenario", "LinksInAll", s.linksInAll);
  s.linksPerAccount = ini.readInteger("Scenario", "LinksPerAccount", s.linksPerAccount);
  s.pushLinksPerTradeLink = ini.readInteger("Scenario", "PushLinksPerTradeLink", s.pushLinksPerTradeLink);
  s.newLinksAtOnce = ini.readInteger("Scenario", "NewLinksAtOnce", s.newLinksAtOnce);
  s.newLinksPerSecond = ini.readInteger("Scenario", "NewLinksPerSecond", s.newLinksPerSecond);
  s.startingLinks = ini.readInteger("Scenario", "StartingLinks", s.startingLinks);
  s.unprovedRequestsAtOnce = ini.readInteger("Scenario", "UnprovedRequestsAtOnce", s.unprovedRequestsAtOnce);
  s.unprovedRequestsPerSecond =
      ini.readInteger("Scenario", "UnprovedRequestsPerSecond", s.unprovedRequestsPerSecond);
  s.unprovedAddressRequestsPerSecond =
      ini.readInteger("Scenario", "UnprovedAddressRequestsPerSecond", s.unprovedAddressRequestsPerSecond);
  s.unprovedSendQueueKiB = ini.readInteger("Scenario", "UnprovedSendQueueKiB", s.unprovedSendQueueKiB);
  s.requestRowsAtMost = ini.readInteger("Scenario", "RequestRowsAtMost", s.requestRowsAtMost);
  s.unprovedRowsPerSecond = ini.readInteger("Scenario", "UnprovedRowsPerSecond", s.unprovedRowsPerSecond);
  s.unprovedRowsPerAddress = ini.readInteger("Scenario", "UnprovedRowsPerAddress", s.unprovedRowsPerAddress);
  s.unprovedRowsInAll = ini.readInteger("Scenario", "UnprovedRowsInAll", s.unprovedRowsInAll);
  s.unprovedRequestKiB = ini.readInteger("Scenario", "UnprovedRequestKiB", s.unprovedRequestKiB);
  // Only 1 switches this on; 2 or -1 counts as off. BillToConfirm is read the same way.
  s.pagesNewestFirst = ini.readInteger("Scenario", "PagesNewestFirst", 0) == 1;
  s.tradingDate = ini.readString("Scenario", "TradingDate", s.tradingDate);
  const std::string subsystems = ini.readString("Scenario", "Subsystems");
  if (!subsystems.empty()) {
    // A given list replaces the default one and does not add to it. With no value, or an empty
    // one, the default stays.
    s.subsystems.clear();
    std::stringstream in(subsystems);
    std::string part;
    while (std::getline(in, part, ',')) {
      part = Trim(part);
      if (part.empty()) continue;
      // The full int range is accepted, so the cast below loses nothing. Text that is not a whole
      // number stops the load instead of being skipped.
      const auto number = ReadWholeInt(part, INT32_MIN, INT32_MAX);
      if (!number) return fail("Subsystems: \"" + part + "\" is not a number");
      s.subsystems.push_back(static_cast<int>(*number));
    }
  }
  // The first word of a section name decides its kind, in any letter case, and the rest is the
  // key. Sections that match no prefix, such as [Scenario] or [LoginServer], are passed over here.
  for (const std::string& section : ini.sections()) {
    if (StartsWithNoCase(section, "Account ")) {
      SimAccount a;
      // 8 is the length of "Account " with its blank: "Account 80001234" gives "80001234". Trim
      // removes further blanks. The offsets 9 and 12 below follow their prefixes in the same way
      // and must change with them.
      a.fundAccount = Trim(std::string_view(section).substr(8));
      a.password = ini.readString(section, "Password");
      a.fundPassword = ini.readString(section, "FundPassword");
      a.clientName = ini.readString(section, "ClientName");
      a.branch = ini.readInteger(section, "Branch", 0);
      a.clientRights = ini.readString(section, "ClientRights");
      a.subsystem = ini.readInteger(section, "Subsystem", 1);
      a.balance = ini.readFloat(section, "Balance", a.balance);
      a.billToConfirm = ini.readInteger(section, "BillToConfirm", 0) == 1;
      a.billConfirmRefusal = ini.readString(section, "BillConfirmRefusal");
      // Holdings are taken as written; whether their contracts exist can be told only when all
      // sections are read, so Validate does it.
      a.holdings = ParseHoldings(ini.readString(section, "Positions"));
      s.accounts.push_back(std::move(a));
    } else if (StartsWithNoCase(section, "Contract ")) {
      SimContract c;
      c.code = Trim(std::string_view(section).substr(9));
      c.exchange = ini.readString(section, "Exchange");
      // The code must be read before this line, as it serves as the name when none is given.
      c.name = ini.readString(section, "Name", c.code);
      c.priceStep = ini.readFloat(section, "PriceStep", c.priceStep);
      c.multiplier = ini.readInteger(section, "Multiplier", c.multiplier);
      c.preSettlement = ini.readFloat(section, "PreSettlement", 0.0);
      // A limit left out becomes 0, which FillDefaultLimits takes as not set.
      c.upLimit = ini.readFloat(section, "UpLimit", 0.0);
      c.downLimit = ini.readFloat(section, "DownLimit", 0.0);
      c.longMargin = ini.readFloat(section, "LongMargin", c.longMargin);
      c.shortMargin = ini.readFloat(section, "ShortMargin", c.shortMargin);
      c.feePerLot = ini.readFloat(section, "Fee", c.feePerLot);
      c.feeRate = ini.readFloat(section, "FeeRate", c.feeRate);
      s.contracts.push_back(std::move(c));
    } else if (StartsWithNoCase(section, "Combination ")) {
      SimCombination k;
      k.code = Trim(std::string_view(section).substr(12));
      k.exchange = ini.readString(section, "Exchange");
      const std::string kind = ini.readString(section, "Kind", "1");
      // Only the first character counts, so "12" gives '1'. The test for empty text is needed
      // because front() on an empty string is undefined.
      k.kind = kind.empty() ? '1' : kind.front();
      s.combinations.push_back(std::move(k));
    } else if (StartsWithNoCase(section, "Agency ")) {
      s.agencies.push_back(ParseAgency(ini, section));
    }
  }
  // Validate's loops have nothing to report for an empty list, so a scenario without accounts
  // would pass it. These two checks close that gap.
  if (s.accounts.empty()) return fail(file.string() + ": no [Account <fund account>] section");
  if (s.contracts.empty()) return fail(file.string() + ": no [Contract <code>] section");
  // This must come after all sections are read, since combinations and positions may name
  // contracts defined further down in the file.
  std::string problems = s.Validate();
  if (!problems.empty()) return fail(file.string() + ":\n" + problems);
  return s;
}

}  // namespace fxsim
