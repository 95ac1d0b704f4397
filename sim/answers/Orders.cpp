// The simulated exchange: orders matched against the quote generator's
// current prices, cancels, and the queries of orders, fills, positions and
// fund, all over the simulator's books; the order and fill reports (644491,
// 644492) go to the trade session that sent the order.
//
// Reports never travel ahead of the answer they follow: the request handlers
// only change the books and answer; MatchSimOrders and ConfirmSimCancels (the
// tests' and the program's exchange steps) push what happened since.
//
// Order states: "2" reported (working), "7" partly filled, "8" filled, "3"
// cancel pending, "4" partly filled and cancel pending, "5" partly filled and
// cancelled, "6" cancelled, "D" cancel refused (a report only). A refused
// order is an answer with the refusal's error number and text; it never
// enters the books.

#include "sim/answers/Orders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TextUtil.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Numbers.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr std::int32_t kFnSendAgencyEntrust = 634015;
constexpr auto B2 = TBizFormat::Biz2;

// How an order's reports reach its sender, and where its cancel stands.
struct Route {
  std::uint64_t session = 0;
  int channel = kSimChannelDesk;
  std::int32_t batchNo = 0;  // a group order's batch number (634015); 0 for the account's own orders
  std::string agent;         // a group order: the agent's fund account that sent it
  bool reported = false;     // the "2" report went out
  bool cancelPending = false;
  bool cancelRefused = false;  // the cancel came for a final order
};

struct OrderWorld {
  std::map<std::int32_t, Route> routes;  // by order number
  int fillChunk = 0;                     // hands per fill; 0 fills the rest at once
  std::int32_t nextBatch = 1;
  std::mutex writersMutex;
  std::map<int, SimReportWriter> writers;
};

SimWorlds<OrderWorld> registry;

std::shared_ptr<OrderWorld> WorldOf(const FxSim& sim) { return registry.Find(sim); }

void Refuse(SimAnswer& a, const SimRefusal& why) { FailAnswer(a, B2, why.errorNo, why.text); }

SimOrderEvent Event(const Route& r, const LedgerOrder& o, char status) {
  SimOrderEvent e;
  e.session = r.session;
  e.order = o;
  e.status = status;
  e.batchNo = r.batchNo;
  return e;
}

SimOrderEvent FillEvent(const Route& r, const LedgerOrder& o, const LedgerFill& f) {
  SimOrderEvent e = Event(r, o, o.status);
  e.isFill = true;
  e.fill = f;
  return e;
}

// Hands the events to their channels' writers, after the state lock is released.
int Send(FxSim& sim, OrderWorld& w, const std::vector<std::pair<int, SimOrderEvent>>& events) {
  int sent = 0;
  for (const auto& [channel, e] : events) {
    SimReportWriter writer;
    {
      std::lock_guard lock(w.writersMutex);
      if (auto it = w.writers.find(channel); it != w.writers.end()) writer = it->second;
    }
    if (!writer) continue;
    writer(sim, e);
    ++sent;
  }
  return sent;
}

// The frozen fee of the lots an order still has to fill.
double FrozenFee(const Scenario& s, const LedgerOrder& o) {
  const SimContract* c = s.FindContract(o.contract);
  return c && o.Pending() ? Ledger::FeeOf(*c, o.freezePrice, o.Rest()) : 0.0;
}

std::string OrderReport(const Scenario& s, const SimOrderEvent& e) {
  const LedgerOrder& o = e.order;
  SimTable t({{"entrust_no", 'I'},      {"futures_account"},
              {"futu_exch_type"},       {"contract_code"},
              {"entrust_bs"},           {"futures_direction"},
              {"hedge_type"},           {"fund_account"},
              {"futu_report_no"},       {"firm_no"},
              {"operator_no"},          {"client_group", 'I'},
              {"entrust_amount", 'I'},  {"business_total_amount", 'I'},
              {"cacel_amount", 'I'},    {"entrust_price", 'F', 0, 3},
              {"entrust_status"},       {"branch_no", 'I'},
              {"batch_no", 'I'},        {"futu_entrust_type"},
              {"amount_per_hand", 'I'}, {"curr_time", 'I'},
              {"confirm_no"},           {"frozen_fare", 'F', 0, 2}});
  // Prefixes by append: GCC 12 at -O3 reports a false -Wrestrict for "L" + std::string.
  t.AddRow({o.no,
            o.futuresAccount,
            o.exchange,
            o.contract,
            o.bs,
            o.direction,
            o.hedge,
            o.account,
            std::string("L").append(std::to_string(o.no)),
            "",
            "",
            0,
            o.amount,
            o.filled,
            o.cancelled,
            o.price,
            std::string(1, e.status),
            1,
            e.batchNo,
            "0",
            o.multiplier,
            o.time,
            std::string("C").append(std::to_string(o.no)),
            FrozenFee(s, o)});
  return t.Pack(B2);
}

