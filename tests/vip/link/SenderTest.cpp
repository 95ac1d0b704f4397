// The trade link's senders: what goes out (number, flag, wait, body), and
// each failure path of the three failure groups.

#include <algorithm>

#include "LinkFixture.h"
#include "platform/core/FixedConstants.h"
#include "sim/SimPack.h"
#include "tradelink/seam/uWindowMessages.h"

namespace viptest {
namespace {

// Serves successes and failures alike: the body is packed with 0 each time, and the code that
// decides the path is given to MakeMessage beside it.
std::string ErrorBody(std::string_view text) { return fxsim::PackReturn(TBizFormat::Biz1, 0, text); }

// One way a synchronous request can end.
struct Path {
  // Also a key: the test below compares it with "send refused" and "unreadable answer", so
  // renaming one of these entries means changing the test too.
  std::string name;
  // Runs on a fresh rig before the request is sent, to set up how the send or the answer will turn
  // out.
  std::function<void(LinkRig&)> script;
  bool dispatched;          // the answer reaches the dispatcher
  std::int32_t returnCode;  // with this code
  std::string failText;     // the group's reaction gets this text; "" for none
};

// Return codes -1 and 1 both stop before the dispatcher but differ in their text: -1 shows the
// message's own error text, 1 a fixed text of the link. Code 42 counts as an answer and reaches
// the handler with its number. A refused send and a timeout give the group no text at all.
std::vector<Path> Paths() {
  return {
      {"send refused", [](LinkRig& r) { r.trade->sendResult = r4sdk::kErrNotConnected; }, false, 0, ""},
      {"receive times out", [](LinkRig&) {}, false, 0, ""},
      {"return code -1",
       [](LinkRig& t) { t.AnswerWith(MakeMessage(0, 1, ErrorBody("x"), -1, -1, "资金帐号不存在")); }, false,
       0, "资金帐号不存在"},
      {"return code 1", [](LinkRig& t) { t.AnswerWith(MakeMessage(0, 1, ErrorBody("x"), 1)); }, false, 0,
       "请求不能成功转发！"},
      {"answered", [](LinkRig& t) { t.AnswerWith(MakeMessage(0, 1, ErrorBody("ok"))); }, true, 0, ""},
      {"answered with a business code",
       [](LinkRig& t) { t.AnswerWith(MakeMessage(0, 1, ErrorBody("余额不足"), 42)); }, true, 42, ""},
      {"unreadable answer", [](LinkRig& t) { t.AnswerWith(MakeMessage(0, 1, "0007\x01junk")); }, false, 0,
       ""},
  };
}

// Ties a sender to the group whose reaction it must show. The call is wrapped in a function
// because the senders take different arguments.
struct Sender {
  std::string name;
  // L stores the text and posts a log-in result, S and D put it on the status line, and S also
  // posts the next step.
  TFailGroup group;
  std::int32_t functionNo;
  std::function<void(TFuturesR4Comm&)> send;
};

// Each failure group appears at least once, and four senders times seven paths make 28 runs. A new
// synchronous sender is covered by adding a row here.
std::vector<Sender> Senders() {
  return {
      {"log-in", TFailGroup::L, FN_VERIFY_CLIENT, [](TFuturesR4Comm& c) { c.VerifyClient(Session()); }},
      {"trading codes", TFailGroup::S, FN_QUERY_TRADE_ACCOUNTS,
       [](TFuturesR4Comm& c) { c.QueryTradeAccounts(Session()); }},
      {"client report", TFailGroup::S, FN_REPORT_CLIENT_INFO,
       [](TFuturesR4Comm& c) { c.SendClientInfo('V', 'I', "VIP Login"); }},
      {"bill confirmation", TFailGroup::D, FN_CONFIRM_BILL,
       [](TFuturesR4Comm& c) { c.ConfirmBill(BillConfirm()); }},
  };
}

// Crosses the senders with the paths. Each pair gets its own rig, so the counts of requests,
// answers, messages and status lines start at zero and can be compared with exact numbers.
TEST(VipSenders, EveryFailurePathOfEveryGroup) {
  for (const Sender& s : Senders()) {
    for (const Path& p : Paths()) {
      SCOPED_TRACE(s.name + ": " + p.name);
      LinkRig r;
      p.script(r);

      s.send(*r.comm);

      const auto sent = r.trade->sent();
      // These checks need a request that the link took, so the refused path is left out. The size
      // is asserted before the first element is read.
      if (p.name != "send refused") {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].functionNo, s.functionNo);
        EXPECT_EQ(sent[0].flag, r4sdk::kSendReceive);
        // Exactly one wait of the synchronous length, on a timeout too: a request that got no
        // answer is not waited for a second time.
        EXPECT_EQ(r.trade->receiveWaits, std::vector<int>{kSyncWaitMs});
      }
      // The answer handler runs only for an answer with another code.
      ASSERT_EQ(r.answers.calls.size(), p.dispatched ? 1u : 0u);
      // An empty stamp tells the handler that the answer belongs to a synchronous request.
      if (p.dispatched) {
        EXPECT_EQ(r.answers.calls[0].functionNo, s.functionNo);
        EXPECT_EQ(r.answers.calls[0].returnCode, p.returnCode);
        EXPECT_EQ(r.answers.calls[0].stamp, "");
      }
      // Group S moves the steps on, exactly once, whatever happened.
      const auto steps = r.main.PostedOf(fxdesk::WM_NEXT_STEP);
      // For the client report a timeout gives one message just as a good answer does. Were it left
      // out on a failure, the chain of steps would stop there; were it posted twice, a step would
      // be skipped or repeated.
      EXPECT_EQ(steps.size(), s.group == TFailGroup::S ? 1u : 0u);
      for (const auto& post : steps) EXPECT_EQ(post.wParam, kFixedTagValue);

      // The second argument narrows the search to messages posted to the session's window.
      const auto loginResults = r.main.PostedOf(fxdesk::WM_LOGIN_RESULT, r.main.session.Window);
      if (p.failText.empty()) {
        EXPECT_TRUE(loginResults.empty());
        // An unreadable answer gives the group no text but does show a status line of its own,
        // which a separate test below looks at.
        if (p.name != "unreadable answer") {
          EXPECT_TRUE(r.main.statuses.empty()) << r.main.LastStatus();
        }
      } else if (s.group == TFailGroup::L) {
        // The posted message carries just -1, so the text has to be in the state for whoever
        // handles the message. The status line stays empty, or the failure would be told twice.
        EXPECT_EQ(r.main.state.FLastError, p.failText);
        ASSERT_EQ(loginResults.size(), 1u);
        // Unary plus makes a temporary value, so EXPECT_EQ binds its reference to that and not to
        // the record's member.
        EXPECT_EQ(loginResults[0].window, +r.main.session.Window);
        EXPECT_EQ(loginResults[0].wParam, kFixedTagValue);
        EXPECT_EQ(loginResults[0].lParam, -1);
        EXPECT_TRUE(r.main.statuses.empty());
      } else {
        // S and D share this branch: one error line with the text and no log-in result. They
        // differ in the step message checked above.
        ASSERT_EQ(r.main.statuses.size(), 1u);
        EXPECT_EQ(r.main.statuses[0].kind, kStatusError);
        EXPECT_EQ(r.main.statuses[0].text, p.failText);
        EXPECT_TRUE(loginResults.empty());
      }
    }
  }
}

