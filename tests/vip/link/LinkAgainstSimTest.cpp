// The VIP edition's trading link against fxsim on loopback with the demo
// market's VIP account: the log-in and the log-in steps answer and take
// effect, the push link's quotes, reports and system messages reach the main
// thread in the order they were pushed, the back end's heart-beat is
// answered under the push log-in name and a report of another account is
// dropped. The main window is viplink's recording fake, which pages the
// contract margins and writes BailInfo.csv as the window does. Also: the
// demo's VIP account is handed over by fxdesk after its subsystem query.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/FixedConstants.h"
#include "platform/core/LocalTime.h"
#include "platform/core/TextCodec.h"
#include "platform/r4sdk/Tags.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/answers/Orders.h"
#include "sim/vip/VipAnswers.h"
#include "support/DemoScenario.h"
#include "support/SimClient.h"
#include "support/TempDir.h"
#include "tests/vip/link/VipSimFixture.h"
#include "tradelink/answers/uProcessRecvData.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/seam/FakeVipLauncher.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/session/uTokenSession.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/links/uFuturesR4Comm.h"
#include "vip/link/seam/FakeMainWindowServices.h"

namespace {

using namespace std::chrono_literals;
using fxdesk::WM_LOGIN_RESULT;
using fxdesk::WM_NEXT_STEP;
using fxdesk::WM_STEP_PROGRESS;
using vipsim_test::kAccount;
using vipsim_test::kDialog;
using vipsim_test::kPassword;
using vipsim_test::kStation;

constexpr platform::WindowHandle kWaitWindow = 0x4412;
constexpr int kExtraContracts = 150;  // beyond the demo's: the margins take two pages

// The demo market with more contracts than one page of margins holds.
fxsim::Scenario Market() {
  fxsim::Scenario s = fxtest::DemoScenario();
  for (int i = 0; i < kExtraContracts; ++i) {
    fxsim::SimContract c;
    c.code = "vp" + std::to_string(3000 + i);
    c.exchange = "F2";
    c.name = "品种" + std::to_string(i);
    c.priceStep = 0.2;
    c.multiplier = 5;
    c.preSettlement = 1000;
    c.longMargin = c.shortMargin = 0.08;
    s.contracts.push_back(std::move(c));
  }
  EXPECT_EQ(s.Validate(), "");
  return s;
}

// The part of the VIP main window the link needs: viplink's recording fake,
// which also asks for the next page of margins as the window does, writes
// BailInfo.csv when the last page is in, and keeps the prices it was asked
// to show.
class VipWindow : public vip::testing::FakeMainWindowServices {
 public:
  std::function<void(std::string_view)> nextMarginPage;
  std::filesystem::path userDir;
  std::vector<std::pair<std::string, double>> prices;  // code and last price, as shown

  void QueryBailInfo(std::string_view position) override {
    FakeMainWindowServices::QueryBailInfo(position);
    if (position == "e")
      vip::SaveBailInfo(userDir / "BailInfo.csv", lists.FContractList);
    else
      nextMarginPage(position);
  }
  void UpdatePriceRow(int page, const vip::TQuoteRecord& quote) override {
    FakeMainWindowServices::UpdatePriceRow(page, quote);
    prices.emplace_back(vip::ReportText(quote.ContractCode), quote.CurrentPrice);
  }
  // The calls of the views about one order.
  std::vector<std::string> CallsOf(std::int32_t entrustNo) const {
    std::vector<std::string> out;
    const std::string no = std::to_string(entrustNo);
    for (const std::string& c : calls) {
      std::istringstream words(c);
      std::string word;
      while (words >> word)
        if (word == no || word.rfind(no + "/", 0) == 0) {
          out.push_back(c);
          break;
        }
    }
    return out;
  }
  bool Logged(std::string_view text) const {
    for (const Log& l : logs)
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
};

// An answer that reached a handler the next issues install.
struct Answered {
  std::int32_t errorNo = 0;
  std::size_t rows = 0;
  std::map<std::string, std::string> first;  // the first row's fields
};

class VipLinkAgainstSim : public vipsim_test::VipSimFixture<VipWindow> {
 protected:
  VipLinkAgainstSim() : VipSimFixture(Market()) {}

