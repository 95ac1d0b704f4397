// The group plug-in's answer dispatcher: which numbers have handlers, and
// the handlers' reports, against a recording window.

#include <gtest/gtest.h>

#include <set>

#include "plugins/group/uProcessRecvData.h"
#include "tests/plugins/group/FakeHost.h"

using namespace basketplug;
using grouptest::Answer;

namespace {

// Answers are encoded as real packets, reopened and handed to TProcessRecvData::DispatchAnswer,
// and the effect is read from a window that stores calls instead of displaying them.
// RecordingWindow also lends the handlers its session and its client records, so changes to a
// client can be checked directly. Dispatch covers the whole path from packet text to handler. What
// one window records adds up over several dispatches, so a check for an empty list needs a window
// of its own.
class RecordingWindow : public ICombinWindow {
 public:
  RecordingWindow() : session(grouptest::HostSession()) {}
  void WriteLogLine(std::string_view text) override { log.emplace_back(text); }
  // The kind is put in front of the text so that one comparison covers both: in these tests
  // successes carry 1 and failures 0.
  void ShowHostText(int kind, std::string_view text) override {
    host.push_back(std::to_string(kind) + ":" + std::string(text));
  }
  void SendOrderLogLine(std::string_view text, int level) override {
    orderLog.push_back(std::to_string(level) + ":" + std::string(text));
  }
  const fxdesk::TSessionRecord& HostSession() const override { return session; }
  void StopSysTimer() override { calls.push_back("StopSysTimer"); }
  void SetCheckButtonsEnabled(bool enabled) override { buttons = enabled; }
  void SetCombination(std::string_view number, std::string_view name) override {
    combination = std::string(number) + "/" + std::string(name);
  }
  // Stores a copy. Adding a record can move the vector's storage, so pointers taken from records
  // earlier must not be used afterwards.
  void AddClientRecord(const TAgencyClientRecord& record) override { records.push_back(record); }
  void StartCheckTimer() override { calls.push_back("StartCheckTimer"); }
  void FinishClientCheck(int result) override { calls.push_back("Finish" + std::to_string(result)); }
  // Null until a test points loggingIn at a record.
  TAgencyClientRecord* LoggingInClient() override { return loggingIn; }
  // Returns a pointer into records, so what a handler writes is visible to the test. The account
  // must match exactly, the first match wins, and an unknown account gives null.
  TAgencyClientRecord* FindCheckedClient(std::string_view account) override {
    for (auto& r : records) {
      if (platform::readFixed(r.FundAccount) == account) return &r;
    }
    return nullptr;
  }
  // Reports success without reading the unpacker, so these tests check which grid is filled but
  // not its rows.
  bool FillGrid(std::string_view grid, TBizUnpacker&) override {
    calls.push_back("Fill " + std::string(grid));
    return true;
  }
  bool SavingClientOrder() const override { return saving; }
  void PostClientOrderNext(std::int32_t e) override { calls.push_back("Next" + std::to_string(e)); }
  void SetDetailCount(std::string_view t) override { calls.push_back("Count " + std::string(t)); }
  void ShowBatchDetails() override { calls.push_back("ShowBatchDetails"); }
  void SetBatchNo(std::int32_t b) override { calls.push_back("Batch" + std::to_string(b)); }

  fxdesk::TSessionRecord session;
  // Different methods write to the one list calls, which makes the order between them testable,
  // such as StopSysTimer before StartCheckTimer.
  std::vector<std::string> log, host, orderLog, calls;
  std::vector<TAgencyClientRecord> records;
  TAgencyClientRecord* loggingIn = nullptr;
  std::string combination;
  bool buttons = false;
  bool saving = false;
};

void Dispatch(RecordingWindow& w, std::int32_t fn, std::int32_t err, const std::string& body) {
  // The format is taken from the packet itself, so the same helper serves Biz1 and Biz2 answers.
  auto r = NewBizUnpacker(BizFormatOf(body));
  r->OpenPacket(body);
  TProcessRecvData::DispatchAnswer(w, fn, err, *r, "0");
}

}  // namespace

