// The dispatcher and the log-in and log-in-step answers, with answers packed
// by the real packers and opened with the reader their first byte selects.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "Samples.h"
#include "platform/cfmmc/CfmmcEncrypt.h"
#include "platform/core/FixedConstants.h"
#include "sim/SimPack.h"
#include "support/CollectingQueue.h"
#include "support/TempDir.h"
#include "tradelink/answers/AnswerFixture.h"
#include "tradelink/seam/uWindowMessages.h"
#include "tradelink/toolkit/Cl_crypt32.h"
#include "vip/link/answers/uProcessRecvData.h"
#include "vip/link/seam/FakeMainWindowServices.h"

namespace viptest {
namespace {

using answers_test::ErrorRow;
using answers_test::Table;
using fxsim::SimTable;
using platform::cfmmc::CfmmcLibrary;

// An arbitrary handle that SetUp gives to main.waitWindow. Progress() counts only the posts sent
// to it, so posts to the session's window stay out of the step results.
constexpr platform::WindowHandle kWaitWindow = 901;

// Runs the real TProcessRecvData against a recording main window. A test packs a table, Dispatch
// opens it and routes it by function number, and the effects are then read off main: op, state,
// lists, posted messages and status lines. Nothing is cleared between two dispatches of one test,
// so tests with several cases reset what they compare.
class VipAnswers : public fxdesk::testing::TempDirTest {
 protected:
  vip::testing::FakeMainWindowServices main;
  // Built from main, so main must stay declared above it: members are constructed in declaration
  // order.
  TProcessRecvData proc{main};
  TBizPacketReader reader;

