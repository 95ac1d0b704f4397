// Query answers: the grid handlers, fund, market snapshots and combination
// codes.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AnswerFixture.h"
#include "platform/core/TextCodec.h"

namespace answers_test {
namespace {

using fxdesk::TTradeGrid;
using fxdesk::testing::FakeEntryDialog;

// Sends query answers through Dispatch and checks which grid, status line, file, queue or plug-in
// receives their content. The page, the visible windows and the session's account are set on the
// fake window first, because the same answer lands in different places depending on them. Larger
// sets of combinations are kept as case tables, and each failure path is checked for leaving
// grids, queues or files untouched. The row builder numbers its rows from 1, which is enough where
// a test counts rows and does not look at their content.
SimTable Rows(int n) {
  SimTable t({{"entrust_no", 'I'}});
  for (int i = 0; i < n; ++i) t.AddRow({i + 1});
  return t;
}

// The layout is the function number handed to the grid with the rows, and it may differ from the
// answer's own: 1506 and 634109 are laid out as 634104, and positions shown in the lock dialog as
// 150300. Where filled is false, grid and layout are not compared.
struct GridCase {
  std::int32_t functionNo;
  int page;
  bool showBusiness;
  bool lockHoldShows;
  bool historyShows;
  const char* text;  // status text after a success ("" when cleared)
  bool filled;
  TTradeGrid grid;
  std::int32_t layout;
};

class GridAnswerTest : public AnswerTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridAnswerTest, SuccessShowsTextAndFillsTheVisibleGrid) {
  const auto c = GetParam();
  main.tradePage = c.page;
  main.showBusiness = c.showBusiness;
  main.historyShowing = c.historyShows;
  // The presence of the dialog alone sends the positions to its grid instead of the query page's.
  if (c.lockHoldShows) main.lockHold = std::make_unique<FakeEntryDialog>();
  Dispatch(c.functionNo, 0, Rows(3));
  ASSERT_FALSE(main.statusLines.empty());
  EXPECT_EQ(main.statusLines.back().text, c.text);
  // A text after a success has kind 1; a cleared line is an empty text with kind 0.
  EXPECT_EQ(main.statusLines.back().kind, *c.text ? 1 : 0);
  if (c.filled) {
    ASSERT_EQ(main.grids.fills.size(), 1u);
    EXPECT_EQ(main.grids.fills[0].grid, c.grid);
    EXPECT_EQ(main.grids.fills[0].functionNo, c.layout);
    EXPECT_EQ(main.grids.fills[0].rows, 3) << "the grid gets every row";
  } else {
    EXPECT_TRUE(main.grids.fills.empty());
  }
}

// The status text does not depend on a grid being filled: orders on page 2 report success and fill
// nothing. The showBusiness switch matters for 634104, while 1506 uses the plain fills grid even
// with it on. History answers clear the status line and fill their grid if the history window is
// showing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridAnswerTest,
    ::testing::Values(
        GridCase{634103, 0, false, false, false, "『查委托』返回成功！", true, TTradeGrid::AdvGridEntrust,
                 634103},
        GridCase{634103, 1, false, false, false, "『查委托』返回成功！", true,
                 TTradeGrid::AdvGridQueryEntrust, 0},
        GridCase{634103, 2, false, false, false, "『查委托』返回成功！", false, {}, 0},
        GridCase{634104, 0, true, false, false, "『查成交』返回成功！", true, TTradeGrid::AdvGridQueryBusinF,
                 634104},
        GridCase{634104, 0, false, false, false, "『查成交』返回成功！", true, TTradeGrid::AdvGridQueryBusin,
                 634104},
        GridCase{1506, 2, true, false, false, "『查成交』返回成功！", true, TTradeGrid::AdvGridQueryBusin,
                 634104},
        GridCase{634109, 2, false, false, false, "『查成交』返回成功！", true, TTradeGrid::AdvGridQueryBusin,
                 634104},
        GridCase{634102, 4, false, false, false, "『查持仓』返回成功！", true, TTradeGrid::AdvGridQueryHold,
                 634102},
        GridCase{634102, 4, false, true, false, "『查持仓』返回成功！", true, TTradeGrid::AdvGrid_LockHold,
                 150300},
        GridCase{404, 5, false, false, false, "『查流水』成功！", true, TTradeGrid::AdvGridQueryCurrent, 404},
        GridCase{1505, 0, false, false, true, "", true, TTradeGrid::AdvGridQueryHisEntrust, 1505},
        GridCase{1505, 0, false, false, false, "", false, {}, 0},
        GridCase{1507, 0, false, false, true, "", true, TTradeGrid::AdvGridQueryHisBusin, 1507}));

