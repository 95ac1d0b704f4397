/*
 * Runs the futures trading link against a fake connection and a fake main window, with a
 * dispatcher and a tick clock installed for the length of each test. A request reaches the
 * connection's responder, which hands it to the fixture's answer function; the tests then look at
 * the requests sent, the lists rebuilt and the hints shown. They cover cancelling by contract,
 * alone or ahead of a new order, loading positions page by page, and the contract check as texts.
 * A test sets answer before it calls the link, and leaving it empty plays a peer that does not
 * reply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Dispatcher.h"
#include "platform/core/TextCodec.h"
#include "platform/core/TickClock.h"
#include "tests/tradelink/links/LinkTestSupport.h"
#include "tests/tradelink/reports/ReportSamples.h"
#include "tests/tradelink/requests/Samples.h"
#include "tradelink/links/uFuturesR4Comm.h"
#include "tradelink/records/uBusinessToolKit.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/reports/uContractMargins.h"
#include "tradelink/seam/FakeMainWindowServices.h"

namespace fxdesk {
namespace {

using linktest::FakeConnection;
using linktest::MakeMessage;
using testing::Fields;

// Packs rows that need not share the same fields. The columns are the union of all row fields,
// then those of columnsIfEmpty not yet present, which are added even when there are rows. With no
// rows and {{"entrust_no", ""}} the result is a table with one column and no row.
std::string pack(const std::vector<Fields>& rows, const Fields& columnsIfEmpty = {}) {
  std::vector<std::string> columns;
  for (const auto& row : rows)
    for (const auto& [name, value] : row)
      if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
  for (const auto& [name, value] : columnsIfEmpty)
    if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);
  auto p = NewBizPacker(TBizFormat::Biz2);
  p->BeginPack();
  // All columns are declared before the first value is set, which is why the rows are walked once
  // for their names and again for their values.
  for (const auto& c : columns) p->AddStrField(c, 255);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The first row is filled without AddRow, so two rows take one call.
    if (i > 0) p->AddRow();
    for (const auto& [name, value] : rows[i]) p->FieldByName(name)->SetText(value);
  }
  p->EndPack();
  return std::string(p->GetPack());
}

// A reader of a request body the link sent.
std::string requestValue(const std::string& body, std::string_view field) {
  // The unpacker is made for the format found in the body itself, so a test need not know which
  // format the link chose.
  auto u = NewBizUnpacker(BizFormatOf(body));
  u->OpenPacket(body);
  return std::string(u->FieldByName(field)->AsText());
}

// A main window whose order head carries the session's token.
class Window : public testing::FakeMainWindowServices {
 public:
  // Fills in only the fund account, token and password from the sample order; the caller's
  // contract, price and amount stay as they are.
  void FillEntrustHeader(TEntrustRecord& record) override {
    const TEntrustRecord head = buildertest::Entrust();
    std::memcpy(record.fund_account, head.fund_account, sizeof record.fund_account);
    SetEntrustToken(record, EntrustToken(head));
    SetEntrustPassword(record, EntrustPassword(head));
  }
};

class OrdersLink : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDispatcher(&dispatcher);
    platform::setTickClock(&ticks);
    window.session = buildertest::Session();
    // The same shared conn is handed out each time, so the test holds the very object that records
    // the link's requests. The factory must be set before CreateTradeConnection, which needs it to
    // get the fake.
    comm.SetConnectionFactory([this](r4sdk::ConfigPtr) -> r4sdk::ConnectionPtr { return conn; });
    comm.CreateTradeConnection();
    // answer is looked up at each request, so a test can replace it midway. nullopt stands for no
    // reply.
    conn->responder = [this](const FakeConnection::Sent& s) -> std::optional<std::string> {
      if (!answer) return std::nullopt;
      return answer(s);
    };
  }
  // The dispatcher and the clock are members of the fixture, so the platform's pointers to them
  // are cleared before they are destroyed.
  void TearDown() override {
    platform::setTickClock(nullptr);
    platform::setDispatcher(nullptr);
  }
  // Every request answered with these rows and return code.
  void answerRows(std::vector<Fields> rows, int rc = 0, std::string errorText = {}) {
    // The values are captured by copy because the function outlives this call. Declaring
    // entrust_no keeps an answer without rows a valid table with a column.
    answer = [rows, rc, errorText](const FakeConnection::Sent& s) {
      return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER, pack(rows, {{"entrust_no", ""}}), rc, -1,
                         errorText);
    };
  }
  std::vector<std::string> hintTexts() const {
    std::vector<std::string> out;
    // A hint shorter than 15 bytes would make substr throw, which fails the test.
    for (const auto& h : window.entrustHints) out.push_back(h.text.substr(15));  // after the stamp
    return out;
  }

  platform::PlainDispatcher dispatcher;
  // No test here advances the clock, so a tick the link records must be exactly 5000.
  platform::ManualTickClock ticks{5000};
  Window window;
  std::shared_ptr<FakeConnection> conn = std::make_shared<FakeConnection>();
  std::function<std::optional<std::string>(const FakeConnection::Sent&)> answer;
  // Declared last, so it is built after the window it points to and destroyed before it.
  TFuturesR4Comm comm{&window};
};

// The sample order, set up to cancel its contract's orders first. As the logged texts below show,
// direction 0 means all orders, 1 opening and 2 closing ones; withdraw_bs 0 means both buying and
// selling.
TEntrustRecord orderAfterCancel(std::int32_t direction = 1) {
  TEntrustRecord r = buildertest::Entrust();
  platform::writeFixed(r.contract_code, "ag2412");
  r.withdraw_direction = direction;
  r.withdraw_bs = 0;
  return r;
}

// ---- cancel by contract

TEST_F(OrdersLink, CancelAllLogsItsFiltersAndSendsWithoutWaiting) {
  // The second argument 0 cancels without a new order to follow: the request is not of the
  // send-and-receive kind and the result is false. The empty exchange, the empty contract code and
  // the two zero filters are each logged as 全部.
  TEntrustRecord r = orderAfterCancel(0);
  platform::writeFixed(r.futu_exch_type, "");
  platform::writeFixed(r.contract_code, "");
  EXPECT_FALSE(comm.WithdrawThenEntrust(r, 0));
  const auto sent = conn->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].functionNo, FN_WITHDRAW_BY_CONTRACT);
  EXPECT_NE(sent[0].flag, r4sdk::kSendReceive);
  const auto logs = window.LogTexts(lkEntrust);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].substr(15), "委托撤单，交易市场:全部  合约代码:全部  开平:全部 买卖:全部");
}

// An answer without rows means there was nothing to cancel, so no report has to be awaited and the
// new order goes out in the same call. The hint follows the direction: 1 gives 开仓委托, 0 plain 委托.
TEST_F(OrdersLink, NothingToCancelSendsTheOrderAtOnce) {
  answerRows({});
  EXPECT_TRUE(comm.WithdrawThenEntrust(orderAfterCancel(1), 1));
  EXPECT_EQ(window.confirmedEntrusts.size(), 1u);
  EXPECT_EQ(hintTexts(), std::vector<std::string>{"委托撤单指令已发出![合约代码ag2412没有可撤开仓委托!"});
  EXPECT_EQ(window.LogTexts(lkEntrust)[0].substr(15),
            "委托撤单，交易市场:F3  合约代码：ag2412  开平:开仓 买卖:全部");
  answerRows({});
  EXPECT_TRUE(comm.WithdrawThenEntrust(orderAfterCancel(0), 1));
  EXPECT_EQ(hintTexts().back(), "委托撤单指令已发出![合约代码ag2412没有可撤委托!");
}

// Statuses 6 and 8 need no further report, so the order is sent and no follow-up is left. On the
// order query page each returned row also updates a status cell.
TEST_F(OrdersLink, OrdersAlreadyFinalShowTheirStatusAndTheOrderGoesOut) {
  window.tradePage = kTradePageOrderQuery;
  answerRows(
      {{{"entrust_no", "71"}, {"entrust_status", "6"}}, {{"entrust_no", "72"}, {"entrust_status", "8"}}});
  EXPECT_TRUE(comm.WithdrawThenEntrust(orderAfterCancel(2), 1));
  EXPECT_EQ(window.confirmedEntrusts.size(), 1u);
  ASSERT_EQ(window.statusCells.size(), 2u);
  EXPECT_EQ(window.statusCells[0].page, kTradePageOrderQuery);
  EXPECT_EQ(window.statusCells[0].entrustNo, "71");
  EXPECT_EQ(window.statusCells[0].statusText, TBusinessToolKit::OrderStatusText("6"));
  EXPECT_EQ(hintTexts(), std::vector<std::string>{"委托撤单指令已发出![撤销ag2412的平仓委托:71 72 ]"});
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
}

// Orders 71 and 73, in statuses 3 and 4, still await their cancel report, while 72 is final. So
// awaited_no is 2 and the list reads "71|73|", with a bar after every number. The new order is not
// sent; its contract, price and amount are kept in the follow-up.
TEST_F(OrdersLink, WorkingOrdersLeaveACancelThenSendFollowUp) {
  window.tradePage = kTradePageFund;  // no grid shows orders
  answerRows({{{"entrust_no", "71"}, {"entrust_status", "3"}},
              {{"entrust_no", "72"}, {"entrust_status", "6"}},
              {{"entrust_no", "73"}, {"entrust_status", "4"}}});
  EXPECT_FALSE(comm.WithdrawThenEntrust(orderAfterCancel(1), 1));
  EXPECT_TRUE(window.confirmedEntrusts.empty());
  EXPECT_TRUE(window.statusCells.empty());
  ASSERT_EQ(window.lists.FFollowUpList.size(), 1u);
  const TFollowUpAction& f = *window.lists.FFollowUpList[0];
  EXPECT_EQ(f.kind, fkCancelThenSend);
  EXPECT_EQ(f.awaited_no, 2);
  EXPECT_EQ(f.start_tick, 5000u);
  EXPECT_EQ(platform::readFixed(f.entrust_list), "71|73|");
  EXPECT_EQ(platform::readFixed(f.contract_code), "ag2412");
  EXPECT_EQ(platform::readFixed(f.price), "4567.5");
  EXPECT_EQ(platform::readFixed(f.amount), "3");
  EXPECT_EQ(platform::readFixed(f.futu_exch_type), "F3");
  EXPECT_EQ(f.entrust_kind, 4);
  EXPECT_EQ(hintTexts().back(), "等待原平仓单撤单回报发送委托!");
}

// One way the cancel ahead of an order can fail. With answered false the fixture's answer stays
// empty, so returnCode counts only when answered is true.
struct CancelFailure {
  const char* name;
  int sendResult;  // < 0: Send fails
  bool answered;
  int returnCode;
  const char* hintHead;
};

class CancelBeforeOrderFailure : public OrdersLink, public ::testing::WithParamInterface<CancelFailure> {};

// Whatever the cause, the outcome is the same: no order, no follow-up, one error hint and the same
// status text. Only the hint's wording tells the cases apart.
TEST_P(CancelBeforeOrderFailure, ShowsWhyAndSendsNothing) {
  const CancelFailure c = GetParam();
  conn->sendResult = c.sendResult;
  if (c.answered)
    answer = [c](const FakeConnection::Sent& s) {
      return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER, pack({{{"error_info", " 柜台拒绝 "}}}),
                         c.returnCode);
    };
  EXPECT_FALSE(comm.WithdrawThenEntrust(orderAfterCancel(1), 1));
  EXPECT_TRUE(window.confirmedEntrusts.empty());
  EXPECT_TRUE(window.lists.FFollowUpList.empty());
  ASSERT_EQ(window.entrustHints.size(), 1u);
  EXPECT_EQ(window.entrustHints[0].kind, kHintError);
  // rfind with position 0 can match only at the start, so this is a prefix test and the hint may
  // go on after hintHead. The Refused case also shows that the spaces around the peer's error text
  // are trimmed.
  EXPECT_EQ(hintTexts()[0].rfind(c.hintHead, 0), 0u) << hintTexts()[0];
  EXPECT_EQ(window.StatusText(), "委托发送失败:[委托发送前撤销挂单失败]");
}

// The name field becomes part of the gtest test name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CancelBeforeOrderFailure,
    ::testing::Values(CancelFailure{"SendFails", -3, false, 0, "委托撤单指令发送失败:"},
                      CancelFailure{"NoAnswer", 0, false, 0, "接收委托撤单应答失败:"},
                      CancelFailure{"Refused", 0, true, -1, "委托撤单指令发送失败:柜台拒绝"}),
    [](const ::testing::TestParamInfo<CancelFailure>& p) { return std::string(p.param.name); });

// A missing reply and a failed send both give kNoAnswerResult. When a reply comes, its return code
// is passed on unchanged, here 17, and its rows are handed over through the second argument.
TEST_F(OrdersLink, BareCancelByContractGivesTheReturnCodeAndTheRows) {
  std::unique_ptr<TBizUnpacker> rows;
  EXPECT_EQ(comm.WithdrawByContract(orderAfterCancel(), rows), TFuturesR4Comm::kNoAnswerResult);
  answerRows({{{"entrust_no", "71"}, {"entrust_status", "3"}}}, 17);
  EXPECT_EQ(comm.WithdrawByContract(orderAfterCancel(), rows), 17);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->GetRowCount(), 1);
  // answer is still set here, so the result can only come from the failed send.
  conn->sendResult = -2;
  EXPECT_EQ(comm.WithdrawByContract(orderAfterCancel(), rows), TFuturesR4Comm::kNoAnswerResult);
}

// ---- positions

std::vector<Fields> holdPage(int first, int n) {
  std::vector<Fields> rows;
  // The position number is also the paging key: 50 rows from 51 end in "100".
  for (int i = first; i < first + n; ++i)
    rows.push_back({{"contract_code", "c" + std::to_string(i)},
                    {"entrust_bs", "1"},
                    {"current_amount", "2"},
                    {"position_str", std::to_string(i)}});
  return rows;
}

// A back end holding `total` positions, paged by position_str.
std::function<std::optional<std::string>(const FakeConnection::Sent&)> holdBook(int total, int pageSize,
                                                                                bool ignoreKey = false) {
  return [=](const FakeConnection::Sent& s) -> std::optional<std::string> {
    const std::string key = requestValue(s.body, "position_str");
    // The key names the last row the caller has, so "50" goes on at 51, while an empty key or "0"
    // starts at 1. With ignoreKey the first page is served every time.
    int from = ignoreKey || key.empty() || key == "0" ? 1 : std::stoi(key) + 1;
    // With 120 positions and pages of 50, key "100" gives min(50, 20) = 20 rows and key "120"
    // gives none. The max keeps the count from going below zero for a key past the end.
    const int n = std::max(0, std::min(pageSize, total - from + 1));
    return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER, pack(holdPage(from, n), {{"position_str", ""}}));
  };
}

// The "old" entry must be gone afterwards: 120 entries starting with c1 show that the list is
// rebuilt, not added to.
TEST_F(OrdersLink, PositionsRebuildAcrossPages) {
  window.lists.FHoldList.emplace_back("old", std::make_unique<THoldsinfo>());
  answer = holdBook(120, 50);
  std::string error;
  EXPECT_TRUE(comm.LoadHoldsList(&error)) << error;
  EXPECT_EQ(window.lists.FHoldList.size(), 120u);
  EXPECT_EQ(window.lists.FHoldList.front().first, "c1");
  EXPECT_EQ(window.lists.FHoldList.back().first, "c120");
  const auto sent = conn->sent();
  std::vector<std::string> keys;
  for (const auto& s : sent) {
    EXPECT_EQ(s.functionNo, FN_QUERY_HOLD);
    EXPECT_EQ(requestValue(s.body, "request_num"), "50");
    EXPECT_EQ(requestValue(s.body, "fund_account"), "10086 ");
    keys.push_back(requestValue(s.body, "position_str"));
  }
  // Each page's last key opens the next query. The third page has only 20 rows, yet a query with
  // "120" follows: this load stops at an empty page, not at a short one.
  EXPECT_EQ(keys, (std::vector<std::string>{"0", "50", "100", "120"}));
}

TEST_F(OrdersLink, AFailedPositionPageIsAFailure) {
  int calls = 0;
  auto book = holdBook(120, 50);
  // Only the second request stays unanswered. calls and book are held by reference, which works
  // because answer is replaced further down, before they go out of scope.
  answer = [&](const FakeConnection::Sent& s) -> std::optional<std::string> {
    if (++calls == 2) return std::nullopt;
    return book(s);
  };
  std::string error;
  EXPECT_FALSE(comm.LoadHoldsList(&error));
  EXPECT_EQ(error.rfind("第2页无应答", 0), 0u) << error;
  // The rows of page 1 stay in the list, so a false result does not mean an empty list.
  EXPECT_EQ(window.lists.FHoldList.size(), 50u);

  answer = [](const FakeConnection::Sent& s) {
    return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER, pack({{{"error_info", "忙"}}}), -1);
  };
  EXPECT_FALSE(comm.LoadHoldsList(&error));
  EXPECT_EQ(error, "第1页忙");
  // The list is cleared before the first page arrives, so a failure on page 1 also loses the 50
  // earlier rows.
  EXPECT_TRUE(window.lists.FHoldList.empty());
}

// The second answer ends in key "50" again. The load gives up after two requests and does not add
// the repeated rows, so 50 entries remain.
TEST_F(OrdersLink, APeerThatIgnoresThePositionKeyEndsTheRebuild) {
  answer = holdBook(120, 50, true);
  std::string error;
  EXPECT_FALSE(comm.LoadHoldsList(&error));
  EXPECT_NE(error.find(kPagingStuckText), std::string::npos);
  EXPECT_EQ(window.lists.FHoldList.size(), 50u);
  EXPECT_EQ(conn->sent().size(), 2u);
}

// Exactly 50 positions fill one page, which does not prove the end, so a second request goes out.
// It brings no rows and the callback is not called for it, leaving the single entry of 50 rows
// with append false.
TEST_F(OrdersLink, QuickClosePagesUntilAShortPage) {
  TRequestHeader h = buildertest::Header();
  platform::writeFixed(h.position_str, "");
  h.request_num = 50;
  std::vector<std::pair<int, bool>> fills;
  answer = holdBook(50, 50);
  EXPECT_EQ(
      comm.QueryHoldsForQuickClose(
          h, 1, [&](TBizUnpacker& rows, bool append) { fills.emplace_back(rows.GetRowCount(), append); }),
      0);
  EXPECT_EQ(conn->sent().size(), 2u);
  EXPECT_EQ(fills, (std::vector<std::pair<int, bool>>{{50, false}}));

  answer = holdBook(0, 50);
  // A reply without a single position gives kNoAnswerResult, not 0, although the peer did answer.
  EXPECT_EQ(comm.QueryHoldsForQuickClose(h, 1), TFuturesR4Comm::kNoAnswerResult);

  // A header whose key is already "EOF" has nothing left to fetch: the call returns -1 and sends
  // nothing.
  platform::writeFixed(h.position_str, "EOF");
  const auto before = conn->sent().size();
  EXPECT_EQ(comm.QueryHoldsForQuickClose(h, 1), -1);
  EXPECT_EQ(conn->sent().size(), before);
}

// The book claims 500 positions but repeats the first 50, so the second answer is enough to stop
// the paging and turn the status to the error colour.
TEST_F(OrdersLink, QuickCloseStopsAPeerThatIgnoresTheKey) {
  TRequestHeader h = buildertest::Header();
  platform::writeFixed(h.position_str, "");
  h.request_num = 50;
  answer = holdBook(500, 50, true);
  comm.QueryHoldsForQuickClose(h, 1);
  EXPECT_EQ(conn->sent().size(), 2u);
  EXPECT_EQ(window.StatusColour(), kStatusError);
}

// ---- contract check as texts

TEST_F(OrdersLink, ContractInfoAsTexts) {
  // The answer mixes good values, one that is not a number and, by leaving out sale_amount, a
  // missing one.
  answer = [](const FakeConnection::Sent& s) {
    return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER,
                       pack({{{"enable_balance", "12345.678"},
                              {"buy_high_price", "abc"},
                              {"uplimited_price", "5000.5"},
                              {"futu_exch_type", "F1"},
                              {"buy_amount", "12"},
                              {"futu_price_step", "0.5"}}}));
  };
  TContractPriceText t;
  // Filled with 'x' so that a field the link failed to write would show up in the checks.
  std::memset(&t, 'x', sizeof t);
  ASSERT_TRUE(comm.FetchContractInfo("SR501", "F1X", t));
  // The balance is rounded to two decimals and prices get three, so 12345.678 becomes "12345.68"
  // and 5000.5 becomes "5000.500". The unreadable "abc" turns into "0.000" and the missing
  // sale_amount into "0".
  EXPECT_EQ(platform::readFixed(t.enable_balance), "12345.68");
  EXPECT_EQ(platform::readFixed(t.buy_high_price), "0.000");
  EXPECT_EQ(platform::readFixed(t.uplimited_price), "5000.500");
  EXPECT_EQ(platform::readFixed(t.futu_exch_type), "F1");
  EXPECT_EQ(platform::readFixed(t.buy_amount), "12");
  EXPECT_EQ(platform::readFixed(t.sale_amount), "0");
  EXPECT_EQ(platform::readFixed(t.futu_price_step), "0.500");
  const auto sent = conn->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].functionNo, FN_CHECK_CONTRACT);
  // The request carries the caller's exchange "F1X", while the record above took "F1" from the
  // answer.
  EXPECT_EQ(requestValue(sent[0].body, "futu_exch_type"), "F1X");
  EXPECT_EQ(requestValue(sent[0].body, "contract_code"), "SR501");
}

// No reply fails without a status line, whereas a reply with return code 1 and an empty body shows
// a message.
TEST_F(OrdersLink, ContractInfoFailuresLeaveTheRecord) {
  TContractPriceText t;
  std::memset(&t, 'x', sizeof t);
  EXPECT_FALSE(comm.FetchContractInfo("SR501", "", t));  // no answer
  EXPECT_TRUE(window.statusLines.empty());
  answer = [](const FakeConnection::Sent& s) {
    return MakeMessage(s.functionNo, r4sdk::PACKET_ANSWER, "", 1);
  };
  EXPECT_FALSE(comm.FetchContractInfo("SR501", "", t));
  EXPECT_EQ(window.StatusText(), "请求不能成功转发！");
  EXPECT_FALSE(comm.FetchContractInfo("SR501C5400", "F1", t));  // too long for the order record
  // The first byte is still the 'x' set at the start, so none of the three failed calls wrote to
  // it.
  EXPECT_EQ(t.enable_balance[0], 'x');
}

}  // namespace
}  // namespace fxdesk
