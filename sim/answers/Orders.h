#pragma once
// The simulated exchange's order engine (sim/answers/Orders.cpp) over the
// simulator's books (FxSim::Books()). The request handlers only change the
// books and answer; the steps below push the order and fill reports that
// follow, so a report never overtakes its answer.
//
// Every order travels on a channel that decides how its reports reach the
// session that sent it: fxdesk's channel (kSimChannelDesk) sends the order
// and fill report messages 644491 and 644492 on the trade link; a second
// function set registers a writer for its own channel and places its orders
// with PlaceSimOrder, so they match in the same engine and the same books.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/SimPack.h"
#include "sim/ledger/Ledger.h"

namespace fxsim {

class FxSim;
struct SimRequest;

// What the engine reports about an order: a state change (status "2" taken,
// "5"/"6" cancelled, "D" cancel refused; fill is null) or a fill (status of
// the order after it).
struct SimOrderEvent {
  std::uint64_t session = 0;
  LedgerOrder order;  // as it stands after the event
  char status = '2';
  bool isFill = false;
  LedgerFill fill;           // when isFill
  std::int32_t batchNo = 0;  // a group order's batch number
};
using SimReportWriter = std::function<void(FxSim&, const SimOrderEvent&)>;

inline constexpr int kSimChannelDesk = 0;

// Installs the writer of a channel's reports (replacing an earlier one). The
// desk channel's writer is installed with the catalogue answers.
void SetSimReportWriter(FxSim& sim, int channel, SimReportWriter writer);

// The order a request of either edition describes: fund_account,
// contract_code, entrust_bs, futures_direction, hedge_type, futures_account,
// futu_entrust_price and entrust_amount; futu_entrust_prop "1" is a market
// order.
LedgerTicket SimTicketOf(const SimRequest& request);

// The bodies of fxdesk's order (644491) and fill (644492) report of an event;
// another channel may turn them into its own records. Call with the sim's
// state lock held.
std::string SimOrderReportBody(const Scenario& scenario, const SimOrderEvent& event);
std::string SimFillReportBody(const SimOrderEvent& event);
// The money an order still holds: the margin of the lots an opening order has
// still to fill and their fee, in cents; 0 once it is final.
double SimOrderFrozen(const Scenario& scenario, const LedgerOrder& order);
// The time an order was placed as its answers give it: HH:MM:SS.
std::string SimOrderTime(const LedgerOrder& order);

// What an order's rows carry beside the books' fields, as the order tables
// read them: the order type ("0", a plain order), the combination contract
// (none), the forced-close reason ("0", not forced) and its name (none) and
// the back end's message (none). The columns, and their values appended to a
// row in the same order.
void AddSimOrderKindColumns(SimTable& table);
void AppendSimOrderKinds(std::vector<TBizValue>& row);
// The price property of an order: "1" a market order (price 0), "0" a limit
// order.
std::string SimEntrustProp(double price);
// An order's property as listed: a stop order's as it was sent, any other
// order's by its price.
std::string SimEntrustProp(const LedgerOrder& order);

// Places an order for the session on a channel: its number, or 0 and the
// refusal. Takes the state lock itself.
std::int32_t PlaceSimOrder(FxSim& sim, const LedgerTicket& ticket, std::uint64_t session, int channel,
                           SimRefusal* why = nullptr);
// Asks to cancel an order of the account: the order's status after the request
// ("3"/"4" while the cancel waits for ConfirmSimCancels, or its final status,
// whose refusal ConfirmSimCancels reports as "D"); a refusal when the account
// has no such order.
SimRefusal CancelSimOrder(FxSim& sim, std::string_view account, std::int32_t entrustNo,
                          char* status = nullptr);

// Reports new orders ("2") and fills every matchable order whose price meets
// the current quote (a buy at or above the ask, a sell at or below the bid,
// a price of 0 at once), in fills of the chunk size. The number of reports
// sent.
int MatchSimOrders(FxSim& sim);
// Confirms pending cancels ("5"/"6") and reports refused ones ("D"); at most
// `max` of them (0: all), oldest order first. The number of reports sent.
int ConfirmSimCancels(FxSim& sim, int max = 0);
// Puts lots into an account's books as if they had been opened at `price`
// today, or on an earlier day (tests and demo accounts).
void AddSimPosition(FxSim& sim, std::string_view account, std::string_view contract, std::string_view side,
                    std::string_view hedge, int hands, double price, bool today = true);
// What an account may still trade in a contract, from the books: the money
// available, the hands held long and short, and the hands of each that
// pending closing orders have not claimed yet. Call with the sim's state lock
// held.
struct SimEntryFigures {
  double enableBalance = 0;
  int longHands = 0;
  int shortHands = 0;
  int closableLong = 0;
  int closableShort = 0;
};
SimEntryFigures SimEntryFiguresOf(FxSim& sim, std::string_view account, std::string_view contract,
                                  std::string_view hedge);
// Hands per fill (0: the whole rest at once).
void SetSimFillChunk(FxSim& sim, int hands);
// The order in which the paged queries page (the scenario's PagesNewestFirst).
void SetSimPagesNewestFirst(FxSim& sim, bool newestFirst);

// Runs the exchange steps (matching, then cancel confirmations) on its own
// thread every interval until it is destroyed: the program's exchange. Create
// it after the FxSim it drives and destroy it first.
class SimExchangeClock {
 public:
  SimExchangeClock(FxSim& sim, std::chrono::milliseconds interval);
  ~SimExchangeClock();
  SimExchangeClock(const SimExchangeClock&) = delete;
  SimExchangeClock& operator=(const SimExchangeClock&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// Fills up to `hands` of one order at its own price (the previous settlement
// for a market order), whatever the quotes: an order filled in part. The
// number of reports sent.
int FillSimOrder(FxSim& sim, int entrustNo, int hands);
// Puts a group order into the book as if the agent had sent it under that
// batch number for one member (tests and demo accounts): the matching and
// its reports follow as for any order, to the agent's trade session. The
// order's number; 0 for an unknown contract or no hands.
std::int32_t AddSimGroupOrder(FxSim& sim, std::string_view agent, std::int32_t batchNo,
                              std::string_view account, std::string_view contract, std::string_view bs,
                              std::string_view direction, std::string_view hedge, int hands, double price);
// The group orders an agent sent, in order-number order. Call with the sim's
// state lock held.
struct SimGroupOrderRow {
  std::int32_t no = 0;
  std::int32_t batchNo = 0;
  std::string account, contract, exchange, bs, direction, hedge;
  double price = 0;
  std::int32_t amount = 0, filled = 0, cancelled = 0;
  char status = '2';
};
std::vector<SimGroupOrderRow> SimGroupOrdersOf(FxSim& sim, std::string_view agent);

}  // namespace fxsim
