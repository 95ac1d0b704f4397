// The simulated exchange: an order book per account that matches orders
// against the quote generator's current prices, cancels, positions and fund,
// and the order and fill reports (644491, 644492) pushed to the trade session
// that sent the order.
//
// Reports never travel ahead of the answer they follow: the request handlers
// only change the book and answer; MatchSimOrders and ConfirmSimCancels (the
// tests' and the program's exchange steps) push what happened since.
//
// Order states: "2" reported (working), "7" partly filled, "8" filled, "3"
// cancel pending, "4" partly filled and cancel pending, "5" partly filled and
// cancelled, "6" cancelled, "9" refused, "D" cancel refused (a report only).

#include "sim/answers/Orders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr double kInitialBalance = 1000000.0;
constexpr std::int32_t kFnSendAgencyEntrust = 634015;

struct SimOrder {
  std::int32_t no = 0;
  std::uint64_t session = 0;
  std::string account, contract, exchange, bs, direction, hedge, futuresAccount;
  double price = 0;  // 0: market price
  std::int32_t amount = 0;
  std::int32_t filled = 0;
  std::int32_t cancelled = 0;
  char status = '2';
  bool reported = false;       // the "2" report went out
  bool cancelPending = false;  // a cancel waits for ConfirmSimCancels
  bool cancelRefused = false;  // the cancel came for a final order
  std::int32_t batchNo = 0;  // a group order's batch number (634015); 0 for the account's own orders
  std::string agent;         // a group order: the agent's fund account that sent it
};

struct SimPosition {
  std::int32_t amount = 0;
  std::int32_t todayAmount = 0;
  double averagePrice = 0;
  double todayValue = 0;  // price * multiplier * hands of what is held
};

struct SimFund {
  double realized = 0;
  double fare = 0;
};

struct PendingPush {
  std::uint64_t session;
  std::int32_t functionNo;
  std::string body;
};

// One fill as the fill queries list it.
struct SimFillRow {
  std::string account, businessNo, contract, bs, direction;
  std::int32_t entrustNo = 0;
  double price = 0;
  std::int32_t hands = 0;
  std::int32_t time = 0;
};

struct OrderWorld {
  std::int32_t nextNo = 1001;
  std::int32_t nextFill = 1;
  int fillChunk = 0;  // hands per fill; 0 fills the rest at once
  std::map<std::int32_t, SimOrder> orders;
  // account -> (contract, long "1" / short "2", hedge) -> position
  std::map<std::string, std::map<std::tuple<std::string, std::string, std::string>, SimPosition>> positions;
  std::map<std::string, SimFund> funds;
  std::vector<SimFillRow> fills;  // in fill order
  std::int32_t nextBatch = 1;     // the next group order's batch number
};

SimWorlds<OrderWorld> registry;

std::shared_ptr<OrderWorld> WorldOf(const FxSim& sim) { return registry.Find(sim); }

void Refuse(SimAnswer& a, const std::string& text) { FailAnswer(a, TBizFormat::Biz2, -1, text); }

// The side of the position an order changes.
std::string PositionSide(const SimOrder& o) {
  if (o.direction == "1") return o.bs;
  return o.bs == "1" ? "2" : "1";
}

std::string OrderReport(const SimOrder& o, char status) {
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
            std::string(1, status),
            1,
            o.batchNo,
            "0",
            1,
            93000,
            std::string("C").append(std::to_string(o.no)),
            0.0});
  return t.Pack(TBizFormat::Biz2);
}

std::string FillReport(const SimOrder& o, std::int32_t fillNo, double price, std::int32_t hands) {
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
            std::string("B").append(std::to_string(fillNo)),
            o.contract,
            o.bs,
            o.direction,
            price,
            static_cast<double>(hands),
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
            o.batchNo,
            "0",
            1,
            93001,
            std::string("C").append(std::to_string(o.no)),
            0.0});
  return t.Pack(TBizFormat::Biz2);
}