std::string FillReport(const SimOrderEvent& e) {
  const LedgerOrder& o = e.order;
  const LedgerFill& f = e.fill;
  SimTable t({{"entrust_no", 'I'},
              {"futures_account"},
              {"futu_exch_type"},
              {"futu_business_no"},
              {"contract_code"},
              {"entrust_bs"},
              {"futures_direction"},
              {"business_price", 'F', 0, 3},
              {"business_amount", 'F', 0, 0},
              {"hedge_type"},
              {"fund_account"},
              {"futu_report_no"},
              {"firm_no"},
              {"operator_no"},
              {"client_group", 'I'},
              {"entrust_amount", 'I'},
              {"business_total_amount", 'I'},
              {"cacel_amount", 'I'},
              {"entrust_price", 'F', 0, 3},
              {"entrust_status"},
              {"branch_no", 'I'},
              {"batch_no", 'I'},
              {"futu_entrust_type"},
              {"amount_per_hand", 'I'},
              {"business_time", 'I'},
              {"confirm_no"},
              {"frozen_fare", 'F', 0, 2}});
  // Prefixes by append: GCC 12 at -O3 reports a false -Wrestrict for "L" + std::string.
  t.AddRow({o.no,
            o.futuresAccount,
            o.exchange,
            std::string("B").append(std::to_string(f.no)),
            o.contract,
            o.bs,
            o.direction,
            f.price,
            static_cast<double>(f.hands),
            o.hedge,
            o.account,
            std::string("L").append(std::to_string(o.no)),
            "",
            "",
            0,
            o.amount,
            o.filled,
            o.cancelled,
            o.price,
            std::string(1, o.status),
            1,
            e.batchNo,
            "0",
            o.multiplier,
            f.time,
            std::string("C").append(std::to_string(o.no)),
            f.fee});
  return t.Pack(B2);
}

void WriteDeskReport(FxSim& sim, const SimOrderEvent& e) {
  std::string body;
  {
    std::lock_guard lock(sim.StateMutex());
    body = e.isFill ? FillReport(e) : OrderReport(sim.GetScenario(), e);
  }
  sim.SendToSession(e.session, e.isFill ? fxdesk::FN_BUSINESS_REPORT : fxdesk::FN_ENTRUST_REPORT, 0, body);
}

// Places an order under the state lock; its number or 0.
std::int32_t PlaceLocked(FxSim& sim, OrderWorld& w, const LedgerTicket& ticket, Route route,
                         SimRefusal* why) {
  LedgerTicket t = ticket;
  t.time = sim.TimeOfDay();
  const std::int32_t no = sim.Books().Place(t, sim.Prices(), why);
  if (no != 0) w.routes[no] = std::move(route);
  return no;
}

// The account's main trading code on an exchange, as the trading-codes query
// lists it ("TC" + exchange + the account's last six characters).
std::string SimTradingCode(const std::string& account, const std::string& exchange) {
  return "TC" + exchange + account.substr(account.size() > 6 ? account.size() - 6 : 0);
}

// What an order property asks of its price. The market order ("1") and the
// stop orders at the market (stop-loss "2", take-profit "3") come with the
// price 0, the stop-loss "6" with 0 (at the market) or a limit price, every
// other order with a limit price. The stop orders ("2" to "6") wait for their
// trigger price.
struct PropertyRule {
  bool atMarket = false;  // takes the price 0
  bool atLimit = true;    // takes a limit price
  LedgerStop stop = LedgerStop::None;
};

PropertyRule RuleOf(std::string_view property) {
  if (property == "1") return {true, false, LedgerStop::None};
  if (property == "2") return {true, false, LedgerStop::Loss};
  if (property == "3") return {true, false, LedgerStop::Profit};
  if (property == "4") return {false, true, LedgerStop::Loss};
  if (property == "5") return {false, true, LedgerStop::Profit};
  if (property == "6") return {true, true, LedgerStop::Loss};
  return {};
}

// The order's price as the books take it: 0 at the market, else the limit
// price. A price text that is not wholly a number and a price the order's
// property does not take (a limit order at 0, a market order with a price)
// come as NaN, which the books refuse as a price off the tick: none of them
// is ever taken for a market order.
double OrderPrice(const SimRequest& r, const PropertyRule& rule) {
  const double refused = std::numeric_limits<double>::quiet_NaN();
  const auto price = ReadWholePrice(r.ValueOr("futu_entrust_price"));
  if (!price) return refused;
  return (*price == 0 ? rule.atMarket : rule.atLimit) ? *price : refused;
}

// The lots of an order as written: a whole number; one above the most an
// order may carry reads as just above it (refused as too many), any other
// text as 0 (refused as no amount).
std::int32_t OrderLots(const SimRequest& r) {
  const std::string text = r.ValueOr("entrust_amount");
  if (const auto lots = ReadWholeInt(text, 0, kMaxOrderLots)) return static_cast<std::int32_t>(*lots);
  if (ReadWholeInt(text, kMaxOrderLots, INT64_MAX)) return kMaxOrderLots + 1;
  return 0;
}

// Where a page of a query starts and how many rows it may hold (0: all).
struct PageAsk {
  std::size_t after = 0;
  std::int32_t limit = 0;
};

