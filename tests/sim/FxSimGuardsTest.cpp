// fxsim's guards against a stranger, as a stranger acts: wrong passwords from
// links and machines of his own (each link's network address is the one the
// test binds it to), from a link that proved another account, by closing
// links early, by holding many links (idle, logged in to his own account, or
// named after the trader's push link on the trader's machine) and opening
// them again as fxsim closes them; a session token used from elsewhere
// (push link names: FxSimPushNamesTest). A guard must not let a stranger shut out a
// trader who proved the account: the trader's orders, cancels, queries and
// a new log-in from his machine go on in both editions while the stranger
// guesses, and the stranger learns nothing from the answers or their time.
// Nor do the trader's own slips shut him out: a password changed in one of
// his programs, an agent's mistyped client passwords.

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/FxSim.h"
#include "sim/SimPack.h"
#include "sim/answers/Answers.h"
#include "sim/answers/Orders.h"
#include "sim/answers/Proofs.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/SourceLink.h"
#include "tests/sim/vip/VipRequests.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"
#include "tests/vip/link/ScrambledPassword.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCheck.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/requests/uRCTradeProc.h"

namespace {

using namespace simtest;
using fxdesk::TBuilderId;
using fxsim::FxSim;
using Clock = std::chrono::steady_clock;

constexpr int kTokenInvalid = 22004;
// The group plug-in's check of a client's password on the agent's link.
constexpr std::int32_t kCheckClientPassword = 1058;
constexpr int kNotLoggedIn = 31022;
constexpr char kWrongLogIn[] = "112011";

using Values = std::map<std::string, std::string, std::less<>>;

std::string Body(TBuilderId builder, const Values& values) {
  return ValidBody(fxdesk::RequestLayout(builder), {""}, values);
}

// fxdesk's requests of the demo's trader 80001234.
const std::string kTrader = "80001234";
const std::string kTraderLink = kTrader + "_T_AABBCCDDEEFF_7";

std::string OrderBody(const std::string& token) {
  return Body(TBuilderId::SendEntrust, {{"fund_account", kTrader},
                                        {"token", token},
                                        {"futu_exch_type", "F1"},
                                        {"contract_code", "SR701"},
                                        {"entrust_bs", "1"},
                                        {"hedge_type", "0"},
                                        {"futures_direction", "1"},
                                        {"futu_entrust_prop", "0"},
                                        {"futu_entrust_price", "5400"},
                                        {"entrust_amount", "1"},
                                        {"entrust_kind", "0"}});
}
std::string CancelBody(const std::string& token, std::int32_t no) {
  return Body(TBuilderId::WithdrawEntrust,
              {{"fund_account", kTrader}, {"token", token}, {"entrust_no", std::to_string(no)}});
}
std::string FundQueryBody(const std::string& token) {
  return Body(TBuilderId::QueryFund, {{"fund_account", kTrader}, {"token", token}});
}
std::string FundCheckBody(const std::string& fundPassword) {
  return Body(TBuilderId::CheckFundPassword, {{"fund_account", kTrader}, {"fund_password", fundPassword}});
}
// The agent's check of a client's password in the demo combination (1).
std::string ClientCheckBody(const std::string& client, const std::string& password) {
  fxsim::SimTable t({{"fund_account"}, {"password"}, {"combine_no"}});
  t.AddRow({client, password, "1"});
  return t.Pack(TBizFormat::Biz1);
}
std::string TransferBody(const std::string& fundPassword) {
  return Body(TBuilderId::RequestTransfer, {{"fund_account", kTrader},
                                            {"password", "123456"},
                                            {"fund_password", fundPassword},
                                            {"transfer_direction", "1"},
                                            {"occur_balance", "100"},
                                            {"bank_no", "01"}});
}

// The VIP edition's requests of the demo's VIP account, by its own builders.
using vip::TPreParePack;
using vipsim::Build;
using vipsim::Inputs;
using vipsim::kVip;
const Build kVipLogIn = [](auto& p, auto& in) { TPreParePack::PackVerifyClient(p, in.Session()); };
const Build kVipOrder = [](auto& p, auto& in) {
  TPreParePack::PackSendEntrust(p, in.Order("IF2612", "4500", 1), in.checkField);
};
const Build kVipFunds = [](auto& p, auto& in) { TPreParePack::PackQueryFund(p, in.Header(), in.checkField); };
const Build kVipTransfer = [](auto& p, auto& in) {
  TPreParePack::PackRequestTransfer(p, in.Bank(), in.checkField);
};
Build VipCancel(std::int32_t no) {
  return [no](auto& p, auto& in) {
    vip::TEntrustRecord e = in.Order("IF2612", "4500", 1);
    e.entrust_no = no;
    TPreParePack::PackWithdrawEntrust(p, e, in.checkField);
  };
}
std::string VipError(const Received& r) { return r.returnCode == 0 ? std::string() : r.errorInfo; }

// The wait a refusal made by `text` (fxsim::TooFastText or LockedText) says
// the lock lasts, in seconds; 0 when it is no such refusal.
long SecondsSaid(const std::string& refusal, std::string (*text)(std::chrono::milliseconds)) {
  for (int seconds = 1; seconds < 60; ++seconds)
    if (refusal == text(std::chrono::seconds(seconds))) return seconds;
  for (int minutes = 1; minutes <= 24 * 60; ++minutes)
    if (refusal == text(std::chrono::minutes(minutes))) return 60L * minutes;
  return 0;
}
// Whether the refusal is the one for an address that spent its wrong
// passwords for the account, whatever wait it names.
bool Spent(const std::string& refusal) { return SecondsSaid(refusal, fxsim::TooFastText) > 0; }
// Whether it is the one for a machine that never proved the account while
// strangers' wrong passwords lock the account.
bool Locked(const std::string& refusal) { return SecondsSaid(refusal, fxsim::LockedText) > 0; }

// A subscription of a push link to its account's own pushes: fxdesk's
// system messages (19) or the VIP edition's order and fill reports (17).
std::optional<Received> SubscribeOwn(Client& push, const std::string& name, int issue,
                                     const std::string& account) {
  const std::string body = issue == fxsim::kIssueSystemMessage
                               ? ValidBody(fxdesk::RequestLayout(TBuilderId::SubscribeSystemMessages), {""},
                                           {{"branch_no", "1"}, {"fund_account", account}})
                               : vipsim::Body(TBizFormat::Biz2, [&](auto& p, auto&) {
                                   TPreParePack::PackSubscribeOrderReports(p, account, "1");
                                 });
  return push.Call(fxsim::kFnSubscribe, body, r4sdk::TAG_SUBSCRIBE_KEYS, [&](r4sdk::IESBMessage& m) {
    m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(name);
    m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issue);
  });
}

// An answer's return code; -999 when none came.
int Code(const std::optional<Received>& answer) { return answer ? answer->returnCode : -999; }