struct FailCase {
  std::int32_t functionNo;
  const char* prefix;
};

TEST_F(AnswerTest, QueryFailuresShowPrefixAndTextAndFillNothing) {
  // With the history window open, successful history answers would fill their grids, so the empty
  // fills below are due to the failure and not to a hidden window.
  main.historyShowing = true;
  for (auto c : {FailCase{634103, "『查委托』失败："}, FailCase{634104, "『查成交』失败："},
                 FailCase{634102, "『查持仓』失败："}, FailCase{404, "『查流水』失败："},
                 FailCase{1505, "『查历史委托』失败："}, FailCase{1507, "『查历史成交』失败："},
                 FailCase{634101, "『查资金』失败："}}) {
    // The error number is positive here and counts as a failure just like the -1 used elsewhere.
    Dispatch(c.functionNo, 1, ErrorRow(" 超时 "));
    EXPECT_EQ(main.statusLines.back(),
              (fxdesk::testing::FakeMainWindowServices::Line{0, c.prefix + std::string("超时")}));
  }
  EXPECT_TRUE(main.grids.fills.empty());
  EXPECT_TRUE(main.calls.empty()) << "no follow-ups for a failed orders answer";
  // The failed fund answer must not leave a drawable balance behind, as the bank page calculates
  // with it.
  EXPECT_EQ(main.op.FetchBalance, "");
}

TEST_F(AnswerTest, EveryOrdersAnswerIsHandedToTheGridsWithTheGridItShowedIn) {
  // Reports that overtook an answer are laid over it again: the grids must
  // hear of every answer, a refusal or one no page shows included, or they
  // would pair the later answers with the wrong queries.
  for (int page : {0, 1, 2}) {
    main.tradePage = page;
    Dispatch(634103, 0, Rows(1));
  }
  Dispatch(634103, 1, ErrorRow("超时"));
  // -1 means no grid. The third answer gets it because page 2 shows no orders, the fourth is the
  // refusal, which arrives while page 2 is still set.
  EXPECT_EQ(main.grids.entrustsAnswered,
            (std::vector<int>{static_cast<int>(TTradeGrid::AdvGridEntrust),
                              static_cast<int>(TTradeGrid::AdvGridQueryEntrust), -1, -1}));
}

TEST_F(AnswerTest, OrdersAnswerRunsFollowUpsFirst) {
  // No grid takes the rows on this page, yet the follow-up actions have to run and the success has
  // to be reported.
  main.tradePage = 2;
  Dispatch(634103, 0, Rows(2));
  EXPECT_EQ(main.calls, (std::vector<std::string>{"RunFollowUpActions"}));
  EXPECT_EQ(main.StatusText(), "『查委托』返回成功！");
}

// The drawable balance is a text column, unlike the other amounts, so a test can also send
// something that is not a number.
SimTable Fund(std::string fetch) {
  return Table({{"fetch_balance", 'S'},
                {"rights_balance", 'F', 20, 2},
                {"enable_balance", 'F', 20, 2},
                {"frozen_fare", 'F', 20, 2},
                {"futu_impawn_balance", 'F', 20, 2}},
               {{std::move(fetch), 100000.5, 80000.25, 12.0, 3.5}});
}

struct DrawCase {
  const char* fetch;
  const char* guaranteed;
  const char* canDraw;
};

// The amount is the fetched balance less the guaranteed one and not below zero: 3000 - 1000.25 =
// 1999.75, while 1000.5 - 2000 gives "0". An empty guaranteed amount takes nothing off, and a
// balance that is not a number ends at "0".
TEST_F(AnswerTest, FundAnswerDrawableAmountTable) {
  main.bankTabVisible = true;
  for (auto c : {DrawCase{"1000.5", "2000", "0"}, DrawCase{"3000", "1000.25", "1999.75"},
                 DrawCase{"3000", "", "3000"}, DrawCase{"abc", "10", "0"}}) {
    main.op.BkLowerLimitOut = c.guaranteed;
    Dispatch(634101, 0, Fund(c.fetch));
    EXPECT_EQ(main.canDrawMoney, c.canDraw) << c.fetch << " - " << c.guaranteed;
    // The balance is kept as the text received, even "abc"; the cut to zero applies to the
    // displayed amount.
    EXPECT_EQ(main.op.FetchBalance, c.fetch);
  }
}