// The page a query asks for by its position_str (unless `keyed` is false)
// and request_num; nullopt, with the answer refused, when either is no whole
// number.
std::optional<PageAsk> PageAskOf(const SimRequest& r, SimAnswer& a, bool keyed = true) {
  const auto after = keyed ? ReadWholeCount(r.ValueOr("position_str")) : std::optional<std::int32_t>(0);
  if (!after) {
    FailField(a, B2, "position_str");
    return std::nullopt;
  }
  const auto limit = ReadWholeCount(r.ValueOr("request_num"));
  if (!limit) {
    FailField(a, B2, "request_num");
    return std::nullopt;
  }
  return PageAsk{static_cast<std::size_t>(*after), *limit};
}

// Whether the last price has reached a stop order's trigger: from below for
// a buy stop-loss and a sell take-profit, from above for the others.
bool Reached(const LedgerOrder& o, double last) {
  const bool rising = (o.stop == LedgerStop::Loss) == (o.bs == "1");
  return rising ? last >= o.trigger - 1e-9 : last <= o.trigger + 1e-9;
}

// Rows of a list that rows never leave (the fills), after the position
// asked, at most the rows asked, each with its position: its running number
// from the oldest row on (1 up), so that rows added meanwhile move no page.
// From the oldest row a page goes on after the key's row; from the newest
// (the scenario's PagesNewestFirst) it starts at the newest row and goes on
// before the key's row.
template <typename Row>
std::vector<std::pair<std::size_t, Row>> Page(const Scenario& scenario, const std::vector<Row>& all,
                                              const PageAsk& ask) {
  const std::size_t after = ask.after;
  const std::size_t most = ask.limit <= 0 ? all.size() : static_cast<std::size_t>(ask.limit);
  std::vector<std::pair<std::size_t, Row>> out;
  if (!scenario.pagesNewestFirst) {
    for (std::size_t i = after; i < all.size() && out.size() < most; ++i) out.emplace_back(i + 1, all[i]);
  } else {
    for (std::size_t i = after == 0 ? all.size() : std::min(after - 1, all.size());
         i > 0 && out.size() < most; --i)
      out.emplace_back(i, all[i - 1]);
  }
  return out;
}

// Rows of a list that rows may leave (an order's status set, the positions
// a close empties), each with a key of its own that nothing changes (an
// order's number, a position's contract, side and hedge), in ascending key
// order: the rows after the key asked (none: from the first), at most
// `limit` (0: all), each with its key. A row that leaves the list, or one
// that comes, moves no other row's key, so a walk that goes on after the
// last row's key lists every row that stayed in the list through it. From
// the oldest row a page goes on after the key; from the newest (the
// scenario's PagesNewestFirst) it starts at the newest row and goes on
// before the key.
template <typename Key, typename Row, typename KeyOf>
std::vector<std::pair<Key, Row>> KeyedPage(bool newestFirst, const std::vector<Row>& all,
                                           const std::optional<Key>& after, std::int32_t limit, KeyOf keyOf) {
  const std::size_t most = limit <= 0 ? all.size() : static_cast<std::size_t>(limit);
  std::vector<std::pair<Key, Row>> out;
  if (!newestFirst) {
    for (const Row& row : all)
      if (out.size() < most && (!after || keyOf(row) > *after)) out.emplace_back(keyOf(row), row);
  } else {
    for (auto it = all.rbegin(); it != all.rend() && out.size() < most; ++it)
      if (!after || keyOf(*it) < *after) out.emplace_back(keyOf(*it), *it);
  }
  return out;
}

// An order's key: its number ("" and "0" ask for the first page).
std::optional<std::int32_t> OrderKey(const PageAsk& ask) {
  return ask.after == 0 ? std::nullopt : std::optional<std::int32_t>(static_cast<std::int32_t>(ask.after));
}

// A position's key as its rows carry it: contract, side and hedge, each
// after a "/".
std::string PositionKeyText(const LedgerPositionKey& k) { return k.contract + "/" + k.side + "/" + k.hedge; }
// The key a position page asks after: none for the first page ("" or "0"),
// nullopt in the outer optional for a text that is no position's key.
std::optional<std::optional<LedgerPositionKey>> PositionKeyOf(std::string_view text) {
  if (text.empty() || text == "0") return std::optional<LedgerPositionKey>();
  const std::size_t hedge = text.rfind('/');
  const std::size_t side =
      hedge == std::string_view::npos || hedge == 0 ? std::string_view::npos : text.rfind('/', hedge - 1);
  if (side == std::string_view::npos || side == 0) return std::nullopt;
  return std::optional<LedgerPositionKey>(LedgerPositionKey{
      std::string(text.substr(0, side)), std::string(text.substr(side + 1, hedge - side - 1)),
      std::string(text.substr(hedge + 1))});
}

LedgerTicket TicketOf(const SimRequest& r) {
  LedgerTicket t;
  t.account = r.ValueOr("fund_account");
  t.contract = r.ValueOr("contract_code");
  t.bs = r.ValueOr("entrust_bs");
  t.direction = r.ValueOr("futures_direction");
  t.hedge = r.ValueOr("hedge_type", "0");
  t.futuresAccount = r.ValueOr("futures_account");
  t.prop = r.ValueOr("futu_entrust_prop", "0");
  const PropertyRule rule = RuleOf(t.prop);
  t.price = OrderPrice(r, rule);
  t.stop = rule.stop;
  if (rule.stop != LedgerStop::None)
    t.trigger = ReadWholePrice(r.ValueOr("spring_price")).value_or(std::numeric_limits<double>::quiet_NaN());
  t.amount = OrderLots(r);
  return t;
}