// A stranger's links kept open: each one fxsim closes (or does not let in)
// is opened again on his next round, and logged in again when it was, until
// the crowd goes.
class Crowd {
 public:
  struct Link {
    std::string from;
    std::string name;  // a push link's name ("_H_") goes to the push port
    std::string account;
    std::string password;  // logged in with the database token when set
  };
  Crowd(FxSim& sim, std::vector<Link> links) : sim_(sim), specs_(std::move(links)), open_(specs_.size()) {
    for (std::size_t i = 0; i < specs_.size(); ++i) Reopen(i);
    thread_ = std::thread([this] { Run(); });
  }
  ~Crowd() {
    stop_ = true;
    thread_.join();
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;
  int Reopened() const { return reopened_.load(); }

 private:
  void Reopen(std::size_t i) {
    const Link& s = specs_[i];
    auto link = std::make_unique<SourceLink>();
    const bool push = s.name.find("_H_") != std::string::npos;
    if (!link->Open(push ? sim_.PushPort() : sim_.TradePort(), s.name, s.from)) return;
    if (!s.password.empty()) link->Call(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(s.account, s.password));
    open_[i] = std::move(link);
  }
  void Run() {
    while (!stop_) {
      std::vector<pollfd> polls;
      std::vector<std::size_t> which;
      for (std::size_t i = 0; i < open_.size(); ++i)
        if (open_[i]) {
          polls.push_back({open_[i]->Fd(), POLLIN, 0});
          which.push_back(i);
        }
      ::poll(polls.data(), polls.size(), 20);
      for (std::size_t k = 0; k < polls.size(); ++k) {
        if (polls[k].revents == 0) continue;
        auto& link = open_[which[k]];
        link->Next(std::chrono::milliseconds(0));  // pings answered, the end seen
        if (link->Closed()) link.reset();
      }
      for (std::size_t i = 0; i < open_.size() && !stop_; ++i)
        if (!open_[i]) {
          Reopen(i);
          ++reopened_;
        }
    }
  }

  FxSim& sim_;
  const std::vector<Link> specs_;
  std::vector<std::unique_ptr<SourceLink>> open_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  std::thread thread_;
};

// A crowd of links a stranger keeps open beside the trader.
struct TraderCrowd {
  const char* what;
  std::vector<Crowd::Link> links;
};

class FxSimGuardsTest : public fxdesk::testing::TempDirTest {
 protected:
  // The trader's second program, his new push link and the VIP hand-over
  // connect and log in within 2 s, round after round, while each crowd
  // holds every place it can and re-opens what fxsim closes.
  void ExpectNoCrowdShutsTheTraderOut(const std::vector<TraderCrowd>& cases);
  // The demo scenario with short waits for a stranger's answers, and the
  // servers on `host` (127.0.0.1 takes every 127.x.y.z address: each link's
  // address is the one it binds).
  // New connections are not paced: the guards are what these tests see.
  void Start(int guessDelayMs = 20, const std::string& host = "127.0.0.1") {
    fxsim::Scenario scenario = fxtest::DemoScenario();
    scenario.guessDelayMs = guessDelayMs;
    scenario.newLinksPerSecond = 0;
    Start(scenario, host);
  }
  void Start(const fxsim::Scenario& scenario, const std::string& host = "127.0.0.1") {
    fxsim::FxSimOptions options;
    options.host = host;
    options.provedFile = provedFile.string();
    links.clear();
    strangers.clear();
    sim.reset();
    sim = std::make_unique<FxSim>(scenario, options);
    ASSERT_EQ(sim->Start(), 0) << sim->LastError();
  }

  // A new connection under the login name from the machine itself
  // (127.0.0.1, the trader's): to the push port when the name is a push
  // link's, else to the trade port; `server` "[::1]" reaches an IPv6 server.
  Client& Connect(const std::string& name, const std::string& server = "127.0.0.1") {
    links.push_back(std::make_unique<Client>());
    Client& c = *links.back();
    const bool push = name.find("_H_") != std::string::npos;
    c.recorder->heartbeatLoginName = name;
    EXPECT_EQ(c.Connect(push ? sim->PushPort() : sim->TradePort(), name, "", "", server), 0) << name;
    return c;
  }
  // A trade link under the login name from another machine's address.
  SourceLink& From(const std::string& address, const std::string& name) {
    strangers.push_back(std::make_unique<SourceLink>());
    SourceLink& link = *strangers.back();
    EXPECT_TRUE(link.Open(sim->TradePort(), name, address)) << name << " from " << address;
    return link;
  }

  Received Call(Client& c, std::int32_t no, const std::string& body) {
    const auto answer = c.Call(no, body);
    EXPECT_TRUE(answer) << no;
    Received none;
    none.returnCode = -1;
    return answer.value_or(none);
  }
  Received Call(SourceLink& c, std::int32_t no, const std::string& body) {
    const auto answer = c.Call(no, body);
    EXPECT_TRUE(answer) << no;
    Received none;
    none.returnCode = -1;
    none.errorInfo = "no answer";
    return answer.value_or(none);
  }
  Received VipCall(Client& c, std::int32_t no, const Build& build, const Inputs& in = {}) {
    return Call(c, no, vipsim::Body(TBizFormat::Biz1, build, in));
  }
  Received VipCall(SourceLink& c, std::int32_t no, const Build& build, const Inputs& in = {}) {
    return Call(c, no, vipsim::Body(TBizFormat::Biz1, build, in));
  }
  static std::string LogInBody(const std::string& account, const std::string& password) {
    return Body(TBuilderId::VerifyClient, {{"account_content", account}, {"password", password}});
  }

  // A stranger's guesses at the account's trade password through the
  // database token from a machine of his own, on links of their own that
  // name the account: every answer refuses, and a link ends after its third.
  void StrangerGuesses(const std::string& account, int guesses, const std::string& address = "127.0.0.66") {
    SourceLink* evil = nullptr;
    int onLink = 0;
    for (int guess = 0; guess < guesses; ++guess) {
      if (!evil) evil = &From(address, account + "_T_EVIL_" + std::to_string(guess));
      EXPECT_NE(
          Call(*evil, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, "9" + std::to_string(guess))).returnCode,
          0);
      if (++onLink == fxsim::kWrongPerLink) {
        EXPECT_TRUE(evil->WaitClosed()) << "guess " << guess;
        evil = nullptr;
        onLink = 0;
      }
    }
  }

  std::int32_t EntrustNo(const Received& answer) {
    return std::atoi(fxdesk::DecodeRequestBody(answer.body).Value("entrust_no").value_or("0").c_str());
  }
  char OrderStatus(std::int32_t no) {
    std::lock_guard lock(sim->StateMutex());
    const auto& orders = sim->Books().Orders();
    const auto it = orders.find(no);
    return it == orders.end() ? '?' : it->second.status;
  }

  // Whether the order was cancelled once the exchange confirmed the cancels.
  bool Cancelled(std::int32_t no) {
    fxsim::ConfirmSimCancels(*sim);
    const char status = OrderStatus(no);
    return status == '5' || status == '6';
  }

  std::filesystem::path provedFile;  // none unless a test sets it
  std::unique_ptr<FxSim> sim;
  std::vector<std::unique_ptr<Client>> links;
  std::vector<std::unique_ptr<SourceLink>> strangers;
};