// An order's fate is told by the return value, not by a status line, so a caller must look at the
// result.
TEST(VipSenders, AnOrderSaysWhetherItWentOut) {
  struct Case {
    const char* name;
    int sendResult;  // 0: the link takes it
    fxdesk::TOrderSent expected;
  } cases[] = {{"link up", 0, fxdesk::TOrderSent::Sent},
               {"link down", r4sdk::kErrNotConnected, fxdesk::TOrderSent::LinkDown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkRig r;
    // Zero leaves the rig's own setting in place, and another value makes the link refuse.
    if (c.sendResult != 0) r.trade->sendResult = c.sendResult;
    EXPECT_EQ(r.comm->SendEntrust(Entrust()), c.expected);
    // The window says what became of the order; the link shows nothing.
    EXPECT_TRUE(r.main.statuses.empty()) << r.main.LastStatus();
  }
}

using VipSenderTest = LinkTest;

// The body cannot be opened, so the sender makes up the text itself. It must hold both the reason
// and 1528, and the last log line must equal what was shown.
TEST_F(VipSenderTest, AnUnreadableAnswerIsLoggedAndShown) {
  AnswerWith(MakeMessage(0, 1, "0007\x01junk"));
  comm->GetExchangeTime(Session());
  ASSERT_EQ(main.statuses.size(), 1u);
  EXPECT_NE(main.statuses[0].text.find("Open fail"), std::string::npos);
  EXPECT_NE(main.statuses[0].text.find("1528"), std::string::npos);
  ASSERT_FALSE(main.logs.empty());
  EXPECT_EQ(main.logs.back().text, main.statuses[0].text);
}

// The handler throws while the answer is being dispatched. The sender has to catch that, show the
// error and still post the next step; an exception that got out would end the test here.
TEST_F(VipSenderTest, AHandlerErrorIsLoggedAndShown) {
  AnswerWith(MakeMessage(0, 1, ErrorBody("ok")));
  answers.throwOnDispatch = true;
  comm->QueryDictionary(Dictionary());
  ASSERT_EQ(main.statuses.size(), 1u);
  EXPECT_NE(main.statuses[0].text.find("handler broke"), std::string::npos);
  EXPECT_EQ(main.PostedOf(fxdesk::WM_NEXT_STEP).size(), 1u);
}

// No answer is scripted, so the wait ends with nothing and the request itself is logged. The line
// must name the field with stars in place of the password, and the plain password may not occur
// anywhere in it.
TEST_F(VipSenderTest, ARequestWithoutAnswerIsLoggedWithItsPasswordMasked) {
  comm->GetCfmmcKey(Session());
  ASSERT_EQ(main.logs.size(), 1u);
  const std::string& line = main.logs[0].text;
  EXPECT_NE(line.find("[1532]"), std::string::npos);
  EXPECT_NE(line.find("password=******"), std::string::npos);
  EXPECT_EQ(line.find(kPassword), std::string::npos);
}

// Letters, an empty text, a number too large for 32 bits and a blank between digits are all
// refused before anything is sent. A blank at the end is different: the session sample has one and
// its log-in goes out.
TEST_F(VipSenderTest, AnAccountThatIsNoNumberCannotLogIn) {
  for (const char* account : {"ABC123", "", "99999999999", "12 34"}) {
    SCOPED_TRACE(account);
    // One fixture serves all four accounts, so the messages of the round before must go, or the
    // count of one result would fail from the second round on.
    main.posted.clear();
    TSessionRecord s = Session();
    SetSessionFundAccount(s, account);
    comm->VerifyClient(s);
    EXPECT_TRUE(trade->sent().empty());
    EXPECT_EQ(main.state.FLastError, kAccountNotNumberText);
    const auto results = main.PostedOf(fxdesk::WM_LOGIN_RESULT, main.session.Window);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].lParam, -1);
  }
}