// The numbers without a handler are a sample, chosen partly from gaps: 1021 lies between 1020 and
// 1022, and 634002 between 634001 and 634003. Dispatching one of them must be harmless, leaving no
// host text, log line or recorded call.
TEST(GroupDispatcher, HandlesExactlyItsTwentySixNumbers) {
  const std::set<std::int32_t> numbers = {
      1008,   1017,   1018,   1019,   1020,   1022,   1023,   1024,   1027,   1058,   1521,   634001, 634003,
      634010, 634011, 634014, 634015, 634101, 634102, 634103, 634104, 634107, 634108, 644491, 644492, 654099};
  for (std::int32_t n : numbers) EXPECT_NE(TProcessRecvData::HandlerOf(n), nullptr) << n;
  for (std::int32_t n : {634002, 634004, 0, -2005, 1021, 200, 999999}) {
    EXPECT_EQ(TProcessRecvData::HandlerOf(n), nullptr) << n;
    RecordingWindow w;
    Dispatch(w, n, 0, Answer(TBizFormat::Biz2, {"error_info"}, {{"x"}}));
    EXPECT_TRUE(w.host.empty() && w.log.empty() && w.calls.empty());
  }
}

// Record 0 is the agent, whose password must equal what SessionPassword returns for the session.
// Record 1 is a client with its own password, which has to decrypt to 654321.
TEST(GroupDispatcher, GroupsAnswerBuildsRecordsAndGivesTheAgentTheHostsPassword) {
  RecordingWindow w;
  Dispatch(w, 1017, 0, grouptest::GroupsAnswer());
  EXPECT_EQ(w.combination, "9/甲组合");
  // Stops the test on a wrong count, because the checks below index up to record 4.
  ASSERT_EQ(w.records.size(), 5u);  // the unknown row is skipped
  EXPECT_EQ(platform::readFixed(w.records[0].Password), fxdesk::SessionPassword(w.session));
  EXPECT_EQ(DecryptText(platform::readFixed(w.records[1].Password)), "654321");
  EXPECT_EQ(platform::readFixed(w.records[1].ClientName), "客户甲");
  EXPECT_EQ(w.records[3].Kind, kCreditedGroup);
  EXPECT_EQ(platform::readFixed(w.records[3].GroupName), "一组");
  EXPECT_EQ(w.records[3].OrderMode, 1);
  EXPECT_EQ(w.records[4].BaseRatio, 2);
  EXPECT_EQ(w.records[4].OrderNo, 1);
  EXPECT_EQ(w.log, (std::vector<std::string>{"获取代理小组信息成功！", "开始验证代理客户密码..."}));
  EXPECT_TRUE(w.buttons);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"StopSysTimer", "StartCheckTimer"}));

  // A second window is needed, since the first already has its buttons enabled and could not show
  // that a failure leaves them off.
  RecordingWindow failed;
  Dispatch(failed, 1017, -1, Answer(TBizFormat::Biz1, {"error_info"}, {{"无代理权限"}}));
  EXPECT_EQ(failed.log, std::vector<std::string>{"获取代理小组信息失败:无代理权限"});
  EXPECT_FALSE(failed.buttons);
}