// Applies a fill to the positions and the fund.
void Book(OrderWorld& w, const SimContract& c, const SimOrder& o, double price, std::int32_t hands) {
  auto& held = w.positions[o.account];
  SimPosition& p = held[{o.contract, PositionSide(o), o.hedge}];
  const double value = price * c.multiplier * hands;
  if (o.direction == "1") {
    p.averagePrice = (p.averagePrice * p.amount + price * hands) / (p.amount + hands);
    p.amount += hands;
    p.todayAmount += hands;
    p.todayValue += value;
  } else {
    const double sign = PositionSide(o) == "1" ? 1.0 : -1.0;
    w.funds[o.account].realized += sign * (price - p.averagePrice) * c.multiplier * hands;
    p.todayValue -= p.averagePrice * c.multiplier * hands;
    p.amount -= hands;
    p.todayAmount = std::max(0, p.todayAmount - hands);
    if (p.amount <= 0) held.erase({o.contract, PositionSide(o), o.hedge});
  }
}

// Hands of a position that working closing orders have not claimed yet.
std::int32_t Closable(const OrderWorld& w, const std::string& account, const std::string& contract,
                      const std::string& side, const std::string& hedge) {
  auto a = w.positions.find(account);
  if (a == w.positions.end()) return 0;
  auto p = a->second.find({contract, side, hedge});
  std::int32_t n = p == a->second.end() ? 0 : p->second.amount;
  for (const auto& [no, o] : w.orders)
    if (o.account == account && o.contract == contract && o.direction != "1" && PositionSide(o) == side &&
        o.hedge == hedge && (o.status == '2' || o.status == '7' || o.status == '3' || o.status == '4'))
      n -= o.amount - o.filled;
  return n;
}

bool Working(const SimOrder& o) { return o.status == '2' || o.status == '7'; }

// The account's main trading code on an exchange, as the trading-codes query
// lists it ("TC" + exchange + the account's last six characters).
std::string SimTradingCode(const std::string& account, const std::string& exchange) {
  return "TC" + exchange + account.substr(account.size() > 6 ? account.size() - 6 : 0);
}

double Margin(const Scenario& s, const OrderWorld& w, const std::string& account, QuoteGenerator& q) {
  double margin = 0;
  auto a = w.positions.find(account);
  if (a == w.positions.end()) return 0;
  for (const auto& [key, p] : a->second) {
    const SimContract* c = s.FindContract(std::get<0>(key));
    if (!c) continue;
    const auto quote = q.Quote(c->code);
    const double last = quote && quote->CurrentPrice > 0 ? quote->CurrentPrice : c->preSettlement;
    margin += last * c->multiplier * p.amount * (std::get<1>(key) == "1" ? c->longMargin : c->shortMargin);
  }
  return margin;
}

double Floating(const Scenario& s, const OrderWorld& w, const std::string& account, QuoteGenerator& q) {
  double floating = 0;
  auto a = w.positions.find(account);
  if (a == w.positions.end()) return 0;
  for (const auto& [key, p] : a->second) {
    const SimContract* c = s.FindContract(std::get<0>(key));
    if (!c) continue;
    const auto quote = q.Quote(c->code);
    const double last = quote && quote->CurrentPrice > 0 ? quote->CurrentPrice : c->preSettlement;
    const double sign = std::get<1>(key) == "1" ? 1.0 : -1.0;
    floating += sign * (last * c->multiplier * p.amount - p.todayValue);
  }
  return floating;
}

// Sends what the steps produced, after the world's lock is released.
int Send(FxSim& sim, const std::vector<PendingPush>& pushes) {
  int sent = 0;
  for (const auto& p : pushes)
    if (sim.SendToSession(p.session, p.functionNo, 0, p.body) == 0) ++sent;
  return sent;
}

// Rows of a query from the position after `key` (a running number), at most
// `limit` of them.
template <typename Row>
std::vector<Row> Page(const std::vector<Row>& all, const std::string& key, int limit) {
  std::size_t from = 0;
  if (!key.empty() && key != "0") from = static_cast<std::size_t>(std::max(0, std::atoi(key.c_str())));
  std::vector<Row> out;
  for (std::size_t i = from; i < all.size() && (limit <= 0 || out.size() < static_cast<std::size_t>(limit));
       ++i)
    out.push_back(all[i]);
  return out;
}

}  // namespace

void SetSimFillChunk(FxSim& sim, int hands) {
  if (auto w = WorldOf(sim)) {
    std::lock_guard lock(sim.StateMutex());
    w->fillChunk = hands;
  }
}