// Asynchronous requests go out with the callback flag and the call returns at once. The answer
// comes later by another way, so no receive and no posted message may show up here.
TEST_F(VipSenderTest, AsynchronousSendersSendOnceAndWaitForNothing) {
  struct Case {
    std::string name;
    std::function<void(TFuturesR4Comm&)> send;
    std::int32_t functionNo;
    // Kept apart from the number sent because they can differ: the transfer requests go out under
    // their own number with the body of the transfer accounts.
    std::int32_t bodyFunctionId;
  };
  const Case cases[] = {
      {"order", [](TFuturesR4Comm& c) { c.SendEntrust(Entrust()); }, FN_SEND_ENTRUST, FN_SEND_ENTRUST},
      {"cancel all", [](TFuturesR4Comm& c) { c.WithdrawAllEntrusts(Entrust()); }, FN_WITHDRAW_ALL,
       FN_WITHDRAW_ALL},
      {"orders", [](TFuturesR4Comm& c) { c.QueryEntrusts(Header()); }, FN_QUERY_ENTRUSTS, FN_QUERY_ENTRUSTS},
      {"transfer accounts", [](TFuturesR4Comm& c) { c.QueryTransferAccounts(Session()); },
       FN_QUERY_TRANSFER_ACCOUNTS, FN_QUERY_TRANSFER_ACCOUNTS},
      {"transfer requests: the 452 body", [](TFuturesR4Comm& c) { c.QueryTransferRequests(Session()); },
       FN_QUERY_TRANSFER_REQUESTS, FN_QUERY_TRANSFER_ACCOUNTS},
      {"margins", [](TFuturesR4Comm& c) { c.QueryContractMargins(Header()); }, FN_QUERY_CONTRACT_MARGINS,
       FN_QUERY_CONTRACT_MARGINS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all the rows and the list keeps growing, so each row is measured
    // against the count before it.
    const std::size_t before = trade->sent().size();
    c.send(*comm);
    const auto sent = trade->sent();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().functionNo, c.functionNo);
    EXPECT_EQ(sent.back().flag, r4sdk::kSendCallback);
    const auto body = fxdesk::DecodeRequestBody(sent.back().body);
    EXPECT_EQ(body.Value("function_id"), std::to_string(c.bodyFunctionId));
    // A body without a check_field passes, as the fallback is the expected text itself; a body
    // that has one must hold exactly this value.
    EXPECT_EQ(body.Value("check_field").value_or(std::string(kCheck)), kCheck);
    // The body is checked against the number it was sent under, which for the transfer requests is
    // not the function_id inside it.
    EXPECT_TRUE(CheckRequestBody(c.functionNo, sent.back().body).Ok);
  }
  // Looked at once after the loop, so it covers all the rows together.
  EXPECT_TRUE(trade->receiveWaits.empty());
  EXPECT_TRUE(main.posted.empty());
}

