// Account and information answers: trading codes (634100), the margin
// centre's key (1532), exchange clocks (1528), system message and last bill
// date (1016), identity text (1535, 1057), password change and check (201,
// 1056), the bill confirmation (634003), the settlement bill in frames
// (1521), combination codes (1533) and the history queries (1505, 1507).
//
// The world: the scenario's accounts and contracts; per account the sim
// keeps the identity text and whether the day's bill is confirmed. Trading
// codes are made up per exchange from the account ("TC" + exchange + the
// account's last six digits; on F4 a second one for hedging, "TB" + ...),
// with one extra row of F1 without the main flag.
// The settlement bill is the books' statement (sim/ledger/Statement.h) for the
// asked day (begin_date = end_date) or month, answered in parts of whole lines
// of at most kBillFrameBytes GBK bytes: the request's vc_frame numbers the part
// (from 0); every part but the last carries l_customer_id, its text with its
// line ends and its own number in vc_frame (the client asks for that number
// plus one next); the last part, the statement's last line, comes as a row.
// The statement is made when part 0 is asked and kept for the parts that
// follow, so that a bill does not change between its parts.
//
// The history (1505 orders, 1507 fills) lists, within the asked dates, the
// orders and fills that opened the positions the scenario brings from earlier
// days and the books' own orders and fills of the trading date.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Numbers.h"
#include "sim/answers/Orders.h"
#include "sim/answers/Proofs.h"
#include "sim/ledger/Statement.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxsim {

namespace {

constexpr std::size_t kBillFrameBytes = 1024;
constexpr char kCfmmcCompany[] = "0180";
constexpr std::int32_t kCfmmcKeyId = 4002;

struct Bill {
  std::string from, to;
  std::vector<std::string> parts;  // the text of each part, lines ended by CR LF
};

struct AccountInfoWorld {
  std::mutex mutex;
  std::map<std::string, std::string> identity;  // by fund account
  std::map<std::string, Bill> bills;            // the last bill asked, by fund account
};

SimWorlds<AccountInfoWorld> worlds;

std::string LastDigits(const std::string& s, std::size_t n) {
  return s.size() > n ? s.substr(s.size() - n) : s;
}

// The account of the request; fails the answer when there is none.
bool KnownAccount(FxSim& sim, const SimRequest& r, SimAnswer& a, TBizFormat format,
                  SimAccount* copy = nullptr) {
  std::lock_guard lock(sim.StateMutex());
  const SimAccount* account = sim.GetScenario().FindAccount(r.ValueOr("fund_account"));
  if (!account) {
    FailAnswer(a, format, kRefused, "资金帐号不存在");
    return false;
  }
  if (copy) *copy = *account;
  return true;
}

// The statement's lines cut into parts of whole lines: text frames of at most
// kBillFrameBytes, then the last line alone as the last part's one row (a
// row of plain rows cannot be empty, and the statement's empty lines stay in
// the frames).
std::vector<std::string> BillParts(const std::vector<std::string>& lines) {
  std::vector<std::string> parts(1);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::size_t width = platform::gbkWidth(lines[i]) + 2;
    if (bytes > 0 && bytes + width > kBillFrameBytes) {
      parts.emplace_back();
      bytes = 0;
    }
    parts.back() += lines[i] + "\r\n";
    bytes += width;
  }
  if (!lines.empty()) parts.push_back(lines.back() + "\r\n");
  return parts;
}

// One history row: an order and the fill that filled it.
struct HistoryRow {
  std::string date;
  std::int32_t entrustNo = 0, time = 0, hands = 0, multiplier = 1;
  std::string businessNo, contract, bs, direction, hedge, futuresAccount;
  char status = '8';
  double price = 0, fillPrice = 0, fee = 0;
  std::int32_t filled = 0;
};

// The trading code a position brought from earlier days was opened under:
// on the financial exchange a hedge went under its hedging code ("TB" ...),
// anything else under the exchange's main code ("TC" ...), as the trading
// codes query lists them.
std::string OpeningTradingCode(const std::string& account, const std::string& exchange,
                               const std::string& hedge) {
  const bool hedging = exchange == "F4" && hedge == "1";
  return std::string(hedging ? "TB" : "TC").append(exchange).append(LastDigits(account, 6));
}