  // The base SetUp runs first, as in every fixture that builds on another; the session and the
  // wait window are then set on main for each test afresh.
  void SetUp() override {
    TempDirTest::SetUp();
    main.session = Session();
    main.waitWindow = kWaitWindow;
  }
  // Plays one back-end answer: errorNo is passed as the return code, the table as the body, and
  // the stamp is empty. A test that needs a stamp calls DispatchAnswer itself.
  void Dispatch(std::int32_t functionNo, std::int32_t errorNo, const SimTable& table,
                TBizFormat format = TBizFormat::Biz2) {
    // A named local keeps the packed bytes alive until the handler has returned, whether or not
    // the reader copies them.
    const std::string body = table.Pack(format);
    proc.DispatchAnswer(functionNo, errorNo, reader.Open(body), "");
  }
  // WM_STEP_PROGRESS to the wait window: (wParam, lParam) in order.
  std::vector<std::pair<platform::WParam, platform::LParam>> Progress() const {
    std::vector<std::pair<platform::WParam, platform::LParam>> out;
    for (const auto& p : main.posted)
      if (p.window == kWaitWindow && p.msg == fxdesk::WM_STEP_PROGRESS) out.emplace_back(p.wParam, p.lParam);
    return out;
  }
};

// The text a check field was made from: a random digit, the group length g,
// then g random digits before each character, then random digits.
std::string CheckFieldText(const std::string& field, std::size_t chars) {
  // A field too short to hold the leading digit and g gives an empty text, so the comparison in
  // the test fails instead of reading past the end.
  if (field.size() < 2) return {};
  const std::size_t g = static_cast<std::size_t>(field[1] - '0');
  std::string out;
  // With g = 2 the field "52912040" reads as 5, 2, then "91" before '2' and "04" before '0'. pos
  // starts at 2 and takes field[4], moves by g + 1 to 5 and takes field[7], giving "20". The chars
  // limit keeps the random digits at the end out of the result.
  for (std::size_t i = 0, pos = 2; i < chars && pos + g < field.size(); ++i, pos += g + 1)
    out += field[pos + g];
  return out;
}

// Two waits are started and only the number that is answered may end. 999999 has no handler, yet
// its wait must still end, or a request whose answer is ignored would count as waiting for good.
TEST_F(VipAnswers, AnAnswerEndsTheWaitOfItsOwnRequestAndAnUnknownOneDoesNothingElse) {
  main.state.FAnswerWaits.Started(999999, 0);
  main.state.FAnswerWaits.Started(FN_QUERY_ENTRUSTS, 0);
  Dispatch(999999, 0, ErrorRow("x"));
  EXPECT_FALSE(main.state.FAnswerWaits.Waiting(999999));
  EXPECT_TRUE(main.state.FAnswerWaits.Waiting(FN_QUERY_ENTRUSTS));
  EXPECT_TRUE(main.posted.empty());
  EXPECT_TRUE(main.statuses.empty());
}

// SetHandler accepts a number only if the table has a row for it and the row has no handler yet.
// The three refusals cover a plain handler, one that takes the stamp, and an unlisted number.
TEST_F(VipAnswers, HandlersOfOtherPartsAreInstalledByNumber) {
  std::vector<std::string> stamps;
  const auto record = [&](TBizUnpacker&, std::int32_t, const std::string& stamp) { stamps.push_back(stamp); };
  EXPECT_TRUE(proc.SetHandler(FN_CHANGE_PASSWORD, record));
  EXPECT_FALSE(proc.SetHandler(FN_VERIFY_CLIENT, record)) << "a number with a handler of its own";
  EXPECT_FALSE(proc.SetHandler(FN_SEND_ENTRUST, record)) << "a stamped handler of its own";
  EXPECT_FALSE(proc.SetHandler(123456, record)) << "a number the table lacks";
  const std::string body = ErrorRow("ok").Pack(TBizFormat::Biz2);
  // The stamp must reach the installed handler unchanged.
  proc.DispatchAnswer(FN_CHANGE_PASSWORD, 0, reader.Open(body), "09:30:00 001 ->");
  EXPECT_EQ(stamps, std::vector<std::string>{"09:30:00 001 ->"});
  // Every number has one row.
  std::set<std::int32_t> numbers;
  // insert().second is false for a number seen before, so a duplicate row in the table fails here.
  for (const auto& r : TProcessRecvData::RoutingTable()) EXPECT_TRUE(numbers.insert(r.functionNo).second);
  // Adding or removing a routing row means changing this count too.
  EXPECT_EQ(numbers.size(), 37u);
}

// The values are sent with spaces around them and must arrive trimmed, for example " 80001234 " as
// "80001234" and "1 " as "1". The letters in client_rights, " 78M", turn on the three permissions
// checked below.
TEST_F(VipAnswers, LogInTakesTheAccountFactsAndMakesTheCheckField) {
  Dispatch(FN_VERIFY_CLIENT, 0,
           Table({{"fund_account", 'S'},
                  {"client_name", 'S'},
                  {"tabconfirm_flag", 'S'},
                  {"branch_no", 'S'},
                  {"init_date", 'S'},
                  {"client_rights", 'S'}},
                 {{" 80001234 ", "张三", "1 ", " 8", "20261214", " 78M"}}));
  EXPECT_EQ(main.captions, std::vector<std::string>{"张三"});
  EXPECT_TRUE(main.state.FLoggedIn);
  EXPECT_EQ(main.op.FundAccount, "80001234");
  EXPECT_EQ(main.op.ClientName, "张三");
  EXPECT_EQ(main.op.TabConfirmFlag, "1");
  EXPECT_EQ(main.op.BranchNo, "8");
  EXPECT_EQ(main.op.InitDate, "20261214");
  // The field is made with random digits and differs from run to run, so the test takes the eight
  // characters of init_date back out instead of comparing the whole field.
  EXPECT_EQ(CheckFieldText(main.state.FCheckField, 8), "20261214");
  EXPECT_EQ(main.op.BankTransferAllowed, 1);
  EXPECT_EQ(main.op.PriceViewAllowed, 1);
  EXPECT_EQ(main.op.CertRequired, 1);
  const auto results = main.PostedOf(fxdesk::WM_LOGIN_RESULT, main.session.Window);
  ASSERT_EQ(results.size(), 1u);
  // The unary plus makes a value of the record's field, so the macro binds its reference to a
  // temporary and not to the field.
  EXPECT_EQ(results[0].window, +main.session.Window);
  EXPECT_EQ(results[0].wParam, kFixedTagValue);
  // lParam carries the error number: 0 here, -1 in the failed log-in below.
  EXPECT_EQ(results[0].lParam, 0);
  EXPECT_TRUE(main.PostedOf(fxdesk::WM_NEXT_STEP).empty());
}

// FLastError keeps the text exactly as received, spaces included, unlike the status lines of other
// failed answers, which are trimmed. The result is still posted to the session's window, so the
// log-in window learns of the failure.
TEST_F(VipAnswers, AFailedLogInKeepsTheBackEndsText) {
  Dispatch(FN_VERIFY_CLIENT, -1, ErrorRow(" 密码错误 "));
  EXPECT_EQ(main.state.FLastError, " 密码错误 ");
  EXPECT_FALSE(main.state.FLoggedIn);
  const auto results = main.PostedOf(fxdesk::WM_LOGIN_RESULT, main.session.Window);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].lParam, -1);
}