  void SetUp() override {
    VipSimFixture::SetUp();
    if (HasFatalFailure()) return;
    main_.userDir = dir_;
    main_.waitWindow = kWaitWindow;
    main_.nextMarginPage = [this](std::string_view position) {
      trade_.QueryContractMargins(Header(position));
    };
    for (std::int32_t no : {vip::FN_QUERY_DICTIONARY, vip::FN_QUERY_IDENTITY_INFO, vip::FN_GET_EXCHANGE_TIME,
                            vip::FN_QUERY_SYSTEM_MESSAGES})
      recv_.SetHandler(no, [this, no](TBizUnpacker& u, std::int32_t errorNo, const std::string&) {
        Answered& a = answered_[no];
        a.errorNo = errorNo;
        a.rows = static_cast<std::size_t>(u.GetRowCount());
        u.First();
        for (std::int32_t c = 0; c < u.GetColCount(); ++c)
          a.first[std::string(u.FieldByName(c)->GetName())] = std::string(u.FieldByName(c)->AsText());
      });
  }

  std::vector<platform::LParam> Progress() const {
    std::vector<platform::LParam> out;
    for (const auto& p : main_.PostedOf(WM_STEP_PROGRESS, kWaitWindow)) out.push_back(p.wParam * p.lParam);
    return out;
  }
  std::size_t NextSteps() const { return main_.PostedOf(WM_NEXT_STEP).size(); }

  // The push link of step 100 and the subscriptions of step 103.
  void OpenPushLink(const std::vector<std::string>& codes) {
    push_.ConfigPushConnection(main_.op, {});
    push_.CreatePushConnection();
    ASSERT_EQ(push_.ConnectPush(), 0);
    ASSERT_TRUE(mainThread_.pumpUntil([&] { return push_.IsPushConnected(); }));
    const std::string& account = main_.op.FundAccount;
    const std::string& branch = main_.op.BranchNo;
    push_.SubscribeEntrustReports(account, branch);
    push_.SubscribeSystemMessages(account, branch);
    push_.SubscribeSystemMessages("0", branch);
    push_.SubscribeSystemMessages("0", "0");
    push_.SubscribeQuotes(codes);
    for (const auto& [issue, key] :
         std::vector<std::pair<int, std::string>>{{fxsim::kIssueOrderReport, branch + "/" + account},
                                                  {fxsim::kIssueSystemMessage, branch + "/" + account},
                                                  {fxsim::kIssueSystemMessage, branch + "/0"},
                                                  {fxsim::kIssueSystemMessage, "0/0"},
                                                  {fxsim::kIssueQuote, codes.back()}})
      ASSERT_TRUE(sim_.WaitForSubscription(issue, key, 5s)) << issue << " " << key;
  }
  vip::TEntrustRecord Order(std::string_view contract, int hands) const {
    vip::TEntrustRecord e;
    vip::ClearEntrust(e);
    platform::writeFixed(e.fund_account, kAccount);
    std::memcpy(e.password, main_.session.Password, sizeof e.password);  // scrambled, as the window copies it
    platform::writeFixed(e.op_station, kStation);
    platform::writeFixed(e.contract_code, contract);
    platform::writeFixed(e.entrust_bs, "1");
    platform::writeFixed(e.futures_direction, "1");
    platform::writeFixed(e.futu_entrust_price, "0");
    platform::writeFixed(e.entrust_amount, std::to_string(hands));
    platform::writeFixed(e.hedge_type, "0");
    e.futu_entrust_prop = 1;
    platform::writeFixed(e.futu_exch_type, "F4");
    platform::writeFixed(e.seat_no, "0001");
    platform::writeFixed(e.futures_account, "TCF4009001");
    platform::writeFixed(e.branch_no, "1");
    return e;
  }
  // Sends an order and waits for its answer; its number, as the order hint
  // of the answer names it.
  std::int32_t SendOrder(std::string_view contract, int hands) {
    static constexpr std::string_view kSent = "委托指令已发出！委托号：";
    const std::size_t before = main_.hints.size();
    trade_.SendEntrust(Order(contract, hands));
    EXPECT_TRUE(mainThread_.pumpUntil([&] { return main_.hints.size() > before; }));
    if (main_.hints.size() <= before) return 0;
    const std::string& hint = main_.hints.back().second;
    const std::size_t at = hint.find(kSent);
    EXPECT_NE(at, std::string::npos) << hint;
    return at == std::string::npos ? 0 : std::atoi(hint.c_str() + at + kSent.size());
  }