std::string StatusName(char status) {
  static const std::map<char, const char*> names = {{'2', "已报"}, {'3', "已报待撤"}, {'4', "部成待撤"},
                                                    {'5', "部撤"}, {'6', "已撤"},     {'7', "部成"},
                                                    {'8', "已成"}, {'9', "废单"}};
  auto it = names.find(status);
  return it == names.end() ? std::string(1, status) : it->second;
}

// Where a history page starts: after the row a position names; the history
// window asks for its first page with "99999999". nullopt for a position
// that is no whole number.
std::optional<std::size_t> HistoryStart(const std::string& position) {
  if (position == "99999999") return 0;
  const auto after = ReadWholeCount(position);
  if (!after) return std::nullopt;
  return static_cast<std::size_t>(*after);
}

std::string Clock(std::int32_t hhmmss) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100);
  return buf;
}

// The account's orders (fills: false) or fills (true) between two dates, in
// date order: the positions brought from earlier days as they were opened,
// then the books of the trading date.
std::vector<HistoryRow> History(FxSim& sim, const std::string& account, const std::string& from,
                                const std::string& to, bool fills) {
  const Scenario& s = sim.GetScenario();
  auto inRange = [&](const std::string& date) {
    return (from.empty() || date >= from) && (to.empty() || date <= to);
  };
  std::vector<HistoryRow> rows;
  if (const SimAccount* a = s.FindAccount(account)) {
    std::int32_t n = 0;
    for (const SimHolding& h : a->holdings) {
      ++n;
      const SimContract* c = s.FindContract(h.contract);
      if (!c || !inRange(h.openDate)) continue;
      HistoryRow r;
      r.date = h.openDate;
      r.entrustNo = 900 + n;
      r.businessNo = "H" + std::to_string(n);
      r.time = 93000 + 100 * n;  // 09:31:00, 09:32:00 ... in the order the scenario lists them
      r.contract = h.contract;
      r.bs = h.side;
      r.direction = "1";
      r.hedge = h.hedge;
      r.futuresAccount = OpeningTradingCode(account, c->exchange, h.hedge);
      r.price = r.fillPrice = h.openPrice;
      r.hands = r.filled = h.hands;
      r.multiplier = c->multiplier;
      r.fee = Ledger::FeeOf(*c, h.openPrice, h.hands);
      rows.push_back(r);
    }
  }
  if (!inRange(s.tradingDate)) return rows;
  Ledger& books = sim.Books();
  if (fills) {
    for (const LedgerFill& f : books.Fills()) {
      if (f.account != account) continue;
      const SimContract* c = s.FindContract(f.contract);
      HistoryRow r;
      r.date = s.tradingDate;
      r.entrustNo = f.entrustNo;
      r.businessNo = std::string("B").append(std::to_string(f.no));
      r.time = f.time;
      r.contract = f.contract;
      r.bs = f.bs;
      r.direction = f.direction;
      r.hedge = f.hedge;
      r.futuresAccount = f.futuresAccount;
      r.fillPrice = f.price;
      r.filled = f.hands;
      r.multiplier = c ? c->multiplier : 1;
      r.fee = f.fee;
      rows.push_back(r);
    }
    return rows;
  }
  for (const auto& [no, o] : books.Orders()) {
    if (o.account != account) continue;
    HistoryRow r;
    r.date = s.tradingDate;
    r.entrustNo = o.no;
    r.time = o.time;
    r.contract = o.contract;
    r.bs = o.bs;
    r.direction = o.direction;
    r.hedge = o.hedge;
    r.futuresAccount = o.futuresAccount;
    r.price = o.price;
    r.hands = o.amount;
    r.filled = o.filled;
    r.fillPrice = o.filled > 0 ? o.filledValue / (o.multiplier * o.filled) : 0;
    r.multiplier = o.multiplier;
    r.status = o.status;
    r.fee = o.fees;
    rows.push_back(r);
  }
  return rows;
}

std::string NowHhmmssmmm() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d%02d%02d%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

