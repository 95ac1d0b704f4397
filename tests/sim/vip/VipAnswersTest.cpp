// fxsim's VIP back end in-process: every request the VIP edition's builders
// write is answered for the demo's VIP account, the checks each request
// passes, which catalogue a session speaks, the quotes, snapshot and reports
// of the push link in the edition's records.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mainwindow/tables/uGridFill.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TextUtil.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/answers/AnswerSupport.h"
#include "sim/answers/Orders.h"
#include "sim/answers/Proofs.h"
#include "sim/vip/VipAnswers.h"
#include "tests/sim/SimTestClient.h"
#include "tests/sim/vip/VipRequests.h"
#include "tests/support/DemoScenario.h"
#include "tests/support/Eventually.h"
#include "tests/vip/link/ScrambledPassword.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCheck.h"
#include "vip/link/records/uFunctionNumbers.h"
#include "vip/link/records/uPushRecords.h"
#include "vip/link/requests/uRCTradeProc.h"
#include "vip/toolkit/uBusinessToolKit.h"

namespace {

using namespace simtest;
using namespace vipsim;
using fxsim::Link;
using vip::TPreParePack;

// The login name of the tests' own push link. ConnectPush opens the session under it and the push
// requests repeat it in their login-name tag, so the two texts must agree. The trade link of the
// fixture uses the bare account instead.
const std::string kPushName = std::string(kVip) + "_H_AABBCCDDEEFF_7";

// The edition's log-in (200) of the inputs' account.
const Build kLogIn = [](auto& p, auto& in) { TPreParePack::PackVerifyClient(p, in.Session()); };

// Takes the error_info value from the answer's body, not the one the message itself carries. A
// body without that field yields an empty text, so a refusal that lacks it fails the comparison
// with the expected words instead of throwing.
std::string ErrorInfo(const Received& r) {
  return fxdesk::DecodeRequestBody(r.body).Value("error_info").value_or("");
}

// A pushed record read at the offsets of the edition's record layouts,
// independently of the structs the client reads them with.
struct RawRecord {
  // The record's own copy of the bytes, which therefore outlives the packet it was read from. The
  // accessors below check no bounds: a caller asserts the record's size before it reads any
  // offset.
  std::string bytes;
  // Copies the four bytes out instead of casting the pointer, because a char buffer promises no
  // alignment at the given offset. The value is read in the byte order of the machine.
  std::int32_t Int(std::size_t at) const {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
  }
  // As Int, for eight bytes: at + 8 must not pass the end of the record. Double(240) thus reads
  // the bytes 240 to 247.
  double Double(std::size_t at) const {
    double v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
  }
  // Reads a text field of a fixed width, where the width counts the whole field and not the text
  // in it: the contract code at 57 has 13 bytes, of which "IF2612" fills six.
  std::string Text(std::size_t at, std::size_t width) const {
    return platform::readFixed(bytes.data() + at, width);
  }
  // The offsets of non-zero bytes outside the given fields (offset, width).
  std::vector<std::size_t> BytesOutside(
      std::initializer_list<std::pair<std::size_t, std::size_t>> fields) const {
    // The offsets are collected, not merely counted, so that a failed comparison with the empty
    // list prints where the stray bytes lie.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bool inField = false;
      // A field covers the half-open range from at to at + width: {0, 4} takes in the bytes 0 to
      // 3, so a non-zero byte 4 is reported unless another field holds it.
      for (const auto& [at, width] : fields) inField = inField || (i >= at && i < at + width);
      if (!inField && bytes[i] != '\0') out.push_back(i);
    }
    return out;
  }
};

// The fields of the edition's quote record (offset, width): code, the
// prices and amounts from the pre-settlement to the open interest, the
// limits and the exchange, the depth levels 2 to 5.
constexpr std::pair<std::size_t, std::size_t> kVipQuoteFields[] = {{0, 13},  {16, 36},  {56, 12},
                                                                   {72, 40}, {120, 19}, {212, 96}};

// The scan of RawRecord::BytesOutside with the fixed field table. The gaps it watches are the
// bytes 13 to 15, 52 to 55, 68 to 71, 112 to 119 and 139 to 211; the last field ends at 307, so
// anything non-zero from 308 on is reported too.
std::vector<std::size_t> VipQuoteBytesOutsideFields(const std::string& record) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < record.size(); ++i) {
    bool inField = false;
    for (const auto& [at, width] : kVipQuoteFields) inField = inField || (i >= at && i < at + width);
    if (!inField && record[i] != '\0') out.push_back(i);
  }
  return out;
}

// Rows of a raw field in a pushed or answered body.
std::vector<std::string> RawRows(const std::string& body, std::string_view field) {
  // Each row is copied into a string of its own, since the reader and its unpacker end with this
  // function and the result must not point into them.
  std::vector<std::string> rows;
  TBizPacketReader reader;
  TBizUnpacker& u = reader.Open(body);
  // Moves the unpacker's cursor over all rows from the first. The field is dereferenced without a
  // test, so it must be a column of the packet that the caller passes.
  for (u.First(); !u.IsEOF(); u.Next()) rows.emplace_back(u.FieldByName(field)->GetRaw());
  return rows;
}

// Every test gets a fresh fixture, hence a simulator with the demo scenario as it starts and a
// trade link that has proved nothing yet. Orders, log-ins, passwords and the clock set in one test
// do not reach the next, but the steps within a test do build on each other.
class VipAnswersTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running. The simulator is started first
  // because the port the trade link connects to is asked of the running simulator.
  void SetUp() override {
    ASSERT_EQ(sim.Start(), 0) << sim.LastError();
    // The bare account as the login name makes this a session of the VIP edition; a name with
    // "_T_" and more after the account gives one of fxdesk's, as the catalogue test shows.
    ASSERT_EQ(trade.Connect(sim.TradePort(), kVip), 0);
  }
  // Writes the request with the edition's packer from the inputs and waits for its answer on the
  // trade link. A missing answer is recorded as a failure and replaced by an empty Received, since
  // a function that returns a value cannot use the ASSERT macros; the caller's checks then run on
  // that empty answer.
  Received Call(std::int32_t no, const Build& build, const Inputs& in = {}) {
    auto r = trade.Call(no, Body(TBizFormat::Biz1, build, in));
    EXPECT_TRUE(r) << no;
    return r.value_or(Received{});
  }
  // The edition's log-in on the trade link, which proves the account there.
  void LogIn() {
    const Received r = Call(vip::FN_VERIFY_CLIENT, kLogIn);
    // An ASSERT in a helper leaves only the helper. If the log-in fails the test is marked as
    // failed but goes on, and its later checks may fail in turn.
    ASSERT_EQ(r.returnCode, 0) << ErrorInfo(r);
  }
  void ConnectPush(Client& client, const std::string& name) {
    // Set before the connection exists, so that the recorder has the name before the first message
    // of the session can reach it.
    client.recorder->heartbeatLoginName = name;
    ASSERT_EQ(client.Connect(sim.PushPort(), name), 0);
  }
  // A push-link request of the VIP edition, answered on the caller's thread.
  std::optional<Received> PushCall(Client& client, const std::string& name, std::int32_t no,
                                   std::int32_t issue, const Build& build) {
    // Only the subscription and its cancelling carry their body in the keys tag; any other request
    // on this link, such as the snapshot, has it in the ordinary body tag. The choice depends on
    // the number alone, so callers need not know the tags.
    const bool keys = no == fxsim::kFnSubscribe || no == fxsim::kFnCancelSubscription;
    return client.Call(no, Body(TBizFormat::Biz2, build), keys ? r4sdk::TAG_SUBSCRIBE_KEYS : r4sdk::TAG_BODY,
                       [&](r4sdk::IESBMessage& m) {
                         // Both tags are set on every request. A request that belongs to no kind
                         // of push, such as the snapshot, passes 0 as the issue.
                         m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(name);
                         m.GetItem(r4sdk::TAG_ISSUE_TYPE)->SetInt(issue);
                       });
  }

  // Declared before the trade client on purpose: members are destroyed in reverse order, so the
  // client is gone before the simulator it is connected to.
  fxsim::FxSim sim{fxtest::DemoScenario()};
  Client trade;
};

