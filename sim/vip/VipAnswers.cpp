// The VIP edition's answers: the checks of every request, fxdesk's answers
// under the edition's numbers, the trading codes, the client report and the
// push link's subscriptions.

#include "sim/vip/VipAnswers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/TextUtil.h"
#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Numbers.h"
#include "sim/answers/Proofs.h"
#include "sim/vip/VipEdition.h"
#include "sim/vip/VipSupport.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/link/records/uFunctionNumbers.h"

namespace fxsim {

namespace {

constexpr auto B1 = TBizFormat::Biz1;

// The first page of a paged query of the VIP edition.
constexpr std::string_view kFirstPage = "99999999";

struct VipWorld {
  std::mutex mutex;
  std::map<std::string, std::string> lastLogin;  // "ip;yyyymmdd;hhmmss" by fund account
};

SimWorlds<VipWorld> worlds;

std::string LastDigits(const std::string& s, std::size_t n) {
  return s.size() > n ? s.substr(s.size() - n) : s;
}

// ---- fxdesk's answers under the VIP edition's numbers

// The request as fxdesk's handler reads it.
using Adapt = std::function<void(FxSim&, SimRequest&)>;

// A field under fxdesk's name; the VIP edition's first page is fxdesk's "".
void Rename(SimRequest& r, std::string_view from, std::string_view to) {
  std::string value = r.ValueOr(from);
  if (value == kFirstPage) value.clear();
  SetRequestValue(r, to, std::move(value));
}

void FirstPageAsEmpty(FxSim&, SimRequest& r) {
  if (r.ValueOr("position_str") == kFirstPage) SetRequestValue(r, "position_str", "");
}

void PositionUnderDeskName(FxSim&, SimRequest& r) { Rename(r, "futu_position_str", "position_str"); }

// The VIP edition sends the bank number in an integer field ("01" goes out
// as 1): the bank of the account's list with that number.
void BankNumberOfList(FxSim& sim, SimRequest& r) {
  const std::string asked = r.ValueOr("bank_no");
  const Handler banks = sim.GetHandler(fxdesk::FN_QUERY_TRANSFER_ACCOUNTS);
  if (asked.empty() || !banks) return;
  SimAnswer list;
  banks(r, list);
  const fxdesk::TDecodedRequest rows = fxdesk::DecodeRequestBody(list.body);
  const auto number = ReadWholeCount(asked);
  if (!number) return;
  for (std::size_t i = 0; i < rows.Rows.size(); ++i) {
    const std::string bank = rows.Value("bank_no", i).value_or("");
    if (!bank.empty() && ReadWholeCount(bank) == number) return SetRequestValue(r, "bank_no", bank);
  }
}

// Keeps the orders whose status is in the request's status set (all when
// the set is empty).
AnswerTrim StatusSetOf(const SimRequest& r) {
  const std::string set = r.ValueOr("en_entrust_status");
  if (set.empty()) return {};
  return [set](fxdesk::TDecodedRequest& d) {
    std::vector<std::vector<std::string>> kept;
    for (std::size_t i = 0; i < d.Rows.size(); ++i) {
      const std::string status = d.Value("entrust_status", i).value_or("");
      if (status.size() == 1 && set.find(status[0]) != std::string::npos) kept.push_back(d.Rows[i]);
    }
    d.Rows = std::move(kept);
  };
}

// The fund answer's exchange risk: the exchange margin in per cent of the
// equity (0 without equity), as the edition reads it beside the figures
// fxdesk's answer carries.
void AddExchangeRisk(fxdesk::TDecodedRequest& d) {
  d.Columns.push_back({"exch_risk", kBizTypeString, 255, 0});
  for (std::size_t i = 0; i < d.Rows.size(); ++i) {
    const double rights = std::atof(d.Value("rights_balance", i).value_or("0").c_str());
    const double margin = std::atof(d.Value("exch_bail_balance", i).value_or("0").c_str());
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(rights) < 0.001 ? 0.0 : margin / rights * 100);
    d.Rows[i].push_back(text);
  }
}

// The fields this edition reads under names of its own, copied from
// fxdesk's: the positions' today-open and total hands, and the position
// string of the positions and fills pages.
AnswerTrim VipFieldNames(std::int32_t vipNo) {
  std::vector<std::pair<std::string, std::string>> names;
  if (vipNo == vip::FN_QUERY_HOLD)
    names = {{"today_enable_amount", "today_open_amount"},
             {"current_amount", "real_amount"},
             {"position_str", "futu_position_str"}};
  else if (vipNo == vip::FN_QUERY_BUSINESS_BY_MODE)
    names = {{"position_str", "futu_position_str"}};
  else if (vipNo == vip::FN_QUERY_FUND)
    return AddExchangeRisk;
  if (names.empty()) return {};
  return [names](fxdesk::TDecodedRequest& d) {
    for (const auto& [from, to] : names) {
      std::size_t c = 0;
      while (c < d.Columns.size() && d.Columns[c].Name != from) ++c;
      if (c == d.Columns.size()) continue;
      d.Columns.push_back({to, d.Columns[c].Type, d.Columns[c].Width, d.Columns[c].Scale});
      for (auto& row : d.Rows) row.push_back(c < row.size() ? row[c] : std::string());
    }
  };
}

struct Delegation {
  std::int32_t vipNo;
  std::int32_t deskNo;
  Adapt adapt;
};

const std::vector<Delegation>& Delegations() {
  namespace d = fxdesk;
  static const std::vector<Delegation> table = {
      {vip::FN_VERIFY_CLIENT, d::FN_VERIFY_CLIENT, {}},
      {vip::FN_CHANGE_PASSWORD, d::FN_CHANGE_PASSWORD, {}},
      {vip::FN_QUERY_CURRENTS, d::FN_QUERY_CURRENTS, {}},
      {vip::FN_QUERY_TRANSFER_ACCOUNTS, d::FN_QUERY_TRANSFER_ACCOUNTS, {}},
      {vip::FN_REQUEST_TRANSFER, d::FN_REQUEST_TRANSFER, BankNumberOfList},
      {vip::FN_QUERY_TRANSFER_REQUESTS, d::FN_QUERY_TRANSFER_REQUESTS, {}},
      {vip::FN_QUERY_BANK_BALANCE, d::FN_QUERY_BANK_BALANCE, BankNumberOfList},
      {vip::FN_QUERY_SYSTEM_MESSAGES, d::FN_QUERY_SYSTEM_MESSAGES, {}},
      {vip::FN_REGISTER_APPOINTMENT, d::FN_REGISTER_APPOINTMENT, BankNumberOfList},
      {vip::FN_APPOINT_WITHDRAWAL, d::FN_APPOINT_WITHDRAWAL, BankNumberOfList},
      {vip::FN_CANCEL_APPOINTMENT, d::FN_CANCEL_APPOINTMENT, {}},
      {vip::FN_CHECK_FUND_PASSWORD, d::FN_CHECK_FUND_PASSWORD, {}},
      {vip::FN_QUERY_HOLD, d::FN_QUERY_HOLD, PositionUnderDeskName},
      {vip::FN_QUERY_HISTORY_ENTRUSTS, d::FN_QUERY_HISTORY_ENTRUSTS, {}},
      {vip::FN_QUERY_HISTORY_BUSINESS, d::FN_QUERY_HISTORY_BUSINESS, {}},
      {vip::FN_QUERY_FUND, d::FN_QUERY_FUND, {}},
      {vip::FN_QUERY_CONTRACT_MARGINS, d::FN_QUERY_CONTRACT_MARGINS, {}},
      {vip::FN_QUERY_SETTLEMENT_BILL, d::FN_QUERY_SETTLEMENT_BILL, {}},
      {vip::FN_QUERY_APPOINTMENTS, d::FN_QUERY_APPOINTMENTS, {}},
      {vip::FN_QUERY_FUTURES_BANK_ACCOUNTS, d::FN_QUERY_FUTURES_BANK_ACCOUNTS, {}},
      {vip::FN_GET_EXCHANGE_TIME, d::FN_GET_EXCHANGE_TIME, {}},
      {vip::FN_GET_CFMMC_KEY, d::FN_GET_CFMMC_KEY, {}},
      {vip::FN_QUERY_DICTIONARY, d::FN_QUERY_DICTIONARY, {}},
      {vip::FN_CHECK_CONTRACT, d::FN_CHECK_CONTRACT, {}},
      {vip::FN_CHECK_ENTRUST_PRICE, d::FN_CHECK_ENTRUST_PRICE, {}},
      {vip::FN_WITHDRAW_ENTRUST, d::FN_WITHDRAW_ENTRUST, {}},
      {vip::FN_SET_IDENTITY_INFO, d::FN_SET_IDENTITY_INFO, {}},
      {vip::FN_QUERY_ENTRUSTS, d::FN_QUERY_ENTRUSTS, FirstPageAsEmpty},
      {vip::FN_QUERY_BUSINESS_BY_MODE, d::FN_QUERY_BUSINESS_BY_MODE, PositionUnderDeskName},
      {vip::FN_QUERY_IDENTITY_INFO, d::FN_QUERY_IDENTITY_INFO, {}},
  };
  return table;
}

void RegisterDelegation(FxSim& sim, const Delegation& d) {
  sim.SetHandler(Edition::Vip, d.vipNo, [&sim, d](const SimRequest& r, SimAnswer& a) {
    if (!AdmitVipRequest(sim, r, a)) return;
    const Handler desk = sim.GetHandler(d.deskNo);
    if (!desk) return a.Fail("no answer for function number " + std::to_string(d.vipNo));
    SimRequest asked = r;
    if (d.adapt) d.adapt(sim, asked);
    desk(asked, a);
    AnswerTrim trim = d.vipNo == vip::FN_QUERY_ENTRUSTS && a.returnCode == 0 ? StatusSetOf(r) : AnswerTrim();
    if (a.returnCode == 0)
      if (AnswerTrim names = VipFieldNames(d.vipNo))
        trim = [trim, names](fxdesk::TDecodedRequest& decoded) {
          if (trim) trim(decoded);
          names(decoded);
        };
    a.body = AsFormat1(a.body, trim);
  });
}

// ---- the edition's own answers

void TradeAccounts(const SimAccount& account, SimAnswer& a) {
  SimTable t({{"futu_exch_type"},
              {"main_flag"},
              {"seat_no"},
              {"futures_account"},
              {"futures_rights"},
              {"futures_restricts"}});
  for (const VipTradingCode& c : VipTradingCodes(account))
    t.AddRow({c.exchange, c.mainFlag, c.seat, c.code, c.rights, c.restricts});
  a.Ok(t.Pack(B1));
}

// The bill confirmation confirms the day's bill once. A bill that awaits no
// confirmation (confirmed already, or none to confirm) is answered with the
// back end's code 251033 in error_info, which the client takes for done; a
// scenario's refusal refuses every confirmation.
void ConfirmBill(FxSim& sim, const SimRequest& r, SimAnswer& a) {
  SimAccount admitted;
  if (!AdmitVipRequest(sim, r, a, &admitted)) return;
  std::lock_guard lock(sim.StateMutex());
  SimAccount* account = sim.GetScenario().FindAccount(admitted.fundAccount);
  if (!account) return RefuseVip(a, kRefused, "资金帐号不存在");
  if (!account->billConfirmRefusal.empty()) return RefuseVip(a, kRefused, account->billConfirmRefusal);
  if (!account->billToConfirm) return RefuseVip(a, kRefuseBillConfirmed.errorNo, kRefuseBillConfirmed.text);
  account->billToConfirm = false;
  a.Ok(PackReturn(B1, 0, ""));
}

std::string Hhmmss(std::int32_t time) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", time);
  return text;
}

}  // namespace