// Both calls get the same record and send the same number, so password_type alone tells them
// apart: 2 for the trade password, 1 for the fund password. Mixing these up would change the wrong
// password.
TEST_F(VipSenderTest, BothPasswordChangesSendTheSameNumber) {
  AnswerWith(MakeMessage(0, 1, ErrorBody("ok")));
  comm->ChangeTradePassword(ChangePassword());
  comm->ChangeFundPassword(ChangePassword());
  const auto sent = trade->sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].functionNo, FN_CHANGE_PASSWORD);
  EXPECT_EQ(sent[1].functionNo, FN_CHANGE_PASSWORD);
  EXPECT_EQ(fxdesk::DecodeRequestBody(sent[0].body).Value("password_type"), "2");
  EXPECT_EQ(fxdesk::DecodeRequestBody(sent[1].body).Value("password_type"), "1");
}

// The two characters become fuclient_type and login_no, the text becomes the remark. Both station
// fields carry the trade server's address, while the client's own address and hardware address go
// into the fuclient fields.
TEST_F(VipSenderTest, TheClientReportTakesTheOperatorBlock) {
  main.op.TradeServer = "10.0.0.5";
  main.op.StationPrefix = "192.168.1.9";
  main.op.MacAddress = "001122334455";
  comm->SendClientInfo('V', 'O', "VIP Logout");
  const auto sent = trade->sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto body = fxdesk::DecodeRequestBody(sent[0].body);
  EXPECT_EQ(body.Value("op_station"), "10.0.0.5");
  EXPECT_EQ(body.Value("login_station"), "10.0.0.5");
  EXPECT_EQ(body.Value("fund_account"), kAccount);
  EXPECT_EQ(body.Value("branch_no"), "8");
  EXPECT_EQ(body.Value("fuclient_type"), "V");
  EXPECT_EQ(body.Value("fuclient_curr_ip"), "192.168.1.9");
  EXPECT_EQ(body.Value("fuclient_curr_mac"), "001122334455");
  EXPECT_EQ(body.Value("login_no"), "O");
  EXPECT_EQ(body.Value("remark"), "VIP Logout");
  EXPECT_EQ(body.Value("op_branch_no"), "0");
}

}  // namespace
}  // namespace viptest
