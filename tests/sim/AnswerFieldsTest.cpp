// fxsim's answers to fxdesk read against what fxdesk's tables read: per
// function number the fields its grid fillers, order rows and fund grid take
// from the answer, and whether fxsim's answer over the wire carries each one
// (with at least one row of data behind it).

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/tables/uGridFill.h"
#include "sim/FxSim.h"
#include "sim/QuoteGenerator.h"
#include "sim/SimPack.h"
#include "sim/answers/Orders.h"
#include "tests/sim/SimTestClient.h"
#include "tests/support/DemoScenario.h"
#include "tradelink/records/uFunctionNumbers.h"
#include "tradelink/requests/uRequestCatalogue.h"
#include "tradelink/requests/uRequestCheck.h"

namespace {

using namespace simtest;

constexpr char kAccount[] = "80001234";

// The fields a table of fxdesk reads from the answer of a function number.
struct AnswerFields {
  std::int32_t functionNo;
  const char* reader;
  std::vector<std::string_view> fields;
};

const std::vector<AnswerFields>& DeskAnswerFields() {
  namespace d = fxdesk;
  static const std::vector<AnswerFields> tables = {
      {d::FN_SEND_ENTRUST,
       "the new order row of the order tables",
       {"entrust_no", "entrust_status", "contract_code", "entrust_bs", "futures_direction",
        "futu_entrust_price", "entrust_amount", "hedge_type", "futu_entrust_prop", "weave_type",
        "arbitrage_code", "entrust_time", "hold_balance", "forceclose_reason"}},
      {d::FN_QUERY_ENTRUSTS,
       "AdvGridEntrust and AdvGridQueryEntrust",
       {"entrust_no",         "entrust_status", "contract_code",     "entrust_bs",       "futures_direction",
        "futu_entrust_price", "entrust_amount", "business_amount",   "hedge_type",       "futu_entrust_prop",
        "weave_type",         "arbitrage_code", "entrust_time",      "business_balance", "amount_per_hand",
        "hold_balance",       "confirm_no",     "forceclose_reason", "error_message",    "futures_account",
        "position_str"}},
      {d::FN_QUERY_BUSINESS_BY_MODE,
       "AdvGridQueryBusin",
       {"futu_business_no", "entrust_no", "contract_code", "entrust_bs", "futures_direction",
        "futu_business_price", "business_amount", "business_time", "frozen_fare", "position_str"}},
      {d::FN_QUERY_CURRENTS,
       "AdvGridQueryCurrent",
       {"serial_no", "business_flag", "business_name", "post_balance", "occur_balance", "remark",
        "position_str"}},
      {d::FN_QUERY_TRANSFER_REQUESTS,
       "AdvGridBankReq",
       {"entrust_time", "entrust_no", "trans_name", "entrust_name", "occur_balance", "cancel_info",
        "bank_name", "position_str"}},
      {d::FN_QUERY_HISTORY_ENTRUSTS,
       "AdvGridQueryHisEntrust",
       {"init_date",       "entrust_time",      "entrust_no",         "contract_code",
        "entrust_bs",      "futures_direction", "futu_entrust_price", "entrust_amount",
        "business_amount", "business_balance",  "amount_per_hand",    "status_name",
        "hold_balance",    "hedge_type",        "confirm_no",         "forceclose_reason_name",
        "error_message",   "futu_entrust_prop", "weave_type",         "arbitrage_code",
        "position_str"}},
      {d::FN_QUERY_HISTORY_BUSINESS,
       "AdvGridQueryHisBusin",
       {"futu_business_no", "init_date", "business_time", "entrust_no", "contract_code", "entrust_bs",
        "futures_direction", "open_drop_price", "business_amount", "frozen_fare", "position_str"}},
      {d::FN_QUERY_APPOINTMENTS,
       "AdvGridPreService",
       {"serial_no", "curr_date", "draw_type_name", "max_balance", "precont_date", "execute_date",
        "treat_status_name", "remark", "treat_status", "draw_type", "bank_no", "position_str"}},
      {d::FN_QUERY_FUND,
       "AdvGridQueryFund",
       {"rights_balance", "enable_balance", "fetch_balance", "hold_profit_float", "hold_profit",
        "pre_rights_balance", "futu_impawn_balance", "real_drop", "real_drop_float", "real_hold_balanceA",
        "frozen_fare", "bail_balance", "exch_bail_balance"}},
  };
  return tables;
}

// A request of fxdesk's catalogue: every declared field, the values given by
// name, else its constant, else empty.
std::string BodyOf(std::int32_t functionNo, const std::map<std::string, std::string, std::less<>>& values) {
  const auto& layout = *fxdesk::RequestLayoutsOf(functionNo).front();
  fxsim::SimTable t;
  std::vector<TBizValue> row;
  for (const auto& f : layout.Fields) {
    t.AddColumn({std::string(f.Name), f.Type, f.Width, f.Scale});
    const auto v = values.find(f.Name);
    row.emplace_back(v != values.end() ? v->second : std::string(f.Fixed ? f.Fixed : ""));
  }
  t.AddRow(std::move(row));
  return t.Pack(layout.Format);
}

class DeskAnswerFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sim.Start(), 0) << sim.LastError();
    ASSERT_EQ(trade.Connect(sim.TradePort(), std::string(kAccount) + "_T_AABBCCDDEEFF_7"), 0);
    const fxsim::SimAccount& account = *sim.GetScenario().FindAccount(kAccount);
    fundPassword = account.fundPassword;
    password = account.password;
    // The log-in of the account's token session, as fxdesk makes it.
    const auto session = OpenTokenSession(trade, kAccount, password);
    ASSERT_TRUE(session);
    token = session->token;
    clientIndex = std::to_string(session->clientIndex);
  }

  // A request of the account's session, answered on this thread.
  Received Ask(std::int32_t no, std::map<std::string, std::string, std::less<>> values) {
    values.emplace("fund_account", kAccount);
    values.emplace("token", token);
    values.emplace("password", password);  // the requests that carry the trade password
    values.emplace("client_index", clientIndex);
    values.emplace("op_station", "127.0.0.1;AABBCCDDEEFF");
    const auto r = trade.Call(no, BodyOf(no, values));
    EXPECT_TRUE(r) << no;
    return r.value_or(Received{});
  }

  fxsim::FxSim sim{fxtest::DemoScenario()};
  Client trade;
  std::string token, clientIndex, fundPassword, password;
};