// The fills of an account one by one (mode 0) or summed by order (1), by
// price (2) or by contract (3).
struct FillRow {
  std::string businessNo, contract, bs, direction;
  std::string futuresAccount;  // the trading code; empty in a sum over several
  std::int32_t entrustNo = 0;
  double price = 0;
  double value = 0;  // price x lots
  std::int32_t hands = 0;
  std::int32_t time = 0;
  double fee = 0;
};

std::vector<FillRow> FillRows(const Ledger& books, const std::string& account, int mode) {
  std::vector<FillRow> rows;
  for (const LedgerFill& f : books.Fills()) {
    if (f.account != account) continue;
    auto same = [&](const FillRow& g) {
      switch (mode) {
        case 1:
          return g.entrustNo == f.entrustNo;
        case 2:
          return g.contract == f.contract && g.bs == f.bs && g.direction == f.direction && g.price == f.price;
        case 3:
          return g.contract == f.contract && g.bs == f.bs && g.direction == f.direction;
        default:
          return false;
      }
    };
    auto it = std::find_if(rows.begin(), rows.end(), same);
    if (it == rows.end()) {
      rows.push_back({std::string("B").append(std::to_string(f.no)), f.contract, f.bs, f.direction,
                      f.futuresAccount, mode == 3 ? 0 : f.entrustNo, f.price, f.price * f.hands, f.hands,
                      f.time, f.fee});
      continue;
    }
    if (it->futuresAccount != f.futuresAccount) it->futuresAccount.clear();
    it->hands += f.hands;
    it->value += f.price * f.hands;
    it->price = it->value / it->hands;
    it->fee = RoundCents(it->fee + f.fee);
  }
  return rows;
}

}  // namespace

LedgerTicket SimTicketOf(const SimRequest& request) { return TicketOf(request); }

std::string SimOrderReportBody(const Scenario& scenario, const SimOrderEvent& event) {
  return OrderReport(scenario, event);
}

std::string SimOrderTime(const LedgerOrder& order) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", order.time / 10000, order.time / 100 % 100,
                order.time % 100);
  return time;
}

void AddSimOrderKindColumns(SimTable& table) {
  for (const char* name :
       {"weave_type", "arbitrage_code", "forceclose_reason", "forceclose_reason_name", "error_message"})
    table.AddColumn({name});
}

void AppendSimOrderKinds(std::vector<TBizValue>& row) {
  for (const char* value : {"0", "", "0", "", ""}) row.emplace_back(std::string(value));
}

std::string SimEntrustProp(double price) { return price == 0 ? "1" : "0"; }

std::string SimEntrustProp(const LedgerOrder& order) {
  return order.stop != LedgerStop::None ? order.prop : SimEntrustProp(order.price);
}

double SimOrderFrozen(const Scenario& scenario, const LedgerOrder& order) {
  return order.Pending() ? RoundCents((order.Opening() ? order.marginPerLot * order.Rest() : 0.0) +
                                      FrozenFee(scenario, order))
                         : 0.0;
}

std::string SimFillReportBody(const SimOrderEvent& event) { return FillReport(event); }

void SetSimReportWriter(FxSim& sim, int channel, SimReportWriter writer) {
  if (auto w = WorldOf(sim)) {
    std::lock_guard lock(w->writersMutex);
    w->writers[channel] = std::move(writer);
  }
}

void SetSimPagesNewestFirst(FxSim& sim, bool newestFirst) {
  std::lock_guard lock(sim.StateMutex());
  sim.GetScenario().pagesNewestFirst = newestFirst;
}

void SetSimFillChunk(FxSim& sim, int hands) {
  if (auto w = WorldOf(sim)) {
    std::lock_guard lock(sim.StateMutex());
    w->fillChunk = hands;
  }
}

void AddSimPosition(FxSim& sim, std::string_view account, std::string_view contract, std::string_view side,
                    std::string_view hedge, int hands, double price, bool today) {
  std::lock_guard lock(sim.StateMutex());
  sim.Books().AddLots(account, {std::string(contract), std::string(side), std::string(hedge)},
                      {price, hands, today, {}});
}

std::int32_t PlaceSimOrder(FxSim& sim, const LedgerTicket& ticket, std::uint64_t session, int channel,
                           SimRefusal* why) {
  auto w = WorldOf(sim);
  if (!w) return 0;
  std::lock_guard lock(sim.StateMutex());
  Route route;
  route.session = session;
  route.channel = channel;
  return PlaceLocked(sim, *w, ticket, std::move(route), why);
}

SimRefusal CancelSimOrder(FxSim& sim, std::string_view account, std::int32_t entrustNo, char* status) {
  auto w = WorldOf(sim);
  if (!w) return kRefuseNoSuchOrder();
  std::lock_guard lock(sim.StateMutex());
  LedgerOrder* o = sim.Books().Order(entrustNo);
  auto route = w->routes.find(entrustNo);
  if (!o || o->account != account || route == w->routes.end()) return kRefuseNoSuchOrder();
  if (o->Matchable()) {
    route->second.cancelPending = true;
    o->status = o->filled > 0 ? '4' : '3';
  } else {
    route->second.cancelRefused = true;
  }
  if (status) *status = o->status;
  return {};
}