std::vector<VipTradingCode> VipTradingCodes(const SimAccount& account) {
  const std::string tail = LastDigits(account.fundAccount, 6);
  std::vector<VipTradingCode> codes;
  for (const char* exch : {"F1", "F2", "F3", "F4"})
    codes.push_back({exch, "1", "0001", "TC" + std::string(exch) + tail, "A", ""});
  codes.push_back({"F1", "0", "0002", "TX" + tail, "A", ""});
  codes.push_back({"F4", "0", "0001", "TBF4" + tail, "B", ""});
  return codes;
}

SimRefusal CheckVipTradingCode(const Scenario& scenario, const SimAccount& account, const SimRequest& r) {
  const SimContract* contract = scenario.FindContract(r.ValueOr("contract_code"));
  if (!contract) return {};
  const std::string exchange = platform::trimBlanks(r.ValueOr("futu_exch_type"));
  if (exchange != contract->exchange) return kRefuseExchange();
  const std::string code = platform::trimBlanks(r.ValueOr("futures_account"));
  for (const VipTradingCode& c : VipTradingCodes(account)) {
    if (c.exchange != exchange || c.code != code) continue;
    return platform::trimBlanks(r.ValueOr("seat_no")) == c.seat ? SimRefusal{} : kRefuseSeat();
  }
  return kRefuseTradingCode();
}