TEST_F(DeskAnswerFieldsTest, EveryAnswerCarriesTheFieldsItsTableReads) {
  // A day with something in every table: a market order that fills, a
  // limit order that rests, a transfer, a bank balance and a booking.
  std::map<std::int32_t, Received> answers;
  auto order = [&](const char* price) {
    return Ask(fxdesk::FN_SEND_ENTRUST, {{"futu_exch_type", "F1"},
                                         {"futures_account", "TCF1001234"},
                                         {"contract_code", "SR701"},
                                         {"entrust_bs", "1"},
                                         {"hedge_type", "0"},
                                         {"futures_direction", "1"},
                                         {"futu_entrust_price", price},
                                         // as the client sends it: the price 0 is a market order
                                         {"futu_entrust_prop", std::string(price) == "0" ? "1" : "0"},
                                         {"entrust_amount", "1"}});
  };
  answers[fxdesk::FN_SEND_ENTRUST] = order("0");
  ASSERT_EQ(answers[fxdesk::FN_SEND_ENTRUST].returnCode, 0) << answers[fxdesk::FN_SEND_ENTRUST].errorInfo;
  ASSERT_GT(fxsim::MatchSimOrders(sim), 0);
  std::string lowest;  // the down limit: an order there rests
  {
    std::lock_guard lock(sim.StateMutex());
    lowest = std::to_string(sim.Quotes().Quote("SR701")->DownLimitPrice);
  }
  const Received resting = order(lowest.c_str());
  ASSERT_EQ(resting.returnCode, 0) << resting.errorInfo;
  const std::map<std::string, std::string, std::less<>> bank = {{"fund_password", fundPassword},
                                                                {"bank_no", "01"},
                                                                {"transfer_direction", "1"},
                                                                {"occur_balance", "100"}};
  for (const Received& done :
       {Ask(fxdesk::FN_REQUEST_TRANSFER, bank),
        Ask(fxdesk::FN_QUERY_BANK_BALANCE, {{"fund_password", fundPassword}, {"bank_no", "01"}}),
        Ask(fxdesk::FN_REGISTER_APPOINTMENT,
            {{"draw_type", "3"}, {"bank_no", "01"}, {"max_balance", "100"}, {"precont_date", "20261215"}})})
    ASSERT_EQ(done.returnCode, 0) << done.functionNo << ": " << done.errorInfo;

  const std::map<std::string, std::string, std::less<>> period = {{"begin_date", "20261201"},
                                                                  {"end_date", "20261214"}};
  for (const AnswerFields& table : DeskAnswerFields()) {
    SCOPED_TRACE(std::to_string(table.functionNo) + " read by " + table.reader);
    if (!answers.count(table.functionNo)) answers[table.functionNo] = Ask(table.functionNo, period);
    const Received& a = answers[table.functionNo];
    ASSERT_EQ(a.returnCode, 0) << a.errorInfo;
    TBizPacketReader reader;
    EXPECT_GT(fxdesk::AnswerRows(reader.Open(a.body)), 0);
    const fxdesk::TDecodedRequest d = fxdesk::DecodeRequestBody(a.body);
    std::vector<std::string_view> missing;
    for (std::string_view field : table.fields)
      if (!d.Value(field)) missing.push_back(field);
    EXPECT_EQ(missing, std::vector<std::string_view>{});
  }
}