int MatchSimOrders(FxSim& sim) {
  auto w = WorldOf(sim);
  if (!w) return 0;
  std::vector<std::pair<int, SimOrderEvent>> events;
  {
    std::lock_guard lock(sim.StateMutex());
    Ledger& books = sim.Books();
    for (auto& [no, route] : w->routes) {
      LedgerOrder* o = books.Order(no);
      if (!o) continue;
      if (!route.reported) {
        route.reported = true;
        events.emplace_back(route.channel, Event(route, *o, o->status));
      }
      if (!o->Matchable()) continue;
      const auto q = sim.Quotes().Quote(o->contract);
      if (!q) continue;
      // A stop order works as its market or limit order once the last price
      // has reached its trigger.
      if (o->trigger > 0) {
        if (!(q->CurrentPrice > 0) || !Reached(*o, q->CurrentPrice)) continue;
        o->trigger = 0;
      }
      const double opposite = o->bs == "1" ? q->SellPrice1 : q->BuyPrice1;
      if (!(opposite > 0)) continue;
      const bool crosses = o->price == 0 || (o->bs == "1" ? o->price >= opposite : o->price <= opposite);
      if (!crosses) continue;
      while (o->Rest() > 0) {
        const std::int32_t hands = w->fillChunk > 0 ? std::min(w->fillChunk, o->Rest()) : o->Rest();
        const LedgerFill* f = books.Fill(no, opposite, hands, sim.TimeOfDay());
        if (!f) break;
        events.emplace_back(route.channel, FillEvent(route, *o, *f));
      }
    }
  }
  return Send(sim, *w, events);
}

int ConfirmSimCancels(FxSim& sim, int max) {
  auto w = WorldOf(sim);
  if (!w) return 0;
  std::vector<std::pair<int, SimOrderEvent>> events;
  {
    std::lock_guard lock(sim.StateMutex());
    Ledger& books = sim.Books();
    int done = 0;
    for (auto& [no, route] : w->routes) {
      if (max > 0 && done >= max) break;
      LedgerOrder* o = books.Order(no);
      if (!o) continue;
      if (route.cancelRefused) {
        route.cancelRefused = false;
        events.emplace_back(route.channel, Event(route, *o, 'D'));
        ++done;
        continue;
      }
      if (!route.cancelPending) continue;
      route.cancelPending = false;
      books.CancelRest(no);
      events.emplace_back(route.channel, Event(route, *o, o->status));
      ++done;
    }
  }
  return Send(sim, *w, events);
}

SimExchangeClock::SimExchangeClock(FxSim& sim, std::chrono::milliseconds interval) {
  thread_ = std::thread([this, &sim, interval] {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, interval, [this] { return stop_; })) {
      lock.unlock();
      MatchSimOrders(sim);
      ConfirmSimCancels(sim);
      lock.lock();
    }
  });
}