TEST_F(AnswerTest, FundAnswerOffTheFundPageKeepsValuesButShowsNoText) {
  main.tradePage = 0;
  // The front fund display is independent of the trade page, so it is refreshed although the fund
  // page is not open.
  main.frontFundVisible = true;
  Dispatch(634101, 0, Fund("500"));
  EXPECT_EQ(main.op.FetchBalance, "500");
  EXPECT_EQ(main.CallCount("ShowFrontFund"), 1u);
  EXPECT_DOUBLE_EQ(main.lists.FFundValues.rights_balance, 100000.5);
  EXPECT_DOUBLE_EQ(main.lists.FFundValues.enable_balance, 80000.25);
  EXPECT_DOUBLE_EQ(main.lists.FFundValues.fetch_balance, 500);
  EXPECT_DOUBLE_EQ(main.lists.FFundValues.frozen_fare, 12);
  EXPECT_DOUBLE_EQ(main.lists.FFundValues.futu_impawn_balance, 3.5);
  EXPECT_TRUE(main.statusLines.empty());
  EXPECT_TRUE(main.grids.fills.empty());
  // The amount is worked out for a visible bank tab, which is why the test before this one
  // switches the tab on.
  EXPECT_EQ(main.canDrawMoney, "") << "bank tab hidden";

  main.tradePage = fxdesk::kTradePageFund;
  // The same answer on the fund page adds what was missing before: the success text and the filled
  // fund grid.
  Dispatch(634101, 0, Fund("500"));
  EXPECT_EQ(main.StatusText(), "『查资金』返回成功！");
  ASSERT_EQ(main.grids.fills.size(), 1u);
  EXPECT_EQ(main.grids.fills[0].grid, TTradeGrid::AdvGridQueryFund);
}

// While the group plug-in runs, its clients' fund answers come to the host
// too: only the account's own (or an answer naming no account) is shown.
TEST_F(AnswerTest, FundAnswerOfAnotherAccountLeavesTheFiguresAlone) {
  fxdesk::SetSessionFundAccount(main.session, "80001234");
  main.frontFundVisible = true;
  struct Case {
    const char* account;  // nullptr: the answer has no such field
    bool shown;
  };
  // A missing field and an empty account both count as the own account; a different account number
  // is turned away.
  for (const Case c :
       {Case{nullptr, true}, Case{"80001234", true}, Case{"", true}, Case{"80002001", false}}) {
    SCOPED_TRACE(c.account ? c.account : "(no field)");
    main.calls.clear();
    // The values are reset for every case, otherwise the answered mark of an earlier case would
    // make a rejected answer look accepted.
    main.lists.FFundValues = {};
    SimTable fund = Fund("500");
    // This table leaves out several amounts, so the handler also has to cope with columns that are
    // not there.
    if (c.account)
      fund = Table({{"fund_account", 'S'}, {"fetch_balance", 'S'}, {"rights_balance", 'F', 20, 2}},
                   {{c.account, "500", 100000.5}});
    Dispatch(634101, 0, fund);
    EXPECT_EQ(main.CallCount("ShowFrontFund"), c.shown ? 1u : 0u);
    EXPECT_EQ(main.lists.FFundValues.answered, c.shown);
  }
}

// The bytes run through seven consecutive characters and repeat, so a shifted or wrongly cut
// record differs from the expected one, which a run of one character would not show.
std::string Bytes(std::size_t n, char seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 7);
  return s;
}

TEST_F(AnswerTest, QuoteSnapshotRecordsToMarketThreadAndPlugin) {
  CollectingQueue market;
  // The window gets the address of a local queue, so the queue has to outlive the Dispatch calls
  // of the test.
  main.marketPriceQueue = &market;
  LoadPlugin();
  const std::string a = Bytes(312, 'a'), shortOne = Bytes(40, 'k');
  SimTable t({{"futu_hq_raw", 'R', 512, 0}});
  t.AddRow({TBizValue::FromBytes(a)}).AddRow({TBizValue::FromBytes(shortOne)});
  Dispatch(620200, 0, t);
  const auto records = market.Take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, 0);
  EXPECT_EQ(records[0].bytes, a);
  // A short record is filled up with zero bytes to the full 312, here 40 bytes of data and 272
  // zeros. The plug-in is given the same padded record.
  EXPECT_EQ(records[1].bytes, shortOne + std::string(312 - 40, '\0'));
  ASSERT_EQ(pluginCalls.size(), 2u);
  EXPECT_EQ(pluginCalls[1].data, records[1].bytes);

  // A row whose record is empty is skipped as the push path skips it.
  SimTable withEmpty({{"futu_hq_raw", 'R', 512, 0}});
  withEmpty.AddRow({TBizValue::FromBytes("")}).AddRow({TBizValue::FromBytes(a)});
  Dispatch(620200, 0, withEmpty);
  // Take also empties the queue: the two records read above do not turn up again here.
  const auto kept = market.Take();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].bytes, a);
  pluginCalls.clear();

  // The table is the one that gave two records before, so the empty queue is due to the error
  // number alone.
  Dispatch(620200, -1, t);
  EXPECT_TRUE(market.Take().empty()) << "a failed snapshot is ignored";
  EXPECT_TRUE(main.statusLines.empty());
}

