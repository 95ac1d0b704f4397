/*
 * Checks what happens to reports once they leave the queue. TRealBackProcessThread turns an order
 * or fill record into a stamped text, updates the grids of the page shown, plays the sound and
 * lets follow-up actions complete; a fill also asks for a position rebuild. TUpdateProessThread
 * does that rebuild, emptying the hold list before it loads it anew. The tests call the handlers
 * directly with a given stamp or loader, except two that go through the real queue and so have to
 * install and pump a dispatcher.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextCodec.h"
#include "tests/tradelink/reports/ReportSamples.h"
#include "tradelink/reports/uFollowUpEngine.h"
#include "tradelink/reports/uReportThreads.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace fxdesk {
namespace {

constexpr const char* kStamp = "10:11:12 013 ->";

// The report number carries spaces on both sides, and the expected texts show it trimmed. Of 10
// hands 2 are filled and 3 cancelled, so a text that picked the wrong amount would show.
TEntrustReportRecord orderReport(char status) {
  TEntrustReportRecord r{};
  r.entrust_no = 1001;
  platform::writeFixed(r.futu_report_no, " L-77 ");
  r.entrust_status = status;
  r.cacel_amount = 3;
  r.entrust_amount = 10;
  r.business_total_amount = 2;
  return r;
}

// bs_name has a leading space, as the conversion of an answer gives it for 卖, and the fill text is
// expected without it.
TBusinessReportRecord fillReport() {
  TBusinessReportRecord r{};
  r.entrust_no = 1001;
  r.fund_account = 123456;
  platform::writeFixed(r.contract_code, "cu2501");
  platform::writeFixed(r.bs_name, " 卖");
  platform::writeFixed(r.direction_name, "开仓");
  r.business_price = 71230.5;
  r.business_amount = 2;
  platform::writeFixed(r.futu_report_no, "L-77");
  platform::writeFixed(r.hedge_name, "投机");
  platform::writeFixed(r.futu_business_no, "B-9");
  r.entrust_status = '7';
  r.business_total_amount = 2;
  return r;
}

struct StatusText {
  char status;
  const char* text;  // after the stamp
};

class OrderReportTexts : public ::testing::TestWithParam<StatusText> {};

TEST_P(OrderReportTexts, ByStatus) {
  const StatusText c = GetParam();
  const std::string text = TRealBackProcessThread::OrderReportText(orderReport(c.status), kStamp);
  // An empty expected text means the whole result is empty, stamp included, so a status with
  // nothing to say leaves no bare time behind.
  EXPECT_EQ(text, *c.text ? std::string(kStamp) + c.text : std::string());
}

// Statuses 3, 5 and 6 share the cancel text. Its local number follows a plain colon while the
// other texts use the full-width one there, so the strings must be matched character by character.
INSTANTIATE_TEST_SUITE_P(
    Statuses, OrderReportTexts,
    ::testing::Values(StatusText{'2', "委托号：[1001] 下单成功：[本地单号：L-77]"},
                      StatusText{'3', "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L-77]"},
                      StatusText{'5', "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L-77]"},
                      StatusText{'6', "委托号：[1001] 撤单成功：[撤单数量：3][本地单号:L-77]"},
                      StatusText{'D', "委托号：[1001] 撤单废单：[本地单号：L-77]"},
                      StatusText{'9', "委托号：[1001] 下单废单：[本地单号：L-77]"}, StatusText{'1', ""},
                      StatusText{'8', ""}));

TEST(FillReportText, NamesEveryPartOfTheFill) {
  // The price is shown with three decimals, 71230.5 as 71230.500, and the amount 2 without any.
  EXPECT_EQ(TRealBackProcessThread::FillReportText(fillReport(), kStamp),
            std::string(kStamp) +
                "委托号：[1001] 回报[ 资金帐号：123456,cu2501,卖,开仓, 成交价格：71230.500, 数量：2, "
                "本地单号：L-77,投机, 成交编号：B-9]");
}

class ReportHandler : public ::testing::Test {
 protected:
  testing::FakeMainWindowServices window;
  TFollowUpEngine engine{window};
  int refreshes = 0;
  // The callback only counts rebuild requests. window and engine are declared first because this
  // object is constructed with them.
  TRealBackProcessThread thread{window, engine, [this] { ++refreshes; }};
};

struct PageCase {
  int page;
  bool onlyCancellable;
  bool showBusiness;
  bool details;
  std::vector<int> orderGridPages;  // pages whose order grid the report updates
  std::vector<int> fillGridPages;   // pages whose fill grid gets the fill
};

class ReportPages : public ReportHandler, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ReportPages, FillUpdatesTheShownGridsAndAlwaysRebuildsAndSounds) {
  const PageCase c = GetParam();
  window.tradePage = c.page;
  window.onlyCancellable = c.onlyCancellable;
  window.showBusiness = c.showBusiness;
  window.businessDetails = c.details;
  thread.HandleBusinessReport(fillReport(), kStamp);
  std::vector<int> orderPages, fillPages;
  for (const auto& p : window.entrustPushes) {
    orderPages.push_back(p.page);
    EXPECT_EQ(p.kind, qkBusinessReport);
    // The filter is passed on for page 0 alone: the page 1 case sets it too and still expects
    // false.
    EXPECT_EQ(p.onlyCancellable, c.page == 0 && c.onlyCancellable);
    EXPECT_EQ(p.businessTotal, "2");
    EXPECT_EQ(p.status, "7");
  }
  for (const auto& p : window.businessPushes) fillPages.push_back(p.first);
  EXPECT_EQ(orderPages, c.orderGridPages);
  EXPECT_EQ(fillPages, c.fillGridPages);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(window.tradeSounds, std::vector<char>{'7'});
  EXPECT_EQ(window.pluginRechecks, 1);
  ASSERT_EQ(window.entrustHints.size(), 1u);
  EXPECT_EQ(window.entrustHints[0].kind, kHintOk);
}

// The order grid is updated on pages 0 and 1. The fill grid depends on a different switch per
// page: showBusiness on page 0, businessDetails on page 2. Page 3 gets no grid update, though
// sound, hint and rebuild still follow.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReportPages,
    ::testing::Values(PageCase{0, true, true, false, {0}, {0}}, PageCase{0, false, false, true, {0}, {}},
                      PageCase{1, true, true, true, {1}, {}}, PageCase{2, false, false, true, {}, {2}},
                      PageCase{2, false, true, false, {}, {}}, PageCase{3, false, true, true, {}, {}}));

TEST_F(ReportHandler, OrderReportWithoutTextStillUpdatesGridAndSound) {
  window.tradePage = 0;
  thread.HandleEntrustReport(orderReport('1'), kStamp);
  EXPECT_EQ(window.entrustHints.size(), 1u);  // an empty hint changes nothing
  EXPECT_TRUE(window.LogTexts(lkEntrust).empty());
  ASSERT_EQ(window.entrustPushes.size(), 1u);
  EXPECT_EQ(window.entrustPushes[0].kind, qkEntrustReport);
  EXPECT_EQ(window.tradeSounds, std::vector<char>{'1'});
  // Unlike a fill, an order report asks for no rebuild here; its answer handler has already done
  // that.
  EXPECT_EQ(refreshes, 0);
}

TEST_F(ReportHandler, OrderReportCompletesFollowUps) {
  auto a = std::make_unique<TFollowUpAction>();
  a->kind = fkAmend;
  // The action waits for order 1001, the number in the sample report. Status 6 ends the wait: one
  // new order goes out and the action leaves the list, so a second report finds nothing to send.
  a->awaited_no = 1001;
  platform::writeFixed(a->contract_code, "cu2501");
  platform::writeFixed(a->amount, "10");
  window.lists.FFollowUpList.push_back(std::move(a));
  thread.HandleEntrustReport(orderReport('6'), kStamp);
  EXPECT_EQ(window.sentEntrusts.size(), 1u);
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
}

TEST_F(ReportHandler, QueuedReportsReachTheHandlerWithTheirStamp) {
  platform::PlainDispatcher main;
  platform::setDispatcher(&main);
  std::vector<std::string> errors;
  {
    TRealBackProcessThread queued(
        window, engine, [this] { ++refreshes; }, [] { return testing::FixedTime(); });
    queued.SetErrorLog([&](std::string_view t) { errors.emplace_back(t); });
    const auto order = orderReport('2');
    const auto fill = fillReport();
    queued.PushReport(&order, sizeof order, qkEntrustReport);
    queued.PushReport(&fill, sizeof fill, qkBusinessReport);
    // Five bytes cannot hold a record, so this push ends in the error log instead of a handler. As
    // it is pushed last, its error also tells that the two reports before it have been handled.
    queued.PushReport("short", 5, qkEntrustReport);
    EXPECT_TRUE(main.pumpUntil([&] { return errors.size() == 1; }));
    queued.Stop();
  }
  platform::setDispatcher(nullptr);
  ASSERT_EQ(window.entrustHints.size(), 2u);
  EXPECT_EQ(window.entrustHints[0].text,
            std::string(testing::kFixedStamp) + "委托号：[1001] 下单成功：[本地单号：L-77]");
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(errors[0].rfind("交易反馈应答处理异常: ", 0), 0u);
}

// ---- position rebuild

class HoldRebuild : public ::testing::Test {
 protected:
  testing::FakeMainWindowServices window;
};

TEST_F(HoldRebuild, SuccessIsReportedOnlyWhenAsked) {
  window.lists.FHoldList.emplace_back("old", std::make_unique<THoldsinfo>());
  int loads = 0;
  TUpdateProessThread t(window, [&](std::string&) {
    ++loads;
    EXPECT_TRUE(window.lists.FHoldList.empty());  // the old list is gone first
    window.lists.FHoldList.emplace_back("cu2501", std::make_unique<THoldsinfo>());
    return true;
  });
  // Rebuild(false) stays silent on success while RefreshHolds reports it, so two loads leave one
  // status line.
  EXPECT_TRUE(t.Rebuild(false));
  EXPECT_TRUE(window.statusLines.empty());
  t.RefreshHolds();
  EXPECT_EQ(window.statusLines,
            (std::vector<testing::FakeMainWindowServices::Line>{{1, "『查持仓』返回成功！"}}));
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(window.holdSubscriptions, 2);
  EXPECT_EQ(window.holdGridFills, 2);
  EXPECT_EQ(window.lists.FHoldList.size(), 1u);
}

TEST_F(HoldRebuild, AFailedPageIsShownAndLoggedNeverReportedAsSuccess) {
  TUpdateProessThread t(window, [&](std::string& error) {
    // One row is read before the failure: it stays in the list and the grid is still filled. The
    // failure is shown even for Rebuild(false), where success would be silent.
    window.lists.FHoldList.emplace_back("cu2501", std::make_unique<THoldsinfo>());
    error = "第2页无应答";
    return false;
  });
  EXPECT_FALSE(t.Rebuild(false));
  t.RefreshHolds();
  ASSERT_EQ(window.statusLines.size(), 2u);
  for (const auto& l : window.statusLines) {
    EXPECT_EQ(l.kind, kStatusError);
    EXPECT_EQ(l.text, "『查持仓』失败：第2页无应答");
  }
  EXPECT_EQ(window.LogTexts(lkApp).size(), 2u);
  EXPECT_EQ(window.holdGridFills, 2);  // the grids show the rows that were read
}

TEST_F(HoldRebuild, QueuedFillsRebuildOnceTheLastArrives) {
  platform::PlainDispatcher main;
  platform::setDispatcher(&main);
  int loads = 0;
  {
    TUpdateProessThread t(window, [&](std::string&) {
      ++loads;
      return true;
    });
    const TBusinessReportRecord r{};
    // The worker hands items over only while this thread pumps, so all three
    // fills wait in the queue before the first is handled.
    for (int i = 0; i < 3; ++i) t.PushKind(&r, sizeof r, qkBusinessReport);
    // An empty queue alone does not show that a rebuild has run, so the wait asks for a load as
    // well. Had each fill rebuilt the positions, loads would reach 3.
    EXPECT_TRUE(main.pumpUntil([&] { return t.QueuedCount() == 0 && loads >= 1; }));
    EXPECT_EQ(loads, 1) << "three queued fills rebuild the positions once";
    // A fill that arrives after that rebuild gets one of its own.
    t.PushKind(&r, sizeof r, qkBusinessReport);
    EXPECT_TRUE(main.pumpUntil([&] { return t.QueuedCount() == 0 && loads >= 2; }));
    // The thread ends before the dispatcher it delivers through is removed.
    t.Stop();
  }
  platform::setDispatcher(nullptr);
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(window.statusLines.empty());
}

}  // namespace
}  // namespace fxdesk