SimExchangeClock::~SimExchangeClock() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RegisterOrderAnswers(FxSim& sim, Scenario&) {
  auto world = registry.Fresh(sim);
  world->writers[kSimChannelDesk] = WriteDeskReport;

  const Handler sendEntrust = [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    Route route;
    route.session = r.session.id;
    SimRefusal why;
    const std::int32_t no = PlaceLocked(sim, *world, TicketOf(r), route, &why);
    if (no == 0) return Refuse(a, why);
    const LedgerOrder& o = *sim.Books().Order(no);
    const double available = sim.Books().Fund(o.account, sim.Prices()).available;
    // The order as accepted: its status and time, and the money it froze.
    SimTable t({{"entrust_no", 'I'},
                {"entrust_status"},
                {"entrust_time"},
                {"contract_code"},
                {"entrust_bs"},
                {"futures_direction"},
                {"futu_entrust_price", 'F', 0, 2},
                {"entrust_amount", 'I'},
                {"hedge_type"},
                {"futu_exch_type"},
                {"futures_account"},
                {"enable_balance", 'F', 0, 2},
                {"hold_balance", 'F', 0, 2}});
    t.AddColumn({"futu_entrust_prop"});
    AddSimOrderKindColumns(t);
    std::vector<TBizValue> row{o.no,
                               std::string(1, o.status),
                               SimOrderTime(o),
                               o.contract,
                               o.bs,
                               o.direction,
                               o.price,
                               o.amount,
                               o.hedge,
                               o.exchange,
                               o.futuresAccount,
                               available,
                               SimOrderFrozen(sim.GetScenario(), o),
                               SimEntrustProp(o)};
    AppendSimOrderKinds(row);
    t.AddRow(std::move(row));
    a.Ok(t.Pack(B2));
  };
  sim.SetHandler(fxdesk::FN_SEND_ENTRUST, sendEntrust);
  // The order-entry plug-in's order places the same order in the books; its
  // order types and conditions make no difference to the simulated match.
  sim.SetHandler(fxdesk::FN_SEND_COMMON_ENTRUST, sendEntrust);

  sim.SetHandler(fxdesk::FN_WITHDRAW_ENTRUST, [&sim](const SimRequest& r, SimAnswer& a) {
    const auto asked = ReadWholeInt(r.ValueOr("entrust_no"), 1, INT32_MAX);
    if (!asked) return Refuse(a, kRefuseNoSuchOrder());
    const auto no = static_cast<std::int32_t>(*asked);
    char status = '0';
    if (SimRefusal why = CancelSimOrder(sim, r.ValueOr("fund_account"), no, &status)) return Refuse(a, why);
    SimTable t({{"entrust_no", 'I'}, {"entrust_status"}});
    t.AddRow({no, std::string(1, status)});
    a.Ok(t.Pack(B2));
  });

  sim.SetHandler(fxdesk::FN_WITHDRAW_BY_CONTRACT, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    const std::string exchange = r.ValueOr("futu_exch_type");
    const std::string contract = r.ValueOr("contract_code");
    const auto direction = ReadWholeCount(r.ValueOr("withdraw_direction"));
    if (!direction) return FailField(a, B2, "withdraw_direction");
    const auto side = ReadWholeCount(r.ValueOr("withdraw_bs"));
    if (!side) return FailField(a, B2, "withdraw_bs");
    SimTable t({{"entrust_no", 'I'},
                {"entrust_status"},
                {"entrust_bs"},
                {"futures_direction"},
                {"withdraw_num", 'I'},
                {"futures_account"},
                {"hedge_type"},
                {"futu_exch_type"}});
    for (auto& [no, route] : world->routes) {
      LedgerOrder* o = sim.Books().Order(no);
      if (!o || o->account != account || !o->Matchable()) continue;
      if (!exchange.empty() && o->exchange != exchange) continue;
      if (!contract.empty() && o->contract != contract) continue;
      if (*direction == 1 && !o->Opening()) continue;
      if (*direction == 2 && o->Opening()) continue;
      if (*side != 0 && o->bs != std::to_string(*side)) continue;
      route.cancelPending = true;
      o->status = o->filled > 0 ? '4' : '3';
      t.AddRow({o->no, std::string(1, o->status), o->bs, o->direction, o->Rest(), o->futuresAccount, o->hedge,
                o->exchange});
    }
    a.Ok(t.Pack(B2));
  });

  sim.SetHandler(fxdesk::FN_QUERY_ENTRUSTS, [&sim](const SimRequest& r, SimAnswer& a) {
    const auto ask = PageAskOf(r, a);
    if (!ask) return;
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    const Scenario& s = sim.GetScenario();
    // The status set (显示可撤 asks for the cancellable ones) is kept before
    // paging, so that every page holds orders of the set only; pages go by
    // the orders' numbers, which an order leaving the set does not move.
    const std::string statuses = r.ValueOr("en_entrust_status");
    std::vector<const LedgerOrder*> mine;
    for (const auto& [no, o] : sim.Books().Orders())
      if (o.account == account && (statuses.empty() || statuses.find(o.status) != std::string::npos))
        mine.push_back(&o);
    SimTable t({{"entrust_no", 'I'},
                {"entrust_time"},
                {"contract_code"},
                {"futu_exch_type"},
                {"entrust_bs"},
                {"futures_direction"},
                {"hedge_type"},
                {"futu_entrust_price", 'F', 0, 3},
                {"entrust_amount", 'I'},
                {"business_amount", 'I'},
                {"business_balance", 'F', 0, 2},
                {"amount_per_hand", 'I'},
                {"withdraw_amount", 'I'},
                {"entrust_status"},
                {"hold_balance", 'F', 0, 2},
                {"confirm_no"},
                {"futu_entrust_prop"},
                {"futures_account"},
                {"position_str"}});
    AddSimOrderKindColumns(t);
    const auto page = KeyedPage(s.pagesNewestFirst, mine, OrderKey(*ask), ask->limit,
                                [](const LedgerOrder* o) { return o->no; });
    for (const auto& [position, o] : page) {
      const double frozen = SimOrderFrozen(s, *o);
      std::vector<TBizValue> row{o->no,
                                 SimOrderTime(*o),
                                 o->contract,
                                 o->exchange,
                                 o->bs,
                                 o->direction,
                                 o->hedge,
                                 o->price,
                                 o->amount,
                                 o->filled,
                                 RoundCents(o->filledValue),
                                 o->multiplier,
                                 o->cancelled,
                                 std::string(1, o->status),
                                 frozen,
                                 std::string("C").append(std::to_string(o->no)),
                                 SimEntrustProp(*o),
                                 o->futuresAccount,
                                 std::to_string(position)};
      AppendSimOrderKinds(row);
      t.AddRow(std::move(row));
    }
    a.Ok(t.Pack(B2));
  });

  sim.SetHandler(fxdesk::FN_QUERY_HOLD, [&sim](const SimRequest& r, SimAnswer& a) {
    // Paged by the positions' keys: a position a close empties moves no
    // later one to an earlier page.
    const auto after = PositionKeyOf(r.ValueOr("position_str"));
    if (!after) return FailField(a, B2, "position_str");
    const auto ask = PageAskOf(r, a, false);
    if (!ask) return;
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    // A contract code narrows the answer to that contract (the lock window's query).
    const std::string only = r.ValueOr("contract_code");
    std::vector<LedgerPositionRow> rows;
    for (LedgerPositionRow& p : sim.Books().Positions(account, sim.Prices()))
      if (only.empty() || p.key.contract == only) rows.push_back(std::move(p));
    SimTable t({{"futu_exch_type"},
                {"futures_account"},
                {"contract_code"},
                {"contract_name"},
                {"entrust_bs"},
                {"money_type"},
                {"begin_amount", 'I'},
                {"enable_amount", 'I'},
                {"current_amount", 'I'},
                {"hold_profit_float", 'F', 0, 2},
                {"hold_profit", 'F', 0, 2},
                {"hold_balance", 'F', 0, 2},
                {"today_enable_amount", 'I'},
                {"futu_average_price", 'F', 0, 3},
                {"futu_last_price", 'F', 0, 3},
                {"hedge_type"},
                {"today_busin_balance", 'F', 0, 2},
                {"his_busin_balance", 'F', 0, 2},
                {"his_current_amount", 'I'},
                {"position_str"}});
    const auto page = KeyedPage(sim.GetScenario().pagesNewestFirst, rows, *after, ask->limit,
                                [](const LedgerPositionRow& p) { return p.key; });
    for (const auto& [key, p] : page)
      t.AddRow({p.exchange,      SimTradingCode(account, p.exchange),
                p.key.contract,  p.name,
                p.key.side,      "0",
                p.earlierHands,  p.closable,
                p.hands,         p.holdProfitFloat,
                p.holdProfit,    p.margin,
                p.todayClosable, p.averagePrice,
                p.lastPrice,     p.key.hedge,
                p.todayValue,    p.earlierValue,
                p.earlierHands,  PositionKeyText(key)});
    a.Ok(t.Pack(B2));
  });

  sim.SetHandler(fxdesk::FN_QUERY_FUND, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    const LedgerFund f = sim.Books().Fund(account, sim.Prices());
    // The account named, for the group plug-in that asks for several clients.
    SimTable t({{"fund_account"},
                {"rights_balance", 'F'},
                {"enable_balance", 'F'},
                {"fetch_balance", 'F'},
                {"pre_rights_balance", 'F'},
                {"futu_impawn_balance", 'F'},
                {"real_drop", 'F'},
                {"real_drop_float", 'F'},
                {"real_hold_balanceA", 'F'},
                {"frozen_fare", 'F'},
                {"bail_balance", 'F'},
                {"exch_bail_balance", 'F'},
                {"hold_profit", 'F'},
                {"hold_profit_float", 'F'}});
    t.AddRow({account, f.equity, f.available, f.fetchable, f.startBalance, 0.0, f.closeProfit,
              f.closeProfitFloat, RoundCents(f.Frozen()), f.fees, f.margin, f.margin, f.holdProfit,
              f.holdProfitFloat});
    a.Ok(t.Pack(B2));
  });

  // Single fills (mode 0) or sums by order (1), by price (2) and by contract
  // (3, and every 1506 query), paged by position_str.
  auto fills = [&sim](const SimRequest& r, SimAnswer& a, int mode) {
    const auto ask = PageAskOf(r, a, mode != 3);
    if (!ask) return;
    std::lock_guard lock(sim.StateMutex());
    const auto rows = FillRows(sim.Books(), r.ValueOr("fund_account"), mode);
    SimTable t({{"futu_business_no"},
                {"entrust_no", 'I'},
                {"contract_code"},
                {"entrust_bs"},
                {"futures_direction"},
                {"futu_business_price", 'F', 0, 3},
                {"business_amount", 'F', 0, 0},
                {"business_time", 'I'},
                {"frozen_fare", 'F', 0, 2},
                {"futures_account"},
                {"position_str"}});
    const auto page = Page(sim.GetScenario(), rows, *ask);
    for (const auto& [position, f] : page)
      t.AddRow({mode == 0 ? f.businessNo : std::string(), f.entrustNo, f.contract, f.bs, f.direction, f.price,
                static_cast<double>(f.hands), mode == 0 ? f.time : 0, f.fee, f.futuresAccount,
                std::to_string(position)});
    a.Ok(t.Pack(B2));
  };
  auto fillsByMode = [fills](const SimRequest& r, SimAnswer& a) {
    const auto mode = ReadWholeCount(r.ValueOr("query_mode"));
    if (!mode || *mode > 3) return FailField(a, B2, "query_mode");
    fills(r, a, *mode);
  };
  sim.SetHandler(fxdesk::FN_QUERY_BUSINESS,
                 [fillsByMode](const SimRequest& r, SimAnswer& a) { fillsByMode(r, a); });
  sim.SetHandler(fxdesk::FN_QUERY_BUSINESS_BY_MODE,
                 [fillsByMode](const SimRequest& r, SimAnswer& a) { fillsByMode(r, a); });
  sim.SetHandler(fxdesk::FN_QUERY_BUSINESS_BY_CODE,
                 [fills](const SimRequest& r, SimAnswer& a) { fills(r, a, 3); });

  // A group order of one member (634015), sent by the agent's session with
  // the member's token: an ordinary order in the member's books that carries
  // the batch and the agent. The first member's request comes with batch 0
  // and gets a new batch number; the later members send that number back.
  sim.SetHandler(kFnSendAgencyEntrust, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const Scenario& scenario = sim.GetScenario();
    const std::string member = r.ValueOr("fund_account");
    const std::string agent = r.ValueOr("fund_account_main");
    const SimAccount* account = scenario.FindAccount(member);
    if (!account || !SimTokenLive(sim, member, r.ValueOr("token"))) return Refuse(a, kRefuseToken());
    bool client = false;
    for (const auto& g : scenario.agencies) {
      if (g.agent != agent || g.combineNo != r.ValueOr("combine_no")) continue;
      client = client || std::find(g.clients.begin(), g.clients.end(), member) != g.clients.end();
    }
    if (!client) return Refuse(a, kRefuseNotAClient());
    const auto asked = ReadWholeCount(r.ValueOr("batch_no"));
    if (!asked) return Refuse(a, kRefuseBatch());
    const std::int32_t batch = *asked;
    for (const auto& [no, route] : world->routes)
      if (batch > 0 && route.batchNo == batch && route.agent != agent)
        return Refuse(a, kRefuseForeignBatch());
    Route route;
    route.session = r.session.id;
    route.agent = agent;
    route.batchNo = batch > 0 ? batch : world->nextBatch;
    SimRefusal why;
    const std::int32_t no = PlaceLocked(sim, *world, TicketOf(r), route, &why);
    if (no == 0) return Refuse(a, why);
    if (batch <= 0) ++world->nextBatch;
    SimTable t({{"batch_no", 'I'}, {"entrust_no", 'I'}, {"fund_account"}});
    t.AddRow({route.batchNo, no, member});
    a.Ok(t.Pack(B2));
  });
}