  std::map<std::int32_t, Answered> answered_;
};

TEST_F(VipLinkAgainstSim, LogInAndTheLogInStepsAnswerAndTakeEffect) {
  LogIn();
  const fxsim::Scenario demo = fxtest::DemoScenario();
  const fxsim::SimAccount& account = *demo.FindAccount(kAccount);
  vip::TROperator& op = main_.op;
  EXPECT_EQ(main_.captions, std::vector<std::string>{account.clientName});
  EXPECT_EQ(op.ClientName, account.clientName);
  EXPECT_EQ(op.BranchNo, "1");
  EXPECT_EQ(op.InitDate, "20261214");
  EXPECT_TRUE(fxsim::CheckFieldHides(main_.state.FCheckField, "20261214")) << main_.state.FCheckField;
  EXPECT_EQ(op.BankTransferAllowed, 1);
  EXPECT_EQ(op.PriceViewAllowed, 1);
  EXPECT_EQ(op.CertRequired, 0);

  // The back-end steps in their order; each posts the next step message.
  trade_.SendClientInfo('V', 'I', "VIP Login");
  vip::TDictQueryRecord dict{};
  platform::writeFixed(dict.fund_account, kAccount);
  dict.init_date = std::atoi(op.InitDate.c_str());
  platform::writeFixed(dict.op_station, kStation);
  platform::writeFixed(dict.branch_no, op.BranchNo);
  trade_.QueryDictionary(dict);
  trade_.QueryIdentityInfo(main_.session);
  trade_.QueryTradeAccounts(main_.session);
  trade_.GetExchangeTime(main_.session);
  vip::TRequestHeader messages = Header();
  messages.combine_no = 0;
  messages.check_type = 1;
  messages.valid_date = std::atoi(op.InitDate.c_str());
  trade_.QuerySystemMessages(messages);
  trade_.GetCfmmcKey(main_.session);
  EXPECT_EQ(NextSteps(), 7u);

  for (std::int32_t no : {vip::FN_QUERY_DICTIONARY, vip::FN_QUERY_IDENTITY_INFO, vip::FN_GET_EXCHANGE_TIME,
                          vip::FN_QUERY_SYSTEM_MESSAGES}) {
    ASSERT_EQ(answered_.count(no), 1u) << no;
    EXPECT_EQ(answered_[no].errorNo, 0) << no << ": " << answered_[no].first["error_info"];
    EXPECT_GT(answered_[no].rows, 0u) << no;
  }
  EXPECT_EQ(answered_[vip::FN_QUERY_IDENTITY_INFO].first["remark"], "模拟预留信息");
  EXPECT_EQ(answered_[vip::FN_GET_EXCHANGE_TIME].rows, 4u);

  // Trading codes: the main codes and both F4 codes; the F4 list and the
  // default one-click code.
  std::vector<std::string> codes;
  for (const auto& c : main_.lists.FTradingCodeList)
    codes.push_back(platform::readFixed(c->futu_exch_type, sizeof c->futu_exch_type) + " " +
                    platform::readFixed(c->futures_account, sizeof c->futures_account));
  EXPECT_EQ(codes, (std::vector<std::string>{"F1 TCF1009001", "F2 TCF2009001", "F3 TCF3009001",
                                             "F4 TCF4009001", "F4 TBF4009001"}));
  EXPECT_EQ(main_.lists.FF4AccountList,
            (std::vector<std::string>{"TCF4009001=TCF4009001|投机", "TBF4009001=TBF4009001|套保"}));
  EXPECT_EQ(op.DefaultFutuAccount, "TCF4009001|投机");

  // The margin centre's key through its library.
  EXPECT_EQ(op.CfmmcCompanyId, "0180");
  EXPECT_EQ(op.CfmmcKeyId, "1000");
  EXPECT_FALSE(op.CfmmcPassword.empty());
  EXPECT_EQ(Progress(), (std::vector<platform::LParam>{1500, 1532}));

  // The contract margins in pages of 200, then BailInfo.csv.
  trade_.QueryContractMargins(Header());
  ASSERT_TRUE(
      mainThread_.pumpUntil([&] { return !main_.bailQueries.empty() && main_.bailQueries.back() == "e"; }));
  EXPECT_EQ(main_.bailQueries, (std::vector<std::string>{"200", "e"}));
  std::vector<std::string> lines;
  {
    std::istringstream file(platform::gbkToUtf8(fxdesk::testing::readBytes(dir_ / "BailInfo.csv")));
    for (std::string line; std::getline(file, line);) {
      ASSERT_FALSE(line.empty());
      ASSERT_EQ(line.back(), '\r');
      line.pop_back();
      lines.push_back(line);
    }
  }
  const fxsim::Scenario market = Market();
  ASSERT_EQ(lines.size(), market.contracts.size());
  const auto name = [&](const char* code) { return market.FindContract(code)->name; };
  EXPECT_EQ(lines[market.contracts.size() - 1], "F2,vp3149," + name("vp3149") + ",5,0.200,1,1000,8%");
  for (const auto& [code, line] : std::map<std::string, std::string>{
           {"IF2612", "F4,IF2612," + name("IF2612") + ",300,0.200,1,1000,12%"},
           {"SR701", "F1,SR701," + name("SR701") + ",10,1.000,1,1000,7%"},
           {"au2702", "F3,au2702," + name("au2702") + ",1000,0.020,1,1000,14%"}})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << code << ": " << [&, &key = code] {
      for (const auto& l : lines)
        if (l.find("," + key + ",") != std::string::npos) return l;
      return std::string("no line");
    }();

  // Nothing failed on the way.
  for (const auto& s : main_.statuses) EXPECT_TRUE(s.kind != vip::kStatusError || s.text.empty()) << s.text;
}

TEST_F(VipLinkAgainstSim, PushedQuotesReportsAndMessagesReachTheMainThreadInOrder) {
  LogIn();
  OpenPushLink({"IF2612", "cu2701"});
  main_.tradePage = vip::kTradePageEntrust;

  // Quotes of two contracts, each with a last price of its own.
  std::vector<std::pair<std::string, double>> pushed;
  for (int i = 0; i < 40; ++i) {
    const std::string code = i % 2 ? "cu2701" : "IF2612";
    fxdesk::TQuoteRecord q;
    {
      std::lock_guard lock(sim_.StateMutex());
      q = *sim_.Quotes().Quote(code);
    }
    q.CurrentPrice = 1000 + i;
    ASSERT_EQ(sim_.PushQuote(q), 1);
    pushed.emplace_back(code, q.CurrentPrice);
  }
  // System messages to the account, its branch and everyone.
  sim_.PushSystemMessage(1, "一", "1", kAccount);
  sim_.PushSystemMessage(2, "二", "1", "0");
  sim_.PushSystemMessage(3, "三", "0", "0");
  // An order that fills in two lots: its report, then one report per fill.
  fxsim::SetSimFillChunk(sim_, 1);
  const std::int32_t no = SendOrder("IF2612", 2);
  ASSERT_EQ(fxsim::MatchSimOrders(sim_), 3);

  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.prices.size() == pushed.size(); }));
  EXPECT_EQ(main_.prices, pushed);
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.lists.FMessageList.size() == 3; }));
  EXPECT_EQ(main_.lists.FMessageList, (std::vector<std::string>{"1一", "2二", "3三"}));
  const std::string n = std::to_string(no);
  const std::vector<std::string> views = {
      "afterWithdraw " + n,      "listOrder 0 " + n,   "update 0 " + n + " - 2",    // taken
      "reverseOpen " + n,        "add 1 " + n + "/B1", "update 0 " + n + " 1/1 7",  // the first lot
      "reverseOpen " + n,        "add 1 " + n + "/B2", "remove 0 " + n,             // the second lot
      "update 0 " + n + " 1/2 8"};
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.CallsOf(no).size() == views.size(); }));
  EXPECT_EQ(main_.CallsOf(no), views);
  std::vector<std::string> sounds;
  for (const std::string& c : main_.calls)
    if (c.rfind("sound ", 0) == 0) sounds.push_back(c);
  EXPECT_EQ(sounds, (std::vector<std::string>{"sound 2", "sound 7", "sound 8"}));
}