// The orders page with 显示可撤 ticked asks for the cancellable statuses only:
// an order cancelled a moment ago leaves the list, a resting one stays, and
// the query of every status still lists both.
TEST_F(DeskAnswerFieldsTest, OrdersQueryKeepsOnlyTheStatusesItAsksFor) {
  std::string lowest;  // the down limit: an order there rests
  {
    std::lock_guard lock(sim.StateMutex());
    lowest = std::to_string(sim.Quotes().Quote("SR701")->DownLimitPrice);
  }
  auto rest = [&] {
    const Received r = Ask(fxdesk::FN_SEND_ENTRUST, {{"futu_exch_type", "F1"},
                                                     {"futures_account", "TCF1001234"},
                                                     {"contract_code", "SR701"},
                                                     {"entrust_bs", "1"},
                                                     {"hedge_type", "0"},
                                                     {"futures_direction", "1"},
                                                     {"futu_entrust_price", lowest},
                                                     {"entrust_amount", "1"}});
    EXPECT_EQ(r.returnCode, 0) << r.errorInfo;
    return fxdesk::DecodeRequestBody(r.body).Value("entrust_no").value_or("");
  };
  const std::string cancelled = rest();
  const std::string resting = rest();
  const Received cancel = Ask(fxdesk::FN_WITHDRAW_ENTRUST, {{"entrust_no", cancelled}});
  ASSERT_EQ(cancel.returnCode, 0) << cancel.errorInfo;
  fxsim::ConfirmSimCancels(sim);

  auto listed = [&](const char* statuses) {
    const Received a = Ask(fxdesk::FN_QUERY_ENTRUSTS, {{"en_entrust_status", statuses}});
    EXPECT_EQ(a.returnCode, 0) << a.errorInfo;
    const fxdesk::TDecodedRequest d = fxdesk::DecodeRequestBody(a.body);
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < d.Rows.size(); ++i) numbers.push_back(d.Value("entrust_no", i).value_or(""));
    return numbers;
  };
  EXPECT_EQ(listed("0127D"), std::vector<std::string>{resting});
  const std::vector<std::string> all = listed("0123456789CDGWYZ");
  EXPECT_NE(std::find(all.begin(), all.end(), cancelled), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), resting), all.end());
}