void AddSimPosition(FxSim& sim, std::string_view account, std::string_view contract, std::string_view side,
                    std::string_view hedge, int hands, double price) {
  auto w = WorldOf(sim);
  if (!w || hands <= 0) return;
  std::lock_guard lock(sim.StateMutex());
  const SimContract* c = sim.GetScenario().FindContract(contract);
  const std::int32_t mult = c ? c->multiplier : 1;
  SimPosition& p =
      w->positions[std::string(account)][{std::string(contract), std::string(side), std::string(hedge)}];
  p.averagePrice = (p.averagePrice * p.amount + price * hands) / (p.amount + hands);
  p.amount += hands;
  p.todayAmount += hands;
  p.todayValue += price * mult * hands;
}

int MatchSimOrders(FxSim& sim) {
  auto w = WorldOf(sim);
  if (!w) return 0;
  std::vector<PendingPush> pushes;
  {
    std::lock_guard lock(sim.StateMutex());
    for (auto& [no, o] : w->orders) {
      if (!o.reported) {
        o.reported = true;
        pushes.push_back({o.session, fxdesk::FN_ENTRUST_REPORT, OrderReport(o, o.status)});
      }
      if (!Working(o)) continue;
      const SimContract* c = sim.GetScenario().FindContract(o.contract);
      const auto q = sim.Quotes().Quote(o.contract);
      if (!c || !q) continue;
      const double opposite = o.bs == "1" ? q->SellPrice1 : q->BuyPrice1;
      if (!(opposite > 0)) continue;
      const bool crosses = o.price == 0 || (o.bs == "1" ? o.price >= opposite : o.price <= opposite);
      if (!crosses) continue;
      while (o.filled < o.amount) {
        const std::int32_t rest = o.amount - o.filled;
        const std::int32_t hands = w->fillChunk > 0 ? std::min(w->fillChunk, rest) : rest;
        o.filled += hands;
        o.status = o.filled == o.amount ? '8' : '7';
        Book(*w, *c, o, opposite, hands);
        w->fills.push_back({o.account, std::string("B").append(std::to_string(w->nextFill)), o.contract, o.bs,
                            o.direction, o.no, opposite, hands, 93001});
        pushes.push_back(
            {o.session, fxdesk::FN_BUSINESS_REPORT, FillReport(o, w->nextFill++, opposite, hands)});
      }
    }
  }
  return Send(sim, pushes);
}