TEST_F(AnswerTest, ArbitrageSnapshotCutsTo128AndSkipsThePlugin) {
  CollectingQueue market;
  main.marketPriceQueue = &market;
  LoadPlugin();
  // 300 bytes are more than the 128 an arbitrage record holds, so the tail must be dropped. Kind 1
  // tells these records from the quotes, which have kind 0.
  const std::string longOne = Bytes(300, 'c');
  SimTable t({{"futu_hq_raw", 'R', 512, 0}});
  t.AddRow({TBizValue::FromBytes(longOne)});
  Dispatch(620201, 0, t);
  const auto records = market.Take();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, 1);
  EXPECT_EQ(records[0].bytes, longOne.substr(0, 128));
  EXPECT_TRUE(pluginCalls.empty());
  // Rows without the field are skipped.
  Dispatch(620201, 0, Rows(2));
  EXPECT_TRUE(market.Take().empty());
}

// Gives each test its own user directory on disk, with "acct" as the directory the handler writes
// to.
class CombinationCodesTest : public AnswerTest {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    // Test name and process number keep tests that run at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("fx_answers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(::getpid()));
    // Files left by an earlier run under the same name would be taken for the handler's output.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "acct");
    main.FormState().FUserDir = dir / "acct";
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    AnswerTest::TearDown();
  }
  // Binary mode keeps the line ends as they were written, so "\r\n" can be compared. A file that
  // does not exist reads as an empty string and fails any comparison with expected content.
  static std::string Read(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static SimTable Codes(std::vector<std::pair<std::string, std::string>> rows) {
    SimTable t({{"arbicontract_id", 'S'}, {"futu_exch_type", 'S'}});
    for (auto& [code, exch] : rows) t.AddRow({code, exch});
    return t;
  }
};

// Codes of one exchange share a file in the order of the answer, each ended by "\r\n". Blanks
// around code and exchange are trimmed: " F4" leads to F4AC.dat.
TEST_F(CombinationCodesTest, OneFilePerKnownExchange) {
  Dispatch(1533, 0,
           Codes({{"SP a0901&a0905 ", "F2"}, {"SPC m0901&a0901", "F2"}, {"SP IF0901&IF0903", " F4"}}));
  EXPECT_EQ(Read(dir / "acct" / "F2AC.dat"), platform::utf8ToGbk("SP a0901&a0905\r\nSPC m0901&a0901\r\n"));
  EXPECT_EQ(Read(dir / "acct" / "F4AC.dat"), "SP IF0901&IF0903\r\n");
  EXPECT_EQ(main.calls, (std::vector<std::string>{"QueryArbitCodes:-1"}));
  EXPECT_EQ(main.statusLines.back(), (fxdesk::testing::FakeMainWindowServices::Line{0, ""}));
}

TEST_F(CombinationCodesTest, UnknownExchangeTypesNeverBecomeFileNames) {
  Dispatch(1533, 0, Codes({{"X", "../../evil"}, {"Y", "F9"}, {"Z", "/tmp/x"}}));
  std::size_t files = 0;
  // The walk starts one level above the user directory, so a file written beside "acct" would be
  // counted too.
  for (auto it = std::filesystem::recursive_directory_iterator(dir); it != std::filesystem::end(it); ++it)
    if (it->is_regular_file()) ++files;
  EXPECT_EQ(files, 0u);
  EXPECT_FALSE(main.LogTexts(0).empty());
  // Even when every row was rejected, the answer counts as a success and the next query is sent.
  EXPECT_EQ(main.calls, (std::vector<std::string>{"QueryArbitCodes:-1"}));
}

TEST_F(CombinationCodesTest, FailureGoesToTheOrderHint) {
  Dispatch(1533, -1, ErrorRow("无权限"));
  EXPECT_EQ(main.entrustHints.back(),
            (fxdesk::testing::FakeMainWindowServices::Line{-1, "『查询组合合约代码』失败：无权限"}));
  // After a failure the follow-up query is not sent, and the directory stays empty.
  EXPECT_TRUE(main.calls.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir / "acct"));
}

}  // namespace
}  // namespace answers_test