// Sends one request of each kind over the same link and checks the echo of its number, its outcome
// and the format of its body. The outcome is one text: empty for return code 0, otherwise the
// body's error_info, so a single column covers both success and the expected refusals.
TEST_F(VipAnswersTest, EveryRequestOfTheEditionsBuildersIsAnsweredInFormatOne) {
  using P = TPreParePack;
  struct Case {
    std::int32_t no;
    Build build;
    const char* errorInfo;  // "" for an answer with return code 0
  };
  // The order of the rows matters, as they share one link and one set of books. The log-in comes
  // first because the client report after it carries no password; the single cancel stands before
  // the first order, so it finds none; the fund password is checked before the last row changes
  // it.
  const Case cases[] = {
      {vip::FN_VERIFY_CLIENT, kLogIn, ""},
      {vip::FN_REPORT_CLIENT_INFO,
       [](auto& p, auto&) {
         // The record holds the account but no password, so the link must have proved the account
         // already. Sent as the first request it would be refused with 31022, as the trade-link
         // test shows.
         vip::TClientInfo c;
         c.FundAccount = kVip;
         c.BranchNo = "1";
         c.LoginMark = "I";
         P::PackReportClientInfo(p, c);
       },
       ""},
      {vip::FN_QUERY_DICTIONARY,
       [](auto& p, auto& in) {
         // Value-initialised, so the fields that are not set here go to the packer as zeros and
         // not as whatever was on the stack.
         vip::TDictQueryRecord r{};
         platform::writeFixed(r.fund_account, kVip);
         r.init_date = 20261214;
         platform::writeFixed(r.branch_no, "1");
         P::PackQueryDictionary(p, r, in.checkField);
       },
       ""},
      {vip::FN_QUERY_IDENTITY_INFO,
       [](auto& p, auto& in) { P::PackQueryIdentityInfo(p, in.Session(), in.checkField); }, ""},
      {vip::FN_QUERY_TRADE_ACCOUNTS,
       [](auto& p, auto& in) { P::PackQueryTradeAccounts(p, in.Session(), in.checkField); }, ""},
      {vip::FN_GET_EXCHANGE_TIME,
       [](auto& p, auto& in) { P::PackGetExchangeTime(p, in.Session(), in.checkField); }, ""},
      {vip::FN_QUERY_SYSTEM_MESSAGES,
       [](auto& p, auto& in) { P::PackQuerySystemMessages(p, in.Header(), in.checkField); }, ""},
      {vip::FN_GET_CFMMC_KEY, [](auto& p, auto& in) { P::PackGetCfmmcKey(p, in.Session(), in.checkField); },
       ""},
      {vip::FN_QUERY_SETTLEMENT_BILL,
       [](auto& p, auto& in) {
         // Works on a copy of the header, since only this query needs the date changed.
         vip::TRequestHeader bill = in.Header();
         bill.begin_date = 20261214;  // the day's bill
         P::PackQuerySettlementBill(p, bill, in.checkField);
       },
       ""},
      {vip::FN_CONFIRM_BILL,
       [](auto& p, auto& in) {
         vip::TBillConfirmRecord r{};
         in.Head(r);
         P::PackConfirmBill(p, r, in.checkField);
       },
       "[251033]帐单已确认"},  // the demo's bill awaits no confirmation
      {vip::FN_QUERY_CONTRACT_MARGINS,
       [](auto& p, auto& in) { P::PackQueryContractMargins(p, in.Header(), in.checkField); }, ""},
      {vip::FN_CHECK_CONTRACT,
       [](auto& p, auto& in) { P::PackCheckContract(p, in.Order("IF2612", "0", 1), in.checkField); }, ""},
      {vip::FN_CHECK_ENTRUST_PRICE,
       [](auto& p, auto& in) { P::PackCheckEntrustPrice(p, in.Order("IF2612", "0", 1), in.checkField); }, ""},
      {vip::FN_QUERY_ENTRUSTS,
       [](auto& p, auto& in) { P::PackQueryEntrusts(p, in.Header("99999999"), in.checkField); }, ""},
      {vip::FN_QUERY_BUSINESS_BY_MODE,
       [](auto& p, auto& in) { P::PackQueryBusinessByMode(p, in.Header("99999999"), in.checkField); }, ""},
      {vip::FN_QUERY_HOLD, [](auto& p, auto& in) { P::PackQueryHold(p, in.Header(), in.checkField); }, ""},
      {vip::FN_QUERY_FUND, [](auto& p, auto& in) { P::PackQueryFund(p, in.Header(), in.checkField); }, ""},
      {vip::FN_QUERY_CURRENTS,
       [](auto& p, auto& in) { P::PackQueryCurrents(p, in.Header("0"), in.checkField); }, ""},
      {vip::FN_QUERY_HISTORY_ENTRUSTS,
       [](auto& p, auto& in) { P::PackQueryHistoryEntrusts(p, in.Header("99999999"), in.checkField); }, ""},
      {vip::FN_QUERY_HISTORY_BUSINESS,
       [](auto& p, auto& in) { P::PackQueryHistoryBusiness(p, in.Header("99999999"), in.checkField); }, ""},
      {vip::FN_QUERY_TRANSFER_ACCOUNTS,
       [](auto& p, auto& in) { P::PackQueryTransferAccounts(p, in.Session(), in.checkField); }, ""},
      {vip::FN_QUERY_FUTURES_BANK_ACCOUNTS,
       [](auto& p, auto& in) { P::PackQueryFuturesBankAccounts(p, in.Session(), in.checkField); }, ""},
      {vip::FN_QUERY_BANK_BALANCE,
       [](auto& p, auto& in) { P::PackQueryBankBalance(p, in.Bank(), in.checkField); }, ""},
      {vip::FN_REQUEST_TRANSFER,
       [](auto& p, auto& in) { P::PackRequestTransfer(p, in.Bank(), in.checkField); }, ""},
      {vip::FN_QUERY_TRANSFER_REQUESTS,
       [](auto& p, auto& in) { P::PackQueryTransferAccounts(p, in.Session(), in.checkField); }, ""},
      {vip::FN_REGISTER_APPOINTMENT,
       [](auto& p, auto& in) { P::PackRegisterAppointment(p, in.PreService(0), in.checkField); }, ""},
      {vip::FN_QUERY_APPOINTMENTS,
       [](auto& p, auto& in) { P::PackQueryAppointments(p, in.PreService(0), in.checkField); }, ""},
      // The answers of fxdesk's handlers: no booking under that number.
      {vip::FN_APPOINT_WITHDRAWAL,
       [](auto& p, auto& in) {
         // The number 999 is used for both booking refusals because the row that registers a
         // booking runs before them: a low number could hit the one it has just made.
         vip::TPreServiceRecord r = in.PreService(999);
         platform::writeFixed(r.occur_balance, "-100");  // a withdrawal
         P::PackAppointWithdrawal(p, r, in.checkField);
       },
       "预约流水不存在"},
      {vip::FN_CANCEL_APPOINTMENT,
       [](auto& p, auto& in) { P::PackCancelAppointment(p, in.PreService(999), in.checkField); },
       "预约流水不存在"},
      {vip::FN_WITHDRAW_ENTRUST,
       [](auto& p, auto& in) { P::PackWithdrawEntrust(p, in.Order("IF2612", "0", 1), in.checkField); },
       "委托不存在"},
      {vip::FN_CHECK_FUND_PASSWORD,
       [](auto& p, auto& in) {
         vip::TFundPasswordRecord r{};
         platform::writeFixed(r.fund_account, kVip);
         platform::writeFixed(r.fund_password, kFundPassword);
         P::PackCheckFundPassword(p, r, in.checkField);
       },
       ""},
      {vip::FN_SET_IDENTITY_INFO,
       [](auto& p, auto& in) {
         vip::TIdentityInfoRecord r{};
         in.Head(r);
         platform::writeFixed(r.remark, "我的预留信息");
         P::PackSetIdentityInfo(p, r, in.checkField);
       },
       ""},
      {vip::FN_SEND_ENTRUST,
       [](auto& p, auto& in) { P::PackSendEntrust(p, in.Order("IF2612", "0", 1), in.checkField); }, ""},
      {vip::FN_WITHDRAW_ALL, [](auto& p, auto& in) { P::PackWithdrawAll(p, in.Order("IF2612", "0", 1)); },
       ""},
      {vip::FN_CHANGE_PASSWORD,
       [](auto& p, auto& in) {
         // Changes the fund password from the one the check above has just used. As the last row
         // it leaves no later request that would still need the old one.
         vip::TChangePasswordRecord r{};
         in.Head(r);
         viptest::PutPassword(r.password, kFundPassword);
         viptest::PutPassword(r.new_password, "111111");
         P::PackChangeFundPassword(p, r, in.checkField);
       },
       ""},
  };
  for (const Case& c : cases) {
    const Received r = Call(c.no, c.build);
    EXPECT_EQ(r.functionNo, c.no);
    // A return code of -1 is the simulator's answer to a request it does not know or whose body it
    // cannot take, unlike a business refusal, which has its own code. It would mean that a builder
    // and the simulator disagree about the layout.
    EXPECT_NE(r.returnCode, -1) << c.no << ": " << r.errorInfo;
    EXPECT_EQ(r.returnCode == 0 ? std::string() : ErrorInfo(r), c.errorInfo) << c.no;
    // Asserted and not just expected, because the format on the next line is read from the body
    // itself.
    ASSERT_FALSE(r.body.empty()) << c.no;
    EXPECT_EQ(BizFormatOf(r.body), TBizFormat::Biz1) << c.no;
  }
}