// The limit lies between the two login tokens: the one of 19 characters is stored, the one of 20
// is refused. A refusal marks the session as failed and reports it, but keeps the earlier
// ClientIndex 11 instead of taking 12.
TEST(GroupDispatcher, ClientTokensStayInTheClientRecordAndTooLongOnesAreRefused) {
  RecordingWindow w;
  TAgencyClientRecord client{};
  client.Kind = kCreditedClient;
  platform::writeFixed(client.FundAccount, "80005678");
  w.records.push_back(client);
  // The pointer is taken after the push_back and stays valid because no record is added later in
  // this test.
  w.loggingIn = &w.records[0];
  // This answer names no account, so it is the record behind loggingIn that receives the token.
  Dispatch(w, 654099, 0, Answer(TBizFormat::Biz1, {"db_token"}, {{"DB5678"}}));
  EXPECT_EQ(platform::readFixed(w.records[0].DbToken), "DB5678");
  // The host's own database token must survive a client's login.
  EXPECT_EQ(fxdesk::SessionDbToken(w.session), "HOSTDB");

  Dispatch(w, 634001, 0,
           Answer(TBizFormat::Biz2, {"fund_account", "token", "client_index"},
                  {{"80005678", "T19CHARSTOKEN123456", "11"}}));
  EXPECT_EQ(w.records[0].LoggedIn, 1);
  EXPECT_EQ(w.records[0].ClientIndex, 11);
  EXPECT_EQ(DecryptText(platform::readFixed(w.records[0].Token)), "T19CHARSTOKEN123456");

  // Clears the mark of the first login, so the 0 checked below means that the refused answer did
  // not set it again.
  w.records[0].LoggedIn = 0;
  Dispatch(w, 634001, 0,
           Answer(TBizFormat::Biz2, {"fund_account", "token", "client_index"},
                  {{"80005678", "T20CHARSTOKEN1234567", "12"}}));
  EXPECT_EQ(w.records[0].LoggedIn, 0);
  EXPECT_EQ(w.records[0].SessionFailed, 1);
  EXPECT_EQ(w.records[0].ClientIndex, 11);
  ASSERT_EQ(w.host.size(), 1u);
  // Only the kind, 0 for a failure, is fixed here; the wording is left open.
  EXPECT_EQ(w.host[0].substr(0, 2), "0:");

  Dispatch(w, 654099, -1, Answer(TBizFormat::Biz1, {"error_info"}, {{"口令错"}}));
  EXPECT_EQ(w.host.back(), "0:『QRT获取数据库令牌』失败：口令错");
}

// Queries and management requests report through the host text, order and withdrawal failures
// through the order log at level -1. A failed 634108 also resets the detail count to 0.
TEST(GroupDispatcher, ReportsOfManagementQueriesAndOrders) {
  struct Case {
    std::int32_t fn, err;
    std::vector<std::string> host, orderLog, calls;
  };
  const Case cases[] = {
      {1018, 0, {"1:增加代理小组成功！"}, {}, {}},
      {1018, 5, {"0:增加代理小组失败：原因"}, {}, {}},
      {1024, 5, {"0:删除代理客户失败：原因"}, {}, {}},
      {634101, 0, {"1:『查资金』返回成功！"}, {}, {"Fill AdvGridQueryFund"}},
      {634104, 3, {"0:『查成交』失败：原因"}, {}, {}},
      {634107, 0, {"1:『查代理委托』返回成功！"}, {}, {"Fill AdvGridEntrust", "ShowBatchDetails"}},
      {634108, 3, {"0:『查代理委托明细』失败：原因"}, {}, {"Count 0"}},
      {634015, 3, {}, {"-1:代理委托下单失败：原因"}, {}},
      {634015, 0, {}, {}, {"Batch12"}},
      {634014, 3, {}, {"-1:委托撤单失败：原因"}, {}},
      {1521, 3, {"0:『查询帐单』失败：原因"}, {}, {}},
  };
  for (const auto& c : cases) {
    RecordingWindow w;
    // One body serves every case, as it holds both an error text and a batch number. The error
    // code alone decides which is used: 634015 gives Batch12 with code 0 and the order log line
    // with code 3.
    Dispatch(w, c.fn, c.err, Answer(TBizFormat::Biz2, {"error_info", "batch_no"}, {{"原因", "12"}}));
    EXPECT_EQ(w.host, c.host) << c.fn;
    EXPECT_EQ(w.orderLog, c.orderLog) << c.fn;
    EXPECT_EQ(w.calls, c.calls) << c.fn;
  }
  // Even with error code 0, a batch number of 0 must not reach SetBatchNo.
  RecordingWindow zeroBatch;
  Dispatch(zeroBatch, 634015, 0, Answer(TBizFormat::Biz2, {"batch_no"}, {{"0"}}));
  EXPECT_TRUE(zeroBatch.calls.empty());

  // While a client order is being saved, the answer to 1023 goes to the saving sequence with its
  // error code, 7 giving Next7, and no message is shown even though it failed.
  RecordingWindow saving;
  saving.saving = true;
  Dispatch(saving, 1023, 7, Answer(TBizFormat::Biz1, {"error_info"}, {{"x"}}));
  EXPECT_EQ(saving.calls, std::vector<std::string>{"Next7"});
  EXPECT_TRUE(saving.host.empty());
}