// fxdesk: a stranger who knows the account number guesses the password from
// machines of his own, well past every budget; the trader's session trades,
// cancels and queries, and the trader's right log-in from a fresh
// connection of his machine gets in.
TEST_F(FxSimGuardsTest, AStrangersGuessesLeaveTheDeskTradersSessionAndLogInAlone) {
  Start();
  Client& trader = Connect(kTraderLink);
  const auto session = OpenTokenSession(trader, kTrader, "123456");
  ASSERT_TRUE(session);
  const Received first = Call(trader, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token));
  ASSERT_EQ(first.returnCode, 0) << first.errorInfo;

  for (const char* address : {"127.0.0.66", "127.0.0.67", "127.0.0.68", "127.0.0.69"})
    StrangerGuesses(kTrader, 6, address);
  EXPECT_TRUE(fxsim::SimAccountLocked(*sim, kTrader));  // for machines that never proved it

  const Received order = Call(trader, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token));
  EXPECT_EQ(order.returnCode, 0) << order.errorInfo;
  const Received cancel =
      Call(trader, fxdesk::FN_WITHDRAW_ENTRUST, CancelBody(session->token, EntrustNo(first)));
  EXPECT_EQ(cancel.returnCode, 0) << cancel.errorInfo;
  EXPECT_EQ(Call(trader, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  EXPECT_EQ(Call(trader, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("654321")).returnCode, 0);
  EXPECT_EQ(Call(trader, fxdesk::FN_REQUEST_TRANSFER, TransferBody("654321")).returnCode, 0);
  // The trader's own program started again: a fresh connection logs in.
  Client& again = Connect(kTrader + "_T_AABBCCDDEEFF_8");
  const Received logIn = Call(again, fxdesk::FN_VERIFY_CLIENT, LogInBody(kTrader, "123456"));
  EXPECT_EQ(logIn.returnCode, 0) << logIn.errorInfo;
  EXPECT_TRUE(OpenTokenSession(again, kTrader, "123456"));
}

// The VIP edition, whose every request carries the trade password: a
// stranger guesses through fxdesk's database token and through the edition's
// own requests on links named like the trader's; the trader's orders,
// cancels and fund queries on the link that logged in go on, and a fresh
// log-in from his machine gets in.
TEST_F(FxSimGuardsTest, AStrangersGuessesLeaveTheVipTradersSessionAndLogInAlone) {
  Start();
  Client& trader = Connect(kVip);
  ASSERT_EQ(VipCall(trader, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
  const Received first = VipCall(trader, vip::FN_SEND_ENTRUST, kVipOrder);
  ASSERT_EQ(first.returnCode, 0) << VipError(first);

  StrangerGuesses(kVip, 3);
  Inputs guess;
  for (const char* address : {"127.0.0.70", "127.0.0.71"}) {
    SourceLink& evil = From(address, kVip);  // the VIP trade link's name, another machine
    for (int n = 0; n < fxsim::kWrongPerLink; ++n) {
      guess.password = "99999" + std::to_string(n);
      EXPECT_NE(VipCall(evil, vip::FN_QUERY_FUND, kVipFunds, guess).returnCode, 0);
    }
    EXPECT_TRUE(evil.WaitClosed());
  }

  const Received order = VipCall(trader, vip::FN_SEND_ENTRUST, kVipOrder);
  EXPECT_EQ(order.returnCode, 0) << VipError(order);
  const Received cancel = VipCall(trader, vip::FN_WITHDRAW_ENTRUST, VipCancel(EntrustNo(first)));
  EXPECT_EQ(cancel.returnCode, 0) << VipError(cancel);
  EXPECT_TRUE(Cancelled(EntrustNo(first)));
  const Received funds = VipCall(trader, vip::FN_QUERY_FUND, kVipFunds);
  EXPECT_EQ(funds.returnCode, 0) << VipError(funds);
  Client& again = Connect(kVip);
  const Received logIn = VipCall(again, vip::FN_VERIFY_CLIENT, kVipLogIn);
  EXPECT_EQ(logIn.returnCode, 0) << VipError(logIn);
}

// Three mistyped fund passwords lock the fund-password requests alone: the
// transfer and the fund-password check are refused even with the right
// password, while orders, cancels, queries and a new log-in go on (both
// editions).
TEST_F(FxSimGuardsTest, MistypedFundPasswordsLockOnlyTheFundPasswordRequests) {
  Start();
  // fxdesk.
  Client& desk = Connect(kTraderLink);
  const auto session = OpenTokenSession(desk, kTrader, "123456");
  ASSERT_TRUE(session);
  const Received booked = Call(desk, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token));
  ASSERT_EQ(booked.returnCode, 0);
  EXPECT_EQ(Call(desk, fxdesk::FN_REQUEST_TRANSFER, TransferBody("000000")).errorInfo, "资金密码错误");
  EXPECT_EQ(Call(desk, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("000001")).errorInfo, "资金密码错误");
  EXPECT_EQ(Call(desk, fxdesk::FN_REQUEST_TRANSFER, TransferBody("000002")).errorInfo, "资金密码错误");
  EXPECT_EQ(Call(desk, fxdesk::FN_REQUEST_TRANSFER, TransferBody("654321")).errorInfo,
            fxsim::kFundLockedText);
  EXPECT_EQ(Call(desk, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("654321")).errorInfo,
            fxsim::kFundLockedText);
  EXPECT_EQ(Call(desk, fxdesk::FN_WITHDRAW_ENTRUST, CancelBody(session->token, EntrustNo(booked))).returnCode,
            0);
  EXPECT_TRUE(Cancelled(EntrustNo(booked)));
  EXPECT_EQ(Call(desk, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token)).returnCode, 0);
  EXPECT_EQ(Call(desk, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  EXPECT_TRUE(OpenTokenSession(Connect(kTrader + "_T_AABBCCDDEEFF_8"), kTrader, "123456"));

  // The VIP edition, on its bank page.
  Client& vipLink = Connect(kVip);
  ASSERT_EQ(VipCall(vipLink, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
  const Received order = VipCall(vipLink, vip::FN_SEND_ENTRUST, kVipOrder);
  ASSERT_EQ(order.returnCode, 0) << VipError(order);
  const Build mistyped = [](auto& p, auto& in) {
    vip::TBankReqParam b = in.Bank();
    b.fund_password = "000000";
    TPreParePack::PackRequestTransfer(p, b, in.checkField);
  };
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(VipError(VipCall(vipLink, vip::FN_REQUEST_TRANSFER, mistyped)), "资金密码错误");
  EXPECT_EQ(VipError(VipCall(vipLink, vip::FN_REQUEST_TRANSFER, kVipTransfer)), fxsim::kFundLockedText);
  const Received cancel = VipCall(vipLink, vip::FN_WITHDRAW_ENTRUST, VipCancel(EntrustNo(order)));
  EXPECT_EQ(cancel.returnCode, 0) << VipError(cancel);
  EXPECT_TRUE(Cancelled(EntrustNo(order)));
  EXPECT_EQ(VipCall(vipLink, vip::FN_SEND_ENTRUST, kVipOrder).returnCode, 0);
  EXPECT_EQ(VipCall(vipLink, vip::FN_QUERY_FUND, kVipFunds).returnCode, 0);
  EXPECT_EQ(VipCall(Connect(kVip), vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
}

// A link that proved its own account is a stranger to every other: the log-in
// 200 it sends for another account (fxdesk's and the VIP's) gets the three
// comparisons of that machine's budget, then refusals that compare nothing,
// the right password among them; and the link ends. An agent's link logging
// its clients in (the group plug-in's 654099 and password check 1058) is
// counted against each client from its machine alike, but it stays the
// agent's own session: his mistyped client passwords never end it.
TEST_F(FxSimGuardsTest, ALinkProvedForItsOwnAccountGuessesAnotherAsAStranger) {
  Start();
  struct Case {
    const char* what;
    std::string link;     // the link's name
    std::string own;      // the account it proves first,
    std::string ownPass;  // with its password
    std::string target;   // the account it then guesses
    std::string right;    // the target's password
    std::int32_t fn;      // through this request
    bool agent;           // the link is the target's agent
  };
  const Case cases[] = {
      {"the log-in 200 for another account", "80002003_T_AABBCCDDEEFF_90", "80002003", "333333", kTrader,
       "123456", fxdesk::FN_VERIFY_CLIENT, false},
      {"the log-in 200 for the VIP account", "80002002_T_AABBCCDDEEFF_91", "80002002", "222222", kVip,
       "123456", fxdesk::FN_VERIFY_CLIENT, false},
      {"the agent's 654099 for its client", "80001234_T_AABBCCDDEEFF_92", kTrader, "123456", "80002001",
       "111111", fxdesk::FN_GET_DB_TOKEN, true},
      {"the agent's password check 1058 of its client", "80001234_T_AABBCCDDEEFF_93", kTrader, "123456",
       "80002002", "222222", kCheckClientPassword, true},
  };
  int machine = 52;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string address = "127.0.0." + std::to_string(machine++);
    SourceLink& link = From(address, c.link);
    ASSERT_EQ(Call(link, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(c.own, c.ownPass)).returnCode, 0);
    auto body = [&](const std::string& password) {
      if (c.fn == kCheckClientPassword) return ClientCheckBody(c.target, password);
      return c.fn == fxdesk::FN_VERIFY_CLIENT ? LogInBody(c.target, password)
                                              : DbTokenBody(c.target, password);
    };
    EXPECT_NE(Call(link, c.fn, body("000001")).returnCode, 0);
    EXPECT_NE(Call(link, c.fn, body("000002")).returnCode, 0);
    // The third: a stranger's link ends after it.
    EXPECT_NE(Call(link, c.fn, body("000003")).returnCode, 0);
    if (!c.agent) {
      EXPECT_TRUE(link.WaitClosed());
    } else {
      // The machine spent its comparisons for the client, and the agent's
      // own session answers.
      EXPECT_PRED1(Spent, Call(link, c.fn, body(c.right)).errorInfo);
      EXPECT_EQ(
          Call(link, fxdesk::FN_CHECK_FUND_PASSWORD,
               Body(TBuilderId::CheckFundPassword, {{"fund_account", c.own}, {"fund_password", "654321"}}))
              .returnCode,
          0);
      EXPECT_EQ(Call(link, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(c.own, c.ownPass)).returnCode, 0);
      EXPECT_FALSE(link.Closed());
    }
    // The machine spent its comparisons for that account: the right password
    // from it is refused uncompared, on a fresh link too.
    SourceLink& again = From(address, c.link);
    ASSERT_EQ(Call(again, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(c.own, c.ownPass)).returnCode, 0);
    EXPECT_PRED1(Spent, Call(again, c.fn, body(c.right)).errorInfo);
    EXPECT_TRUE(fxsim::SimAddressLocked(*sim, c.target, address));
  }
}

// A stranger who gives up on each answer after 250 ms and guesses again on a
// fresh link learns nothing from the time: no answer, right or wrong,
// comes within 250 ms. Each guess counted when it came all the same: the
// right password, 40th of 64, was refused uncompared, and the machine is
// locked out of the account.
TEST_F(FxSimGuardsTest, AStrangerWhoClosesEachLinkEarlyLearnsNothingAndBuysNoComparison) {
  Start(500);
  const std::string address = "127.0.0.62";
  int early = 0;
  for (int guess = 0; guess < 64; ++guess) {
    SourceLink& link = From(address, kTrader + "_T_EVIL_" + std::to_string(guess));
    const std::string password = guess == 40 ? "123456" : std::to_string(900000 + guess);
    ASSERT_TRUE(link.Send(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, password)));
    if (const auto answer = link.Next(std::chrono::milliseconds(250))) {
      ++early;
      ADD_FAILURE() << "guess " << guess << " answered within 250 ms: " << answer->returnCode << " "
                    << answer->errorInfo;
    }
    link.Close();
  }
  EXPECT_EQ(early, 0);
  EXPECT_TRUE(fxsim::SimAddressLocked(*sim, kTrader, address));
  const Received right =
      Call(From(address, kTrader + "_T_EVIL_X"), fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, "123456"));
  EXPECT_PRED1(Spent, right.errorInfo);
}

// A guess's answer goes out after the guess delay. What the same link asked
// after it waits behind it, in the order asked; another link's answer waits
// for neither, however many guesses' answers are held meanwhile.
TEST_F(FxSimGuardsTest, ALinksLaterAnswersWaitBehindItsHeldOneAndNoOtherLinksDo) {
  Start(2000);
  std::vector<SourceLink*> guessers;
  for (int i = 0; i < 8; ++i) {
    SourceLink& link = From("127.0.0." + std::to_string(70 + i), kTrader + "_T_EVIL_" + std::to_string(i));
    ASSERT_TRUE(link.Send(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, std::to_string(900000 + i))));
    ASSERT_TRUE(link.Send(fxdesk::FN_QUERY_FUND, FundQueryBody("none")));
    guessers.push_back(&link);
  }
  const Received quick =
      Call(From("127.0.0.80", kTrader + "_T_OTHER"), fxdesk::FN_QUERY_FUND, FundQueryBody("none"));
  EXPECT_EQ(quick.returnCode, kTokenInvalid) << quick.errorInfo;
  for (SourceLink* link : guessers)
    EXPECT_FALSE(link->Next(std::chrono::milliseconds(0))) << "answered before the other link's answer";
  for (SourceLink* link : guessers) {
    const auto first = link->Next(std::chrono::seconds(10));
    const auto second = link->Next(std::chrono::seconds(10));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->functionNo, fxdesk::FN_GET_DB_TOKEN);
    EXPECT_EQ(second->functionNo, fxdesk::FN_QUERY_FUND);
  }
}

// A hundred links at once from one machine, each with one guess: the machine
// has its three comparisons, every other guess is refused uncompared, and
// the links beyond the machine's places were closed to make room.
TEST_F(FxSimGuardsTest, AHundredLinksFromOneMachineGetThatMachinesThreeComparisons) {
  Start();
  const std::string address = "127.0.0.9";
  std::vector<SourceLink*> crowd;
  for (int i = 0; i < 100; ++i) crowd.push_back(&From(address, kTrader + "_T_EVIL_" + std::to_string(i)));
  // fxsim makes room once a link has started: until it has for the last
  // one, a link it is about to close may still be answered.
  const int places = fxtest::DemoScenario().linksPerAddress;
  bool last = false;
  long held = 0;
  ASSERT_TRUE(fxdesk::testing::eventually([&] {
    const auto open = sim->Sessions(fxsim::Link::Trade);
    last = std::any_of(open.begin(), open.end(),
                       [&](const auto& s) { return s.loginName == kTrader + "_T_EVIL_99"; });
    held = std::count_if(open.begin(), open.end(), [&](const auto& s) { return s.source == address; });
    return last && held <= places;
  })) << "the last link open: "
      << last << ", links held: " << held;
  for (int i = 0; i < 100; ++i)
    crowd[i]->Send(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, std::to_string(800000 + i)));
  int compared = 0, refused = 0, closed = 0;
  for (SourceLink* link : crowd) {
    const auto answer = link->Next();
    if (!answer) {
      EXPECT_TRUE(link->Closed());
      ++closed;
      continue;
    }
    if (answer->errorInfo == kWrongLogIn) {
      ++compared;
    } else {
      EXPECT_PRED1(Spent, answer->errorInfo);
      ++refused;
    }
  }
  EXPECT_EQ(compared, 3);
  EXPECT_EQ(closed, 100 - places);
  EXPECT_EQ(compared + refused + closed, 100);
  const Received right =
      Call(From(address, kTrader + "_T_EVIL_X"), fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, "123456"));
  EXPECT_PRED1(Spent, right.errorInfo);
}