SimTable TradingCodes(std::vector<std::vector<TBizValue>> rows) {
  return Table({{"futu_exch_type", 'S'},
                {"seat_no", 'S'},
                {"futures_account", 'S'},
                {"futures_rights", 'S'},
                {"futures_restricts", 'S'},
                {"main_flag", 'S'}},
               std::move(rows));
}

// Outside F4 only rows with main_flag "1" are kept: T101 stays and T100 goes. F4 rows are kept
// whatever their flag, and their rights decide the list line: "B" gives 套保, empty or "A" gives 投机,
// anything else gives a record without a line. The first line's value becomes the default account,
// unless one is set already.
TEST_F(VipAnswers, TradingCodesKeepTheMainCodesAndTheF4List) {
  struct Case {
    std::string name;
    std::vector<std::vector<TBizValue>> rows;
    // The default account in place before the answer; a non-empty one must survive it.
    std::string presetDefault;
    std::vector<std::string> codes;  // exchange/code of the records kept
    std::vector<std::string> f4;
    std::string defaultCode;
  };
  const std::vector<Case> cases = {
      {"main rows and F4 rows",
       {{"F1", "S1", "T100", "", "", "0"},
        {"F1", "S1", "T101", "", "", "1"},
        {" F4 ", "S4", " T400 ", "B", "", "0"}},
       "",
       {"F1/T101", "F4/T400"},
       {"T400=T400|套保"},
       "T400|套保"},
      {"speculation by empty or A rights",
       {{"F4", "S4", "T401", "", "", "1"}, {"F4", "S4", "T402", "A", "", "0"}},
       "",
       {"F4/T401", "F4/T402"},
       {"T401=T401|投机", "T402=T402|投机"},
       "T401|投机"},
      {"other rights: a record, no line", {{"F4", "S4", "T403", "C", "", "0"}}, "", {"F4/T403"}, {}, ""},
      {"a default set before stays",
       {{"F4", "S4", "T404", "A", "", "0"}},
       "T9|套保",
       {"F4/T404"},
       {"T404=T404|投机"},
       "T9|套保"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one main, so the lists, the posts and the default account are set anew;
    // otherwise the first case's default would hide those of the later ones.
    main.lists = {};
    main.posted.clear();
    main.op.DefaultFutuAccount = c.presetDefault;
    Dispatch(FN_QUERY_TRADE_ACCOUNTS, 0, TradingCodes(c.rows));
    std::vector<std::string> codes;
    for (const auto& r : main.lists.FTradingCodeList)
      codes.push_back(ReportText(r->futu_exch_type) + "/" + ReportText(r->futures_account));
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(main.lists.FF4AccountList, c.f4);
    EXPECT_EQ(main.op.DefaultFutuAccount, c.defaultCode);
    EXPECT_EQ(Progress(),
              (std::vector<std::pair<platform::WParam, platform::LParam>>{{1, FN_QUERY_TRADE_ACCOUNTS}}));
  }
  // A failed answer adds no records but still reports progress, with -1 in wParam, so the wait
  // window hears of it.
  main.lists = {};
  main.posted.clear();
  Dispatch(FN_QUERY_TRADE_ACCOUNTS, -1, ErrorRow("x"));
  EXPECT_TRUE(main.lists.FTradingCodeList.empty());
  EXPECT_EQ(Progress(),
            (std::vector<std::pair<platform::WParam, platform::LParam>>{{-1, FN_QUERY_TRADE_ACCOUNTS}}));
}

// futu_position_str is the paging key: its value in the last row of a full page is what the next
// query is asked to start from.
SimTable MarginTable() {
  return SimTable({{"futu_exch_type", 'S'},
                   {"contract_code", 'S'},
                   {"contract_name", 'S'},
                   {"amount_per_hand", 'I'},
                   {"futu_price_step", 'F', 24, 4},
                   {"hold_unit", 'F', 24, 2},
                   {"limited_amount", 'F', 24, 2},
                   {"open_bail_ratio", 'F', 24, 4},
                   {"futu_position_str", 'S'}});
}

// first shifts the numbering so that pages do not overlap: 200 rows from 1000 run from
// SR1000/P1000 to SR1199/P1199. The space in " F1" checks that the lines are trimmed.
SimTable MarginPage(std::size_t rows, int first = 0) {
  SimTable t = MarginTable();
  for (std::size_t i = 0; i < rows; ++i) {
    const int n = first + static_cast<int>(i);
    t.AddRow(
        {" F1", "SR" + std::to_string(n), "白糖", 10, 0.2, 1000.0, 500.0, 0.08, "P" + std::to_string(n)});
  }
  return t;
}

TEST_F(VipAnswers, MarginLinesInTheirFormats) {
  struct Case {
    double step;
    double holdUnit;
    double ratio;
    std::string line;
  };
  const Case cases[] = {
      {0.2, 1000, 0.08, "F1,IF2412,股指,300,0.200,1000,500,8%"},
      {1, 20.4, 0.125, "F1,IF2412,股指,300,1.000,20,500,12.5%"},
      {0.0005, 5, 0.07, "F1,IF2412,股指,300,0.001,5,500,7%"},
  };
  for (const Case& c : cases) {
    SimTable t = MarginTable();
    t.AddRow({" F1 ", "IF2412", "股指", 300, c.step, c.holdUnit, 500.0, c.ratio, "P1"});
    const std::string body = t.Pack(TBizFormat::Biz2);
    EXPECT_EQ(BailInfoLine(reader.Open(body)), c.line);
  }
}

// A page of 200 rows is taken as full and asks for the next one from its last key, P199. A shorter
// page ends the query, which shows as "e". The contracts add up over the pages, 200 + 3 = 203.
TEST_F(VipAnswers, MarginPagesOfTwoHundredAskForTheNext) {
  Dispatch(FN_QUERY_CONTRACT_MARGINS, 0, MarginPage(200));
  EXPECT_EQ(main.bailQueries, std::vector<std::string>{"P199"});
  Dispatch(FN_QUERY_CONTRACT_MARGINS, 0, MarginPage(3, 200));
  EXPECT_EQ(main.bailQueries, (std::vector<std::string>{"P199", "e"}));
  ASSERT_EQ(main.lists.FContractList.size(), 203u);
  EXPECT_EQ(main.lists.FContractList.front(), "F1,SR0,白糖,10,0.200,1000,500,8%");
  EXPECT_EQ(main.lists.FContractList.back(), "F1,SR202,白糖,10,0.200,1000,500,8%");

  // Exactly 200 rows, then an empty page that ends the query.
  main.bailQueries.clear();
  // The list must be emptied along with the queries, or the 203 contracts from above would be
  // counted again.
  main.lists.FContractList.clear();
  Dispatch(FN_QUERY_CONTRACT_MARGINS, 0, MarginPage(200, 1000));
  Dispatch(FN_QUERY_CONTRACT_MARGINS, 0, MarginPage(0));
  EXPECT_EQ(main.bailQueries, (std::vector<std::string>{"P1199", "e"}));
  EXPECT_EQ(main.lists.FContractList.size(), 200u) << "the empty page's blank row is no contract";
  // A successful paging posts no message at all, neither progress nor next step.
  EXPECT_TRUE(main.posted.empty());
}

// The failure text is shown, trimmed, in both cases. Progress and the next step are posted only
// when the query belongs to the log-in steps; with FBailQueryByDialog set there are no steps to
// move on.
TEST_F(VipAnswers, AFailedMarginPageMovesTheStepsOnUnlessTheWindowAsked) {
  for (const bool byDialog : {false, true}) {
    SCOPED_TRACE(byDialog);
    main.posted.clear();
    main.statuses.clear();
    main.state.FBailQueryByDialog = byDialog;
    Dispatch(FN_QUERY_CONTRACT_MARGINS, -1, ErrorRow(" 查询超时 "));
    ASSERT_EQ(main.statuses.size(), 1u);
    EXPECT_EQ(main.statuses[0].text, "『查询合约保证金信息』失败：查询超时");
    EXPECT_EQ(main.PostedOf(fxdesk::WM_NEXT_STEP).size(), byDialog ? 0u : 1u);
    EXPECT_EQ(Progress().size(), byDialog ? 0u : 1u);
  }
}

// The repeated page ends at P199 again, the key just asked for, so asking once more would loop
// without end. The query is ended with "e", the repeated rows are not added, and a failure is
// shown.
TEST_F(VipAnswers, AMarginPagingThatDoesNotMoveStops) {
  Dispatch(FN_QUERY_CONTRACT_MARGINS, 0, MarginPage(200));
  Dispatch(FN_QUERY_CONTRACT_MARGINS, 0, MarginPage(200));  // the same page again
  EXPECT_EQ(main.bailQueries, (std::vector<std::string>{"P199", "e"}));
  EXPECT_EQ(main.lists.FContractList.size(), 200u);
  EXPECT_NE(main.LastStatus().find("『查询合约保证金信息』失败："), std::string::npos);
}

// Each line ends in CR LF, the last one included, and the text is stored as GBK, not UTF-8. A
// missing folder is not created: the call returns false.
TEST_F(VipAnswers, BailInfoIsWrittenInGbkLineByLine) {
  const std::filesystem::path file = dir_ / "BailInfo.csv";
  const std::vector<std::string> lines = {"F1,SR501,白糖,10,1.000,1000,500,8%",
                                          "F4,IF2412,股指,300,0.200,1,1,12%"};
  ASSERT_TRUE(SaveBailInfo(file, lines));
  EXPECT_EQ(fxdesk::testing::readBytes(file),
            platform::utf8ToGbk(lines[0]) + "\r\n" + platform::utf8ToGbk(lines[1]) + "\r\n");
  EXPECT_FALSE(SaveBailInfo(dir_ / "missing" / "BailInfo.csv", lines));
}

// A bill that was confirmed earlier comes back as an error, yet it counts as success: the status
// is blanked, success is shown and the flag goes to "0". A real failure shows its trimmed text and
// leaves the flag at "1".
TEST_F(VipAnswers, BillConfirmation) {
  struct Case {
    std::int32_t errorNo;
    std::string errorInfo;
    std::vector<std::string> statuses;
    std::string flag;
  };
  const Case cases[] = {
      {0, "", {"", "『帐单确认』成功！"}, "0"},
      {-1, "[251033]帐单已确认", {"", "『帐单确认』成功！"}, "0"},
      {-1, " 系统忙 ", {"『帐单确认』失败：系统忙"}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errorInfo);
    main.statuses.clear();
    main.op.TabConfirmFlag = "1";
    Dispatch(FN_CONFIRM_BILL, c.errorNo, ErrorRow(c.errorInfo));
    std::vector<std::string> texts;
    for (const auto& s : main.statuses) texts.push_back(s.text);
    EXPECT_EQ(texts, c.statuses);
    EXPECT_EQ(main.op.TabConfirmFlag, c.flag);
  }
}

// The one text holds address, date and time separated by semicolons. A blank text must not wipe
// what an earlier answer filled in.
TEST_F(VipAnswers, ClientInformationFillsTheLastLogIn) {
  const SimTable info = Table({{"last_login_info", 'S'}}, {{" 10.1.1.1;20261213;093000 "}});
  Dispatch(FN_REPORT_CLIENT_INFO, -1, info);  // the error number is not looked at
  EXPECT_EQ(main.op.LastLoginIp, "10.1.1.1");
  EXPECT_EQ(main.op.LastLoginDate, "20261213");
  EXPECT_EQ(main.op.LastLoginTime, "093000");
  Dispatch(FN_REPORT_CLIENT_INFO, 0, Table({{"last_login_info", 'S'}}, {{"  "}}));
  EXPECT_EQ(main.op.LastLoginIp, "10.1.1.1");
}

// Each row becomes one item of exactly kQuoteRecordSize bytes: the 320-byte row is cut, the 6-byte
// row is padded with zeros. The null row is skipped, so three rows give two items. A failed answer
// queues nothing, even though it carries the same rows.
TEST_F(VipAnswers, SnapshotRowsAreQueuedAsPushedQuotes) {
  fxtest::CollectingQueue market;
  main.marketQueue = &market;
  std::string longRow(320, 'x');
  std::memcpy(longRow.data(), "IF2412", 6);
  const std::string shortRow = "IC2501";
  SimTable t({{std::string(kQuoteRawField), kBizTypeRaw, 512, 0}});
  t.AddRow({TBizValue::FromBytes(std::string_view(longRow))});
  t.AddRow({TBizValue::Null()});
  t.AddRow({TBizValue::FromBytes(std::string_view(shortRow))});
  Dispatch(FN_QUERY_QUOTE_SNAPSHOT, 0, t);
  const auto items = market.Take();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].bytes, longRow.substr(0, kQuoteRecordSize));
  EXPECT_EQ(items[1].bytes, shortRow + std::string(kQuoteRecordSize - shortRow.size(), '\0'));
  for (const auto& i : items) EXPECT_EQ(i.kind, qkQuote);
  Dispatch(FN_QUERY_QUOTE_SNAPSHOT, -1, t);
  EXPECT_TRUE(market.Take().empty());
}