TEST_F(VipLinkAgainstSim, TheHeartbeatIsAnsweredUnderThePushLogInName) {
  LogIn();
  OpenPushLink({"IF2612"});
  ASSERT_EQ(sim_.SendHeartbeat(), 1);
  const auto beat = sim_.WaitForRequestWhere(
      [](const fxsim::SimRequest& r) {
        return r.functionNo == fxsim::kFnPushHeartbeat && r.packetType == r4sdk::PACKET_ANSWER;
      },
      5s);
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->session.link, fxsim::Link::Push);
  EXPECT_EQ(beat->loginNameItem, main_.op.PushLoginName);
  EXPECT_EQ(main_.op.PushLoginName.rfind(std::string(kAccount) + "_H_", 0), 0u) << main_.op.PushLoginName;
}

// The push link carries the reports of the account it subscribed, and no
// other: an order of another account that the back end fills never reaches
// the session, whose own order's reports follow.
TEST_F(VipLinkAgainstSim, AnotherAccountsReportsNeverReachTheSession) {
  LogIn();
  OpenPushLink({"IF2612"});
  main_.tradePage = vip::kTradePageEntrust;
  fxsim::LedgerTicket foreign;
  foreign.account = "80001234";
  foreign.contract = "IF2612";
  foreign.bs = "1";
  foreign.direction = "1";
  foreign.hedge = "0";
  foreign.amount = 1;
  const std::int32_t other = fxsim::PlaceSimOrder(sim_, foreign, 0, fxsim::kSimChannelVip);
  ASSERT_NE(other, 0);
  const std::int32_t no = SendOrder("IF2612", 1);
  ASSERT_EQ(fxsim::MatchSimOrders(sim_), 4);  // each order taken and filled
  const std::string done = "update 0 " + std::to_string(no) + " 1/1 8";
  ASSERT_TRUE(
      mainThread_.pumpUntil([&] { return !main_.CallsOf(no).empty() && main_.CallsOf(no).back() == done; }));
  EXPECT_TRUE(main_.CallsOf(other).empty());
  for (const auto& h : main_.hints)
    EXPECT_EQ(h.second.find("[" + std::to_string(other) + "]"), std::string::npos) << h.second;
}