// The orders come page by page (50 rows), from the oldest or
// (PagesNewestFirst) from the newest: each page goes on from the position its
// last row left, and an order placed between two pages repeats or skips no
// row.
TEST_F(DeskAnswerFieldsTest, OrdersComePageByPageFromTheOldestOrFromTheNewest) {
  std::vector<std::string> placed;
  auto rest = [&] {
    fxsim::LedgerTicket t;
    t.account = kAccount;
    t.contract = "SR701";
    t.bs = "1";
    t.direction = "1";
    t.hedge = "0";
    t.price = 5400;
    t.amount = 1;
    placed.push_back(std::to_string(fxsim::PlaceSimOrder(sim, t, 0, fxsim::kSimChannelDesk)));
  };
  // The pages from the first to the first of fewer than 50 rows, as
  // numbers; an order is placed after the first page.
  using Pages = std::vector<std::vector<std::string>>;
  auto walk = [&] {
    Pages pages;
    std::string position;
    do {
      const Received a = Ask(fxdesk::FN_QUERY_ENTRUSTS, {{"position_str", position}});
      EXPECT_EQ(a.returnCode, 0) << a.errorInfo;
      const fxdesk::TDecodedRequest d = fxdesk::DecodeRequestBody(a.body);
      pages.emplace_back();
      for (std::size_t i = 0; i < d.Rows.size(); ++i)
        pages.back().push_back(d.Value("entrust_no", i).value_or(""));
      position = d.Rows.empty() ? "" : d.Value("position_str", d.Rows.size() - 1).value_or("");
      if (pages.size() == 1) rest();
    } while (pages.back().size() == 50 && pages.size() < 5);
    return pages;
  };
  // placed[first] to placed[last], both included, in that direction.
  auto run = [&](int first, int last) {
    std::vector<std::string> out;
    for (int i = first;; i += first <= last ? 1 : -1) {
      out.push_back(placed[static_cast<std::size_t>(i)]);
      if (i == last) break;
    }
    return out;
  };
  for (int i = 0; i < 60; ++i) rest();
  const Pages oldest = walk();
  EXPECT_EQ(oldest, (Pages{run(0, 49), run(50, 60)}));
  fxsim::SetSimPagesNewestFirst(sim, true);
  const Pages newest = walk();
  EXPECT_EQ(newest, (Pages{run(60, 11), run(10, 0)}));
}