void RegisterAccountInfoAnswers(FxSim& sim, Scenario&) {
  auto world = worlds.Fresh(sim);
  constexpr auto B1 = TBizFormat::Biz1;
  constexpr auto B2 = TBizFormat::Biz2;

  sim.SetHandler(fxdesk::FN_QUERY_TRADE_ACCOUNTS, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B2, &account)) return;
    SimTable t({{"futu_exch_type", 'S'},
                {"main_flag", 'S'},
                {"seat_no", 'S'},
                {"futures_account", 'S'},
                {"futures_rights", 'S'},
                {"futures_restricts", 'S'}});
    const std::string tail = LastDigits(account.fundAccount, 6);
    for (const char* exch : {"F1", "F2", "F3"})
      t.AddRow({exch, "1", "0001", "TC" + std::string(exch) + tail, "1", ""});
    // The financial exchange keeps one code for speculation ("A") and one
    // for hedging ("B").
    t.AddRow({"F4", "1", "0001", "TCF4" + tail, "A", ""});
    t.AddRow({"F4", "0", "0001", "TBF4" + tail, "B", ""});
    t.AddRow({"F1", "0", "0002", "TX" + tail, "1", ""});
    a.Ok(t.Pack(B2));
  });

  sim.SetHandler(fxdesk::FN_GET_CFMMC_KEY, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B1, &account)) return;
    SimTable t({{"company_id", 'S'}, {"cfmmc_key", 'S'}, {"key_id", 'I'}});
    t.AddRow({kCfmmcCompany, EncryptText("KEY" + account.fundAccount), kCfmmcKeyId});
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_GET_EXCHANGE_TIME, [&sim](const SimRequest& r, SimAnswer& a) {
    if (!KnownAccount(sim, r, a, B1)) return;
    SimTable t({{"futu_exch_type", 'S'}, {"futu_diff_time", 'I'}, {"curr_time", 'I'}});
    const std::string now = NowHhmmssmmm();
    for (const char* exch : {"F1", "F2", "F3", "F4"}) t.AddRow({exch, 0, ReadWholeCount(now).value_or(0)});
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_QUERY_SYSTEM_MESSAGES, [&sim](const SimRequest& r, SimAnswer& a) {
    if (!KnownAccount(sim, r, a, B1)) return;
    std::string date;
    {
      std::lock_guard lock(sim.StateMutex());
      date = sim.GetScenario().tradingDate;
    }
    SimTable t({{"last_date", 'S'}, {"remark", 'S'}});
    t.AddRow({date, "欢迎使用模拟交易系统"});
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_QUERY_IDENTITY_INFO, [&sim, world](const SimRequest& r, SimAnswer& a) {
    if (!KnownAccount(sim, r, a, B1)) return;
    std::string text = "模拟预留信息";
    {
      std::lock_guard lock(world->mutex);
      if (auto it = world->identity.find(r.ValueOr("fund_account")); it != world->identity.end())
        text = it->second;
    }
    SimTable t({{"remark", 'S'}});
    t.AddRow({text});
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_SET_IDENTITY_INFO, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B1, &account)) return;
    if (!SecretAdmitted(sim, r, a, B1, account.fundAccount, Secret::Trade, account.password,
                        r.ValueOr("password"), "交易密码错误"))
      return;
    const std::string text = r.ValueOr("remark");
    if (text.empty()) return FailAnswer(a, B1, kRefused, "预留验证信息不能为空");
    {
      std::lock_guard lock(world->mutex);
      world->identity[account.fundAccount] = text;
    }
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_CHANGE_PASSWORD, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B1, &account)) return;
    const bool fund = r.ValueOr("password_type") == "1";
    const std::string given = r.ValueOr("password");
    const std::string stored = fund ? account.fundPassword : account.password;
    // On a connection that has not proved the account the old password is a
    // guess at the trade password, whichever password it would change.
    const bool fundRow = fund && AccountProven(sim, r.session.id, account.fundAccount);
    const SecretCheck check = CheckSecret(
        sim, r, account.fundAccount, fundRow ? Secret::Fund : Secret::Trade,
        [&] { return given == account.password || given == stored; }, std::string_view(given));
    if (!SecretAdmitted(a, B1, check, "原密码错误")) return;
    const std::string newPassword = r.ValueOr("new_password");
    if (newPassword.size() < 6) return FailAnswer(a, B1, kRefused, "新密码长度不足");
    {
      std::lock_guard lock(sim.StateMutex());
      SimAccount* held = sim.GetScenario().FindAccount(account.fundAccount);
      if (!held) return FailAnswer(a, B1, kRefused, "资金帐号不存在");
      (fund ? held->fundPassword : held->password) = newPassword;
    }
    // The links that proved the old trade password are strangers to the new
    // one; the trader's other programs that still send it are told so.
    if (!fund) GuardPasswordChanged(sim, r.session.id, account.fundAccount, account.password, newPassword);
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_CHECK_FUND_PASSWORD, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B1, &account)) return;
    if (!SecretAdmitted(sim, r, a, B1, account.fundAccount, Secret::Fund, account.fundPassword,
                        r.ValueOr("fund_password"), "资金密码错误"))
      return;
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_QRT_CONFIRM_BILL, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B2, &account)) return;
    if (!SecretAdmitted(sim, r, a, B2, account.fundAccount, Secret::Trade, account.password,
                        r.ValueOr("password"), "交易密码错误"))
      return;
    if (!account.billConfirmRefusal.empty()) return FailAnswer(a, B2, kRefused, account.billConfirmRefusal);
    {
      std::lock_guard state(sim.StateMutex());
      if (SimAccount* held = sim.GetScenario().FindAccount(account.fundAccount)) held->billToConfirm = false;
    }
    a.Ok(PackReturn(B2, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_QUERY_SETTLEMENT_BILL, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B1, &account)) return;
    const std::string key = r.ValueOr("vc_frame");
    const auto frame = ReadWholeCount(key);
    if (!frame) return FailAnswer(a, B1, kRefused, "帐单帧号无效");
    const int part = *frame;
    if (part == 0) {
      int delayMs = 0;
      {
        std::lock_guard state(sim.StateMutex());
        delayMs = sim.GetScenario().billDelayMs;
      }
      if (delayMs > 0 && !sim.Hold(std::chrono::milliseconds(delayMs))) return a.Drop();
    }
    StatementRequest asked{account.fundAccount, r.ValueOr("begin_date"), r.ValueOr("end_date"), false};
    asked.monthly = asked.fromDate != asked.toDate;
    std::lock_guard lock(world->mutex);
    Bill& bill = world->bills[account.fundAccount];
    if (part == 0 || bill.from != asked.fromDate || bill.to != asked.toDate) {
      SimRefusal why;
      std::vector<std::string> lines;
      {
        std::lock_guard state(sim.StateMutex());
        lines = SettlementStatement(sim.Books(), asked, sim.Prices(), &why);
      }
      if (why) {
        bill = {};
        return FailAnswer(a, B1, why.errorNo, why.text);
      }
      bill = {asked.fromDate, asked.toDate, BillParts(lines)};
    }
    if (part < 0 || part >= static_cast<int>(bill.parts.size()))
      return FailAnswer(a, B1, kRefused, "帐单帧号无效");
    const std::string& text = bill.parts[static_cast<std::size_t>(part)];
    if (part + 1 < static_cast<int>(bill.parts.size())) {
      SimTable t({{"l_customer_id", 'I'}, {"check_tab_data", 'S', 4096}, {"vc_frame", 'S'}});
      t.AddRow({ReadWholeCount(account.fundAccount).value_or(0), text, std::to_string(part)});
      return a.Ok(t.Pack(B1));
    }
    SimTable t({{"check_tab_data", 'S', 4096}});
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find("\r\n", at);
      t.AddRow({text.substr(at, end - at)});
      at = end + 2;
    }
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_QUERY_COMBINATION_CODES, [&sim](const SimRequest& r, SimAnswer& a) {
    if (!KnownAccount(sim, r, a, B1)) return;
    const std::string exch = r.ValueOr("futu_exch_type");
    SimTable t({{"arbicontract_id", 'S'}, {"futu_exch_type", 'S'}});
    std::lock_guard lock(sim.StateMutex());
    for (const auto& c : sim.GetScenario().combinations)
      if (exch.empty() || c.exchange == exch) t.AddRow({c.code, c.exchange});
    if (t.RowCount() == 0) return FailAnswer(a, B1, kRefused, "没有组合合约");
    a.Ok(t.Pack(B1));
  });

  // The history queries, paged by position_str (a running number).
  auto history = [&sim](const SimRequest& r, SimAnswer& a, bool fills) -> std::vector<HistoryRow> {
    if (!KnownAccount(sim, r, a, B1)) return {};
    const std::string begin = r.ValueOr("begin_date"), end = r.ValueOr("end_date");
    if (!begin.empty() && !end.empty() && begin > end) {
      FailAnswer(a, B1, kRefused, "起始日期大于结束日期");
      return {};
    }
    std::lock_guard lock(sim.StateMutex());
    auto rows = History(sim, r.ValueOr("fund_account"), begin, end, fills);
    const auto from = HistoryStart(r.ValueOr("position_str"));
    const auto limit = ReadWholeCount(r.ValueOr("request_num"));
    if (!from || !limit) {
      FailField(a, B1, !from ? "position_str" : "request_num");
      return {};
    }
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(*from, rows.size())));
    if (*limit > 0 && rows.size() > static_cast<std::size_t>(*limit))
      rows.resize(static_cast<std::size_t>(*limit));
    return rows;
  };
  sim.SetHandler(fxdesk::FN_QUERY_HISTORY_ENTRUSTS, [history](const SimRequest& r, SimAnswer& a) {
    const auto rows = history(r, a, false);
    if (a.returnCode != 0) return;
    SimTable t({{"init_date", 'I'},
                {"entrust_time", 'S'},
                {"entrust_no", 'I'},
                {"contract_code", 'S'},
                {"entrust_bs", 'S'},
                {"futures_direction", 'S'},
                {"futu_entrust_price", 'F', 20, 2},
                {"entrust_amount", 'I'},
                {"business_amount", 'I'},
                {"business_balance", 'F', 20, 2},
                {"amount_per_hand", 'I'},
                {"entrust_status", 'S'},
                {"status_name", 'S'},
                {"hold_balance", 'F', 20, 2},
                {"hedge_type", 'S'},
                {"confirm_no", 'S'},
                {"frozen_fare", 'F', 20, 2},
                {"position_str", 'S'},
                {"futu_entrust_prop", 'S'},
                {"futures_account", 'S'}});
    AddSimOrderKindColumns(t);
    std::size_t index = HistoryStart(r.ValueOr("position_str")).value_or(0);
    for (const HistoryRow& h : rows) {
      std::vector<TBizValue> row{ReadWholeCount(h.date).value_or(0),
                                 Clock(h.time),
                                 h.entrustNo,
                                 h.contract,
                                 h.bs,
                                 h.direction,
                                 h.price,
                                 h.hands,
                                 h.filled,
                                 RoundCents(h.fillPrice * h.multiplier * h.filled),
                                 h.multiplier,
                                 std::string(1, h.status),
                                 StatusName(h.status),
                                 0.0,
                                 h.hedge,
                                 std::string("C").append(std::to_string(h.entrustNo)),
                                 h.fee,
                                 std::to_string(++index),
                                 SimEntrustProp(h.price),
                                 h.futuresAccount};
      AppendSimOrderKinds(row);
      t.AddRow(std::move(row));
    }
    a.Ok(t.Pack(B1));
  });
  sim.SetHandler(fxdesk::FN_QUERY_HISTORY_BUSINESS, [history](const SimRequest& r, SimAnswer& a) {
    const auto rows = history(r, a, true);
    if (a.returnCode != 0) return;
    SimTable t({{"futu_business_no", 'S'},
                {"init_date", 'I'},
                {"business_time", 'I'},
                {"entrust_no", 'I'},
                {"contract_code", 'S'},
                {"entrust_bs", 'S'},
                {"futures_direction", 'S'},
                {"open_drop_price", 'F', 20, 2},
                {"business_amount", 'I'},
                {"frozen_fare", 'F', 20, 2},
                {"position_str", 'S'},
                {"hedge_type", 'S'},
                {"futures_account", 'S'}});
    std::size_t index = HistoryStart(r.ValueOr("position_str")).value_or(0);
    for (const HistoryRow& h : rows)
      t.AddRow({h.businessNo, ReadWholeCount(h.date).value_or(0), h.time, h.entrustNo, h.contract, h.bs,
                h.direction, h.fillPrice, h.filled, h.fee, std::to_string(++index), h.hedge,
                h.futuresAccount});
    a.Ok(t.Pack(B1));
  });
}

}  // namespace fxsim