// Each case differs from the valid inputs in one value, so the refusal can only come from that
// value; the first row is the control. The rows cover requests that carry both proofs and requests
// that leave out the password or the check field, where a wrong value must go unnoticed because it
// is never sent.
TEST_F(VipAnswersTest, RequestsAreCheckedForTheAccountThePasswordAndTheCheckField) {
  using P = TPreParePack;
  const Build fund = [](auto& p, auto& in) { P::PackQueryFund(p, in.Header(), in.checkField); };
  const Build messages = [](auto& p, auto& in) { P::PackQuerySystemMessages(p, in.Header(), in.checkField); };
  const Build cancelAll = [](auto& p, auto& in) { P::PackWithdrawAll(p, in.Order("IF2612", "0", 1)); };
  const Build dictionary = [](auto& p, auto& in) {
    vip::TDictQueryRecord r{};
    platform::writeFixed(r.fund_account, in.account);
    P::PackQueryDictionary(p, r, in.checkField);
  };
  // Starts from the default inputs and applies one change, which lets a table row name only what
  // is wrong with it.
  auto with = [](std::function<void(Inputs&)> change) {
    Inputs in;
    change(in);
    return in;
  };
  struct Case {
    const char* what;
    std::int32_t no;
    Build build;
    Inputs in;
    const char* errorInfo;
  };
  // The first row proves the account on this link, which the later dictionary rows rely on since
  // they send no password. An account of fxdesk or an unknown one is told so even on a link of
  // another account, ahead of any word about the link's owner. A wrong password gives a message on
  // a query but the text 112011 on the log-in.
  const Case cases[] = {
      {"right", vip::FN_QUERY_FUND, fund, {}, ""},
      {"wrong password", vip::FN_QUERY_FUND, fund, with([](Inputs& i) { i.password = "12345"; }),
       "交易密码错误"},
      {"wrong check field", vip::FN_QUERY_FUND, fund,
       with([](Inputs& i) { i.checkField = vip::TBusinessToolKit::EncodeCheckField("20261213"); }),
       "校验字段错误"},
      {"fxdesk's account", vip::FN_QUERY_FUND, fund, with([](Inputs& i) { i.account = kDesk; }),
       "客户不属于本子系统"},
      {"unknown account", vip::FN_QUERY_FUND, fund, with([](Inputs& i) { i.account = "80000000"; }),
       "资金帐号不存在"},
      {"scrambled password", vip::FN_QUERY_SYSTEM_MESSAGES, messages, {}, ""},
      {"wrong scrambled password", vip::FN_QUERY_SYSTEM_MESSAGES, messages,
       with([](Inputs& i) { i.password = "654321"; }), "交易密码错误"},
      {"no check field to check", vip::FN_WITHDRAW_ALL, cancelAll,
       with([](Inputs& i) { i.checkField = "x"; }), ""},
      {"no password to check", vip::FN_QUERY_DICTIONARY, dictionary,
       with([](Inputs& i) { i.password = "wrong"; }), ""},
      {"no password, wrong check field", vip::FN_QUERY_DICTIONARY, dictionary,
       with([](Inputs& i) { i.checkField = "19990101"; }), "校验字段错误"},
      {"log-in of fxdesk's account", vip::FN_VERIFY_CLIENT, kLogIn,
       with([](Inputs& i) { i.account = kDesk; }), "客户不属于本子系统"},
      {"log-in with a wrong password", vip::FN_VERIFY_CLIENT, kLogIn,
       with([](Inputs& i) { i.password = "000000"; }), "112011"},
  };
  for (const Case& c : cases) {
    const Received r = Call(c.no, c.build, c.in);
    EXPECT_NE(r.returnCode, -1) << c.what << ": " << r.errorInfo;
    EXPECT_EQ(r.returnCode == 0 ? std::string() : ErrorInfo(r), c.errorInfo) << c.what;
    // A refusal carries its text twice, in the message and in its body. Both must agree, so that a
    // client may read either. On success there is nothing to compare.
    if (r.returnCode != 0) {
      EXPECT_EQ(r.errorInfo, c.errorInfo) << c.what;
    }
  }
}

// Hostile VIP clients: a trade link answers only for the account it logged in
// under, and a request without the trade password only once the link proved
// it; a link the client reconnects proves it again with its next request.
TEST_F(VipAnswersTest, ATradeLinkIsAnsweredOnlyForItsOwnAccountAndAfterItProvedThePassword) {
  {
    // A second account of the VIP subsystem, with a password of its own.
    std::lock_guard lock(sim.StateMutex());
    // A copy by value, changed before it is added: the vector may move its accounts when it grows,
    // which does not touch this one. All other data, trading codes included, stays that of the
    // first account.
    fxsim::SimAccount other = *sim.GetScenario().FindAccount(kVip);
    other.fundAccount = "80009002";
    other.password = "222222";
    sim.GetScenario().accounts.push_back(other);
  }
  const Build fund = [](auto& p, auto& in) { TPreParePack::PackQueryFund(p, in.Header(), in.checkField); };
  const Build order = [](auto& p, auto& in) {
    TPreParePack::PackSendEntrust(p, in.Order("IF2612", "4500", 1), in.checkField);
  };
  // Names the account but takes no password from the inputs, so its answer depends only on what
  // the link has proved before.
  const Build report = [](auto& p, auto& in) {
    vip::TClientInfo c;
    c.FundAccount = in.account;
    c.LoginMark = "I";
    TPreParePack::PackReportClientInfo(p, c);
  };
  auto as = [](const char* account, const char* password) {
    Inputs in;
    in.account = account;
    in.password = password;
    return in;
  };
  // One connection for each link name, kept open over the steps so that what a link has proved
  // lasts into its later steps. The map never moves its clients once they are made.
  std::map<std::string, Client> links;
  struct Step {
    const char* what;
    const char* link;  // the login name: the bare account, as the edition gives it
    std::int32_t no;
    Build build;
    Inputs in;
    int returnCode;
    const char* errorInfo;
  };
  // The steps run in order. The first link is refused its report, stays unproved after the order
  // with a wrong password, logs in and then gets the same report answered. The reconnected link
  // shows that any request with the right password proves it, not only the log-in. The right
  // password of another account does not help: 31021 depends on the link's name.
  const Step steps[] = {
      {"the client report before any log-in",
       kVip,
       vip::FN_REPORT_CLIENT_INFO,
       report,
       {},
       31022,
       "客户未登录"},
      {"another account's order with its right password", "80009002", vip::FN_SEND_ENTRUST, order,
       as(kVip, kPassword), 31021, "无权操作该资金帐号"},
      {"another account's funds with its right password", "80009002", vip::FN_QUERY_FUND, fund,
       as(kVip, kPassword), 31021, "无权操作该资金帐号"},
      {"the link's own account with a wrong password", kVip, vip::FN_SEND_ENTRUST, order, as(kVip, "000000"),
       fxsim::kRefused, "交易密码错误"},
      {"the log-in", kVip, vip::FN_VERIFY_CLIENT, kLogIn, {}, 0, ""},
      {"the client report after it", kVip, vip::FN_REPORT_CLIENT_INFO, report, {}, 0, ""},
      {"the link's own order", kVip, vip::FN_SEND_ENTRUST, order, {}, 0, ""},
      {"a reconnected link's client report",
       "80009001 ",
       vip::FN_REPORT_CLIENT_INFO,
       report,
       {},
       31022,
       "客户未登录"},
      {"its query with the password", "80009001 ", vip::FN_QUERY_FUND, fund, {}, 0, ""},
      {"its client report then", "80009001 ", vip::FN_REPORT_CLIENT_INFO, report, {}, 0, ""},
      // fxdesk's account handed to the VIP edition: refused in Chinese, not
      // read against fxdesk's catalogue.
      {"the log-in of fxdesk's account", kDesk, vip::FN_VERIFY_CLIENT, kLogIn, as(kDesk, kPassword),
       fxsim::kRefused, "客户不属于本子系统"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The second value is true only at the first use of a name, so a link is connected once. The
    // key keeps its trailing blank: "80009001" and "80009001 " are two entries, though both
    // connect under the same trimmed name.
    auto [it, fresh] = links.try_emplace(step.link);
    // A trailing blank stands for a second connection under the same name.
    const std::string name = platform::trimBlanks(step.link);
    if (fresh) {
      ASSERT_EQ(it->second.Connect(sim.TradePort(), name), 0);
    }
    const auto r = it->second.Call(step.no, Body(TBizFormat::Biz1, step.build, step.in));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->returnCode, step.returnCode) << r->errorInfo;
    EXPECT_EQ(r->returnCode == 0 ? std::string() : ErrorInfo(*r), step.errorInfo);
  }
  std::lock_guard lock(sim.StateMutex());
  std::size_t booked = 0;
  // The comparison counts as 0 or 1, which sums the orders of this account. Three steps sent an
  // order for it, but two of them were refused.
  for (const auto& [no, o] : sim.Books().Orders()) booked += o.account == kVip;
  EXPECT_EQ(booked, 1u);  // the link's own order alone
}