int ConfirmSimCancels(FxSim& sim, int max) {
  auto w = WorldOf(sim);
  if (!w) return 0;
  std::vector<PendingPush> pushes;
  {
    std::lock_guard lock(sim.StateMutex());
    int done = 0;
    for (auto& [no, o] : w->orders) {
      if (max > 0 && done >= max) break;
      if (o.cancelRefused) {
        o.cancelRefused = false;
        pushes.push_back({o.session, fxdesk::FN_ENTRUST_REPORT, OrderReport(o, 'D')});
        ++done;
        continue;
      }
      if (!o.cancelPending) continue;
      o.cancelPending = false;
      o.cancelled = o.amount - o.filled;
      o.status = o.filled > 0 ? '5' : '6';
      pushes.push_back({o.session, fxdesk::FN_ENTRUST_REPORT, OrderReport(o, o.status)});
      ++done;
    }
  }
  return Send(sim, pushes);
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
  using fxdesk::FN_QUERY_ENTRUSTS;

  const Handler sendEntrust = [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const SimContract* c = sim.GetScenario().FindContract(r.ValueOr("contract_code"));
    if (!c) return Refuse(a, "合约代码不存在");
    SimOrder o;
    o.session = r.session.id;
    o.account = r.ValueOr("fund_account");
    o.contract = c->code;
    o.exchange = c->exchange;
    o.bs = r.ValueOr("entrust_bs");
    o.direction = r.ValueOr("futures_direction");
    o.hedge = r.ValueOr("hedge_type", "0");
    o.futuresAccount = r.ValueOr("futures_account");
    o.price = std::atof(r.ValueOr("futu_entrust_price", "0").c_str());
    o.amount = std::atoi(r.ValueOr("entrust_amount", "0").c_str());
    if (o.amount <= 0) return Refuse(a, "委托数量错误");
    if (o.bs != "1" && o.bs != "2") return Refuse(a, "买卖方向错误");
    if (o.direction != "1" && Closable(*world, o.account, o.contract, PositionSide(o), o.hedge) < o.amount)
      return Refuse(a, "可平仓数量不足");
    o.no = world->nextNo++;
    world->orders[o.no] = o;
    SimTable t({{"entrust_no", 'I'},
                {"contract_code"},
                {"entrust_bs"},
                {"futures_direction"},
                {"futu_entrust_price", 'F', 0, 2},
                {"entrust_amount", 'I'},
                {"hedge_type"},
                {"futu_exch_type"}});
    t.AddRow({o.no, o.contract, o.bs, o.direction, o.price, o.amount, o.hedge, o.exchange});
    a.Ok(t.Pack(TBizFormat::Biz2));
  };
  sim.SetHandler(fxdesk::FN_SEND_ENTRUST, sendEntrust);
  // The order-entry plug-in's order places the same order in the book; its
  // order types and conditions make no difference to the simulated match.
  sim.SetHandler(fxdesk::FN_SEND_COMMON_ENTRUST, sendEntrust);

  sim.SetHandler(fxdesk::FN_WITHDRAW_ENTRUST, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    auto it = world->orders.find(std::atoi(r.ValueOr("entrust_no").c_str()));
    if (it == world->orders.end() || it->second.account != r.ValueOr("fund_account"))
      return Refuse(a, "委托不存在");
    SimOrder& o = it->second;
    if (Working(o)) {
      o.cancelPending = true;
      o.status = o.filled > 0 ? '4' : '3';
    } else {
      o.cancelRefused = true;
    }
    SimTable t({{"entrust_no", 'I'}, {"entrust_status"}});
    t.AddRow({o.no, std::string(1, o.status)});
    a.Ok(t.Pack(TBizFormat::Biz2));
  });

  sim.SetHandler(fxdesk::FN_WITHDRAW_BY_CONTRACT, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    const std::string exchange = r.ValueOr("futu_exch_type");
    const std::string contract = r.ValueOr("contract_code");
    const int direction = std::atoi(r.ValueOr("withdraw_direction", "0").c_str());
    const int side = std::atoi(r.ValueOr("withdraw_bs", "0").c_str());
    SimTable t({{"entrust_no", 'I'},
                {"entrust_status"},
                {"entrust_bs"},
                {"futures_direction"},
                {"withdraw_num", 'I'},
                {"futures_account"},
                {"hedge_type"},
                {"futu_exch_type"}});
    for (auto& [no, o] : world->orders) {
      if (o.account != account || !Working(o)) continue;
      if (!exchange.empty() && o.exchange != exchange) continue;
      if (!contract.empty() && o.contract != contract) continue;
      if (direction == 1 && o.direction != "1") continue;
      if (direction == 2 && o.direction == "1") continue;
      if (side != 0 && o.bs != std::to_string(side)) continue;
      o.cancelPending = true;
      o.status = o.filled > 0 ? '4' : '3';
      t.AddRow({o.no, std::string(1, o.status), o.bs, o.direction, o.amount - o.filled, o.futuresAccount,
                o.hedge, o.exchange});
    }
    a.Ok(t.Pack(TBizFormat::Biz2));
  });

  sim.SetHandler(fxdesk::FN_QUERY_ENTRUSTS, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    std::vector<const SimOrder*> mine;
    for (const auto& [no, o] : world->orders)
      if (o.account == account) mine.push_back(&o);
    SimTable t({{"entrust_no", 'I'},
                {"contract_code"},
                {"futu_exch_type"},
                {"entrust_bs"},
                {"futures_direction"},
                {"hedge_type"},
                {"futu_entrust_price", 'F', 0, 3},
                {"entrust_amount", 'I'},
                {"business_amount", 'I'},
                {"withdraw_amount", 'I'},
                {"entrust_status"},
                {"futures_account"},
                {"position_str"}});
    const std::string key = r.ValueOr("position_str");
    const auto page = Page(mine, key, std::atoi(r.ValueOr("request_num", "0").c_str()));
    std::size_t index = key.empty() || key == "0" ? 0 : static_cast<std::size_t>(std::atoi(key.c_str()));
    for (const SimOrder* o : page)
      t.AddRow({o->no, o->contract, o->exchange, o->bs, o->direction, o->hedge, o->price, o->amount,
                o->filled, o->cancelled, std::string(1, o->status), o->futuresAccount,
                std::to_string(++index)});
    a.Ok(t.Pack(TBizFormat::Biz2));
  });

  sim.SetHandler(fxdesk::FN_QUERY_HOLD, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    struct Row {
      std::string contract, side, hedge;
      SimPosition p;
    };
    std::vector<Row> rows;
    // A contract code narrows the answer to that contract (the lock window's query).
    const std::string only = r.ValueOr("contract_code");
    if (auto it = world->positions.find(account); it != world->positions.end())
      for (const auto& [key, p] : it->second)
        if (only.empty() || std::get<0>(key) == only)
          rows.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), p});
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
    const std::string key = r.ValueOr("position_str");
    const auto page = Page(rows, key, std::atoi(r.ValueOr("request_num", "0").c_str()));
    std::size_t index = key.empty() || key == "0" ? 0 : static_cast<std::size_t>(std::atoi(key.c_str()));
    for (const Row& row : page) {
      const SimContract* c = sim.GetScenario().FindContract(row.contract);
      const auto q = sim.Quotes().Quote(row.contract);
      const double last = q && q->CurrentPrice > 0 ? q->CurrentPrice : (c ? c->preSettlement : 0.0);
      const std::int32_t mult = c ? c->multiplier : 1;
      const double sign = row.side == "1" ? 1.0 : -1.0;
      const double floating = sign * (last * mult * row.p.amount - row.p.todayValue);
      // The hands that working closing orders claim are not available.
      const std::int32_t closable = Closable(*world, account, row.contract, row.side, row.hedge);
      t.AddRow({c ? c->exchange : "",
                c ? SimTradingCode(account, c->exchange) : "",
                row.contract,
                c ? c->name : "",
                row.side,
                "0",
                0,
                closable,
                row.p.amount,
                floating,
                floating,
                0.0,
                std::min(row.p.todayAmount, closable),
                row.p.averagePrice,
                last,
                row.hedge,
                row.p.todayValue,
                0.0,
                0,
                std::to_string(++index)});
    }
    a.Ok(t.Pack(TBizFormat::Biz2));
  });

  // A group order of one member (634015), sent by the agent's session with
  // the member's token: an ordinary order in the member's book that carries
  // the batch and the agent. The first member's request comes with batch 0
  // and gets a new batch number; the later members send that number back.
  sim.SetHandler(kFnSendAgencyEntrust, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const Scenario& scenario = sim.GetScenario();
    const std::string member = r.ValueOr("fund_account");
    const std::string agent = r.ValueOr("fund_account_main");
    const SimAccount* account = scenario.FindAccount(member);
    if (!account || account->sessionToken.empty() || r.ValueOr("token") != account->sessionToken)
      return Refuse(a, "令牌无效或已过期");
    bool client = false;
    for (const auto& g : scenario.agencies) {
      if (g.agent != agent || g.combineNo != r.ValueOr("combine_no")) continue;
      client = client || std::find(g.clients.begin(), g.clients.end(), member) != g.clients.end();
    }
    if (!client) return Refuse(a, "客户不属于该代理组合");
    std::int32_t batch = std::atoi(r.ValueOr("batch_no", "0").c_str());
    if (batch < 0) return Refuse(a, "委托批号错误");
    if (batch > 0) {
      for (const auto& [no, o] : world->orders)
        if (o.batchNo == batch && o.agent != agent) return Refuse(a, "委托批号不属于该代理");
    }
    const SimContract* c = scenario.FindContract(r.ValueOr("contract_code"));
    if (!c) return Refuse(a, "合约代码不存在");
    SimOrder o;
    o.session = r.session.id;
    o.account = member;
    o.agent = agent;
    o.contract = c->code;
    o.exchange = c->exchange;
    o.bs = r.ValueOr("entrust_bs");
    o.direction = r.ValueOr("futures_direction");
    o.hedge = r.ValueOr("hedge_type", "0");
    o.futuresAccount = r.ValueOr("futures_account");
    o.price =
        r.ValueOr("futu_entrust_prop") == "1" ? 0.0 : std::atof(r.ValueOr("futu_entrust_price", "0").c_str());
    o.amount = std::atoi(r.ValueOr("entrust_amount", "0").c_str());
    if (o.amount <= 0) return Refuse(a, "委托数量错误");
    if (o.bs != "1" && o.bs != "2") return Refuse(a, "买卖方向错误");
    if (o.direction != "1" && Closable(*world, o.account, o.contract, PositionSide(o), o.hedge) < o.amount)
      return Refuse(a, "可平仓数量不足");
    o.batchNo = batch > 0 ? batch : world->nextBatch++;
    o.no = world->nextNo++;
    world->orders[o.no] = o;
    SimTable t({{"batch_no", 'I'}, {"entrust_no", 'I'}, {"fund_account"}});
    t.AddRow({o.batchNo, o.no, o.account});
    a.Ok(t.Pack(TBizFormat::Biz2));
  });
}

