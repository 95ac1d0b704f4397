// Account and information answers: trading codes (634100), the margin
// centre's key (1532), exchange clocks (1528), system message and last bill
// date (1016), identity text (1535, 1057), password change and check (201,
// 1056), the bill confirmation (634003), the settlement bill in frames
// (1521), combination codes (1533) and the history queries (1505, 1507).
//
// The world: the scenario's accounts and contracts; per account the sim
// keeps the identity text and whether the day's bill is confirmed. Trading
// codes are made up per exchange from the account ("TC" + exchange + the
// account's last six digits), with one extra row of F1 without the main flag.
// The settlement bill is a text of kBillLines lines answered in frames of
// kBillFrameLines lines: the request's vc_frame numbers the part (from 0);
// every part but the last carries l_customer_id and its own number in
// vc_frame (the client asks for that number plus one next); the last part
// comes as plain rows.

#include <chrono>
#include <cstdio>
#include <ctime>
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
#include "tradelink/toolkit/Cl_crypt32.h"

namespace fxsim {

namespace {

constexpr int kBillLines = 25;
constexpr int kBillFrameLines = 10;
constexpr char kCfmmcCompany[] = "0180";
constexpr std::int32_t kCfmmcKeyId = 4002;

struct AccountInfoWorld {
  std::mutex mutex;
  std::map<std::string, std::string> identity;  // by fund account
  std::map<std::string, bool> billConfirmed;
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

std::string BillLine(const std::string& account, int i) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s 结算单第%02d行 ----------", account.c_str(), i + 1);
  return buf;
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
    for (const char* exch : {"F1", "F2", "F3", "F4"})
      t.AddRow({exch, "1", "0001", "TC" + std::string(exch) + tail, "1", ""});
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
    for (const char* exch : {"F1", "F2", "F3", "F4"}) t.AddRow({exch, 0, std::stoi(now)});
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
    if (r.ValueOr("password") != account.password) return FailAnswer(a, B1, kRefused, "交易密码错误");
    const std::string text = r.ValueOr("remark");
    if (text.empty()) return FailAnswer(a, B1, kRefused, "预留验证信息不能为空");
    {
      std::lock_guard lock(world->mutex);
      world->identity[account.fundAccount] = text;
    }
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_CHANGE_PASSWORD, [&sim](const SimRequest& r, SimAnswer& a) {
    std::lock_guard lock(sim.StateMutex());
    SimAccount* account = sim.GetScenario().FindAccount(r.ValueOr("fund_account"));
    if (!account) return FailAnswer(a, B1, kRefused, "资金帐号不存在");
    const bool fund = r.ValueOr("password_type") == "1";
    std::string& stored = fund ? account->fundPassword : account->password;
    const std::string newPassword = r.ValueOr("new_password");
    if (r.ValueOr("password") != account->password && r.ValueOr("password") != stored)
      return FailAnswer(a, B1, kRefused, "原密码错误");
    if (newPassword.size() < 6) return FailAnswer(a, B1, kRefused, "新密码长度不足");
    stored = newPassword;
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_CHECK_FUND_PASSWORD, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B1, &account)) return;
    if (r.ValueOr("fund_password") != account.fundPassword)
      return FailAnswer(a, B1, kRefused, "资金密码错误");
    a.Ok(PackReturn(B1, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_QRT_CONFIRM_BILL, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B2, &account)) return;
    if (r.ValueOr("password") != account.password) return FailAnswer(a, B2, kRefused, "交易密码错误");
    {
      std::lock_guard lock(world->mutex);
      world->billConfirmed[account.fundAccount] = true;
    }
    a.Ok(PackReturn(B2, 0, ""));
  });

  sim.SetHandler(fxdesk::FN_QUERY_SETTLEMENT_BILL, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!KnownAccount(sim, r, a, B1, &account)) return;
    const std::string key = r.ValueOr("vc_frame");
    int part = 0;
    if (!key.empty()) {
      try {
        part = std::stoi(key);
      } catch (const std::exception&) {
        return FailAnswer(a, B1, kRefused, "帐单帧号无效");
      }
    }
    if (part < 0 || part >= (kBillLines + kBillFrameLines - 1) / kBillFrameLines)
      return FailAnswer(a, B1, kRefused, "帐单帧号无效");
    const int first = part * kBillFrameLines;
    const int last = first + kBillFrameLines;
    if (last < kBillLines) {
      std::string frame;
      for (int i = first; i < last; ++i) frame += BillLine(account.fundAccount, i) + "\r\n";
      SimTable t({{"l_customer_id", 'I'}, {"check_tab_data", 'S', 4096}, {"vc_frame", 'S'}});
      t.AddRow({1, frame, std::to_string(part)});
      return a.Ok(t.Pack(B1));
    }
    SimTable t({{"check_tab_data", 'S', 4096}});
    for (int i = first; i < kBillLines; ++i) t.AddRow({BillLine(account.fundAccount, i)});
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

  auto history = [&sim](std::int32_t functionNo) {
    return [&sim, functionNo](const SimRequest& r, SimAnswer& a) {
      if (!KnownAccount(sim, r, a, B1)) return;
      const std::string begin = r.ValueOr("begin_date"), end = r.ValueOr("end_date");
      if (!begin.empty() && !end.empty() && begin > end)
        return FailAnswer(a, B1, kRefused, "起始日期大于结束日期");
      SimTable t({{"init_date", 'I'},
                  {"entrust_no", 'I'},
                  {"contract_code", 'S'},
                  {"entrust_bs", 'S'},
                  {"futures_direction", 'S'},
                  {"futu_entrust_price", 'F', 20, 2},
                  {"entrust_amount", 'I'},
                  {"business_amount", 'I'},
                  {"entrust_status", 'S'},
                  {"position_str", 'S'},
                  {"entrust_time", 'S'},
                  {"status_name", 'S'},
                  {"futu_business_no", 'S'},
                  {"business_time", 'S'},
                  {"open_drop_price", 'F', 20, 2},
                  {"frozen_fare", 'F', 20, 2}});
      std::lock_guard lock(sim.StateMutex());
      const auto& contracts = sim.GetScenario().contracts;
      const int date = std::atoi(begin.empty() ? sim.GetScenario().tradingDate.c_str() : begin.c_str());
      const bool fills = functionNo == fxdesk::FN_QUERY_HISTORY_BUSINESS;
      for (std::size_t i = 0; i < contracts.size() && i < 3; ++i)
        t.AddRow({date, static_cast<std::int32_t>(100 + i), contracts[i].code, i % 2 ? "2" : "1", "1",
                  contracts[i].preSettlement, 1, fills ? 1 : 0, "8", std::to_string(i + 1),
                  "0930" + std::to_string(10 + i), fills ? "已成" : "已报", "B" + std::to_string(500 + i),
                  std::to_string(93010 + i), contracts[i].preSettlement, 2.5});
      a.Ok(t.Pack(B1));
    };
  };
  sim.SetHandler(fxdesk::FN_QUERY_HISTORY_ENTRUSTS, history(fxdesk::FN_QUERY_HISTORY_ENTRUSTS));
  sim.SetHandler(fxdesk::FN_QUERY_HISTORY_BUSINESS, history(fxdesk::FN_QUERY_HISTORY_BUSINESS));
}

}  // namespace fxsim