// The push link proves nothing: it serves no trade request, whatever
// password it carries, and an account's order and fill reports go only to the
// push link of the client program whose trade link proved the account (the
// network card its requests name), and only once it has.
TEST_F(VipAnswersTest, ThePushLinkTradesNothingAndTakesOnlyTheReportsOfItsLoggedInClient) {
  using P = TPreParePack;
  // The same account as the tests' own push link, but other trailing parts in the name. It stands
  // for a different client program, so knowing the account number alone must not bring it the
  // reports.
  const std::string strangerName = std::string(kVip) + "_H_0000DEADBEEF_9";
  Client own, stranger;
  ConnectPush(own, kPushName);
  ConnectPush(stranger, strangerName);
  const Build reports = [](auto& p, auto&) { P::PackSubscribeOrderReports(p, kVip, "1"); };
  // Gives the return code of the subscription, or -999 when no answer came, a value that none of
  // the comparisons here expects, so a lost answer fails like a wrong one.
  auto subscribe = [&](Client& c, const std::string& name) {
    const auto r = PushCall(c, name, fxsim::kFnSubscribe, fxsim::kIssueOrderReport, reports);
    return r ? r->returnCode : -999;
  };
  // Before the log-in: kept, served nothing, answered as any subscription.
  EXPECT_EQ(subscribe(own, kPushName), 0);

  struct Case {
    const char* what;
    std::int32_t no;
    Build build;
  };
  const Case trades[] = {
      {"an order", vip::FN_SEND_ENTRUST,
       [](auto& p, auto& in) { P::PackSendEntrust(p, in.Order("IF2612", "0", 1), in.checkField); }},
      {"the funds", vip::FN_QUERY_FUND,
       [](auto& p, auto& in) { P::PackQueryFund(p, in.Header(), in.checkField); }},
      {"the fund password check", vip::FN_CHECK_FUND_PASSWORD,
       [](auto& p, auto& in) {
         vip::TFundPasswordRecord r{};
         platform::writeFixed(r.fund_account, kVip);
         platform::writeFixed(r.fund_password, kFundPassword);
         P::PackCheckFundPassword(p, r, in.checkField);
       }},
      {"the log-in", vip::FN_VERIFY_CLIENT, kLogIn},
  };
  // The same requests go out before and after the log-in on the trade link, and must be refused
  // alike: a proved account opens the push link for reports, not for trading.
  for (const bool loggedIn : {false, true}) {
    if (loggedIn) LogIn();
    for (const Case& c : trades) {
      SCOPED_TRACE(c.what);
      // Calls the client directly and not through PushCall, because these are the bodies of the
      // trade link, in its format one and without an issue type. Only the login name is added, so
      // the refusal is due to the link and not to a malformed request.
      const auto r =
          own.Call(c.no, Body(TBizFormat::Biz1, c.build), r4sdk::TAG_BODY,
                   [&](r4sdk::IESBMessage& m) { m.GetItem(r4sdk::TAG_LOGIN_NAME)->SetString(kPushName); });
      ASSERT_TRUE(r);
      EXPECT_EQ(r->returnCode, fxsim::kRefused);
      EXPECT_EQ(r->errorInfo, "推送连接只受理订阅和行情快照请求");
    }
  }
  {
    // The block ends the lock before the next requests are sent. The check proves that the refused
    // orders left no trace, in addition to having been answered with a refusal.
    std::lock_guard lock(sim.StateMutex());
    EXPECT_TRUE(sim.Books().Orders().empty());
  }

  // Subscribed again now that the trade link has proved the account. The stranger gets the same
  // return code, so the answer does not tell it that its reports will be withheld; only the
  // missing pushes show it.
  EXPECT_EQ(subscribe(own, kPushName), 0);
  EXPECT_EQ(subscribe(stranger, strangerName), 0);  // answered alike, served nothing
  const Received answer = Call(vip::FN_SEND_ENTRUST, [](auto& p, auto& in) {
    TPreParePack::PackSendEntrust(p, in.Order("IF2612", "0", 1), in.checkField);
  });
  ASSERT_EQ(answer.returnCode, 0) << ErrorInfo(answer);
  // Limits a fill to one lot. The order of one lot below then yields two events, its acceptance
  // and its single fill, which is why two reports are awaited.
  fxsim::SetSimFillChunk(sim, 1);
  EXPECT_EQ(fxsim::MatchSimOrders(sim), 2);  // taken, filled
  // Counts the order reports among all messages recorded so far. Other pushes, such as the quote
  // below, have the same function number and are told apart by the issue type.
  auto reportsOf = [](Client& c) {
    std::size_t n = 0;
    for (const Received& m : c.recorder->Messages())
      n += m.functionNo == fxsim::kFnPushData && m.issueType == fxsim::kIssueOrderReport;
    return n;
  };
  ASSERT_TRUE(fxdesk::testing::eventually([&] { return reportsOf(own) == 2; }));
  // A quote pushed to both after the reports: once the stranger has it, any
  // report sent to it before would have arrived first.
  const Build codes = [](auto& p, auto&) { P::PackSubscribeQuotes(p, {"IF2612"}); };
  ASSERT_TRUE(PushCall(stranger, strangerName, fxsim::kFnSubscribe, fxsim::kIssueQuote, codes));
  fxdesk::TQuoteRecord quote;
  {
    std::lock_guard lock(sim.StateMutex());
    // Copied under the lock, so that the push below works on a value the simulator no longer
    // changes.
    quote = *sim.Quotes().Quote("IF2612");
  }
  // The count is the number of sessions that were sent the quote. Only the stranger has subscribed
  // to quotes, so it is one.
  ASSERT_EQ(sim.PushQuote(quote), 1);
  ASSERT_TRUE(stranger.recorder->WaitFor([](const Received& m) {
    return m.functionNo == fxsim::kFnPushData && m.issueType == fxsim::kIssueQuote;
  }));
  // Meaningful only after the wait above. Checked at once, a count of zero might just mean that a
  // report was still on its way.
  EXPECT_EQ(reportsOf(stranger), 0u);
}

// A price that is not a finite number on the tick is refused as off the
// tick, and only the market order's mark (the property 1 with the price 0) is
// a market order; the edition's packer writes a price text that is no number
// as 0, which without the mark is no market order either.
TEST_F(VipAnswersTest, APriceThatIsNoNumberOnTheTickIsRefusedAndNeverTakenForAMarketOrder) {
  struct Case {
    const char* price;
    std::int32_t property;
    std::int32_t errorNo;  // 0: booked
  };
  // Only the last two prices are booked: 0 with the property 1, and 4500, which lies on the tick,
  // with the property 0. The mark does not work with a real price: 4500 with the property 1 is
  // refused like the texts that are no numbers.
  const Case cases[] = {
      {"nan", 0, 31007},   {"-inf", 0, 31007}, {"abc", 0, 31007},       {"", 0, 31007},
      {"4500x", 0, 31007}, {"0", 0, 31007},    {"0.0000001", 0, 31007}, {"4500.1", 0, 31007},
      {"4500", 1, 31007},  {"0", 1, 0},        {"4500", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " / " + std::to_string(c.property));
    const Received r = Call(vip::FN_SEND_ENTRUST, [&c](auto& p, auto& in) {
      // The price goes in as text, so the packer meets it as typed. The property is set
      // afterwards, replacing whatever the order helper put there.
      vip::TEntrustRecord e = in.Order("IF2612", c.price, 1);
      e.futu_entrust_prop = c.property;
      TPreParePack::PackSendEntrust(p, e, in.checkField);
    });
    // Reads the number from the body of the refusal. A body without error_no counts as -9, which
    // no row expects, so it cannot pass for either 0 or 31007.
    EXPECT_EQ(r.returnCode == 0
                  ? 0
                  : std::atoi(fxdesk::DecodeRequestBody(r.body).Value("error_no").value_or("-9").c_str()),
              c.errorNo)
        << ErrorInfo(r);
  }
  std::lock_guard lock(sim.StateMutex());
  // One order for each of the two accepted rows. A refused price that was booked all the same
  // would show here even if its answer was right.
  EXPECT_EQ(sim.Books().Orders().size(), 2u);
}

// Wrong trade passwords on any of the edition's requests on the logged-in
// link are refused as wrong and shut nothing: the right password goes on
// there and logs in afresh.
TEST_F(VipAnswersTest, WrongTradePasswordsOnTheLoggedInLinkAreRefusedAndShutNothing) {
  LogIn();
  using P = TPreParePack;
  // The default inputs with only the trade password changed; the check field stays right, so
  // nothing else can be the cause of the refusals.
  Inputs wrong;
  wrong.password = "000000";
  struct Case {
    const char* what;
    std::int32_t no;
    Build build;
  };
  const Case cases[] = {
      {"the account flows", vip::FN_QUERY_CURRENTS,
       [](auto& p, auto& in) { P::PackQueryCurrents(p, in.Header("0"), in.checkField); }},
      {"the funds", vip::FN_QUERY_FUND,
       [](auto& p, auto& in) { P::PackQueryFund(p, in.Header(), in.checkField); }},
      {"an order", vip::FN_SEND_ENTRUST,
       [](auto& p, auto& in) { P::PackSendEntrust(p, in.Order("IF2612", "4500", 1), in.checkField); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Call(c.no, c.build, wrong).errorInfo, "交易密码错误");
  }
  {
    std::lock_guard lock(sim.StateMutex());
    EXPECT_TRUE(sim.Books().Orders().empty());
  }
  // The same three requests with the right password, on the link that has just had three wrong
  // ones. A lock or a dropped log-in after the failures would show here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Received r = Call(c.no, c.build);
    EXPECT_EQ(r.returnCode, 0) << ErrorInfo(r);
  }
  // A second connection checks that the failures did not shut the account as a whole either,
  // beyond the link on which they happened.
  Client fresh;
  ASSERT_EQ(fresh.Connect(sim.TradePort(), kVip), 0);
  const auto logIn = fresh.Call(vip::FN_VERIFY_CLIENT, Body(TBizFormat::Biz1, kLogIn));
  ASSERT_TRUE(logIn);
  EXPECT_EQ(logIn->returnCode, 0) << logIn->errorInfo;
  std::lock_guard lock(sim.StateMutex());
  // The single order is the one from the second round; the log-in on the new link adds none and
  // takes none away.
  EXPECT_EQ(sim.Books().Orders().size(), 1u);
}

