#pragma once
// The simulated broker's books: one account model behind every answer.
//
// Per account: the equity the day began with, deposits and withdrawals,
// positions by contract, side and hedge as lots opened today or earlier, and
// the money that closes and fees moved. Over all accounts: the orders with what
// they freeze while they work, and the fills with their times, fees and the
// profit of what they closed. The order and fund queries, the reports, the
// fund bar's figures and the settlement bill all read these books.
//
// The figures, for every contract with multiplier M and the side's margin
// ratio R, last price L and previous settlement P:
//   margin       today's lots at their open price, earlier lots at P: price x lots x M x R
//   hold profit  marked to market: (L - open price) for today's lots, (L - P) for earlier ones,
//                times lots x M, negated for short positions; "floating" takes (L - open price)
//                for every lot
//   close profit the same two ways for the lots a close takes; a close takes the
//                oldest of today's lots first and then the oldest earlier ones, except on
//                exchange F3, which keeps them apart: "4" closes today's lots only, "2" the
//                earlier ones only
//   balance      start equity + deposits - withdrawals + close profit (marked) - fees
//   equity       balance + hold profit (marked)
//   frozen       of every working order the margin (opening orders) and the fee of its
//                lots still to fill, at its price (the last price when it came for a market order)
//   available    equity - margin - frozen
//   withdrawable available less the hold profit when that is positive, at least 0
//   risk         margin / equity, in per cent
// Fees are per lot plus a share of the traded value; amounts are rounded to cents.
//
// Automatic open/close ("7"): an order closes when the opposite position covers
// it (today's lots first on F3, as "4") and opens otherwise.
//
// Not thread-safe: the simulator's answers hold its state lock.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Scenario.h"
#include "sim/ledger/Refusals.h"

namespace fxsim {

// Lots of a position opened at one price.
struct LedgerLot {
  double openPrice = 0;
  std::int32_t hands = 0;
  bool today = true;
  std::string openDate;  // yyyymmdd
};

struct LedgerPositionKey {
  std::string contract;
  std::string side;   // "1" long, "2" short
  std::string hedge;  // "0" speculation, "1" hedging
  auto operator<=>(const LedgerPositionKey&) const = default;
};

// What a stop order waits for: the last price reaching its trigger, from
// below for a buy stop-loss and a sell take-profit, from above for the others.
enum class LedgerStop { None, Loss, Profit };

struct LedgerOrder {
  std::int32_t no = 0;
  std::string account, contract, exchange;
  std::string bs;         // "1" buy, "2" sell
  std::string direction;  // "1" open, "2" close, "4" close today (an automatic order's choice)
  std::string hedge;
  std::string futuresAccount;
  double price = 0;        // 0: a market order
  std::string prop = "0";  // the order property as sent: "0" limit, "1" market, "2".."6" stop orders
  LedgerStop stop = LedgerStop::None;
  double trigger = 0;  // a stop order's trigger price while it waits for it; 0 once reached
  std::int32_t amount = 0;
  std::int32_t filled = 0;
  std::int32_t cancelled = 0;
  char status = '2';  // "2" working, "7" part filled, "8" filled, "3"/"4" cancel pending, "5"/"6" cancelled
  std::int32_t time = 0;        // HHMMSS it was taken
  std::int32_t multiplier = 1;  // of its contract
  double freezePrice = 0;       // the price its frozen money is reckoned at
  double marginPerLot = 0;      // frozen per lot still to fill (opening orders)
  double filledValue = 0;       // price x multiplier x lots of its fills
  double fees = 0;              // paid by its fills