// Before the trader's first log-in since fxsim started, a stranger's wrong
// passwords from three machines lock nothing: the trader's first log-in from
// his machine gets in (both editions). Once it proved the account, the
// stranger on ever more machines locks out only machines that never proved
// it, the right password too, never the trader's.
TEST_F(FxSimGuardsTest, AStrangerOnManyMachinesLocksOutNeitherTheTradersFirstLogInNorHisMachine) {
  Start();
  const struct {
    std::string account;
    std::string evilName;
  } accounts[] = {{kTrader, kTrader + "_T_EVIL_1"}, {kVip, std::string(kVip) + "_T_EVIL_1"}};
  for (const auto& a : accounts) {
    SCOPED_TRACE(a.account);
    SourceLink& two = From("127.0.0.2", a.evilName);
    EXPECT_EQ(Call(two, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(a.account, "000000")).errorInfo, kWrongLogIn);
    EXPECT_EQ(Call(two, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(a.account, "000001")).errorInfo, kWrongLogIn);
    EXPECT_EQ(Call(From("127.0.0.3", a.evilName), fxdesk::FN_GET_DB_TOKEN, DbTokenBody(a.account, "000002"))
                  .errorInfo,
              kWrongLogIn);
    EXPECT_EQ(Call(From("127.0.0.4", a.evilName), fxdesk::FN_GET_DB_TOKEN, DbTokenBody(a.account, "000003"))
                  .errorInfo,
              kWrongLogIn);
    EXPECT_FALSE(fxsim::SimAccountLocked(*sim, a.account));
  }
  // The traders' first log-ins.
  Client& desk = Connect(kTraderLink);
  ASSERT_TRUE(OpenTokenSession(desk, kTrader, "123456"));
  Client& vipLink = Connect(kVip);
  ASSERT_EQ(VipCall(vipLink, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);

  for (const auto& a : accounts) {
    SCOPED_TRACE(a.account);
    for (int machine = 5; machine < 40 && !fxsim::SimAccountLocked(*sim, a.account); ++machine)
      Call(From("127.0.0." + std::to_string(machine), a.evilName), fxdesk::FN_GET_DB_TOKEN,
           DbTokenBody(a.account, "77777" + std::to_string(machine % 10)));
    ASSERT_TRUE(fxsim::SimAccountLocked(*sim, a.account));
    // A machine that never proved the account: refused, the right password
    // too, uncompared.
    EXPECT_PRED1(Locked, Call(From("127.0.0.50", a.account + "_T_AABBCCDDEEFF_9"), fxdesk::FN_GET_DB_TOKEN,
                              DbTokenBody(a.account, "123456"))
                             .errorInfo);
  }
  EXPECT_PRED1(Locked, VipError(VipCall(From("127.0.0.50", kVip), vip::FN_VERIFY_CLIENT, kVipLogIn)));
  // The traders' machine: a fresh log-in gets in, and the sessions go on.
  EXPECT_TRUE(OpenTokenSession(Connect(kTrader + "_T_AABBCCDDEEFF_10"), kTrader, "123456"));
  EXPECT_EQ(VipCall(Connect(kVip), vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
  const Received vipOrder = VipCall(vipLink, vip::FN_SEND_ENTRUST, kVipOrder);
  EXPECT_EQ(vipOrder.returnCode, 0) << VipError(vipOrder);
  EXPECT_EQ(VipCall(vipLink, vip::FN_QUERY_FUND, kVipFunds).returnCode, 0);
  EXPECT_TRUE(OpenTokenSession(desk, kTrader, "123456"));
}

// The machines that proved an account are kept across a restart of fxsim
// (its proved-addresses file): after the restart a stranger locks out every
// machine that never proved the account, and the trader's machine, which
// proved it before the restart, logs in; an account it never proved is
// refused there like anywhere else.
TEST_F(FxSimGuardsTest, TheTradersMachineStaysKnownAcrossARestart) {
  provedFile = dir_ / "proved.txt";
  Start();
  ASSERT_TRUE(OpenTokenSession(Connect(kTraderLink), kTrader, "123456"));
  ASSERT_EQ(VipCall(Connect(kVip), vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);

  Start();  // the same file
  for (const std::string& account : {kTrader, std::string(kVip), std::string("80002001")}) {
    for (int machine = 2; machine < 40 && !fxsim::SimAccountLocked(*sim, account); ++machine)
      Call(From("127.0.0." + std::to_string(machine), account + "_T_EVIL_1"), fxdesk::FN_GET_DB_TOKEN,
           DbTokenBody(account, "00000" + std::to_string(machine % 10)));
    ASSERT_TRUE(fxsim::SimAccountLocked(*sim, account)) << account;
  }
  EXPECT_TRUE(OpenTokenSession(Connect(kTraderLink), kTrader, "123456"));
  EXPECT_EQ(VipCall(Connect(kVip), vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
  EXPECT_PRED1(Locked, Call(Connect("80002001_T_AABBCCDDEEFF_7"), fxdesk::FN_GET_DB_TOKEN,
                            DbTokenBody("80002001", "111111"))
                           .errorInfo);
}

// Wrong answers expire (fxsim's guard clock moves hours on): a stranger's
// guesses in the morning and the trader's own typo in the afternoon do not
// add up, and the trader's own three typos lock only his machine, for
// LockOutMs.
TEST_F(FxSimGuardsTest, AStrangersGuessesAndTheTradersTypoHoursLaterDoNotAddUp) {
  Start();
  const int budget = fxtest::DemoScenario().strangerWrongToLock;
  for (int machine = 2; machine < 2 + budget - 1; ++machine)
    EXPECT_EQ(Call(From("127.0.0." + std::to_string(machine), kTrader + "_T_EVIL_1"), fxdesk::FN_GET_DB_TOKEN,
                   DbTokenBody(kTrader, "00000" + std::to_string(machine % 10)))
                  .errorInfo,
              kWrongLogIn);
  fxsim::AgeSimGuard(*sim, std::chrono::hours(5));
  // The trader's first log-in of the afternoon, with a typo first.
  Client& trader = Connect(kTraderLink);
  EXPECT_EQ(Call(trader, fxdesk::FN_VERIFY_CLIENT, LogInBody(kTrader, "12345")).errorInfo, kWrongLogIn);
  EXPECT_FALSE(fxsim::SimAccountLocked(*sim, kTrader));
  const Received in = Call(trader, fxdesk::FN_VERIFY_CLIENT, LogInBody(kTrader, "123456"));
  EXPECT_EQ(in.returnCode, 0) << in.errorInfo;

  // The trader's own three typos on fresh links lock his machine for a while.
  for (const char* typo : {"12345", "1234567", "124356"})
    EXPECT_NE(Call(Connect(kTrader + "_T_AABBCCDDEEFF_8"), fxdesk::FN_VERIFY_CLIENT, LogInBody(kTrader, typo))
                  .returnCode,
              0);
  EXPECT_PRED1(Spent, Call(Connect(kTrader + "_T_AABBCCDDEEFF_9"), fxdesk::FN_VERIFY_CLIENT,
                           LogInBody(kTrader, "123456"))
                          .errorInfo);
  fxsim::AgeSimGuard(*sim, std::chrono::milliseconds(fxtest::DemoScenario().lockOutMs));
  EXPECT_TRUE(OpenTokenSession(Connect(kTrader + "_T_AABBCCDDEEFF_10"), kTrader, "123456"));
}

// 520 idle links from one machine hold no more than that machine's places
// and end once they have proved nothing for UnprovedLinkMs: the trader, a
// client of another machine and a trader who shares the idle machine all
// connect and log in, and their links stay.
TEST_F(FxSimGuardsTest, FiveHundredTwentyIdleLinksFromOneMachineLeaveRoomForEveryone) {
  fxsim::Scenario scenario = fxtest::DemoScenario();
  scenario.guessDelayMs = 20;
  scenario.unprovedLinkMs = 2000;
  scenario.newLinksPerSecond = 0;
  Start(scenario);
  const std::string idle = "127.0.0.7";
  std::vector<SourceLink*> crowd;
  for (int i = 0; i < 520; ++i) {
    strangers.push_back(std::make_unique<SourceLink>());
    if (strangers.back()->Open(sim->TradePort(), "EVIL_T_" + std::to_string(i), idle))
      crowd.push_back(strangers.back().get());
  }
  Client& trader = Connect(kTraderLink);
  const auto session = OpenTokenSession(trader, kTrader, "123456");
  ASSERT_TRUE(session);
  SourceLink& other = From("127.0.0.8", "80002001_T_AABBCCDDEEFF_5");
  EXPECT_EQ(Call(other, fxdesk::FN_VERIFY_CLIENT, LogInBody("80002001", "111111")).returnCode, 0);
  SourceLink& shared = From(idle, "80002002_T_AABBCCDDEEFF_6");
  EXPECT_EQ(Call(shared, fxdesk::FN_VERIFY_CLIENT, LogInBody("80002002", "222222")).returnCode, 0);

  for (SourceLink* link : crowd) EXPECT_TRUE(link->WaitClosed(std::chrono::seconds(10)));
  EXPECT_EQ(Call(trader, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  EXPECT_EQ(Call(other, fxdesk::FN_VERIFY_CLIENT, LogInBody("80002001", "111111")).returnCode, 0);
  EXPECT_EQ(Call(shared, fxdesk::FN_VERIFY_CLIENT, LogInBody("80002002", "222222")).returnCode, 0);
}

// An account holds the places of its first LinksPerAccount links that proved
// it, and a client program those of its trade link's newest
// PushLinksPerTradeLink push links from its own machine: the stranger's
// further links logged in to his own account, and the older push links named
// after the trader's on his machine (and any on another machine), are closed
// once they have proved nothing more for UnprovedLinkMs; the others stay.
TEST_F(FxSimGuardsTest, OnlyTheFirstLinksOfAnAccountAndTheNewestOfAProgramHoldPlaces) {
  fxsim::Scenario scenario = fxtest::DemoScenario();
  scenario.guessDelayMs = 20;
  scenario.unprovedLinkMs = 1500;
  scenario.newLinksPerSecond = 0;
  Start(scenario);
  ASSERT_TRUE(OpenTokenSession(Connect(kTraderLink), kTrader, "123456"));
  const int perAccount = scenario.linksPerAccount;
  const int perProgram = scenario.pushLinksPerTradeLink;
  struct Held {
    SourceLink* link;
    bool stays;
    std::string what;
  };
  std::vector<Held> held;
  for (int i = 0; i < perAccount + 2; ++i) {
    SourceLink& own = From("127.0.0.44", "80002003_T_EVIL_" + std::to_string(i));
    ASSERT_EQ(Call(own, fxdesk::FN_GET_DB_TOKEN, DbTokenBody("80002003", "333333")).returnCode, 0);
    held.push_back({&own, i < perAccount, "own account, link " + std::to_string(i)});
  }
  auto pushFrom = [&](const std::string& address) -> SourceLink& {
    strangers.push_back(std::make_unique<SourceLink>());
    EXPECT_TRUE(strangers.back()->Open(sim->PushPort(), kTrader + "_H_AABBCCDDEEFF_7", address));
    return *strangers.back();
  };
  for (int i = 0; i < perProgram + 2; ++i)
    held.push_back({&pushFrom("127.0.0.1"), i >= 2, "push link " + std::to_string(i)});
  held.push_back({&pushFrom("127.0.0.45"), false, "push link from another machine"});

  for (const Held& h : held) EXPECT_TRUE(h.stays || h.link->WaitClosed(std::chrono::seconds(10))) << h.what;
  for (const Held& h : held)
    EXPECT_TRUE(!h.stays || !h.link->WaitClosed(std::chrono::milliseconds(0))) << h.what;
}

// No number of a stranger's links fills fxsim so that a trader cannot come
// in: idle links from many machines, links logged in to his own account from
// many machines, or push links named after the trader's live push link from
// the trader's own machine, each opened again as soon as fxsim closes it,
// while fxsim is full. Round after round the trader's second program (its
// trade link with fxdesk's log-in, then its push link) and a VIP hand-over
// (the VIP edition's trade link with its log-in, then its push link) connect
// and log in within 2 s and keep their places, and his live session is never
// touched.
void FxSimGuardsTest::ExpectNoCrowdShutsTheTraderOut(const std::vector<TraderCrowd>& cases) {
  constexpr auto kBound = std::chrono::seconds(2);
  constexpr int kRounds = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fxsim::Scenario scenario = fxtest::DemoScenario();
    scenario.guessDelayMs = 20;
    scenario.linksInAll = 40;
    scenario.linksPerAddress = 10;
    Start(scenario);
    Client& trader = Connect(kTraderLink);
    const auto session = OpenTokenSession(trader, kTrader, "123456");
    ASSERT_TRUE(session);
    Client& traderPush = Connect(kTrader + "_H_AABBCCDDEEFF_7");
    ASSERT_EQ(
        Code(SubscribeOwn(traderPush, kTrader + "_H_AABBCCDDEEFF_7", fxsim::kIssueSystemMessage, kTrader)),
        0);

    const Crowd crowd(*sim, c.links);
    // The stranger holds every place he can.
    ASSERT_TRUE(fxdesk::testing::eventually([&] {
      const std::size_t held =
          sim->Sessions(fxsim::Link::Trade).size() + sim->Sessions(fxsim::Link::Push).size();
      return held >= std::min<std::size_t>(40, c.links.size() + 2) - 2 || crowd.Reopened() > 0;
    }));

    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const std::string program = std::to_string(20 + round);
      // The trader's second program.
      auto started = Clock::now();
      Client& second = Connect(kTrader + "_T_AABBCCDDEEFF_" + program);
      const auto secondSession = OpenTokenSession(second, kTrader, "123456");
      ASSERT_TRUE(secondSession);
      EXPECT_LT(Clock::now() - started, kBound);
      started = Clock::now();
      const std::string secondPushName = kTrader + "_H_AABBCCDDEEFF_" + program;
      Client& secondPush = Connect(secondPushName);
      EXPECT_EQ(Code(SubscribeOwn(secondPush, secondPushName, fxsim::kIssueSystemMessage, kTrader)), 0);
      EXPECT_LT(Clock::now() - started, kBound);
      // The VIP hand-over.
      started = Clock::now();
      Client& vipTrade = Connect(kVip);
      EXPECT_EQ(VipCall(vipTrade, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
      EXPECT_LT(Clock::now() - started, kBound);
      started = Clock::now();
      const std::string vipPushName = std::string(kVip) + "_H_AABBCCDDEEFF_" + program;
      Client& vipPush = Connect(vipPushName);
      EXPECT_EQ(Code(SubscribeOwn(vipPush, vipPushName, fxsim::kIssueOrderReport, kVip)), 0);
      EXPECT_LT(Clock::now() - started, kBound);

      // They kept their places while the stranger went on, and the live
      // session goes on.
      EXPECT_EQ(Call(second, fxdesk::FN_QUERY_FUND, FundQueryBody(secondSession->token)).returnCode, 0);
      EXPECT_EQ(VipCall(vipTrade, vip::FN_QUERY_FUND, kVipFunds).returnCode, 0);
      EXPECT_EQ(Call(trader, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
      for (Client* link : {&secondPush, &vipPush})
        EXPECT_EQ(link->recorder->WaitClosed(std::chrono::milliseconds(0)), false);
      // The programs end.
      links.resize(links.size() - 4);
    }
    EXPECT_GT(crowd.Reopened(), 0) << "fxsim never had to make room";
    EXPECT_FALSE(trader.recorder->WaitClosed(std::chrono::milliseconds(0)));
    EXPECT_FALSE(traderPush.recorder->WaitClosed(std::chrono::milliseconds(0)));
    EXPECT_EQ(
        Code(SubscribeOwn(traderPush, kTrader + "_H_AABBCCDDEEFF_7", fxsim::kIssueSystemMessage, kTrader)),
        0);
  }
}

TEST_F(FxSimGuardsTest, AStrangersLinksNeverShutATraderOut) {
  auto strangers = [](const std::string& name, const std::string& account, const std::string& password) {
    std::vector<Crowd::Link> links;
    for (int machine = 1; machine <= 6; ++machine)
      for (int i = 0; i < 10; ++i)
        links.push_back({"127.0.3." + std::to_string(machine), name + std::to_string(machine * 100 + i),
                         account, password});
    return links;
  };
  ExpectNoCrowdShutsTheTraderOut({{"idle links from six machines", strangers("EVIL_T_", "", "")},
                                  {"links logged in to his own account from six machines",
                                   strangers("80002003_T_EVIL_", "80002003", "333333")}});
}

// Copies of the trader's push link name re-opened from his own machine: his
// new connections and the copies come from one address, and each new copy
// makes room there; the trader's new connections keep theirs, also the
// moment before their first bytes come and while they show his pass and
// have not asked anything yet.
TEST_F(FxSimGuardsTest, CopiesOfHisPushNameOnHisMachineNeverShutATraderOut) {
  std::vector<Crowd::Link> borrowed;
  for (int i = 0; i < 8; ++i) borrowed.push_back({"127.0.0.1", kTrader + "_H_AABBCCDDEEFF_7", "", ""});
  ExpectNoCrowdShutsTheTraderOut({{"the trader's push link name on the trader's machine", borrowed}});
}

// No timing oracle: from a machine that never proved the account, a wrong and
// a right password are answered after the same wait (GuessDelayMs); from a
// machine that proved it, both at once.
TEST_F(FxSimGuardsTest, AWrongAndARightPasswordAreAnsweredAfterTheSameWait) {
  constexpr auto kDelay = std::chrono::milliseconds(1500);
  Start(static_cast<int>(kDelay.count()));
  auto timed = [&](SourceLink& link, const char* password) {
    const auto sent = Clock::now();
    const Received answer = Call(link, fxdesk::FN_GET_DB_TOKEN, DbTokenBody("80002001", password));
    return std::make_pair(answer, Clock::now() - sent);
  };
  const auto [wrong, wrongTook] = timed(From("127.0.0.20", "80002001_T_EVIL_1"), "000000");
  EXPECT_EQ(wrong.errorInfo, kWrongLogIn);
  EXPECT_GE(wrongTook, kDelay);
  const auto [right, rightTook] = timed(From("127.0.0.21", "80002001_T_AABBCCDDEEFF_3"), "111111");
  EXPECT_EQ(right.returnCode, 0) << right.errorInfo;
  EXPECT_GE(rightTook, kDelay);
  // 127.0.0.21 proved the account.
  const auto [typo, typoTook] = timed(From("127.0.0.21", "80002001_T_AABBCCDDEEFF_4"), "000000");
  EXPECT_EQ(typo.errorInfo, kWrongLogIn);
  EXPECT_LT(typoTook, kDelay);
  const auto [again, againTook] = timed(From("127.0.0.21", "80002001_T_AABBCCDDEEFF_5"), "111111");
  EXPECT_EQ(again.returnCode, 0) << again.errorInfo;
  EXPECT_LT(againTook, kDelay);
}

// A stranger's held answers hold no other link: the trader's link is answered
// while the stranger's first answer waits; the stranger's link ends after
// its third answer.
TEST_F(FxSimGuardsTest, AStrangersHeldAnswersHoldNoOtherLink) {
  constexpr auto kDelay = std::chrono::milliseconds(1000);
  Start(static_cast<int>(kDelay.count()));
  Client& trader = Connect(kTraderLink);
  const auto session = OpenTokenSession(trader, kTrader, "123456");
  ASSERT_TRUE(session);

  SourceLink& evil = From("127.0.0.30", kTrader + "_T_EVIL_1");
  const auto sent = Clock::now();
  for (const char* password : {"000000", "000001", "000002"})
    ASSERT_TRUE(evil.Send(fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, password)));
  EXPECT_EQ(Call(trader, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  EXPECT_LT(Clock::now() - sent, kDelay);
  for (int n = 0; n < 3; ++n) {
    const auto answer = evil.Next();
    ASSERT_TRUE(answer) << n;
    EXPECT_EQ(answer->errorInfo, kWrongLogIn);
    EXPECT_GE(Clock::now() - sent, kDelay);
  }
  EXPECT_TRUE(evil.WaitClosed());
  EXPECT_EQ(Call(trader, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token)).returnCode, 0);
}

// A session token used once from another connection dies where it was used
// when the trader logs in again or logs out; the stranger's renewal of it
// changes nothing (the trader's token lives on) until the trader logs in
// again. The other connection's proof of the account goes with the token.
TEST_F(FxSimGuardsTest, ATokenUsedFromAnotherConnectionDiesAtTheTradersReLogInAndLogOut) {
  enum class Then { ReLogIn, LogOut, RenewedThenReLogIn };
  const struct {
    const char* what;
    Then then;
  } cases[] = {{"the trader logs in again", Then::ReLogIn},
               {"the trader logs out", Then::LogOut},
               {"the stranger renews the token, the trader logs in again", Then::RenewedThenReLogIn}};
  Start();
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    Client& trader = Connect(kTrader + "_T_AABBCCDDEEFF_" + std::to_string(round));
    Client& thief = Connect(kTrader + "_T_THIEF_" + std::to_string(round));
    const auto session = OpenTokenSession(trader, kTrader, "123456");
    ASSERT_TRUE(session);
    std::string stolen = session->token;
    ASSERT_EQ(Call(thief, fxdesk::FN_QUERY_FUND, FundQueryBody(stolen)).returnCode, 0);
    switch (c.then) {
      case Then::ReLogIn:
        ASSERT_TRUE(OpenTokenSession(trader, kTrader, "123456"));
        break;
      case Then::LogOut:
        ASSERT_EQ(Call(trader, fxdesk::FN_CLOSE_TOKEN_SESSION,
                       Body(TBuilderId::CloseTokenSession,
                            {{"fund_account", kTrader},
                             {"token", stolen},
                             {"client_index", std::to_string(session->clientIndex)}}))
                      .returnCode,
                  0);
        break;
      case Then::RenewedThenReLogIn: {
        const Received renewed =
            Call(thief, fxdesk::FN_RENEW_TOKEN,
                 Body(TBuilderId::RenewToken, {{"fund_account", kTrader}, {"token", stolen}}));
        EXPECT_EQ(renewed.returnCode, kTokenInvalid) << renewed.errorInfo;
        EXPECT_TRUE(fxdesk::DecodeRequestBody(renewed.body).Value("token").value_or("").empty());
        // The trader's own session goes on with its token.
        const Received order = Call(trader, fxdesk::FN_SEND_ENTRUST, OrderBody(session->token));
        EXPECT_EQ(order.returnCode, 0) << order.errorInfo;
        ASSERT_TRUE(OpenTokenSession(trader, kTrader, "123456"));
        break;
      }
    }
    EXPECT_EQ(Call(thief, fxdesk::FN_SEND_ENTRUST, OrderBody(stolen)).returnCode, kTokenInvalid);
    EXPECT_EQ(Call(thief, fxdesk::FN_QUERY_FUND, FundQueryBody(stolen)).returnCode, kTokenInvalid);
    // The proof the token lent the thief's connection is gone too.
    EXPECT_EQ(Call(thief, fxdesk::FN_CHECK_FUND_PASSWORD, FundCheckBody("654321")).returnCode, kNotLoggedIn);
  }
}

// The trader changes his trade password in one program while another of his
// programs runs and still sends the old one: fxdesk's transfer carries it, the
// VIP edition every request. Each such request is refused with the text
// that tells him to log in again, however many come; none counts, the other
// program's link stays, his machine is not locked, and a fresh log-in with
// the new password from his machine gets in at once, as does the other
// program logging in again on its link.
TEST_F(FxSimGuardsTest, APasswordChangedInOneProgramLocksNeitherHisOtherProgramNorHisMachine) {
  Start();
  constexpr char kNew[] = "654987";
  Inputs renewed;
  renewed.password = kNew;

  // fxdesk.
  Client& desk = Connect(kTraderLink);
  const auto session = OpenTokenSession(desk, kTrader, "123456");
  ASSERT_TRUE(session);
  Client& changer = Connect(kTrader + "_T_AABBCCDDEEFF_8");
  ASSERT_TRUE(OpenTokenSession(changer, kTrader, "123456"));
  const Received changed =
      Call(changer, fxdesk::FN_CHANGE_PASSWORD,
           Body(TBuilderId::ChangeTradePassword,
                {{"fund_account", kTrader}, {"password", "123456"}, {"new_password", kNew}}));
  ASSERT_EQ(changed.returnCode, 0) << changed.errorInfo;
  for (int n = 0; n < 2 * fxsim::kWrongPerLink; ++n)
    EXPECT_EQ(Call(desk, fxdesk::FN_REQUEST_TRANSFER, TransferBody("654321")).errorInfo,
              fxsim::kPasswordChangedText);
  EXPECT_EQ(Call(desk, fxdesk::FN_QUERY_FUND, FundQueryBody(session->token)).returnCode, 0);
  EXPECT_FALSE(fxsim::SimAddressLocked(*sim, kTrader, "127.0.0.1"));
  EXPECT_TRUE(OpenTokenSession(Connect(kTrader + "_T_AABBCCDDEEFF_9"), kTrader, kNew));
  EXPECT_TRUE(OpenTokenSession(desk, kTrader, kNew));

  // The VIP edition.
  Client& vipLink = Connect(kVip);
  ASSERT_EQ(VipCall(vipLink, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
  Client& vipChanger = Connect(kVip);
  ASSERT_EQ(VipCall(vipChanger, vip::FN_VERIFY_CLIENT, kVipLogIn).returnCode, 0);
  const Build change = [kNew](auto& p, auto& in) {
    vip::TChangePasswordRecord r{};
    in.Head(r);
    viptest::PutPassword(r.new_password, kNew);
    TPreParePack::PackChangeTradePassword(p, r, in.checkField);
  };
  const Received vipChanged = VipCall(vipChanger, vip::FN_CHANGE_PASSWORD, change);
  ASSERT_EQ(vipChanged.returnCode, 0) << VipError(vipChanged);
  for (int n = 0; n < 2 * fxsim::kWrongPerLink; ++n)
    EXPECT_EQ(VipError(VipCall(vipLink, vip::FN_QUERY_FUND, kVipFunds)), fxsim::kPasswordChangedText);
  EXPECT_FALSE(fxsim::SimAddressLocked(*sim, kVip, "127.0.0.1"));
  EXPECT_EQ(VipCall(vipChanger, vip::FN_QUERY_FUND, kVipFunds, renewed).returnCode, 0);
  const Received fresh = VipCall(Connect(kVip), vip::FN_VERIFY_CLIENT, kVipLogIn, renewed);
  EXPECT_EQ(fresh.returnCode, 0) << VipError(fresh);
  const Received again = VipCall(vipLink, vip::FN_VERIFY_CLIENT, kVipLogIn, renewed);
  EXPECT_EQ(again.returnCode, 0) << VipError(again);
  EXPECT_EQ(VipCall(vipLink, vip::FN_QUERY_FUND, kVipFunds, renewed).returnCode, 0);
}

// Knowing the password before its change buys a stranger nothing: on a link
// that proved the old password from his own machine, the old one is refused
// without counting, and every other guess is a new proof of the new password
// as before: three compared, then the right one refused uncompared, and the
// link ends; his fresh link is refused like any other. On links that never
// proved the account, from another machine or the trader's own, the old
// password is an ordinary wrong guess: it tells them nothing.
TEST_F(FxSimGuardsTest, KnowingThePasswordBeforeItsChangeBuysAStrangerNothing) {
  Start();
  constexpr char kNew[] = "654987";
  Client& trader = Connect(kTraderLink);
  ASSERT_TRUE(OpenTokenSession(trader, kTrader, "123456"));
  SourceLink& thief = From("127.0.0.77", kTrader + "_T_THIEF_1");
  ASSERT_EQ(Call(thief, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, "123456")).returnCode, 0);
  ASSERT_EQ(Call(trader, fxdesk::FN_CHANGE_PASSWORD,
                 Body(TBuilderId::ChangeTradePassword,
                      {{"fund_account", kTrader}, {"password", "123456"}, {"new_password", kNew}}))
                .returnCode,
            0);

  for (const char* guess : {"123456", "000001", "123456", "000002", "123456"}) {
    const Received answer = Call(thief, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, guess));
    EXPECT_EQ(answer.errorInfo, std::string(guess) == "123456" ? fxsim::kPasswordChangedText : kWrongLogIn)
        << guess;
  }
  EXPECT_EQ(Call(thief, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, "000003")).errorInfo, kWrongLogIn);
  EXPECT_TRUE(thief.WaitClosed());
  SourceLink& back = From("127.0.0.77", kTrader + "_T_THIEF_2");
  EXPECT_PRED1(Spent, Call(back, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, kNew)).errorInfo);
  EXPECT_PRED1(Spent, Call(back, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, "123456")).errorInfo);

  SourceLink& stranger = From("127.0.0.78", kTrader + "_T_EVIL_1");
  EXPECT_EQ(Call(stranger, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, "123456")).errorInfo, kWrongLogIn);
  SourceLink& local = From("127.0.0.1", kTrader + "_T_EVIL_2");
  EXPECT_EQ(Call(local, fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, "123456")).errorInfo, kWrongLogIn);
  // The trader's session and his machine go on.
  EXPECT_TRUE(OpenTokenSession(trader, kTrader, kNew));
  EXPECT_TRUE(OpenTokenSession(Connect(kTrader + "_T_AABBCCDDEEFF_8"), kTrader, kNew));
}

// A lock's refusal says how long it lasts, counting down: a machine that
// spent its wrong passwords is told the minutes until the oldest of them is
// LockOutMs old, a machine that never proved a locked account likewise for
// the strangers' oldest; a lock without end keeps the plain texts.
TEST_F(FxSimGuardsTest, ALocksRefusalSaysHowLongItLasts) {
  Start();
  const auto lockOut = std::chrono::milliseconds(fxtest::DemoScenario().lockOutMs);
  // The wait a refusal names, with `aged` of the lock gone by: at most what
  // was left of it when the first wrong password came, rounded up to
  // minutes; at least what is left now.
  auto expect = [&](const std::string& refusal, std::string (*text)(std::chrono::milliseconds),
                    Clock::time_point first, std::chrono::milliseconds aged) {
    using std::chrono::seconds;
    const long said = SecondsSaid(refusal, text);
    EXPECT_LE(
        said,
        std::chrono::duration_cast<seconds>(std::chrono::ceil<std::chrono::minutes>(lockOut - aged)).count())
        << refusal;
    EXPECT_GE(said, std::chrono::floor<seconds>(lockOut - aged - (Clock::now() - first)).count()) << refusal;
  };

  const auto first = Clock::now();
  for (const char* typo : {"000001", "000002", "000003"})
    EXPECT_EQ(
        Call(From("127.0.0.40", kTrader + "_T_EVIL_1"), fxdesk::FN_GET_DB_TOKEN, DbTokenBody(kTrader, typo))
            .errorInfo,
        kWrongLogIn);
  auto refusal = [&](const char* address, const std::string& account) {
    return Call(From(address, account + "_T_EVIL_2"), fxdesk::FN_GET_DB_TOKEN, DbTokenBody(account, "123456"))
        .errorInfo;
  };
  expect(refusal("127.0.0.40", kTrader), fxsim::TooFastText, first, {});
  fxsim::AgeSimGuard(*sim, std::chrono::minutes(10));
  expect(refusal("127.0.0.40", kTrader), fxsim::TooFastText, first, std::chrono::minutes(10));

  // Strangers on six machines lock the account for every machine that never
  // proved it.
  const auto strangers = Clock::now();
  for (int machine = 41; machine < 47; ++machine)
    Call(From("127.0.0." + std::to_string(machine), kVip + std::string("_T_EVIL_1")), fxdesk::FN_GET_DB_TOKEN,
         DbTokenBody(kVip, "00000" + std::to_string(machine % 10)));
  expect(refusal("127.0.0.48", kVip), fxsim::LockedText, strangers, {});

  // The plain texts, and the waits below and above a minute.
  fxsim::LockSimAccount(*sim, "80002001");
  EXPECT_EQ(refusal("127.0.0.49", "80002001"), fxsim::kLockedText);
  const struct {
    std::chrono::milliseconds left;
    const char* said;
  } waits[] = {{std::chrono::milliseconds(0), "密码错误次数过多，请稍后再试"},
               {std::chrono::milliseconds(1), "密码错误次数过多，请1秒后再试"},
               {std::chrono::milliseconds(29001), "密码错误次数过多，请30秒后再试"},
               {std::chrono::milliseconds(59500), "密码错误次数过多，请1分钟后再试"},
               {std::chrono::milliseconds(60001), "密码错误次数过多，请2分钟后再试"},
               {std::chrono::minutes(15), "密码错误次数过多，请15分钟后再试"}};
  for (const auto& w : waits) EXPECT_EQ(fxsim::TooFastText(w.left), w.said) << w.left.count();
  EXPECT_EQ(fxsim::LockedText(std::chrono::minutes(6)), "资金帐号已被锁定，请6分钟后再试或与期货公司联系！");
}

}  // namespace