// The day's bill is confirmed once; a second confirmation is answered with
// the back end's "already confirmed" code, which the edition takes for done.
TEST_F(VipAnswersTest, ASecondBillConfirmationIsAnsweredAlreadyConfirmed) {
  {
    std::lock_guard lock(sim.StateMutex());
    // The demo's account has no bill waiting, so a first confirmation would already be answered as
    // a second one. The inner block releases the lock before any request is sent.
    sim.GetScenario().FindAccount(kVip)->billToConfirm = true;
  }
  const Build confirm = [](auto& p, auto& in) {
    vip::TBillConfirmRecord r{};
    in.Head(r);
    TPreParePack::PackConfirmBill(p, r, in.checkField);
  };
  // Logs in anew at each call and reads whether a bill is waiting from that answer. The field is
  // compared as an optional, so an answer without it matches neither "1" nor "0".
  auto flag = [&] {
    return fxdesk::DecodeRequestBody(Call(vip::FN_VERIFY_CLIENT, kLogIn).body).Value("tabconfirm_flag");
  };
  EXPECT_EQ(flag(), "1");
  const Received first = Call(vip::FN_CONFIRM_BILL, confirm);
  EXPECT_EQ(first.returnCode, 0) << first.errorInfo;
  EXPECT_EQ(flag(), "0");
  const Received second = Call(vip::FN_CONFIRM_BILL, confirm);
  // The code comes as the return code itself and again within the text, and both places are
  // checked, as the message and its body must not differ.
  EXPECT_EQ(second.returnCode, 251033);
  EXPECT_NE(ErrorInfo(second).find("251033"), std::string::npos) << ErrorInfo(second);
  EXPECT_EQ(second.errorInfo, ErrorInfo(second));
}

// The same account connects under two forms of name, and each session is sent a request of the
// other edition. Both bodies are well formed for their own edition, so the refusals show that the
// name chooses the catalogue and neither session falls back to the other one.
TEST_F(VipAnswersTest, EachSessionSpeaksItsOwnEditionsCatalogue) {
  // The VIP edition's trading codes: no request of fxdesk's ...
  const std::string vipBody = Body(TBizFormat::Biz1, [](auto& p, auto& in) {
    TPreParePack::PackQueryTradeAccounts(p, in.Session(), in.checkField);
  });
  Client desk;
  ASSERT_EQ(desk.Connect(sim.TradePort(), std::string(kVip) + "_T_AABBCCDDEEFF_7"), 0);
  const auto onDesk = desk.Call(vip::FN_QUERY_TRADE_ACCOUNTS, vipBody);
  ASSERT_TRUE(onDesk);
  EXPECT_EQ(onDesk->returnCode, -1);
  EXPECT_EQ(onDesk->errorInfo, "unknown function number 1500");
  // ... and fxdesk's 200 body is refused on the VIP edition's session.
  const std::string deskLogin = ValidBody(fxdesk::RequestLayout(fxdesk::TBuilderId::VerifyClient));
  // Number 200 is known to both editions, so here the number is accepted and the body is what
  // fails, unlike the case above, where the number itself is unknown.
  const auto onVip = trade.Call(vip::FN_VERIFY_CLIENT, deskLogin);
  ASSERT_TRUE(onVip);
  EXPECT_EQ(onVip->returnCode, -1);
  EXPECT_NE(onVip->errorInfo.find("request 200 refused"), std::string::npos) << onVip->errorInfo;
}

// Compares all rows, in their order, as one text each: exchange, main flag, trading code and
// rights. The exchange F4 has two codes, the main one with the rights A and a second one with B;
// F1 has a second code as well, but with the rights A.
TEST_F(VipAnswersTest, TradingCodesCarryTheMainCodesAndTheF4CodesOfBothHedgeKinds) {
  const Received r = Call(vip::FN_QUERY_TRADE_ACCOUNTS, [](auto& p, auto& in) {
    TPreParePack::PackQueryTradeAccounts(p, in.Session(), in.checkField);
  });
  const fxdesk::TDecodedRequest d = fxdesk::DecodeRequestBody(r.body);
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < d.Rows.size(); ++i)
    rows.push_back(*d.Value("futu_exch_type", i) + " " + *d.Value("main_flag", i) + " " +
                   *d.Value("futures_account", i) + " " + *d.Value("futures_rights", i));
  EXPECT_EQ(rows, (std::vector<std::string>{"F1 1 TCF1009001 A", "F2 1 TCF2009001 A", "F3 1 TCF3009001 A",
                                            "F4 1 TCF4009001 A", "F1 0 TX009001 A", "F4 0 TBF4009001 B"}));
}

// Each report is answered with the log-in recorded before it, and a report with the mark "I"
// becomes the one the next answers name. The returned text is made of the address, the date and
// the time.
TEST_F(VipAnswersTest, TheClientReportAnswersThePreviousLogIn) {
  // Fixes the simulator's clock so that the expected texts can name the time. The number 93005
  // appears in them padded to six digits, as 093005.
  sim.SetTimeOfDay([] { return 93005; });
  ASSERT_EQ(Call(vip::FN_VERIFY_CLIENT, kLogIn).returnCode, 0);
  auto report = [&](const char* mark, const char* ip) {
    return Call(vip::FN_REPORT_CLIENT_INFO, [mark, ip](auto& p, auto&) {
      vip::TClientInfo c;
      c.FundAccount = kVip;
      c.ClientIp = ip;
      c.LoginMark = mark;
      TPreParePack::PackReportClientInfo(p, c);
    });
  };
  // A missing field reads as "?", which keeps it apart from the empty text that is the right
  // answer to the first report.
  auto last = [](const Received& r) {
    return fxdesk::DecodeRequestBody(r.body).Value("last_login_info").value_or("?");
  };
  EXPECT_EQ(last(report("I", "10.1.1.1")), "");
  EXPECT_EQ(last(report("O", "10.1.1.1")), "10.1.1.1;20261214;093005");
  EXPECT_EQ(last(report("I", "10.2.2.2")), "10.1.1.1;20261214;093005");
  EXPECT_EQ(last(report("I", "10.3.3.3")), "10.2.2.2;20261214;093005");
}