// A page's position is a key that no change of the book moves: an order that
// leaves the status set asked for (cancelled or filled) or one that comes
// between two pages of a walk, from the oldest or from the newest, neither
// skips nor repeats an order that stayed in the set through the walk.
TEST_F(DeskAnswerFieldsTest, AWalkListsEveryOrderThatStayedWhateverChangesBetweenItsPages) {
  enum class Change { CancelOldest, FillOldest, CancelOnTheNextPage, PlaceNew };
  const char* const kCancellable = "0127D";
  const char* const kEvery = "0123456789CDGWYZ";
  const struct {
    const char* what;
    Change change;
    bool newestFirst;
    const char* statuses;
  } cases[] = {
      {"the oldest cancelled, pages from the oldest", Change::CancelOldest, false, kCancellable},
      {"the oldest filled, pages from the oldest", Change::FillOldest, false, kCancellable},
      {"the oldest cancelled, pages from the newest", Change::CancelOldest, true, kCancellable},
      {"an order of the next page cancelled, pages from the oldest", Change::CancelOnTheNextPage, false,
       kCancellable},
      {"the oldest cancelled, every status, pages from the oldest", Change::CancelOldest, false, kEvery},
      {"a new order, pages from the oldest", Change::PlaceNew, false, kCancellable},
      {"a new order, pages from the newest", Change::PlaceNew, true, kCancellable},
  };
  auto place = [&] {
    fxsim::LedgerTicket t;
    t.account = kAccount;
    t.contract = "SR701";
    t.bs = "1";
    t.direction = "1";
    t.hedge = "0";
    t.price = 5400;
    t.amount = 1;
    const std::int32_t no = fxsim::PlaceSimOrder(sim, t, 0, fxsim::kSimChannelDesk);
    EXPECT_NE(no, 0);
    return no;
  };
  auto inSet = [&](std::int32_t no, const char* statuses) {
    std::lock_guard lock(sim.StateMutex());
    const fxsim::LedgerOrder* o = sim.Books().Order(no);
    return o != nullptr && std::string_view(statuses).find(o->status) != std::string_view::npos;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fxsim::SetSimPagesNewestFirst(sim, c.newestFirst);
    // 120 orders resting (three pages), none of an earlier case working.
    std::vector<std::int32_t> before;
    {
      std::lock_guard lock(sim.StateMutex());
      for (const auto& [no, o] : sim.Books().Orders())
        if (o.account == kAccount && o.Matchable()) before.push_back(no);
    }
    for (std::int32_t no : before) fxsim::CancelSimOrder(sim, kAccount, no);
    fxsim::ConfirmSimCancels(sim);
    std::vector<std::int32_t> placed;
    for (int i = 0; i < 120; ++i) placed.push_back(place());
    fxsim::MatchSimOrders(sim);
    std::vector<std::int32_t> wasInSet;
    {
      std::lock_guard lock(sim.StateMutex());
      for (const auto& [no, o] : sim.Books().Orders())
        if (o.account == kAccount && std::string_view(c.statuses).find(o.status) != std::string_view::npos)
          wasInSet.push_back(no);
    }

    std::vector<std::int32_t> listed;
    std::string position;
    for (int page = 0; page < 100; ++page) {
      const Received a =
          Ask(fxdesk::FN_QUERY_ENTRUSTS, {{"position_str", position}, {"en_entrust_status", c.statuses}});
      ASSERT_EQ(a.returnCode, 0) << a.errorInfo;
      const fxdesk::TDecodedRequest d = fxdesk::DecodeRequestBody(a.body);
      for (std::size_t i = 0; i < d.Rows.size(); ++i)
        listed.push_back(std::stoi(d.Value("entrust_no", i).value_or("0")));
      if (d.Rows.size() < 50) break;
      position = d.Value("position_str", d.Rows.size() - 1).value_or("");
      if (page != 0) continue;
      switch (c.change) {
        case Change::CancelOldest:
          ASSERT_FALSE(fxsim::CancelSimOrder(sim, kAccount, placed.front()));
          fxsim::ConfirmSimCancels(sim);
          break;
        case Change::FillOldest:
          ASSERT_GT(fxsim::FillSimOrder(sim, placed.front(), 1), 0);
          break;
        case Change::CancelOnTheNextPage:
          ASSERT_FALSE(fxsim::CancelSimOrder(sim, kAccount, placed[60]));
          fxsim::ConfirmSimCancels(sim);
          break;
        case Change::PlaceNew:
          place();
          fxsim::MatchSimOrders(sim);
          break;
      }
    }
    std::vector<std::int32_t> stayed;
    for (std::int32_t no : wasInSet)
      if (inSet(no, c.statuses)) stayed.push_back(no);
    std::vector<std::int32_t> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an order listed twice";
    std::vector<std::int32_t> missing;
    std::set_difference(stayed.begin(), stayed.end(), sorted.begin(), sorted.end(), std::back_inserter(missing));
    EXPECT_EQ(missing, std::vector<std::int32_t>{});
  }
}

}  // namespace