SimEntryFigures SimEntryFiguresOf(FxSim& sim, std::string_view account, std::string_view contract,
                                  std::string_view hedge) {
  SimEntryFigures f;
  f.enableBalance = kInitialBalance;
  auto world = WorldOf(sim);
  if (!world) return f;
  const std::string a(account), c(contract), h(hedge);
  const double margin = Margin(sim.GetScenario(), *world, a, sim.Quotes());
  const double floating = Floating(sim.GetScenario(), *world, a, sim.Quotes());
  const SimFund& fund = world->funds[a];
  f.enableBalance = kInitialBalance + fund.realized + floating - fund.fare - margin;
  if (auto held = world->positions.find(a); held != world->positions.end()) {
    if (auto p = held->second.find({c, "1", h}); p != held->second.end()) f.longHands = p->second.amount;
    if (auto p = held->second.find({c, "2", h}); p != held->second.end()) f.shortHands = p->second.amount;
  }
  f.closableLong = std::max(0, Closable(*world, a, c, "1", h));
  f.closableShort = std::max(0, Closable(*world, a, c, "2", h));
  return f;
}

void RegisterSimFundAnswer(FxSim& sim) {
  auto world = WorldOf(sim);
  if (!world) return;
  sim.SetHandler(fxdesk::FN_QUERY_FUND, [&sim, world](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    const double margin = Margin(sim.GetScenario(), *world, account, sim.Quotes());
    const double floating = Floating(sim.GetScenario(), *world, account, sim.Quotes());
    const SimFund& f = world->funds[account];
    const double rights = kInitialBalance + f.realized + floating - f.fare;
    SimTable t({{"rights_balance", 'F'},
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
    t.AddRow({rights, rights - margin, std::max(0.0, rights - margin), kInitialBalance, 0.0, f.realized,
              floating, margin, 0.0, margin, margin, floating, floating});
    a.Ok(t.Pack(TBizFormat::Biz2));
  });
  RegisterSimFillQueries(sim);
}

void RegisterSimFillQueries(FxSim& sim) {
  auto world = WorldOf(sim);
  if (!world) return;
  // Single fills (mode 0) or sums by order (1), by price (2) and by contract
  // (3, and every 1506 query), paged by position_str.
  auto answer = [&sim, world](const SimRequest& r, SimAnswer& a, int mode) {
    std::lock_guard lock(sim.StateMutex());
    const std::string account = r.ValueOr("fund_account");
    std::vector<SimFillRow> rows;
    for (const SimFillRow& f : world->fills) {
      if (f.account != account) continue;
      auto same = [&](const SimFillRow& g) {
        switch (mode) {
          case 1:
            return g.entrustNo == f.entrustNo;
          case 2:
            return g.contract == f.contract && g.bs == f.bs && g.direction == f.direction &&
                   g.price == f.price;
          case 3:
            return g.contract == f.contract && g.bs == f.bs && g.direction == f.direction;
          default:
            return false;
        }
      };
      auto it = std::find_if(rows.begin(), rows.end(), same);
      if (it == rows.end()) {
        rows.push_back(f);
        if (mode == 3) rows.back().entrustNo = 0;
        continue;
      }
      it->price = (it->price * it->hands + f.price * f.hands) / (it->hands + f.hands);
      it->hands += f.hands;
    }
    SimTable t({{"futu_business_no"},
                {"entrust_no", 'I'},
                {"contract_code"},
                {"entrust_bs"},
                {"futures_direction"},
                {"futu_business_price", 'F', 0, 3},
                {"business_amount", 'F', 0, 0},
                {"business_time", 'I'},
                {"frozen_fare", 'F', 0, 2},
                {"position_str"}});
    const std::string key = mode == 3 ? std::string() : r.ValueOr("position_str");
    const auto page = Page(rows, key, std::atoi(r.ValueOr("request_num", "0").c_str()));
    std::size_t index = key.empty() || key == "0" ? 0 : static_cast<std::size_t>(std::atoi(key.c_str()));
    for (const SimFillRow& f : page)
      t.AddRow({mode == 0 ? f.businessNo : std::string(), f.entrustNo, f.contract, f.bs, f.direction, f.price,
                static_cast<double>(f.hands), mode == 0 ? f.time : 0, 0.0, std::to_string(++index)});
    a.Ok(t.Pack(TBizFormat::Biz2));
  };
  sim.SetHandler(fxdesk::FN_QUERY_BUSINESS, [answer](const SimRequest& r, SimAnswer& a) {
    answer(r, a, std::atoi(r.ValueOr("query_mode", "0").c_str()));
  });
  sim.SetHandler(fxdesk::FN_QUERY_BUSINESS_BY_MODE, [answer](const SimRequest& r, SimAnswer& a) {
    answer(r, a, std::atoi(r.ValueOr("query_mode", "0").c_str()));
  });
  sim.SetHandler(fxdesk::FN_QUERY_BUSINESS_BY_CODE,
                 [answer](const SimRequest& r, SimAnswer& a) { answer(r, a, 3); });
}

int FillSimOrder(FxSim& sim, int entrustNo, int hands) {
  auto w = WorldOf(sim);
  if (!w) return 0;
  std::vector<PendingPush> pushes;
  {
    std::lock_guard lock(sim.StateMutex());
    auto it = w->orders.find(entrustNo);
    if (it == w->orders.end() || !Working(it->second)) return 0;
    SimOrder& o = it->second;
    const SimContract* c = sim.GetScenario().FindContract(o.contract);
    if (!c) return 0;
    if (!o.reported) {
      o.reported = true;
      pushes.push_back({o.session, fxdesk::FN_ENTRUST_REPORT, OrderReport(o, o.status)});
    }
    const std::int32_t n = std::min(hands, o.amount - o.filled);
    if (n > 0) {
      const double price = o.price > 0 ? o.price : c->preSettlement;
      o.filled += n;
      o.status = o.filled == o.amount ? '8' : '7';
      Book(*w, *c, o, price, n);
      w->fills.push_back({o.account, std::string("B").append(std::to_string(w->nextFill)), o.contract, o.bs,
                          o.direction, o.no, price, n, 93001});
      pushes.push_back({o.session, fxdesk::FN_BUSINESS_REPORT, FillReport(o, w->nextFill++, price, n)});
    }
  }
  return Send(sim, pushes);
}

std::int32_t AddSimGroupOrder(FxSim& sim, std::string_view agent, std::int32_t batchNo,
                              std::string_view account, std::string_view contract, std::string_view bs,
                              std::string_view direction, std::string_view hedge, int hands, double price) {
  auto w = WorldOf(sim);
  if (!w || hands <= 0) return 0;
  // The reports go to the agent's trade session, which sent the order.
  std::uint64_t session = 0;
  const std::string prefix = std::string(agent) + "_";
  for (const SimSessionInfo& info : sim.Sessions(Link::Trade))
    if (info.loginName.rfind(prefix, 0) == 0) session = info.id;
  std::lock_guard lock(sim.StateMutex());
  const SimContract* c = sim.GetScenario().FindContract(contract);
  if (!c) return 0;
  SimOrder o;
  o.no = w->nextNo++;
  o.session = session;
  o.account = std::string(account);
  o.contract = c->code;
  o.exchange = c->exchange;
  o.bs = std::string(bs);
  o.direction = std::string(direction);
  o.hedge = std::string(hedge);
  o.price = price;
  o.amount = hands;
  o.batchNo = batchNo;
  o.agent = std::string(agent);
  w->orders[o.no] = o;
  return o.no;
}

std::vector<SimGroupOrderRow> SimGroupOrdersOf(FxSim& sim, std::string_view agent) {
  std::vector<SimGroupOrderRow> rows;
  auto w = WorldOf(sim);
  if (!w) return rows;
  for (const auto& [no, o] : w->orders) {
    if (o.batchNo == 0 || o.agent != agent) continue;
    rows.push_back({o.no, o.batchNo, o.account, o.contract, o.exchange, o.bs, o.direction, o.hedge, o.price,
                    o.amount, o.filled, o.cancelled, o.status});
  }
  return rows;
}

}  // namespace fxsim