// One quote is pushed to a session of each edition, and the two received records are compared byte
// by byte with the quote sent. fxdesk's session must get all of it, the VIP session only the
// fields it knows. The cancelling and the snapshot are then checked on the same links.
TEST_F(VipAnswersTest, QuotesAndTheSnapshotComeAsTheEditionsRecords) {
  Client vipPush, deskPush;
  const std::string deskName = std::string(kDesk) + "_H_AABBCCDDEEFF_7";
  ConnectPush(vipPush, kPushName);
  ConnectPush(deskPush, deskName);
  const Build codes = [](auto& p, auto&) { TPreParePack::PackSubscribeQuotes(p, {"IF2612"}); };
  ASSERT_TRUE(PushCall(vipPush, kPushName, fxsim::kFnSubscribe, fxsim::kIssueQuote, codes));
  ASSERT_TRUE(PushCall(deskPush, deskName, fxsim::kFnSubscribe, fxsim::kIssueQuote, codes));
  fxdesk::TQuoteRecord quote;
  {
    std::lock_guard lock(sim.StateMutex());
    quote = *sim.Quotes().Quote("IF2612");
  }
  // fxdesk's record holds more than the edition reads, within its 308 bytes
  // (the previous close) and past them.
  quote.PreClosePrice = quote.PreSquarePrice;
  // Fills reserved areas of the record with a visible pattern. If the VIP record were made by
  // simply copying the front of fxdesk's, these bytes would turn up between its fields and be
  // reported below.
  std::memset(quote.Reserved5, 0x5a, sizeof quote.Reserved5);
  std::memset(quote.Reserved7, 0x5a, sizeof quote.Reserved7);
  ASSERT_EQ(sim.PushQuote(quote), 2);
  // Waits for the first push on the link and takes its raw rows. Each link has subscribed to this
  // one quote and nothing else, so the first push is the one meant; when none comes the empty list
  // fails the size check.
  auto pushed = [](Client& c) {
    auto m = c.recorder->WaitFor([](const Received& r) { return r.functionNo == fxsim::kFnPushData; });
    return m ? RawRows(m->body, vip::kQuoteRawField) : std::vector<std::string>{};
  };
  const auto vipRows = pushed(vipPush), deskRows = pushed(deskPush);
  ASSERT_EQ(vipRows.size(), 1u);
  ASSERT_EQ(deskRows.size(), 1u);
  // The edition's record: its fields as fxdesk's record has them, every
  // other byte zero.
  const std::string deskBytes(reinterpret_cast<const char*>(&quote), sizeof quote);
  for (const auto& [at, width] : kVipQuoteFields)
    EXPECT_EQ(vipRows[0].substr(at, width), deskBytes.substr(at, width)) << "at " << at;
  EXPECT_EQ(VipQuoteBytesOutsideFields(vipRows[0]), std::vector<std::size_t>{});
  EXPECT_EQ(deskRows[0], deskBytes);
  // A cancel ends the VIP session's quotes; fxdesk's session keeps its own.
  ASSERT_TRUE(
      PushCall(vipPush, kPushName, fxsim::kFnCancelSubscription, fxsim::kIssueQuote, [](auto& p, auto&) {
        TPreParePack::PackCancelSubscription(p, vip::kCancelForNewList, vip::ISSUE_QUOTE);
      }));
  // The count falls from two to one: the session that cancelled is gone, and fxdesk's is still
  // served.
  EXPECT_EQ(sim.PushQuote(quote), 1);

  const auto snapshot = PushCall(vipPush, kPushName, vip::FN_QUERY_QUOTE_SNAPSHOT, 0, [](auto& p, auto&) {
    TPreParePack::PackQueryQuoteSnapshot(p, {"IF2612", "nosuch", "cu2701"});
  });
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->returnCode, 0);
  const auto rows = RawRows(snapshot->body, vip::kQuoteRawField);
  // Three codes were asked for. The unknown one is left out without an error or an empty row, and
  // the others keep the order of the request, so cu2701 is the second row.
  ASSERT_EQ(rows.size(), 2u);
  for (const std::string& row : rows) {
    EXPECT_EQ(row.size(), vip::kQuoteRecordSize);
    EXPECT_EQ(VipQuoteBytesOutsideFields(row), std::vector<std::size_t>{});
    EXPECT_NE(vip::QuoteOf(row).CurrentPrice, 0.0);
  }
  EXPECT_EQ(vip::ReportText(vip::QuoteOf(rows[1]).ContractCode), "cu2701");
}

// Follows one order of two lots from the subscription through the matching to the reports, and on
// to the queries of fills and positions. The order number from the answer ties the parts together,
// as each report must name it.
TEST_F(VipAnswersTest, OrdersMatchInTheBooksAndTheirReportsAreRawRecordsOfTheAccount) {
  LogIn();  // the edition subscribes its account's reports once logged in
  Client push;
  ConnectPush(push, kPushName);
  const Build mine = [](auto& p, auto&) { TPreParePack::PackSubscribeOrderReports(p, kVip, "1"); };
  const auto subscribed = PushCall(push, kPushName, fxsim::kFnSubscribe, fxsim::kIssueOrderReport, mine);
  ASSERT_TRUE(subscribed);
  EXPECT_EQ(subscribed->returnCode, 0);
  // The session may not take another account's reports.
  const auto refused =
      PushCall(push, kPushName, fxsim::kFnSubscribe, fxsim::kIssueOrderReport,
               [](auto& p, auto&) { TPreParePack::PackSubscribeOrderReports(p, kDesk, "1"); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->returnCode, fxsim::kRefused);
  ASSERT_EQ(sim.Sessions(Link::Push).size(), 1u);
  // The list holds the session's own account alone, so the refused subscription was not kept in
  // any form.
  EXPECT_EQ(sim.Subscriptions(sim.Sessions(Link::Push)[0].id, fxsim::kIssueOrderReport),
            std::vector<std::string>{"1/80009001"});

  fxsim::SetSimFillChunk(sim, 1);
  sim.SetTimeOfDay([] { return 93005; });
  const Received answer = Call(vip::FN_SEND_ENTRUST, [](auto& p, auto& in) {
    TPreParePack::PackSendEntrust(p, in.Order("IF2612", "0", 2), in.checkField);
  });
  ASSERT_EQ(answer.returnCode, 0) << ErrorInfo(answer);
  const auto d = fxdesk::DecodeRequestBody(answer.body);
  // Needed below to recognise the order in its reports. A missing number becomes 0, which lets the
  // test go on and fail there with a readable difference.
  const std::int32_t no = std::stoi(d.Value("entrust_no").value_or("0"));
  EXPECT_EQ(d.Value("futures_account"), "TCF4009001");
  // The answer carries the row the orders page adds: the order's state,
  // time and the money it holds while it waits.
  EXPECT_EQ(d.Value("entrust_status"), "2");
  EXPECT_EQ(d.Value("entrust_time").value_or("").size(), 8u);
  EXPECT_GT(std::stod(d.Value("hold_balance").value_or("0")), 0.0);
  // One event for the acceptance and, at one lot each, two for the fills of the two lots.
  EXPECT_EQ(fxsim::MatchSimOrders(sim), 3);  // taken, two fills of one lot

  std::vector<std::pair<std::string, std::string>> reports;  // business_type, record
  ASSERT_TRUE(fxdesk::testing::eventually([&] {
    // Each attempt reads all recorded messages from the beginning, so the list has to be emptied
    // first or the earlier reports would be counted again.
    reports.clear();
    for (const Received& m : push.recorder->Messages()) {
      if (m.functionNo != fxsim::kFnPushData || m.issueType != fxsim::kIssueOrderReport) continue;
      TBizPacketReader reader;
      TBizUnpacker& u = reader.Open(m.body);
      for (u.First(); !u.IsEOF(); u.Next())
        reports.emplace_back(u.FieldByName("business_type")->AsText(),
                             u.FieldByName(vip::kReportRawField)->GetRaw());
    }
    return reports.size() == 3;
  }));
  // Each record holds its fields at the edition's offsets and nothing else:
  // an order report has no fund account.
  EXPECT_EQ(reports[0].first, "E");
  const RawRecord order{reports[0].second};
  // Must hold before the offsets are read, as the accessors of RawRecord do not check them.
  ASSERT_EQ(order.bytes.size(), vip::kReportRecordSize);
  EXPECT_EQ(order.Int(0), no);
  EXPECT_EQ(order.Text(80, 21), "L" + std::to_string(no));
  EXPECT_EQ(order.Int(132), 0);
  EXPECT_EQ(order.bytes[144], '2');
  EXPECT_EQ(order.BytesOutside({{0, 4}, {80, 21}, {132, 4}, {144, 1}}), std::vector<std::size_t>{});
  // The reports come in the order of the events, so the index tells which fill it is: the record's
  // number at 168 is 1 and then 2, and the state at 184 is '7' while a lot is still open and '8'
  // after the last.
  for (std::size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reports[i].first, "B");
    const RawRecord fill{reports[i].second};
    ASSERT_EQ(fill.bytes.size(), vip::kReportRecordSize);
    EXPECT_EQ(fill.Int(0), no);
    EXPECT_EQ(fill.Text(4, 21), "TCF4009001");
    EXPECT_FALSE(fill.Text(36, 21).empty());
    EXPECT_EQ(fill.Text(57, 13), "IF2612");
    EXPECT_EQ(fill.Text(70, 9), "买");
    EXPECT_EQ(fill.Text(79, 9), "开仓");
    EXPECT_GT(fill.Double(88), 0.0);
    // One lot for each fill, as set by the fill chunk, and not the two lots of the order.
    EXPECT_EQ(fill.Double(96), 1.0);
    EXPECT_EQ(fill.Text(104, 9), "投机");
    // The account is a number in this record, while the requests carry it as text.
    EXPECT_EQ(fill.Int(116), 80009001);
    EXPECT_EQ(fill.Text(120, 21), "L" + std::to_string(no));
    EXPECT_EQ(fill.Int(168), static_cast<std::int32_t>(i));
    EXPECT_EQ(fill.bytes[184], i == 1 ? '7' : '8');
    // The time of the fixed clock above, here as a plain number without a leading zero.
    EXPECT_EQ(fill.Int(212), 93005);
    EXPECT_GT(fill.Double(240), 0.0);
    EXPECT_EQ(fill.BytesOutside({{0, 4},
                                 {4, 21},
                                 {36, 21},
                                 {57, 13},
                                 {70, 9},
                                 {79, 9},
                                 {88, 8},
                                 {96, 8},
                                 {104, 9},
                                 {116, 4},
                                 {120, 21},
                                 {168, 4},
                                 {184, 1},
                                 {212, 4},
                                 {240, 8}}),
              std::vector<std::size_t>{});
  }
  // The fills are in the books fxdesk's queries read, with the trading code
  // the order carried.
  const Received fills = Call(vip::FN_QUERY_BUSINESS_BY_MODE, [](auto& p, auto& in) {
    TPreParePack::PackQueryBusinessByMode(p, in.Header("99999999"), in.checkField);
  });
  const auto fillRows = fxdesk::DecodeRequestBody(fills.body);
  ASSERT_EQ(fillRows.Rows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(fillRows.Value("futures_account", i), "TCF4009001");
  // The edition's own field names: the fills' and positions' position
  // string, the positions' today-open and total hands.
  EXPECT_TRUE(fillRows.Value("futu_position_str"));
  const Received holds = Call(vip::FN_QUERY_HOLD, [](auto& p, auto& in) {
    TPreParePack::PackQueryHold(p, in.Header(""), in.checkField);
  });
  ASSERT_EQ(holds.returnCode, 0) << ErrorInfo(holds);
  const auto h = fxdesk::DecodeRequestBody(holds.body);
  // The two fills of the same contract and direction come together in one position row, with the
  // two lots in its today-open and total amounts.
  ASSERT_EQ(h.Rows.size(), 1u);
  EXPECT_EQ(h.Value("today_open_amount"), "2");
  EXPECT_EQ(h.Value("real_amount"), "2");
  EXPECT_TRUE(h.Value("futu_position_str"));
}

// An order goes only with one of the account's trading codes, on the
// contract's exchange and the code's seat; each wrong one is refused with its
// own number, and nothing is booked.
TEST_F(VipAnswersTest, AnOrderNeedsATradingCodeOfTheAccountOnTheContractsExchangeAndItsSeat) {
  struct Case {
    const char* what;
    const char* contract;
    const char* exchange;
    const char* code;
    const char* seat;
    std::int32_t returnCode;
  };
  // The expected numbers tell the checks apart: 31001 for the contract, 31018 for the exchange,
  // 31019 for the code and 31020 for the seat. The valid code TX009001 needs the seat 0002, so
  // with 0001 only the seat is wrong. In "another exchange" the code fits the exchange given, and
  // it is the contract that does not.
  const Case cases[] = {
      {"main code", "IF2612", "F4", "TCF4009001", "0001", 0},
      {"hedging code", "IF2612", "F4", "TBF4009001", "0001", 0},
      {"second code of F1", "SR701", "F1", "TX009001", "0002", 0},
      {"another exchange", "IF2612", "F1", "TCF1009001", "0001", 31018},
      {"no exchange", "IF2612", "", "TCF4009001", "0001", 31018},
      {"code of another exchange", "IF2612", "F4", "TCF1009001", "0001", 31019},
      {"no code", "IF2612", "F4", "", "0001", 31019},
      {"code of another account", "IF2612", "F4", "TCF4001234", "0001", 31019},
      {"seat of another code", "SR701", "F1", "TX009001", "0001", 31020},
      {"no seat", "IF2612", "F4", "TCF4009001", "", 31020},
      {"unknown contract", "XX9999", "F4", "TCF4009001", "0001", 31001},
  };
  std::size_t booked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Received r = Call(vip::FN_SEND_ENTRUST, [&c](auto& p, auto& in) {
      // The helper makes a complete valid order, and the three fields after it are overwritten
      // from the row, an empty text leaving the field blank.
      vip::TEntrustRecord e = in.Order(c.contract, "0", 1);
      platform::writeFixed(e.futu_exch_type, c.exchange);
      platform::writeFixed(e.futures_account, c.code);
      platform::writeFixed(e.seat_no, c.seat);
      TPreParePack::PackSendEntrust(p, e, in.checkField);
    });
    EXPECT_EQ(r.returnCode, c.returnCode) << r.errorInfo;
    if (c.returnCode != 0) {
      EXPECT_FALSE(r.errorInfo.empty());
      EXPECT_EQ(ErrorInfo(r), r.errorInfo);
    } else {
      // Counts the accepted rows, so the books are compared after every single order. A refused
      // order that was booked is then found at its own row and not only in a final total.
      ++booked;
    }
    // Held only until the end of this pass of the loop, so the next request is not sent under the
    // lock.
    std::lock_guard lock(sim.StateMutex());
    EXPECT_EQ(sim.Books().Orders().size(), booked);
  }
}