SimEntryFigures SimEntryFiguresOf(FxSim& sim, std::string_view account, std::string_view contract,
                                  std::string_view hedge) {
  SimEntryFigures f;
  Ledger& books = sim.Books();
  f.enableBalance = books.Fund(account, sim.Prices()).available;
  const std::string c(contract), h(hedge);
  for (const LedgerPositionRow& p : books.Positions(account, sim.Prices())) {
    if (p.key.contract != c || p.key.hedge != h) continue;
    (p.key.side == "1" ? f.longHands : f.shortHands) = p.hands;
  }
  f.closableLong = books.Closable(account, {c, "1", h}, Ledger::Lots::All);
  f.closableShort = books.Closable(account, {c, "2", h}, Ledger::Lots::All);
  return f;
}

int FillSimOrder(FxSim& sim, int entrustNo, int hands) {
  auto w = WorldOf(sim);
  if (!w) return 0;
  std::vector<std::pair<int, SimOrderEvent>> events;
  {
    std::lock_guard lock(sim.StateMutex());
    auto route = w->routes.find(entrustNo);
    LedgerOrder* o = sim.Books().Order(entrustNo);
    if (route == w->routes.end() || !o || !o->Matchable()) return 0;
    const SimContract* c = sim.GetScenario().FindContract(o->contract);
    if (!c) return 0;
    if (!route->second.reported) {
      route->second.reported = true;
      events.emplace_back(route->second.channel, Event(route->second, *o, o->status));
    }
    const double price = o->price > 0 ? o->price : c->preSettlement;
    if (const LedgerFill* f = sim.Books().Fill(entrustNo, price, hands, sim.TimeOfDay()))
      events.emplace_back(route->second.channel, FillEvent(route->second, *o, *f));
  }
  return Send(sim, *w, events);
}