void RefuseVip(SimAnswer& a, std::int32_t errorNo, const std::string& text) {
  FailAnswer(a, B1, errorNo, text);
}

bool CheckFieldHides(std::string_view checkField, std::string_view text) {
  if (checkField.size() < 2 || checkField[1] < '0' || checkField[1] > '9') return false;
  const std::size_t g = static_cast<std::size_t>(checkField[1] - '0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = 2 + (g + 1) * i + g;
    if (at >= checkField.size() || checkField[at] != text[i]) return false;
  }
  return true;
}

bool AdmitVipRequest(FxSim& sim, const SimRequest& r, SimAnswer& a, SimAccount* out) {
  const bool login = r.functionNo == vip::FN_VERIFY_CLIENT;
  const std::string number = platform::trimBlanks(r.ValueOr(login ? "account_content" : "fund_account"));
  const auto password = r.Value("password");
  const auto scrambled = r.Value("combine_password");
  // The log-in and the password change check their passwords themselves.
  const bool ownCheck = login || r.functionNo == vip::FN_CHANGE_PASSWORD;
  auto refuse = [&a](const char* text) {
    RefuseVip(a, kRefused, text);
    return false;
  };
  auto refuseAs = [&a](const SimRefusalKind& kind) {
    RefuseVip(a, kind.errorNo, kind.text);
    return false;
  };
  // The push link proves nothing: it serves no request of an account.
  if (r.session.link != Link::Trade) return refuseAs(kRefuseNotLoggedIn);
  // The account and the trading date, copied so that the password is
  // compared without the simulator's state lock.
  SimAccount account;
  std::string tradingDate;
  {
    std::lock_guard lock(sim.StateMutex());
    const Scenario& scenario = sim.GetScenario();
    const SimAccount* held = scenario.FindAccount(number);
    if (!held) return refuse("资金帐号不存在");
    if (!OnVipSubsystem(scenario, *held)) return refuse("客户不属于本子系统");
    if (!login && number != VipLoginAccount(Link::Trade, r.session.loginName))
      return refuseAs(kRefuseForeignAccount);
    account = *held;
    tradingDate = scenario.tradingDate;
  }
  if (!ownCheck) {
    auto admitted = [&a](const SecretCheck& check) { return SecretAdmitted(a, B1, check, "交易密码错误"); };
    if (password && !admitted(CheckSecret(sim, r, number, Secret::Trade, account.password, *password)))
      return false;
    if (scrambled) {
      // A scrambled password that cannot be read is a wrong one.
      const auto plain = TryDecryptText(*scrambled);
      if (!admitted(CheckSecret(
              sim, r, number, Secret::Trade, [&] { return plain && *plain == account.password; },
              plain ? std::optional<std::string_view>(*plain) : std::nullopt)))
        return false;
    }
  }
  if (const auto field = r.Value("check_field"); field && !CheckFieldHides(*field, tradingDate))
    return refuse("校验字段错误");
  if (out) *out = account;
  if (ownCheck) return true;
  if (!ProofHolds(sim, r, number, password || scrambled)) return refuseAs(kRefuseNotLoggedIn);
  return true;
}