// Brings two orders to the same final state and then asks for them with different status lists,
// among them one that matches neither.
TEST_F(VipAnswersTest, TheOrderQueryKeepsTheAskedStatuses) {
  const Build order = [](auto& p, auto& in) {
    TPreParePack::PackSendEntrust(p, in.Order("IF2612", "4200", 1), in.checkField);
  };
  ASSERT_EQ(Call(vip::FN_SEND_ENTRUST, order).returnCode, 0);
  ASSERT_EQ(Call(vip::FN_SEND_ENTRUST, order).returnCode, 0);
  // The contract is empty and the amount 0, and yet both orders are cancelled: the request applies
  // to the account and not to the order in the record.
  ASSERT_EQ(Call(vip::FN_WITHDRAW_ALL,
                 [](auto& p, auto& in) { TPreParePack::PackWithdrawAll(p, in.Order("", "", 0)); })
                .returnCode,
            0);
  // Cancelling is done in two steps. The request only asks for it, and this call confirms it,
  // after which both orders stand at the status 6 that the queries below expect.
  fxsim::ConfirmSimCancels(sim);
  // Joins the status of each row into one text, so "66" says at once that there are two rows and
  // that both are cancelled. An answer without rows, or without the field, gives the empty text.
  auto statuses = [&](const char* set) {
    vip::TRequestHeader h = Inputs().Header("99999999");
    platform::writeFixed(h.en_entrust_status, set);
    const Received r = Call(vip::FN_QUERY_ENTRUSTS, [&h](auto& p, auto& in) {
      TPreParePack::PackQueryEntrusts(p, h, in.checkField);
    });
    const auto d = fxdesk::DecodeRequestBody(r.body);
    std::string out;
    for (std::size_t i = 0; i < d.Rows.size(); ++i) out += d.Value("entrust_status", i).value_or("");
    return out;
  };
  // An empty list asks for all statuses. The list is separated by commas, and "2,7" leaves out
  // both orders although they exist.
  EXPECT_EQ(statuses(""), "66");
  EXPECT_EQ(statuses("6"), "66");
  EXPECT_EQ(statuses("2,7"), "");
}

// The rows of an answer as the edition's grids count them (one row of empty
// values is none).
int GridRows(const std::string& body) {
  TBizPacketReader reader;
  return fxdesk::AnswerRows(reader.Open(body));
}

// The fields the edition's pages read beyond fxdesk's: the fund's exchange
// risk, the fills' trading code; and a flat account's positions are none.
TEST_F(VipAnswersTest, FundFillsAndPositionsCarryWhatTheEditionsPagesRead) {
  const Build holds = [](auto& p, auto& in) { TPreParePack::PackQueryHold(p, in.Header(""), in.checkField); };
  const Build fund = [](auto& p, auto& in) { TPreParePack::PackQueryFund(p, in.Header(), in.checkField); };
  // Asked before the first order, while the account holds nothing. The request must still succeed,
  // with no row that a grid would show.
  const Received flat = Call(vip::FN_QUERY_HOLD, holds);
  ASSERT_EQ(flat.returnCode, 0) << ErrorInfo(flat);
  EXPECT_EQ(GridRows(flat.body), 0);
  EXPECT_EQ(fxdesk::DecodeRequestBody(Call(vip::FN_QUERY_FUND, fund).body).Value("exch_risk"), "0.00");

  const Received order = Call(vip::FN_SEND_ENTRUST, [](auto& p, auto& in) {
    TPreParePack::PackSendEntrust(p, in.Order("IF2612", "0", 2), in.checkField);
  });
  ASSERT_EQ(order.returnCode, 0) << ErrorInfo(order);
  EXPECT_GT(fxsim::MatchSimOrders(sim), 0);

  const auto f = fxdesk::DecodeRequestBody(Call(vip::FN_QUERY_FUND, fund).body);
  const double rights = std::stod(f.Value("rights_balance").value_or("0"));
  const double margin = std::stod(f.Value("exch_bail_balance").value_or("0"));
  // Without a margin the expected risk would be 0.00, the same as for the flat account, and the
  // comparison would prove nothing.
  ASSERT_GT(margin, 0);
  char expected[32];
  // The risk is the exchange margin as a percentage of the rights, with two decimals: a margin of
  // 25 on rights of 200 would be "12.50". It is worked out from the same answer, so the test
  // depends on no fixed price.
  std::snprintf(expected, sizeof expected, "%.2f", margin / rights * 100);
  EXPECT_EQ(f.Value("exch_risk"), expected);

  const auto fills = fxdesk::DecodeRequestBody(Call(vip::FN_QUERY_BUSINESS_BY_MODE, [](auto& p, auto& in) {
                                                 TPreParePack::PackQueryBusinessByMode(
                                                     p, in.Header("99999999"), in.checkField);
                                               }).body);
  ASSERT_FALSE(fills.Rows.empty());
  for (std::size_t i = 0; i < fills.Rows.size(); ++i)
    EXPECT_EQ(fills.Value("futures_account", i), "TCF4009001");
  EXPECT_EQ(GridRows(Call(vip::FN_QUERY_HOLD, holds).body), 1);
}