  std::int32_t Rest() const { return amount - filled - cancelled; }
  bool Opening() const { return direction == "1"; }
  // Takes fills: taken and not (about to be) cancelled.
  bool Matchable() const { return status == '2' || status == '7'; }
  // Still holds money and claims hands: taken and not final.
  bool Pending() const { return Matchable() || status == '3' || status == '4'; }
};

struct LedgerFill {
  std::int32_t no = 0;
  std::int32_t entrustNo = 0;
  std::string account, contract, exchange, bs, direction, hedge, futuresAccount;
  double price = 0;
  std::int32_t hands = 0;
  std::int32_t time = 0;
  double fee = 0;
  double closeProfit = 0;       // marked to market
  double closeProfitFloat = 0;  // against the open prices
};

// One lot (or part of one) that a fill closed.
struct LedgerClose {
  std::int32_t fillNo = 0;
  std::string account, contract, side, hedge;  // side of the position closed
  bool today = true;
  std::string openDate;
  double openPrice = 0;
  double closePrice = 0;
  double preSettlement = 0;
  std::int32_t hands = 0;
  std::int32_t time = 0;
  double profit = 0;
  double profitFloat = 0;
};

// A line of the account's money journal.
struct LedgerJournalLine {
  std::int32_t serial = 0;
  std::int32_t time = 0;
  std::string flag;  // kJournalDeposit ...
  std::string name;
  double amount = 0;  // in (+) or out (-)
  double postBalance = 0;
  std::string remark;
};
inline constexpr char kJournalDeposit[] = "1";
inline constexpr char kJournalWithdrawal[] = "2";
inline constexpr char kJournalFee[] = "3";
inline constexpr char kJournalCloseProfit[] = "4";

struct LedgerAccount {
  std::string fundAccount;
  double startBalance = 0;  // equity at the start of the day
  double deposits = 0;
  double withdrawals = 0;
  double closeProfit = 0;
  double closeProfitFloat = 0;
  double fees = 0;
  std::map<LedgerPositionKey, std::vector<LedgerLot>> positions;
  std::vector<LedgerJournalLine> journal;
  double Balance() const;
};

// The last price of a contract; 0 or less stands for "none yet" (the previous
// settlement is taken).
using LedgerPrices = std::function<double(const SimContract&)>;

struct LedgerFund {
  double startBalance = 0, deposits = 0, withdrawals = 0;
  double closeProfit = 0, closeProfitFloat = 0, fees = 0, balance = 0;
  double holdProfit = 0, holdProfitFloat = 0, equity = 0;
  double margin = 0, frozenMargin = 0, frozenFee = 0;
  double available = 0, fetchable = 0;
  double Frozen() const { return frozenMargin + frozenFee; }
  double RiskPercent() const;
};

struct LedgerPositionRow {
  LedgerPositionKey key;
  std::string exchange, name;
  std::int32_t multiplier = 1;
  std::int32_t hands = 0, todayHands = 0, earlierHands = 0;
  std::int32_t closable = 0, todayClosable = 0;  // not claimed by working closing orders
  double todayValue = 0, earlierValue = 0;       // open price x multiplier x lots
  double averagePrice = 0, lastPrice = 0, preSettlement = 0;
  double margin = 0, holdProfit = 0, holdProfitFloat = 0;
};

// An order as it comes to the books.
struct LedgerTicket {
  std::string account, contract, bs, direction, hedge, futuresAccount;
  double price = 0;  // 0: market order; otherwise whole steps (NaN or off the tick is refused)
  std::int32_t amount = 0;
  std::int32_t time = 0;
  std::string prop = "0";  // the order property as sent
  LedgerStop stop = LedgerStop::None;
  double trigger = 0;  // a stop order's: whole steps (anything else is refused)
};

class Ledger {
 public:
  // The scenario gives the contracts and how every account starts; it must
  // outlive the books.
  explicit Ledger(const Scenario& scenario);

  const Scenario& World() const { return *scenario_; }
  // The account's books, opened from the scenario on first use (an account
  // the scenario does not know starts with the default balance).
  LedgerAccount& Account(std::string_view fundAccount);

  // Checks an order and takes it: its number, or 0 and the refusal.
  std::int32_t Place(const LedgerTicket& ticket, const LedgerPrices& prices, SimRefusal* why = nullptr);
  // Fills up to `hands` lots of a matchable order at `price`; null when
  // nothing was filled. The pointer stays valid until the next fill.
  const LedgerFill* Fill(std::int32_t entrustNo, double price, std::int32_t hands, std::int32_t time);
  // Cancels the lots of a pending order that are still to fill ("5" or "6");
  // false when the order is final or unknown.
  bool CancelRest(std::int32_t entrustNo);
  LedgerOrder* Order(std::int32_t entrustNo);
  const std::map<std::int32_t, LedgerOrder>& Orders() const { return orders_; }
  const std::vector<LedgerFill>& Fills() const { return fills_; }
  const std::vector<LedgerClose>& Closes() const { return closes_; }

  // A deposit (amount > 0) or withdrawal (amount < 0); a withdrawal above the
  // withdrawable money is refused.
  SimRefusal Transfer(std::string_view fundAccount, double amount, std::int32_t time, std::string_view remark,
                      const LedgerPrices& prices);
  // Lots put into a position as they stand (tests and scenarios).
  void AddLots(std::string_view fundAccount, const LedgerPositionKey& key, LedgerLot lot);

  LedgerFund Fund(std::string_view fundAccount, const LedgerPrices& prices);
  std::vector<LedgerPositionRow> Positions(std::string_view fundAccount, const LedgerPrices& prices);
  // Lots of the position not claimed by pending closing orders: all of them,
  // today's or the earlier ones.
  enum class Lots { All, Today, Earlier };
  std::int32_t Closable(std::string_view fundAccount, const LedgerPositionKey& key, Lots which);

  // The fee of lots traded at a price, rounded to cents.
  static double FeeOf(const SimContract& contract, double price, std::int32_t hands);
  static double MarginRatio(const SimContract& contract, std::string_view side);
  // The side of the position an order opens or closes.
  static std::string PositionSide(std::string_view bs, std::string_view direction);

 private:
  double LastPrice(const SimContract& c, const LedgerPrices& prices) const;
  // Hands that pending closing orders claim of a position, today's and earlier.
  void Claims(const std::string& account, const LedgerPositionKey& key, bool keptApart, std::int32_t& today,
              std::int32_t& earlier) const;
  void Journal(LedgerAccount& a, std::int32_t time, const char* flag, const char* name, double amount,
               std::string remark);

  const Scenario* scenario_;
  std::map<std::string, LedgerAccount, std::less<>> accounts_;
  std::map<std::int32_t, LedgerOrder> orders_;
  std::vector<LedgerFill> fills_;
  std::vector<LedgerClose> closes_;
  std::int32_t nextOrder_ = 1001;
  std::int32_t nextFill_ = 1;
  std::int32_t nextSerial_ = 1;
};

// Rounds money to cents.
double RoundCents(double amount);
// Whether the books take the price for an order of the contract: 0 (at the
// market) or whole steps within its limits; the refusal otherwise (NaN too).
SimRefusal PriceRefusal(const SimContract& contract, double price);
// Exchange F3 keeps today's and earlier positions apart.
bool KeepsTodayApart(std::string_view exchange);

}  // namespace fxsim