std::string AsFormat1(const std::string& body, const AnswerTrim& trim) {
  if (body.empty() || (!trim && BizFormatOf(body) == TBizFormat::Biz1)) return body;
  fxdesk::TDecodedRequest d = fxdesk::DecodeRequestBody(body);
  if (!d.Error.empty()) return body;
  // An answer without rows holds the one row every dataset has, its values
  // empty or zero; in format 1, where every value is a text, it stays empty,
  // as a row of "0" texts would read as a row.
  if (d.Rows.size() == 1) {
    bool none = true;
    for (const std::string& v : d.Rows[0]) {
      char* end = nullptr;
      const double n = std::strtod(v.c_str(), &end);
      none = none && (v.empty() || (*end == '\0' && n == 0.0));
    }
    if (none)
      for (std::string& v : d.Rows[0]) v.clear();
  }
  if (trim) trim(d);
  SimTable t;
  for (const auto& c : d.Columns) t.AddColumn({c.Name, kBizTypeString, 255, 0});
  for (const auto& row : d.Rows) t.AddRow(std::vector<TBizValue>(row.begin(), row.end()));
  return t.Pack(B1);
}

void SetRequestValue(SimRequest& r, std::string_view field, std::string value) {
  auto& d = r.decoded;
  if (d.Rows.empty()) d.Rows.emplace_back(d.Columns.size());
  for (std::size_t c = 0; c < d.Columns.size(); ++c) {
    if (d.Columns[c].Name == field) {
      d.Rows[0][c] = std::move(value);
      return;
    }
  }
  d.Columns.push_back({std::string(field), kBizTypeString, 255, 0});
  for (auto& row : d.Rows) row.resize(d.Columns.size());
  d.Rows[0].back() = std::move(value);
}

