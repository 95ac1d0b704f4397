#pragma once
// The simulated exchange's steps (sim/answers/Orders.cpp). The request
// handlers only change the order book and answer; these steps push the order
// and fill reports that follow, so a report never overtakes its answer.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fxsim {

class FxSim;

// Reports new orders ("2") and fills every working order whose price meets
// the current quote (a buy at or above the ask, a sell at or below the bid,
// a price of 0 at once), in fills of the chunk size. The number of reports
// sent.
int MatchSimOrders(FxSim& sim);
// Confirms pending cancels ("5"/"6") and reports refused ones ("D"); at most
// `max` of them (0: all), oldest order first. The number of reports sent.
int ConfirmSimCancels(FxSim& sim, int max = 0);
// The fund query (634101) from the same book: rights, available and
// margin follow the fills and the current quotes. Not part of the catalogue
// answers, which leave 634101 unanswered.
void RegisterSimFundAnswer(FxSim& sim);
// The fill queries (634104, 634109 and 1506) from the same book; the fund
// answer's registration adds them.
void RegisterSimFillQueries(FxSim& sim);
// Puts a position into an account's book as if it had been opened today at
// `price` (tests and demo accounts).
void AddSimPosition(FxSim& sim, std::string_view account, std::string_view contract, std::string_view side,
                    std::string_view hedge, int hands, double price);
// What an account may still trade in a contract, from the same book: the
// money available (rights less margin at the current quotes), the hands held
// long and short, and the hands of each that working closing orders have not
// claimed yet. Call with the sim's state lock held.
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

// Fills up to `hands` of one working order at its own price (the previous
// settlement for a market order), whatever the quotes: an order filled in
// part. The number of reports sent.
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
