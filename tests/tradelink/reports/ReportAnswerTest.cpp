/*
 * Checks the path from a packed answer to a queued report. The first tests convert one answer row
 * into a fixed-layout record and look at its raw bytes. The fixture tests call the two answer
 * handlers with real queue threads behind the sinks: an order report rebuilds the positions
 * through the refreshHolds callback, a fill through the update thread, and the report thread gets
 * the record only if it counts as the session's own. The threads deliver through a dispatcher that
 * the test pumps, so results are read after settle has waited for them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextCodec.h"
#include "tests/tradelink/reports/ReportSamples.h"
#include "tradelink/reports/uReportAnswers.h"
#include "tradelink/seam/FakeMainWindowServices.h"
#include "tradelink/threads/uCommThread.h"

namespace fxdesk {
namespace {

using testing::Answer;
using testing::Fields;
using testing::With;
using testing::Without;

// Values arrive as text, and some codes become names in the record: side 2 is 卖, direction 1 is
// 开仓, hedge type 0 is 投机 and exchange F3 is 上海. Order type 0 is one the handler does not ignore.
Fields orderReport() {
  return {{"entrust_no", "1001"},     {"futures_account", "88001234"},
          {"futu_exch_type", "F3"},   {"contract_code", "cu2501"},
          {"entrust_bs", "2"},        {"futures_direction", "1"},
          {"hedge_type", "0"},        {"fund_account", "123456"},
          {"futu_report_no", "L-77"}, {"firm_no", "F01"},
          {"operator_no", "op9"},     {"client_group", "3"},
          {"entrust_amount", "10"},   {"business_total_amount", "4"},
          {"cacel_amount", "6"},      {"entrust_price", "71230.5"},
          {"entrust_status", "5"},    {"branch_no", "12"},
          {"batch_no", "7"},          {"futu_entrust_type", "0"},
          {"amount_per_hand", "5"},   {"forceclose_reason", "1"},
          {"curr_time", "93015"},     {"confirm_no", "C-1"},
          {"weave_type", "2"},        {"arbitrage_code", "SP cu2501&cu2502"},
          {"time_condition", "1"},    {"volume_condition", "2"},
          {"futu_entrust_prop", "1"}, {"frozen_fare", "12.5"}};
}

// Side, direction, hedge type and exchange differ from the order's, so other names are covered.
// forceclose_reason is absent, which the fill record test relies on to see the default.
Fields fillReport() {
  return {{"entrust_no", "1001"},      {"futures_account", "88001234"}, {"futu_exch_type", "F1"},
          {"futu_business_no", "B-5"}, {"contract_code", "SR501"},      {"entrust_bs", "1"},
          {"futures_direction", "2"},  {"business_price", "5432.25"},   {"business_amount", "3"},
          {"hedge_type", "1"},         {"fund_account", "123456"},      {"futu_report_no", "L-78"},
          {"firm_no", "F01"},          {"operator_no", "op9"},          {"client_group", "3"},
          {"entrust_amount", "5"},     {"business_total_amount", "3"},  {"cacel_amount", "0"},
          {"entrust_price", "5432"},   {"entrust_status", "7"},         {"branch_no", "12"},
          {"batch_no", "7"},           {"futu_entrust_type", "0"},      {"amount_per_hand", "10"},
          {"business_time", "93016"},  {"confirm_no", "C-2"},           {"frozen_fare", "0.75"}};
}

// The record's bytes at an offset, as a text up to NUL or the width.
std::string bytesAt(const void* record, std::size_t offset, std::size_t width) {
  const char* p = static_cast<const char*>(record) + offset;
  return platform::readFixed(p, width);
}

// Fields are read by offset, so moving, widening or padding one makes the test fail. The first
// texts lie without gaps, each offset being the last one plus its width: 4 + 21 = 25, 25 + 11 =
// 36, 36 + 13 = 49.
TEST(ReportRecords, OrderReportFieldsLandAtTheirOffsets) {
  Answer a({orderReport()});
  TEntrustReportRecord r;
  BuildEntrustReportRecord(a.Reader(), r);
  // A packed record's field is read into a value (+) before a reference (gtest's, a vector's) binds to it.
  EXPECT_EQ(+r.entrust_no, 1001);
  EXPECT_EQ(bytesAt(&r, 4, 21), "88001234");
  EXPECT_EQ(bytesAt(&r, 25, 11), "上海");
  EXPECT_EQ(bytesAt(&r, 36, 13), "cu2501");
  EXPECT_EQ(bytesAt(&r, 49, 9), " 卖");
  EXPECT_EQ(bytesAt(&r, 58, 9), "开仓");
  EXPECT_EQ(bytesAt(&r, 67, 9), "投机");
  EXPECT_EQ(+r.fund_account, 123456);
  EXPECT_EQ(bytesAt(&r, 80, 21), "L-77");
  EXPECT_EQ(+r.client_group, 3);
  EXPECT_EQ(+r.entrust_amount, 10);
  EXPECT_EQ(+r.business_total_amount, 4);
  EXPECT_EQ(+r.cacel_amount, 6);
  EXPECT_DOUBLE_EQ(r.entrust_price, 71230.5);
  EXPECT_EQ(r.entrust_status, '5');
  EXPECT_EQ(+r.branch_no, 12);
  EXPECT_EQ(+r.batch_no, 7);
  EXPECT_EQ(r.futu_entrust_type, '0');
  EXPECT_EQ(+r.amount_per_hand, 5);
  EXPECT_EQ(r.forceclose_reason, '1');
  EXPECT_EQ(+r.curr_time, 93015);
  EXPECT_EQ(bytesAt(&r, 176, 21), "C-1");
  EXPECT_EQ(r.weave_type, '2');
  EXPECT_EQ(bytesAt(&r, 198, 21), "SP cu2501&cu2502");
  EXPECT_EQ(r.time_condition, '1');
  EXPECT_EQ(r.volume_condition, '2');
  EXPECT_EQ(r.futu_entrust_prop, '1');
  EXPECT_DOUBLE_EQ(r.frozen_fare, 12.5);
}

// A field that is missing and one sent empty both end in a default: byte 219, time_condition right
// after the 21 bytes from 198, becomes '3' and the other characters '0'. This is no conversion
// failure, unlike an empty entrust_status.
TEST(ReportRecords, OptionalCharactersTakeTheirDefaults) {
  Fields f = Without(Without(Without(orderReport(), "time_condition"), "arbitrage_code"), "weave_type");
  f = With(f, {{"forceclose_reason", ""}, {"volume_condition", ""}});
  f = Without(f, "futu_entrust_prop");
  Answer a({f});
  TEntrustReportRecord r;
  BuildEntrustReportRecord(a.Reader(), r);
  const auto* bytes = reinterpret_cast<const char*>(&r);
  EXPECT_EQ(bytes[219], '3');
  EXPECT_EQ(bytes[164], '0');
  EXPECT_EQ(bytes[197], '0');
  EXPECT_EQ(bytes[220], '0');
  EXPECT_EQ(bytes[221], '0');
  EXPECT_EQ(bytesAt(&r, 198, 21), "");
}

TEST(ReportRecords, FullWidthTextsHaveNoTerminator) {
  Answer a({With(orderReport(), {{"futures_account", "ABCDEFGHIJKLMNOPQRSTU"}})});
  TEntrustReportRecord r;
  BuildEntrustReportRecord(a.Reader(), r);
  // All 21 bytes are used, so the text must be read by length; reading up to a NUL would run on
  // into the exchange name that starts at 25.
  EXPECT_EQ(std::string(r.futures_account, 21), "ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(bytesAt(&r, 25, 11), "上海");
}

TEST(ReportRecords, FillReportFieldsLandAtTheirOffsets) {
  Answer a({fillReport()});
  TBusinessReportRecord r;
  BuildBusinessReportRecord(a.Reader(), r);
  EXPECT_EQ(+r.entrust_no, 1001);
  EXPECT_EQ(bytesAt(&r, 25, 11), "郑州");
  EXPECT_EQ(bytesAt(&r, 36, 21), "B-5");
  EXPECT_EQ(bytesAt(&r, 57, 13), "SR501");
  EXPECT_EQ(bytesAt(&r, 70, 9), "买");
  EXPECT_EQ(bytesAt(&r, 79, 9), " 平仓");
  // Price and amount fill the 16 bytes from 79 + 9 = 88, which puts the hedge name at 104. That
  // name is 12 bytes wide here and 9 in the order record.
  EXPECT_DOUBLE_EQ(r.business_price, 5432.25);
  EXPECT_DOUBLE_EQ(r.business_amount, 3);
  EXPECT_EQ(bytesAt(&r, 104, 12), "套保");
  EXPECT_EQ(+r.fund_account, 123456);
  EXPECT_EQ(+r.entrust_amount, 5);
  EXPECT_EQ(+r.business_total_amount, 3);
  EXPECT_EQ(r.entrust_status, '7');
  EXPECT_EQ(+r.amount_per_hand, 10);
  EXPECT_EQ(r.forceclose_reason, '0');  // missing
  EXPECT_EQ(+r.business_time, 93016);
  EXPECT_EQ(bytesAt(&r, 216, 24), "C-2");
  EXPECT_DOUBLE_EQ(r.frozen_fare, 0.75);
}

TEST(ReportRecords, OwnReportComparesTheTrimmedSessionAccount) {
  TSessionRecord s{};
  SetSessionFundAccount(s, " 123456 ");
  // The account text is trimmed and compared as a number. With the last argument true, even a
  // matching account does not count as own.
  EXPECT_TRUE(IsOwnReport(s, 123456, false));
  EXPECT_FALSE(IsOwnReport(s, 123456, true));
  EXPECT_FALSE(IsOwnReport(s, 123457, false));
  SetSessionFundAccount(s, "abc");
  EXPECT_TRUE(IsOwnReport(s, 0, false));
}

// ---- the two answer handlers, with real queue threads

class ReportAnswers : public ::testing::Test {
 protected:
  // The dispatcher is installed before a test hands anything to the threads, since their items are
  // delivered through it. The session account matches the sample reports, so they count as own.
  void SetUp() override {
    platform::setDispatcher(&main_);
    SetSessionFundAccount(window.session, "123456");
    sinks.report = &report;
    sinks.update = &update;
    sinks.refreshHolds = [this] { ++refreshes; };
  }
  void TearDown() override {
    // Both threads stop before the dispatcher is taken away, as a worker still running would have
    // nowhere to deliver.
    report.Stop();
    update.Stop();
    platform::setDispatcher(nullptr);
  }
  // Waits until the threads have handed over what they were given.
  void settle(std::size_t reports, std::size_t updates) {
    // The wait ends at the wanted counts or more; the extra pass then delivers whatever else is
    // pending, so a surplus item can show up in the checks. A count of 0 waits for nothing, which
    // is why tests that expect silence also look at QueuedCount.
    EXPECT_TRUE(
        main_.pumpUntil([&] { return seenReports.size() >= reports && seenUpdates.size() >= updates; }));
    main_.processPending();
  }

  // Members are destroyed in reverse order, so the dispatcher and the result lists are declared
  // before the threads that use them.
  platform::PlainDispatcher main_;
  testing::FakeMainWindowServices window;
  std::vector<std::pair<std::uint8_t, std::string>> seenReports;
  std::vector<std::uint8_t> seenUpdates;
  TQueueWorkerThread report{
      "r: ", [this](const TQueueNode& n) { seenReports.emplace_back(n.kind, std::string(n.Bytes())); }};
  TQueueWorkerThread update{"u: ", [this](const TQueueNode& n) { seenUpdates.push_back(n.kind); }};
  TReportSinks sinks;
  int refreshes = 0;
};

TEST_F(ReportAnswers, OwnOrderReportIsQueuedAndRebuildsThePositions) {
  Answer a({orderReport()});
  EntrustReportAnswer(window, sinks, a.Reader(), 0);
  settle(1, 0);
  ASSERT_EQ(seenReports.size(), 1u);
  EXPECT_EQ(seenReports[0].first, qkEntrustReport);
  EXPECT_EQ(seenReports[0].second.size(), sizeof(TEntrustReportRecord));
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(window.statusLines.empty());
}

TEST_F(ReportAnswers, IgnoredOrderTypesDoNothingAtAll) {
  for (const char* type : {"2", "4", "5"}) {
    Answer a({With(orderReport(), {{"futu_entrust_type", type}})});
    EntrustReportAnswer(window, sinks, a.Reader(), 0);
  }
  // This report has an order type that is handled, so the error code 17 is what stops it.
  Answer failed({orderReport()});
  EntrustReportAnswer(window, sinks, failed.Reader(), 17);
  main_.processPending();
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(seenReports.empty());
  EXPECT_TRUE(seenUpdates.empty());
  // Nor does anything wait in a queue for a later hand-over.
  EXPECT_EQ(report.QueuedCount() + update.QueuedCount(), 0u);
  EXPECT_TRUE(window.statusLines.empty());
}

TEST_F(ReportAnswers, ReportsOfOthersAndUnderTheGroupPluginOnlyRebuild) {
  Answer other({With(orderReport(), {{"fund_account", "999"}})});
  EntrustReportAnswer(window, sinks, other.Reader(), 0);
  window.groupPluginActive = true;
  Answer own({fillReport()});
  BusinessReportAnswer(window, sinks, own.Reader(), 0);
  settle(0, 1);
  EXPECT_TRUE(seenReports.empty());
  EXPECT_EQ(report.QueuedCount(), 0u);
  // The single refresh comes from the order report and the single update from the fill: a foreign
  // account or the plugin keeps a report from the report thread but does not stop the rebuild.
  EXPECT_EQ(seenUpdates, std::vector<std::uint8_t>{qkBusinessReport});
  EXPECT_EQ(refreshes, 1);
}

TEST_F(ReportAnswers, OwnFillGoesToBothThreads) {
  Answer a({fillReport()});
  BusinessReportAnswer(window, sinks, a.Reader(), 0);
  settle(1, 1);
  EXPECT_EQ(seenReports[0].first, qkBusinessReport);
  EXPECT_EQ(seenReports[0].second.size(), sizeof(TBusinessReportRecord));
}

struct BadField {
  const char* name;
  // Also tells which handler to call: the test compares it with fillReport.
  Fields (*base)();
  const char* field;
  const char* value;  // nullptr: the field is missing
};

// ReportAnswers already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ReportConversionFailure : public ReportAnswers, public ::testing::WithParamInterface<BadField> {};

// A report that cannot be converted is shown and logged, never queued, and
// the positions are rebuilt all the same.
TEST_P(ReportConversionFailure, IsShownLoggedAndStillRebuilds) {
  const BadField c = GetParam();
  Fields f = c.value ? With(c.base(), {{c.field, c.value}}) : Without(c.base(), c.field);
  Answer a({f});
  const bool fill = c.base == fillReport;
  if (fill)
    BusinessReportAnswer(window, sinks, a.Reader(), 0);
  else
    EntrustReportAnswer(window, sinks, a.Reader(), 0);
  settle(0, fill ? 1 : 0);
  EXPECT_TRUE(seenReports.empty());
  EXPECT_EQ(report.QueuedCount(), 0u);
  // The rebuild shows up in a different place for each kind: a fill as one item on the update
  // thread, an order as one refreshHolds call.
  EXPECT_EQ(fill ? seenUpdates.size() : static_cast<std::size_t>(refreshes), 1u);
  ASSERT_EQ(window.statusLines.size(), 1u);
  EXPECT_EQ(window.statusLines[0].kind, kStatusError);
  const std::string head(fill ? kBusinessReportFailText : kEntrustReportFailText);
  // rfind from position 0 is a prefix test. The message starts with the fixed text for its kind
  // and must name the failing field as well.
  EXPECT_EQ(window.statusLines[0].text.rfind(head, 0), 0u) << window.statusLines[0].text;
  EXPECT_NE(window.statusLines[0].text.find(c.field), std::string::npos);
  EXPECT_EQ(window.LogTexts(lkApp), std::vector<std::string>{window.statusLines[0].text});
}

// An empty order type is a conversion failure and not one of the ignored types, which would show
// nothing. The case names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportConversionFailure,
    ::testing::Values(BadField{"OrderNoMissing", orderReport, "entrust_no", nullptr},
                      BadField{"OrderAmountNotANumber", orderReport, "entrust_amount", "ten"},
                      BadField{"OrderStatusEmpty", orderReport, "entrust_status", ""},
                      BadField{"OrderTypeEmpty", orderReport, "futu_entrust_type", ""},
                      BadField{"OrderPriceNotANumber", orderReport, "entrust_price", "1.2.3"},
                      BadField{"FillAmountNotANumber", fillReport, "business_amount", "x"},
                      BadField{"FillAccountNotANumber", fillReport, "fund_account", "12a"},
                      BadField{"FillStatusEmpty", fillReport, "entrust_status", ""}),
    [](const ::testing::TestParamInfo<BadField>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace fxdesk
