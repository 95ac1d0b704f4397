// Bank and booking answers: the bank accounts of both sides (452, 1527), bank
// balance (1013), transfers (1011) and their list (1012), the guaranteed
// funds (1534), the fund journal (404) and booked withdrawals (1525, 1051,
// 1052, 1053).
//
// The world: every account has two bank accounts and a bank balance of
// kBankBalance; a transfer needs the account's fund password and moves money
// between the bank balance and the account's books (bank to futures "1" is a
// deposit, futures to bank "2" a withdrawal, refused above the withdrawable
// money). Transfers and bookings are kept per account with serial numbers
// from 1. A bank balance query is kept in the transfer list too, as a back
// end logs it: the client shows the balance there, the type "查银行余额" and
// the balance as the amount. The fund journal (404) is the books' journal of deposits,
// withdrawals, fees and close profits. A booking is registered on the
// scenario's trading date as confirmed ("1"); it may be cancelled ("3") while
// pending ("0") or confirmed, and executed ("2") once while confirmed, with
// the fund password and at most the booked amount: the execution withdraws
// the amount from the books.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Numbers.h"
#include "sim/answers/Proofs.h"
#include "tradelink/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr double kBankBalance = 500000.0;
constexpr char kGuaranteedFunds[] = "1000.00";

struct SimBank {
  const char* no;
  const char* account;
  const char* name;
};
constexpr SimBank kBanks[] = {{"01", "6222000011112222", "工商银行"}, {"02", "6227000033334444", "建设银行"}};

// The transfer list's types: bank to futures, futures to bank, a bank balance
// query.
constexpr std::pair<const char*, const char*> kTransferNames[] = {
    {"1", "银行转期货"}, {"2", "期货转银行"}, {"4", "查银行余额"}};

struct Transfer {
  std::int32_t serial = 0;
  std::string direction;  // a code of kTransferNames
  double amount = 0;      // of a balance query: the balance
  std::string bankNo;
  std::int32_t time = 0;  // HHMMSS
};

struct Booking {
  std::int32_t serial = 0;
  std::string drawType;  // "0" 手工转帐, "3" 银期转帐, "4" 电子入金
  std::string bankNo;
  double balance = 0;
  std::string currDate;     // registered on
  std::string precontDate;  // booked for
  std::string executeDate;  // executed on
  std::string remark;
  std::string status = "1";  // see kBookingStatus
};

constexpr std::pair<const char*, const char*> kBookingStatus[] = {
    {"0", "未处理"}, {"1", "已确认"}, {"2", "已取款"}, {"3", "已作废"}};
constexpr std::pair<const char*, const char*> kDrawTypes[] = {
    {"0", "手工转帐"}, {"3", "银期转帐"}, {"4", "电子入金"}};

template <std::size_t N>
std::string NameOf(const std::pair<const char*, const char*> (&table)[N], const std::string& code) {
  for (const auto& [c, name] : table)
    if (code == c) return name;
  return {};
}

// An eight-digit date, or empty (no bound).
std::string DateBound(const std::string& text) {
  if (text.size() != 8) return {};
  for (char c : text)
    if (c < '0' || c > '9') return {};
  return text;
}

struct AccountBank {
  double bankBalance = kBankBalance;
  std::vector<Transfer> transfers;
  std::vector<Booking> bookings;
};

struct BankWorld {
  std::mutex mutex;
  std::map<std::string, AccountBank> accounts;
  std::int32_t nextSerial = 1;
};

SimWorlds<BankWorld> worlds;

constexpr auto B1 = TBizFormat::Biz1;

void Fail(SimAnswer& a, const std::string& text) { FailAnswer(a, B1, kRefused, text); }

bool Account(FxSim& sim, const SimRequest& r, SimAnswer& a, SimAccount& out) {
  std::lock_guard lock(sim.StateMutex());
  const SimAccount* account = sim.GetScenario().FindAccount(r.ValueOr("fund_account"));
  if (!account) {
    Fail(a, "资金帐号不存在");
    return false;
  }
  out = *account;
  return true;
}

// The fund password the request carries must be the account's; a wrong one
// counts toward the lock of the account's fund-password requests.
bool FundPasswordAdmitted(const FxSim& sim, const SimRequest& r, SimAnswer& a, const SimAccount& account) {
  return SecretAdmitted(sim, r, a, B1, account.fundAccount, Secret::Fund, account.fundPassword,
                        r.ValueOr("fund_password"), "资金密码错误");
}

bool KnownBank(const std::string& no) {
  for (const auto& b : kBanks)
    if (no == b.no) return true;
  return false;
}

std::string BankName(const std::string& no) {
  for (const auto& b : kBanks)
    if (no == b.no) return b.name;
  return {};
}