TEST_F(VipLinkAgainstSim, TheQuoteSnapshotAnswersOnThePushLinkAsQuotes) {
  LogIn();
  OpenPushLink({"IF2701"});
  push_.QueryQuoteSnapshot({"IF2701", "T2703"});
  ASSERT_TRUE(mainThread_.pumpUntil([&] { return main_.prices.size() == 2; }));
  EXPECT_EQ(main_.prices[0].first, "IF2701");
  EXPECT_EQ(main_.prices[1].first, "T2703");
}

// fxdesk logs the demo's VIP account in, finds its registration refused, asks
// for its subsystem and hands it over.
class DeskWindow : public fxdesk::testing::FakeMainWindowServices {
 public:
  void HandOverToVip() override {
    FakeMainWindowServices::HandOverToVip();
    // A fixed day, so that no midnight can pass between the hand-over and
    // the check.
    fxdesk::StartVipEdition(launcher, session, "/opt/fxdesk", platform::LocalTime{2026, 12, 14, 9, 30, 0, 0});
  }
  fxdesk::testing::FakeVipLauncher launcher;
};

TEST(VipDemoAccount, FxdeskHandsItOverAfterItsSubsystemQuery) {
  platform::PlainDispatcher mainThread;
  platform::setDispatcher(&mainThread);
  {
    fxsim::FxSim sim(fxtest::DemoScenario());
    ASSERT_EQ(sim.Start(), 0) << sim.LastError();
    DeskWindow main;
    fxdesk::TProcessRecvData recv{main};
    fxdesk::TSessionAnswers sessionAnswers{main};
    fxdesk::InstallSessionAnswers(recv, sessionAnswers);
    fxdesk::TFuturesR4Comm trade{&main};
    trade.SetAnswerDispatcher(&recv);
    main.op.FundAccount = kAccount;
    ASSERT_TRUE(fxtest::OpenTradeLink(trade, main.op, sim.TradePort(), mainThread));
    fxtest::PrepareLogIn(main.session, kDialog, kAccount, kPassword);
    trade.VerifyClient(main.session);
    for (int attempt = 0; attempt < 2 && main.session.ReturnCode != -1; ++attempt)
      trade.OpenTokenSession(&main.session);
    ASSERT_EQ(main.session.ReturnCode, -1);
    trade.CheckUserSubsystem(kAccount);
    EXPECT_EQ(main.userSubsystem, "2");
    ASSERT_EQ(main.handOvers, 1);
    ASSERT_EQ(main.launcher.starts.size(), 1u);
    EXPECT_EQ(main.launcher.starts[0].input, std::string(kAccount) + "|" + kPassword + "|2026-12-14");
    trade.DetachCallbacks();
    sim.Stop();
    mainThread.processPending();
  }
  platform::setDispatcher(nullptr);
}

}  // namespace