std::int32_t AddSimGroupOrder(FxSim& sim, std::string_view agent, std::int32_t batchNo,
                              std::string_view account, std::string_view contract, std::string_view bs,
                              std::string_view direction, std::string_view hedge, int hands, double price) {
  auto w = WorldOf(sim);
  if (!w || hands <= 0) return 0;
  // The reports go to the agent's trade session, which sent the order.
  Route route;
  const std::string prefix = std::string(agent) + "_";
  for (const SimSessionInfo& info : sim.Sessions(Link::Trade))
    if (info.loginName.rfind(prefix, 0) == 0) route.session = info.id;
  route.batchNo = batchNo;
  route.agent = std::string(agent);
  LedgerTicket t;
  t.account = std::string(account);
  t.contract = std::string(contract);
  t.bs = std::string(bs);
  t.direction = std::string(direction);
  t.hedge = std::string(hedge);
  t.price = price;
  t.amount = hands;
  std::lock_guard lock(sim.StateMutex());
  return PlaceLocked(sim, *w, t, std::move(route), nullptr);
}

std::vector<SimGroupOrderRow> SimGroupOrdersOf(FxSim& sim, std::string_view agent) {
  std::vector<SimGroupOrderRow> rows;
  auto w = WorldOf(sim);
  if (!w) return rows;
  for (const auto& [no, route] : w->routes) {
    if (route.batchNo == 0 || route.agent != agent) continue;
    const LedgerOrder* o = sim.Books().Order(no);
    if (!o) continue;
    rows.push_back({o->no, route.batchNo, o->account, o->contract, o->exchange, o->bs, o->direction, o->hedge,
                    o->price, o->amount, o->filled, o->cancelled, o->status});
  }
  return rows;
}

}  // namespace fxsim