// ---- the margin centre's key

std::int32_t g_calls = 0;
// The library entry is a plain function pointer and cannot capture, so its result and what it saw
// live in globals. They outlast a test, so each test that uses the entry must set them first.
std::int32_t g_result = 0;
std::string g_seen;

// Stands in for the library's entry. It writes its output even when g_result reports a failure, so
// a handler that looked at the output instead of the result would be caught.
std::int32_t RecordingEntry(std::int32_t keyNo, const char* key, const char* account, const char* company,
                            char* output, std::int32_t capacity) {
  ++g_calls;
  g_seen = std::to_string(keyNo) + "|" + key + "|" + account + "|" + company + "|" + std::to_string(capacity);
  // 12 characters and the terminator take 13 bytes, within the 20 the caller offers. The spaces at
  // both ends check that the password is trimmed before it is stored.
  std::strcpy(output, " DERIVED-PW ");
  return g_result;
}

// key_id is 4002 by default, while the tests expect 1000 to be passed and stored, which shows that
// the answer's own number is not used.
SimTable Key(std::string company, std::string key, std::int32_t keyId = 4002) {
  return Table({{"company_id", 'S'}, {"cfmmc_key", 'S'}, {"key_id", 'I'}}, {{company, key, keyId}});
}

// The company is cut to nine characters, "0123456789AB" to "012345678". The key is trimmed,
// decrypted and cut to twenty, ending at "abcdefg". The order matters: cutting the key before
// decrypting it would damage the scrambled text.
TEST_F(VipAnswers, TheCentresKeyGoesThroughItsLibrary) {
  const CfmmcLibrary direct(&RecordingEntry);
  proc.SetCfmmcLibrary(&direct);
  g_calls = 0;
  g_result = 0;
  Dispatch(FN_GET_CFMMC_KEY, 0,
           Key("0123456789AB", " " + EncryptText("K-0123456789-abcdefghij-overlong") + " "));
  ASSERT_EQ(g_calls, 1);
  EXPECT_EQ(g_seen, "1000|K-0123456789-abcdefg|80001234|012345678|20");
  EXPECT_EQ(main.op.CfmmcCompanyId, "012345678");
  EXPECT_EQ(main.op.CfmmcKeyId, "1000");
  EXPECT_EQ(DecryptText(main.op.CfmmcPassword), "DERIVED-PW") << "kept scrambled";
  EXPECT_EQ(Progress(), (std::vector<std::pair<platform::WParam, platform::LParam>>{{1, FN_GET_CFMMC_KEY}}));

  // Without a company or key, or when the library fails: nothing stored, no progress.
  for (const auto& [company, result] : {std::pair<std::string, int>{"", 0}, {"C1", 3}}) {
    // Clears the password stored by the successful answer above; without this the empty check
    // below could not hold.
    main.op = {};
    main.posted.clear();
    g_result = result;
    Dispatch(FN_GET_CFMMC_KEY, 0, Key(company, EncryptText("k")));
    EXPECT_TRUE(main.op.CfmmcPassword.empty());
    EXPECT_TRUE(Progress().empty());
  }
  // Unlike the two silent cases, an error from the back end shows its trimmed text and posts
  // progress -1. The loop's last pass left no posts, so this is the only one.
  Dispatch(FN_GET_CFMMC_KEY, -1, ErrorRow("  无密钥  "));
  EXPECT_EQ(main.LastStatus(), "『查询监控中心密钥』失败：无密钥");
  EXPECT_EQ(Progress(), (std::vector<std::pair<platform::WParam, platform::LParam>>{{-1, FN_GET_CFMMC_KEY}}));
}

// The same answer is sent twice, first with an empty folder and then with the built library copied
// in. Only the second stores a password.
TEST_F(VipAnswers, TheCentresLibraryIsLoadedFromItsFolderByFullPath) {
  const CfmmcLibrary missing(dir_);
  proc.SetCfmmcLibrary(&missing);
  Dispatch(FN_GET_CFMMC_KEY, 0, Key("C1", EncryptText("key")));
  EXPECT_TRUE(main.op.CfmmcPassword.empty()) << "no library in the folder";

  std::filesystem::copy_file(platform::cfmmc::builtLibraryPath(), dir_ / platform::cfmmc::kLibraryFileName);
  // A new object is made after the copy, so the result does not depend on whether the first one
  // remembers its failed load.
  const CfmmcLibrary present(dir_);
  proc.SetCfmmcLibrary(&present);
  Dispatch(FN_GET_CFMMC_KEY, 0, Key("C1", EncryptText("key")));
  // The real library computes this value, so only its length, 20, is checked.
  EXPECT_EQ(DecryptText(main.op.CfmmcPassword).size(), 20u);
  EXPECT_EQ(main.op.CfmmcKeyId, "1000");
}

}  // namespace
}  // namespace viptest