void RegisterVipAnswers(FxSim& sim, Scenario&) {
  auto world = worlds.Fresh(sim);
  for (const Delegation& d : Delegations()) RegisterDelegation(sim, d);

  sim.SetHandler(Edition::Vip, vip::FN_CONFIRM_BILL,
                 [&sim](const SimRequest& r, SimAnswer& a) { ConfirmBill(sim, r, a); });

  sim.SetHandler(Edition::Vip, vip::FN_QUERY_TRADE_ACCOUNTS, [&sim](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (AdmitVipRequest(sim, r, a, &account)) TradeAccounts(account, a);
  });

  // The client report answers the account's previous log-in and keeps this
  // one ("I"); a log-out ("O") changes nothing.
  sim.SetHandler(Edition::Vip, vip::FN_REPORT_CLIENT_INFO, [&sim, world](const SimRequest& r, SimAnswer& a) {
    SimAccount account;
    if (!AdmitVipRequest(sim, r, a, &account)) return;
    std::string date;
    {
      std::lock_guard lock(sim.StateMutex());
      date = sim.GetScenario().tradingDate;
    }
    std::string previous;
    {
      std::lock_guard lock(world->mutex);
      std::string& last = world->lastLogin[account.fundAccount];
      previous = last;
      if (r.ValueOr("login_no") == "I")
        last = r.ValueOr("fuclient_curr_ip") + ";" + date + ";" + Hhmmss(sim.TimeOfDay());
    }
    SimTable t({{"last_login_info"}});
    t.AddRow({previous});
    a.Ok(t.Pack(B1));
  });

  // Subscriptions are recorded before this answer (FxSim); one for the
  // reports of an account the session did not log in under is refused.
  sim.SetHandler(Edition::Vip, vip::FN_SUBSCRIBE, [](const SimRequest& r, SimAnswer& a) {
    if (r.issueType != kIssueOrderReport) return;
    for (std::size_t row = 0; row < r.RowCount(); ++row)
      if (!MaySubscribeReports(r.session, r.ValueOr("fund_account", {}, row)))
        return FailAnswer(a, TBizFormat::Biz2, kRefused, "不能订阅其他资金帐号的回报");
  });

  RegisterVipOrderAnswers(sim);
}

}  // namespace fxsim
