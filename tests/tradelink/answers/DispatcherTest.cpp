// The routing table over the dispatcher, the answer waits and the re-login
// after session errors.

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnswerFixture.h"
#include "platform/core/TickClock.h"

namespace answers_test {
namespace {

using fxdesk::TProcessRecvData;

struct RouteCase {
  std::int32_t functionNo;
  const char* handler;  // "" for none
};

// Every function number with the handler that must run for it.
const RouteCase kRoutes[] = {
    {200, "VerifyClientAnswer"},
    {201, "ChangePasswordAnswer"},
    {404, "CurrentsAnswer"},
    {452, "TransferAccountsAnswer"},
    {1008, "ConfirmBillAnswer"},
    {1011, "RequestTransferAnswer"},
    {1012, "TransferRequestsAnswer"},
    {1013, "BankBalanceAnswer"},
    {1016, "SystemMessagesAnswer"},
    {1051, "RegisterAppointmentAnswer"},
    {1052, "AppointWithdrawalAnswer"},
    {1053, "CancelAppointmentAnswer"},
    {1056, "CheckFundPasswordAnswer"},
    {1057, "SetIdentityInfoAnswer"},
    {1505, "HistoryEntrustsAnswer"},
    {1506, "BusinessAnswer"},
    {1507, "HistoryBusinessAnswer"},
    {1510, "ContractMarginsAnswer"},
    {1521, "SettlementBillAnswer"},
    {1525, "AppointmentsAnswer"},
    {1527, "FuturesBankAccountsAnswer"},
    {1528, "ExchangeTimeAnswer"},
    {1532, "CfmmcKeyAnswer"},
    {1533, "CombinationCodesAnswer"},
    {1534, "GuaranteedFundsAnswer"},
    {1535, "IdentityInfoAnswer"},
    {250503, "SubsystemStatusAnswer"},
    {255503, "UserSubsystemAnswer"},
    {620200, "QuoteSnapshotAnswer"},
    {620201, "ArbitrageSnapshotAnswer"},
    {622101, "DictionaryAnswer"},
    {634001, "OpenTokenSessionAnswer"},
    {634002, ""},
    {634003, "QRTConfirmBillAnswer"},
    {634004, "TokenHeartbeatAnswer"},
    {634005, "RenewTokenAnswer"},
    {634010, "CheckContractAnswer"},
    {634011, "CheckEntrustPriceAnswer"},
    {634012, "SendEntrustAnswer"},
    {634014, "WithdrawEntrustAnswer"},
    {634020, "WithdrawEntrustAnswer"},
    {634100, "TradeAccountsAnswer"},
    {634101, "FundAnswer"},
    {634102, "HoldAnswer"},
    {634103, "EntrustsAnswer"},
    {634104, "BusinessAnswer"},
    {634109, "BusinessAnswer"},
    {644491, "EntrustReportAnswer"},
    {644492, "BusinessReportAnswer"},
    {654099, "DbTokenAnswer"},
    // numbers without a row
    {0, ""},
    {634015, ""},
    {150300, ""},
    {-1, ""},
};

class DispatcherTest : public AnswerTest {
 protected:
  std::vector<std::string> ran;
  void SetUp() override {
    proc.SetTrace([this](std::string_view name) { ran.emplace_back(name); });
  }
};

TEST_F(DispatcherTest, EveryFunctionNumberRunsItsOneHandlerOrNone) {
  // Outside handlers are installed by their owners; here they only record.
  for (const auto& r : TProcessRecvData::RoutingTable())
    if (!r.handler && *r.handlerName) {
      ASSERT_TRUE(proc.SetOutsideHandler(r.functionNo, [](TBizUnpacker&, std::int32_t) {})) << r.functionNo;
    }
  for (const auto& c : kRoutes) {
    SCOPED_TRACE(c.functionNo);
    ran.clear();
    Dispatch(c.functionNo, -1, ErrorRow("x"));
    if (*c.handler == '\0') {
      EXPECT_TRUE(ran.empty());
    } else {
      ASSERT_EQ(ran.size(), 1u);
      EXPECT_EQ(ran[0], std::string("TProcessRecvData.") + c.handler);
    }
  }
}

TEST_F(DispatcherTest, TableHoldsEachNumberOnceAndNothingBeyondTheCases) {
  std::set<std::int32_t> seen;
  for (const auto& r : TProcessRecvData::RoutingTable()) {
    EXPECT_TRUE(seen.insert(r.functionNo).second) << r.functionNo;
    EXPECT_EQ(TProcessRecvData::FindRoute(r.functionNo), &r);
  }
  std::size_t routed = 0;
  for (const auto& c : kRoutes)
    if (TProcessRecvData::FindRoute(c.functionNo)) ++routed;
  EXPECT_EQ(routed, seen.size());
}

TEST_F(DispatcherTest, OutsideHandlersOnlyForTheirRows) {
  int calls = 0;
  auto h = [&calls](TBizUnpacker&, std::int32_t) { ++calls; };
  EXPECT_FALSE(proc.SetOutsideHandler(634103, h));  // handled here
  EXPECT_FALSE(proc.SetOutsideHandler(634002, h));  // no effect by design
  EXPECT_FALSE(proc.SetOutsideHandler(634015, h));  // no row
  EXPECT_TRUE(proc.SetOutsideHandler(634001, h));
  Dispatch(634001, 0, ErrorRow(""));
  Dispatch(634002, 0, ErrorRow(""));
  EXPECT_EQ(calls, 1);
  // Without an installed handler an outside row does nothing.
  Dispatch(622101, 0, ErrorRow(""));
  EXPECT_TRUE(ran.size() == 1u);
}

TEST_F(DispatcherTest, OnlyTheWaitedForAnswerEndsTheWait) {
  main.ShowWaitingAnswer(634103);
  ASSERT_TRUE(main.FormState().FAnswerWaits.Waiting(634103));
  Dispatch(634015, 0, ErrorRow(""));  // no handler
  Dispatch(634101, 0, ErrorRow(""));  // another request's answer
  EXPECT_TRUE(main.FormState().FAnswerWaits.Waiting(634103));
  Dispatch(634103, -1, ErrorRow("failed"));  // a failure is an answer too
  EXPECT_TRUE(main.FormState().FAnswerWaits.Empty());
  // The fills query is waited for as 查成交 (634104) and answered as 634109.
  main.ShowWaitingAnswer(634104);
  Dispatch(634109, 0, ErrorRow(""));
  EXPECT_TRUE(main.FormState().FAnswerWaits.Empty());
}

struct ReloginCase {
  std::int32_t functionNo;
  std::int32_t errorNo;
  std::int32_t reloginCode;  // session return code the re-login leaves
  bool relogin;
  bool done;  // positions rebuilt and the message queued
};

class ReloginTest : public AnswerTest, public ::testing::WithParamInterface<ReloginCase> {};

TEST_P(ReloginTest, SessionErrorsOfTradingRequestsReopenTheSession) {
  const auto c = GetParam();
  int relogins = 0;
  std::size_t hintsBefore = 0;
  proc.SetRelogin([&](fxdesk::TSessionRecord& s) {
    ++relogins;
    hintsBefore = main.entrustHints.size() + main.statusLines.size();
    s.ReturnCode = c.reloginCode;
  });
  main.session.ReturnCode = 0;
  Dispatch(c.functionNo, c.errorNo, ErrorRow("会话失效"), "09:00:00 000 ->");
  EXPECT_EQ(relogins, c.relogin ? 1 : 0);
  if (c.relogin && fxdesk::TProcessRecvData::FindRoute(c.functionNo)) {
    EXPECT_GT(hintsBefore, 0u) << "the handler reports before the re-login";
  }
  const auto& messages = main.pendingMessages;
  if (c.done) {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "0重新注册成功...");
    EXPECT_EQ(main.CallCount("RefreshTradeTables"), 1u);
  } else {
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(main.CallCount("RefreshTradeTables"), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReloginTest,
                         ::testing::Values(ReloginCase{634012, 22005, 0, true, true},
                                           ReloginCase{634003, 22004, 0, true, true},
                                           ReloginCase{634998, 22006, 0, true, true},
                                           ReloginCase{634103, 22006, 7, true, false},
                                           ReloginCase{634103, 22007, 0, false, false},
                                           ReloginCase{634103, 22003, 0, false, false},
                                           ReloginCase{634001, 22004, 0, false, false},
                                           ReloginCase{634002, 22004, 0, false, false},
                                           ReloginCase{634999, 22004, 0, false, false},
                                           ReloginCase{620200, 22004, 0, false, false}));

// The requests of a lost session are refused one after another: the session
// is opened once for them, and again only after a quiet spell.
TEST_F(DispatcherTest, RefusalsOfOneLostSessionOpenItOnce) {
  platform::ManualTickClock clock(1000);
  platform::setTickClock(&clock);
  int relogins = 0;
  proc.SetRelogin([&](fxdesk::TSessionRecord& s) {
    ++relogins;
    s.ReturnCode = 0;
  });
  for (std::int32_t fn : {634101, 634103, 634109}) Dispatch(fn, 22005, ErrorRow("会话失效"));
  EXPECT_EQ(relogins, 1);
  EXPECT_EQ(main.CallCount("RefreshTradeTables"), 1u);
  clock.advance(fxdesk::kReloginQuietMs - 1);
  Dispatch(634101, 22005, ErrorRow("会话失效"));
  EXPECT_EQ(relogins, 1);
  clock.advance(1);
  Dispatch(634101, 22005, ErrorRow("会话失效"));
  EXPECT_EQ(relogins, 2);
  platform::setTickClock(nullptr);
}

// A check the lost session refused is asked again once the session is open
// again: refused before the re-log-in or after it (it went out on the lost
// session), but once per re-log-in, so that a session that refuses it again
// is not asked over and over; after the next re-log-in once more.
TEST_F(DispatcherTest, ACheckTheLostSessionRefusedIsAskedAgainOncePerReopenedSession) {
  platform::ManualTickClock clock(1000);
  platform::setTickClock(&clock);
  int relogins = 0;
  proc.SetRelogin([&](fxdesk::TSessionRecord& s) {
    ++relogins;
    s.ReturnCode = 0;
  });
  std::vector<std::string> asked;  // what was asked again, and what the dispatcher had done by then
  proc.SetReask(634010, [&] {
    asked.push_back(std::to_string(relogins) + " relogins, " +
                    std::to_string(main.CallCount("RefreshTradeTables")) + " refreshes");
  });
  Dispatch(634010, 22004, ErrorRow("令牌无效"));
  EXPECT_EQ(asked, std::vector<std::string>{"1 relogins, 1 refreshes"});
  Dispatch(634010, 22004, ErrorRow("令牌无效"));
  EXPECT_EQ(asked.size(), 1u) << "refused again by the session just opened";

  clock.advance(fxdesk::kReloginQuietMs);
  Dispatch(634101, 22004, ErrorRow("令牌无效"));
  EXPECT_EQ(relogins, 2);
  EXPECT_EQ(asked.size(), 1u) << "nothing of it refused since";
  // Its refusal comes after the re-log-in: it went out on the lost session.
  Dispatch(634010, 22005, ErrorRow("会话失效"));
  EXPECT_EQ(asked.size(), 2u);
  // Other errors and requests without a re-ask open nothing and ask nothing.
  Dispatch(634010, 22007, ErrorRow("x"));
  Dispatch(634012, 22004, ErrorRow("令牌无效"));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(relogins, 2);
  platform::setTickClock(nullptr);
}

// While the session cannot be opened, a refused check waits: it is asked
// once when a later re-log-in opens the session.
TEST_F(DispatcherTest, ARefusedCheckWaitsUntilTheSessionOpens) {
  platform::ManualTickClock clock(1000);
  platform::setTickClock(&clock);
  std::int32_t code = 7;
  proc.SetRelogin([&](fxdesk::TSessionRecord& s) { s.ReturnCode = code; });
  int asked = 0;
  proc.SetReask(634010, [&] { ++asked; });
  Dispatch(634010, 22004, ErrorRow("令牌无效"));
  Dispatch(634010, 22004, ErrorRow("令牌无效"));
  EXPECT_EQ(asked, 0);
  clock.advance(fxdesk::kReloginQuietMs);
  code = 0;
  Dispatch(634101, 22004, ErrorRow("令牌无效"));
  EXPECT_EQ(asked, 1);
  platform::setTickClock(nullptr);
}

TEST_F(DispatcherTest, HandlerExceptionPassesThroughWithoutRelogin) {
  int relogins = 0;
  proc.SetRelogin([&](fxdesk::TSessionRecord&) { ++relogins; });
  ASSERT_TRUE(
      proc.SetOutsideHandler(634004, [](TBizUnpacker&, std::int32_t) { throw std::runtime_error("boom"); }));
  EXPECT_THROW(Dispatch(634004, 22004, ErrorRow("")), std::runtime_error);
  EXPECT_EQ(relogins, 0);
}

}  // namespace
}  // namespace answers_test