std::string TimeText(std::int32_t hhmmss) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100);
  return buf;
}

// Moves money into (amount > 0) or out of the account's books.
SimRefusal Book(FxSim& sim, const std::string& account, double amount, const std::string& remark) {
  std::lock_guard lock(sim.StateMutex());
  return sim.Books().Transfer(account, amount, sim.TimeOfDay(), remark, sim.Prices());
}

SimTable BankRows() {
  SimTable t({{"bank_no", 'S'}, {"bank_account", 'S'}, {"bank_name", 'S'}});
  for (const auto& b : kBanks) t.AddRow({b.no, b.account, b.name});
  return t;
}

}  // namespace

void RegisterBankAnswers(FxSim& sim, Scenario&) {
  auto world = worlds.Fresh(sim);

  auto banks = [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (Account(sim, r, a, account)) a.Ok(BankRows().Pack(B1));
  };
  sim.SetHandler(fxdesk::FN_QUERY_TRANSFER_ACCOUNTS, banks);
  sim.SetHandler(fxdesk::FN_QUERY_FUTURES_BANK_ACCOUNTS, banks);

  sim.SetHandler(fxdesk::FN_QUERY_BANK_BALANCE, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    // The VIP edition's bank page sends the balance query without the fund
    // password: the trade password, checked on admission, vouches for it.
    const bool vouched = r.session.edition == Edition::Vip && r.ValueOr("fund_password").empty();
    if (!vouched && !FundPasswordAdmitted(sim, r, a, account)) return;
    if (!KnownBank(r.ValueOr("bank_no"))) return Fail(a, "银行代码无效");
    std::lock_guard lock(world->mutex);
    AccountBank& ab = world->accounts[account.fundAccount];
    ab.transfers.push_back({world->nextSerial++, "4", ab.bankBalance, r.ValueOr("bank_no"), sim.TimeOfDay()});
    SimTable t({{"enable_balance", 'F', 20, 2}});
    t.AddRow({ab.bankBalance});
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_REQUEST_TRANSFER, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    if (!FundPasswordAdmitted(sim, r, a, account)) return;
    const std::string bank = r.ValueOr("bank_no"), direction = r.ValueOr("transfer_direction");
    if (!KnownBank(bank)) return Fail(a, "银行代码无效");
    if (direction != "1" && direction != "2") return Fail(a, "转帐方向无效");
    const double amount = ReadWholeMoney(r.ValueOr("occur_balance")).value_or(0);
    if (!(amount > 0)) return Fail(a, "转帐金额必须大于0");
    std::lock_guard lock(world->mutex);
    AccountBank& ab = world->accounts[account.fundAccount];
    if (direction == "1" && amount > ab.bankBalance) return Fail(a, "银行余额不足");
    const std::string remark = direction == "1" ? "银行转期货" : "期货转银行";
    if (SimRefusal why = Book(sim, account.fundAccount, direction == "1" ? amount : -amount, remark))
      return FailAnswer(a, B1, why.errorNo, why.text);
    ab.bankBalance += direction == "1" ? -amount : amount;
    Transfer tr{world->nextSerial++, direction, amount, bank, sim.TimeOfDay()};
    ab.transfers.push_back(tr);
    SimTable t({{"serial_no", 'I'}});
    t.AddRow({tr.serial});
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_QUERY_TRANSFER_REQUESTS, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    std::lock_guard lock(world->mutex);
    SimTable t({{"entrust_time", 'S'},
                {"entrust_no", 'I'},
                {"trans_name", 'S'},
                {"entrust_name", 'S'},
                {"occur_balance", 'F', 20, 2},
                {"cancel_info", 'S'},
                {"bank_name", 'S'},
                {"position_str", 'S'}});
    for (const auto& tr : world->accounts[account.fundAccount].transfers)
      t.AddRow({TimeText(tr.time), tr.serial, NameOf(kTransferNames, tr.direction), "成功", tr.amount, "",
                BankName(tr.bankNo), std::to_string(tr.serial)});
    a.Ok(t.Pack(B1));
  });

  // The fund journal: the books' deposits, withdrawals, fees and close
  // profits with the balance after each, paged by position_str.
  sim.SetHandler(fxdesk::FN_QUERY_CURRENTS, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    std::lock_guard lock(sim.StateMutex());
    const auto& journal = sim.Books().Account(account.fundAccount).journal;
    const auto from = ReadWholeCount(r.ValueOr("position_str"));
    if (!from) return FailField(a, B1, "position_str");
    const auto limit = ReadWholeCount(r.ValueOr("request_num"));
    if (!limit) return FailField(a, B1, "request_num");
    SimTable t({{"serial_no", 'I'},
                {"business_flag", 'S'},
                {"business_name", 'S'},
                {"occur_balance", 'F', 20, 2},
                {"post_balance", 'F', 20, 2},
                {"remark", 'S'},
                {"position_str", 'S'}});
    for (std::size_t i = static_cast<std::size_t>(*from);
         i < journal.size() && (*limit <= 0 || t.RowCount() < static_cast<std::size_t>(*limit)); ++i) {
      const LedgerJournalLine& j = journal[i];
      t.AddRow({j.serial, j.flag, j.name, j.amount, j.postBalance, j.remark, std::to_string(i + 1)});
    }
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_QUERY_GUARANTEED_FUNDS, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    SimTable t({{"bk_lower_limit_out", 'S'}});
    t.AddRow({kGuaranteedFunds});
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_QUERY_APPOINTMENTS, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    const std::string from = DateBound(r.ValueOr("begin_date")), to = DateBound(r.ValueOr("end_date"));
    std::lock_guard lock(world->mutex);
    SimTable t({{"serial_no", 'I'},
                {"curr_date", 'S'},
                {"draw_type", 'S'},
                {"draw_type_name", 'S'},
                {"bank_no", 'S'},
                {"max_balance", 'F', 20, 2},
                {"precont_date", 'S'},
                {"execute_date", 'S'},
                {"treat_status", 'S'},
                {"treat_status_name", 'S'},
                {"remark", 'S'},
                {"position_str", 'S'}});
    for (const auto& b : world->accounts[account.fundAccount].bookings) {
      if ((!from.empty() && b.currDate < from) || (!to.empty() && b.currDate > to)) continue;
      t.AddRow({b.serial, b.currDate, b.drawType, NameOf(kDrawTypes, b.drawType), b.bankNo, b.balance,
                b.precontDate, b.executeDate, b.status, NameOf(kBookingStatus, b.status), b.remark,
                std::to_string(b.serial)});
    }
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_REGISTER_APPOINTMENT, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    if (!KnownBank(r.ValueOr("bank_no"))) return Fail(a, "银行代码无效");
    const double amount = ReadWholeMoney(r.ValueOr("max_balance")).value_or(0);
    if (!(amount > 0)) return Fail(a, "预约金额必须大于0");
    std::string today;
    {
      std::lock_guard lock(sim.StateMutex());
      today = sim.GetScenario().tradingDate;
    }
    std::lock_guard lock(world->mutex);
    Booking b{world->nextSerial++,
              r.ValueOr("draw_type"),
              r.ValueOr("bank_no"),
              amount,
              today,
              r.ValueOr("precont_date"),
              "",
              r.ValueOr("remark"),
              "1"};
    world->accounts[account.fundAccount].bookings.push_back(b);
    SimTable t({{"serial_no", 'I'}});
    t.AddRow({b.serial});
    a.Ok(t.Pack(B1));
  });

  // Executes a confirmed booking: the amount comes as a withdrawal ("-3000").
  sim.SetHandler(fxdesk::FN_APPOINT_WITHDRAWAL, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    if (!FundPasswordAdmitted(sim, r, a, account)) return;
    const auto serial = ReadWholeCount(r.ValueOr("serial_no"));
    if (!serial) return FailField(a, B1, "serial_no");
    const double amount = -ReadWholeMoney(r.ValueOr("occur_balance")).value_or(0);
    if (!(amount > 0)) return Fail(a, "取款金额必须大于0");
    std::string today;
    {
      std::lock_guard lock(sim.StateMutex());
      today = sim.GetScenario().tradingDate;
    }
    std::lock_guard lock(world->mutex);
    for (auto& b : world->accounts[account.fundAccount].bookings) {
      if (b.serial != *serial) continue;
      if (b.status != "1") return Fail(a, "预约状态不允许取款");
      if (amount > b.balance + 1e-9) return Fail(a, "取款金额超过预约金额");
      if (SimRefusal why = Book(sim, account.fundAccount, -amount, "预约取款"))
        return FailAnswer(a, B1, why.errorNo, why.text);
      world->accounts[account.fundAccount].bankBalance += amount;
      b.status = "2";
      b.executeDate = today;
      return a.Ok(PackReturn(B1, 0, ""));
    }
    Fail(a, "预约流水不存在");
  });

  sim.SetHandler(fxdesk::FN_CANCEL_APPOINTMENT, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    const auto serial = ReadWholeCount(r.ValueOr("serial_no"));
    if (!serial) return FailField(a, B1, "serial_no");
    std::lock_guard lock(world->mutex);
    for (auto& b : world->accounts[account.fundAccount].bookings)
      if (b.serial == *serial && (b.status == "0" || b.status == "1")) {
        b.status = "3";
        return a.Ok(PackReturn(B1, 0, ""));
      }
    Fail(a, "预约流水不存在");
  });
}

}  // namespace fxsim