// The fields the edition's grids read from the answer of a function number.
struct AnswerFields {
  std::int32_t functionNo;
  // Only names the grid in the trace of a failure; no check depends on it.
  const char* grid;
  // Views into string literals, which last as long as the program. A name built at run time must
  // not be put here.
  std::vector<std::string_view> fields;
};

// Built once at the first call and then shared, which is why a reference is returned. An entry
// added here also needs its query in QueryOf, because the field test looks up both by the function
// number.
const std::vector<AnswerFields>& VipGridFields() {
  static const std::vector<AnswerFields> tables = {
      {vip::FN_QUERY_ENTRUSTS,
       "AdvGridEntrust and AdvGridQueryEntrust",
       {"entrust_no",
        "entrust_status",
        "contract_code",
        "entrust_bs",
        "futures_direction",
        "futu_entrust_price",
        "entrust_amount",
        "business_amount",
        "hedge_type",
        "futu_entrust_prop",
        "weave_type",
        "arbitrage_code",
        "futures_account",
        "entrust_time",
        "business_balance",
        "amount_per_hand",
        "hold_balance",
        "confirm_no",
        "forceclose_reason_name",
        "error_message",
        "position_str"}},
      {vip::FN_QUERY_BUSINESS_BY_MODE,
       "AdvGridQueryBusin and AdvGridEntrustBusin",
       {"futu_business_no", "entrust_no", "contract_code", "entrust_bs", "futures_direction",
        "futu_business_price", "business_amount", "business_time", "frozen_fare", "futures_account",
        "futu_position_str"}},
      {vip::FN_QUERY_HOLD,
       "AdvGridQueryHold",
       {"contract_code", "entrust_bs", "today_open_amount", "enable_amount", "real_amount",
        "futu_average_price", "hold_balance", "hold_profit", "hold_profit_float", "hedge_type",
        "futu_exch_type", "futures_account", "futu_position_str"}},
      {vip::FN_QUERY_FUND,
       "AdvGridQueryFund",
       {"rights_balance", "bail_balance", "real_drop", "real_drop_float", "hold_profit", "hold_profit_float",
        "pre_rights_balance", "enable_balance", "fetch_balance", "futu_impawn_balance", "real_hold_balanceA",
        "frozen_fare", "exch_risk"}},
      {vip::FN_QUERY_CURRENTS,
       "AdvGridQueryCurrent",
       {"serial_no", "business_flag", "business_name", "post_balance", "occur_balance", "remark",
        "position_str"}},
      {vip::FN_QUERY_TRANSFER_REQUESTS,
       "AdvGridBankReq",
       {"entrust_time", "entrust_no", "trans_name", "entrust_name", "occur_balance", "cancel_info",
        "bank_name"}},
      {vip::FN_QUERY_HISTORY_ENTRUSTS,
       "AdvGridQueryHisEntrust",
       {"init_date",       "entrust_time",      "entrust_no",         "contract_code",
        "entrust_bs",      "futures_direction", "futu_entrust_price", "entrust_amount",
        "business_amount", "business_balance",  "amount_per_hand",    "status_name",
        "hold_balance",    "hedge_type",        "confirm_no",         "forceclose_reason_name",
        "error_message",   "futu_entrust_prop", "weave_type",         "arbitrage_code",
        "futures_account", "position_str"}},
      {vip::FN_QUERY_HISTORY_BUSINESS,
       "AdvGridQueryHisBusin",
       {"futu_business_no", "init_date", "business_time", "entrust_no", "contract_code", "entrust_bs",
        "futures_direction", "open_drop_price", "business_amount", "frozen_fare", "hedge_type",
        "futures_account", "position_str"}},
      {vip::FN_QUERY_APPOINTMENTS,
       "AdvGridPreService",
       {"serial_no", "curr_date", "draw_type_name", "max_balance", "precont_date", "execute_date",
        "treat_status_name", "remark", "treat_status", "draw_type", "bank_no", "position_str"}},
  };
  return tables;
}

// Each query the edition's grids show, as its pages ask for it.
Build QueryOf(std::int32_t no) {
  using P = TPreParePack;
  switch (no) {
    case vip::FN_QUERY_ENTRUSTS:
      return [](auto& p, auto& in) { P::PackQueryEntrusts(p, in.Header("99999999"), in.checkField); };
    case vip::FN_QUERY_BUSINESS_BY_MODE:
      return [](auto& p, auto& in) { P::PackQueryBusinessByMode(p, in.Header("99999999"), in.checkField); };
    case vip::FN_QUERY_HOLD:
      return [](auto& p, auto& in) { P::PackQueryHold(p, in.Header(""), in.checkField); };
    case vip::FN_QUERY_FUND:
      return [](auto& p, auto& in) { P::PackQueryFund(p, in.Header(), in.checkField); };
    case vip::FN_QUERY_CURRENTS:
      return [](auto& p, auto& in) { P::PackQueryCurrents(p, in.Header("0"), in.checkField); };
    // Uses the packer of the transfer account query: the two requests have the same body and
    // differ only in the function number they are sent under.
    case vip::FN_QUERY_TRANSFER_REQUESTS:
      return [](auto& p, auto& in) { P::PackQueryTransferAccounts(p, in.Session(), in.checkField); };
    case vip::FN_QUERY_HISTORY_ENTRUSTS:
      return [](auto& p, auto& in) { P::PackQueryHistoryEntrusts(p, in.Header("99999999"), in.checkField); };
    case vip::FN_QUERY_HISTORY_BUSINESS:
      return [](auto& p, auto& in) { P::PackQueryHistoryBusiness(p, in.Header("99999999"), in.checkField); };
    case vip::FN_QUERY_APPOINTMENTS:
      return [](auto& p, auto& in) { P::PackQueryAppointments(p, in.PreService(0), in.checkField); };
    default:
      // An empty builder for a number without a query. It cannot write a request, so each function
      // number in the field table needs a case above.
      return {};
  }
}

// Prepares the day, then runs each grid's own query and lists the fields its answer lacks. A field
// may be empty but must be there.
TEST_F(VipAnswersTest, EveryAnswerCarriesTheFieldsItsGridReads) {
  // A day with something in every grid: a hedge order that fills, an order
  // that rests at the down limit, a transfer, a bank balance and a booking.
  using P = TPreParePack;
  ASSERT_EQ(Call(vip::FN_SEND_ENTRUST,
                 [](auto& p, auto& in) {
                   vip::TEntrustRecord e = in.Order("IF2612", "0", 1);
                   platform::writeFixed(e.hedge_type, "1");
                   platform::writeFixed(e.futures_account, "TBF4009001");
                   P::PackSendEntrust(p, e, in.checkField);
                 })
                .returnCode,
            0);
  // Done before the second order is sent, and not repeated afterwards, so that the first order is
  // filled and the second stays open.
  ASSERT_GT(fxsim::MatchSimOrders(sim), 0);
  std::string lowest;
  {
    std::lock_guard lock(sim.StateMutex());
    // Read under the lock and kept outside the block, because the first step refers to it when it
    // is run later.
    lowest = std::to_string(sim.Quotes().Quote("IF2612")->DownLimitPrice);
  }
  const Build steps[] = {
      [&lowest](auto& p, auto& in) { P::PackSendEntrust(p, in.Order("IF2612", lowest, 1), in.checkField); },
      [](auto& p, auto& in) { P::PackRequestTransfer(p, in.Bank(), in.checkField); },
      [](auto& p, auto& in) { P::PackQueryBankBalance(p, in.Bank(), in.checkField); },
      [](auto& p, auto& in) { P::PackRegisterAppointment(p, in.PreService(0), in.checkField); },
  };
  // Runs parallel to the steps above: the number at an index belongs to the builder at the same
  // index, so both lists must change together.
  const std::int32_t stepNumbers[] = {vip::FN_SEND_ENTRUST, vip::FN_REQUEST_TRANSFER,
                                      vip::FN_QUERY_BANK_BALANCE, vip::FN_REGISTER_APPOINTMENT};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Received r = Call(stepNumbers[i], steps[i]);
    ASSERT_EQ(r.returnCode, 0) << stepNumbers[i] << ": " << ErrorInfo(r);
  }

  for (const AnswerFields& table : VipGridFields()) {
    SCOPED_TRACE(std::to_string(table.functionNo) + " into " + table.grid);
    const Received r = Call(table.functionNo, QueryOf(table.functionNo));
    ASSERT_EQ(r.returnCode, 0) << ErrorInfo(r);
    // The grid must have something to show; a single row of empty values, which counts as none,
    // would not do even if it named all the fields.
    EXPECT_GT(GridRows(r.body), 0);
    const fxdesk::TDecodedRequest d = fxdesk::DecodeRequestBody(r.body);
    std::vector<std::string_view> missing;
    for (std::string_view field : table.fields)
      if (!d.Value(field)) missing.push_back(field);
    // Compares lists and not a count, so that a failure prints the names of all missing fields of
    // this grid at once.
    EXPECT_EQ(missing, std::vector<std::string_view>{});
  }
}

}  // namespace
