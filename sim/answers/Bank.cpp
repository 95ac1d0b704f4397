// Bank and booking answers: the bank accounts of both sides (452, 1527), bank
// balance (1013), transfers (1011) and their list (1012), the guaranteed
// funds (1534), the fund journal (404) and booked withdrawals (1525, 1051,
// 1052, 1053).
//
// The world: every account has two bank accounts and a bank balance of
// kBankBalance; a transfer needs the account's fund password and moves money
// between the bank balance and the account's transfer total (bank to futures
// "1", futures to bank "2"). Transfers and bookings are kept per account with
// serial numbers from 1; the journal lists the transfers.

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Answers.h"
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

struct Transfer {
  std::int32_t serial = 0;
  std::string direction;  // "1" bank to futures, "2" futures to bank
  double amount = 0;
  std::string bankNo;
};

struct Booking {
  std::int32_t serial = 0;
  std::string kind;  // "R" registration, "W" withdrawal
  std::string bankNo;
  double balance = 0;
  std::string status = "0";  // "0" valid, "1" cancelled
};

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

bool KnownBank(const std::string& no) {
  for (const auto& b : kBanks)
    if (no == b.no) return true;
  return false;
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
    if (r.ValueOr("fund_password") != account.fundPassword) return Fail(a, "资金密码错误");
    if (!KnownBank(r.ValueOr("bank_no"))) return Fail(a, "银行代码无效");
    std::lock_guard lock(world->mutex);
    SimTable t({{"enable_balance", 'F', 20, 2}});
    t.AddRow({world->accounts[account.fundAccount].bankBalance});
    a.Ok(t.Pack(B1));
  });

  sim.SetHandler(fxdesk::FN_REQUEST_TRANSFER, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    if (r.ValueOr("fund_password") != account.fundPassword) return Fail(a, "资金密码错误");
    const std::string bank = r.ValueOr("bank_no"), direction = r.ValueOr("transfer_direction");
    if (!KnownBank(bank)) return Fail(a, "银行代码无效");
    if (direction != "1" && direction != "2") return Fail(a, "转帐方向无效");
    const double amount = std::atof(r.ValueOr("occur_balance", "0").c_str());
    if (!(amount > 0)) return Fail(a, "转帐金额必须大于0");
    std::lock_guard lock(world->mutex);
    AccountBank& ab = world->accounts[account.fundAccount];
    if (direction == "1" && amount > ab.bankBalance) return Fail(a, "银行余额不足");
    ab.bankBalance += direction == "1" ? -amount : amount;
    Transfer tr{world->nextSerial++, direction, amount, bank};
    ab.transfers.push_back(tr);
    SimTable t({{"serial_no", 'I'}});
    t.AddRow({tr.serial});
    a.Ok(t.Pack(B1));
  });

  auto transferRows = [](const std::vector<Transfer>& list, bool journal) {
    SimTable t({{"serial_no", 'I'},
                {"transfer_direction", 'S'},
                {"occur_balance", 'F', 20, 2},
                {"bank_no", 'S'},
                {"trans_status", 'S'},
                {"remark", 'S'},
                {"position_str", 'S'}});
    for (const auto& tr : list)
      t.AddRow({tr.serial, tr.direction, journal && tr.direction == "2" ? -tr.amount : tr.amount, tr.bankNo,
                "2", tr.direction == "1" ? "银行转期货" : "期货转银行", std::to_string(tr.serial)});
    return t;
  };

  sim.SetHandler(fxdesk::FN_QUERY_TRANSFER_REQUESTS,
                 [&sim, world, transferRows](const SimRequest& r, SimAnswer& a) {
                   SimAccount account;
                   if (!Account(sim, r, a, account)) return;
                   std::lock_guard lock(world->mutex);
                   a.Ok(transferRows(world->accounts[account.fundAccount].transfers, false).Pack(B1));
                 });

  sim.SetHandler(fxdesk::FN_QUERY_CURRENTS, [&sim, world, transferRows](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    std::lock_guard lock(world->mutex);
    a.Ok(transferRows(world->accounts[account.fundAccount].transfers, true).Pack(B1));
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
    std::lock_guard lock(world->mutex);
    SimTable t({{"serial_no", 'I'},
                {"draw_type", 'S'},
                {"bank_no", 'S'},
                {"max_balance", 'F', 20, 2},
                {"treat_status", 'S'},
                {"position_str", 'S'}});
    for (const auto& b : world->accounts[account.fundAccount].bookings)
      t.AddRow({b.serial, b.kind, b.bankNo, b.balance, b.status, std::to_string(b.serial)});
    a.Ok(t.Pack(B1));
  });

  auto book = [&sim, world](const std::string& kind, const char* amountField) {
    return [&sim, world, kind, amountField](const SimRequest& r, SimAnswer& a) {
      SimAccount account;
      if (!Account(sim, r, a, account)) return;
      if (!KnownBank(r.ValueOr("bank_no"))) return Fail(a, "银行代码无效");
      if (kind == "W" && r.ValueOr("fund_password") != account.fundPassword) return Fail(a, "资金密码错误");
      const double amount = std::atof(r.ValueOr(amountField, "0").c_str());
      if (!(amount > 0)) return Fail(a, "预约金额必须大于0");
      std::lock_guard lock(world->mutex);
      Booking b{world->nextSerial++, kind, r.ValueOr("bank_no"), amount, "0"};
      world->accounts[account.fundAccount].bookings.push_back(b);
      SimTable t({{"serial_no", 'I'}});
      t.AddRow({b.serial});
      a.Ok(t.Pack(B1));
    };
  };
  sim.SetHandler(fxdesk::FN_REGISTER_APPOINTMENT, book("R", "max_balance"));
  sim.SetHandler(fxdesk::FN_APPOINT_WITHDRAWAL, book("W", "occur_balance"));

  sim.SetHandler(fxdesk::FN_CANCEL_APPOINTMENT, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!Account(sim, r, a, account)) return;
    const std::int32_t serial = std::atoi(r.ValueOr("serial_no", "0").c_str());
    std::lock_guard lock(world->mutex);
    for (auto& b : world->accounts[account.fundAccount].bookings)
      if (b.serial == serial && b.status == "0") {
        b.status = "1";
        return a.Ok(PackReturn(B1, 0, ""));
      }
    Fail(a, "预约流水不存在");
  });
}

}  // namespace fxsim
